// The COM boundary of both servers under hostile callers: every DISPID of
// the add-in called with wrong types, Nothing, missing arguments,
// by-reference mismatches, self-referencing variants and foreign objects.
// No call may crash, the objects passed in keep their reference counts,
// and arguments the member did not assign come back as they went in.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "automation/Object.h"
#include "win32/com/Bridge.h"
#include "win32/com/WideText.h"
#include "win32/tests/ComTestSupport.h"

namespace win32 {
namespace {

using namespace win32::testing;

constexpr const wchar_t* kAddinProgId = L"Halyard.TessaryVSAddin";
constexpr const wchar_t* kUtilityProgId = L"CorvaneCompareLib.Utility";

// An object that counts its references; with `dispatch` it answers
// IDispatch and knows no member, else it is a bare IUnknown.
class Counted final : public IDispatch {
 public:
  explicit Counted(bool dispatch) : dispatch_(dispatch) {}
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override {
    if (!ppv) return E_POINTER;
    *ppv = nullptr;
    if (IsEqualIID(riid, IID_IUnknown) || (dispatch_ && IsEqualIID(riid, IID_IDispatch))) {
      *ppv = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override { return ++refs; }
  ULONG STDMETHODCALLTYPE Release() override {
    // The test owns the object; a count below its own reference is the fault.
    if (refs == 0) ++underflows;
    return refs == 0 ? 0 : --refs;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override {
    if (n) *n = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) override {
    for (UINT i = 0; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    return DISP_E_UNKNOWNNAME;
  }
  HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }

  ULONG refs = 1;
  int underflows = 0;

 private:
  bool dispatch_;
};

// The parameters of each DISPID of _TessaryVSAddin, the repository included.
constexpr int kParameterCount[] = {0, 4, 3, 6, 1, 1, 4, 9, 2, 2, 2, 2, 4, 3, 3, 2, 4, 2, 3, 3, 1, 3, 2, 10, 0};
constexpr DISPID kVantorConnect = 14;  // shows the connections dialog once its arguments convert
constexpr DISPID kDisconnect = 24;

class Boundary : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override {
    CoFreeUnusedLibraries();
    CoUninitialize();
  }
  MessageBoxWatcher boxes_;
};

SAFEARRAY* TwoDimensional() {
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  return SafeArrayCreate(VT_I4, 2, bounds);
}

TEST_F(Boundary, EveryMemberSurvivesHostileArguments) {
  ComPtr<IDispatch> addin = Create(kAddinProgId);
  ASSERT_TRUE(addin);
  Counted unknown(false), dispatch(true);
  SHORT shortSlot = 7;
  SAFEARRAY* matrix = TwoDimensional();

  struct Kind {
    const char* name;
    std::function<VARIANT()> make;
    bool converts;  // the type library accepts it for every parameter
  };
  const std::vector<Kind> kinds = {
      {"wrong type", [] { return Long(123); }, false},
      {"Nothing and null strings",
       [] {
         VARIANT v;
         V_VT(&v) = VT_DISPATCH;
         V_DISPATCH(&v) = nullptr;
         return v;
       },
       false},
      {"missing",
       [] {
         VARIANT v;
         V_VT(&v) = VT_ERROR;
         V_ERROR(&v) = DISP_E_PARAMNOTFOUND;
         return v;
       },
       false},
      {"by-reference mismatch",
       [&] {
         VARIANT v;
         V_VT(&v) = VT_BYREF | VT_I2;
         V_I2REF(&v) = &shortSlot;
         return v;
       },
       false},
      {"null by-reference string",
       [] {
         VARIANT v;
         V_VT(&v) = VT_BYREF | VT_BSTR;
         V_BSTRREF(&v) = nullptr;
         return v;
       },
       false},
      {"object without IDispatch",
       [&] {
         VARIANT v;
         V_VT(&v) = VT_UNKNOWN;
         V_UNKNOWN(&v) = &unknown;
         return v;
       },
       false},
      {"object with IDispatch",
       [&] {
         VARIANT v;
         V_VT(&v) = VT_DISPATCH;
         V_DISPATCH(&v) = &dispatch;
         return v;
       },
       false},
      {"2-D array",
       [&] {
         VARIANT v;
         V_VT(&v) = VT_ARRAY | VT_I4;
         V_ARRAY(&v) = matrix;
         return v;
       },
       false},
  };

  // A variant that points at itself, made once per argument (each needs
  // its own address).
  std::vector<VARIANT> selfRefs(16);
  for (VARIANT& v : selfRefs) {
    V_VT(&v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&v) = &v;
  }

  for (DISPID id = 1; id <= 24; ++id) {
    for (const Kind& kind : kinds) {
      SCOPED_TRACE("DISPID " + std::to_string(id) + ", " + kind.name);
      std::vector<VARIANT> args;
      for (int i = 0; i < kParameterCount[id]; ++i) args.push_back(kind.make());
      if (id == kVantorConnect && std::string(kind.name) == "Nothing and null strings") continue;
      const ULONG unknownRefs = unknown.refs, dispatchRefs = dispatch.refs;
      CallResult r = CallById(addin.get(), id, args);
      CallById(addin.get(), kDisconnect, {});
      // Any answer will do; a crash, a hang or a lost reference will not.
      EXPECT_EQ(unknown.refs, unknownRefs) << std::hex << r.hr;
      EXPECT_EQ(dispatch.refs, dispatchRefs) << std::hex << r.hr;
      EXPECT_EQ(unknown.underflows + dispatch.underflows, 0);
      EXPECT_EQ(shortSlot, 7);
    }
    SCOPED_TRACE("DISPID " + std::to_string(id) + ", self-referencing variants");
    std::vector<VARIANT> args;
    for (int i = 0; i < kParameterCount[id]; ++i) {
      VARIANT v;
      V_VT(&v) = VT_BYREF | VT_VARIANT;
      V_VARIANTREF(&v) = &selfRefs[i];
      args.push_back(v);
    }
    CallById(addin.get(), id, args);
    // Missing arguments entirely.
    CallById(addin.get(), id, {});
    CallById(addin.get(), kDisconnect, {});
  }
  // A repository that converts, then an argument that does not: the
  // repository's reference once stayed with the failed call.
  for (DISPID id : {1, 3, 7, 13, 23}) {
    SCOPED_TRACE("DISPID " + std::to_string(id) + ", repository then a mismatch");
    std::vector<VARIANT> args = {Disp(&dispatch)};
    for (int i = 1; i < kParameterCount[id]; ++i) args.push_back(Disp(nullptr));
    EXPECT_EQ(CallById(addin.get(), id, args).hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(dispatch.refs, 1u);
  }
  // The object passed by value to all 14 VARIANT parameters a second time:
  // a released one would be freed memory now.
  EXPECT_EQ(unknown.refs, 1u);
  SafeArrayDestroy(matrix);
  boxes_.Take();
}

// By reference, the VARIANT parameters of a merge that does not run keep
// what the host put in them: type, value and references.
TEST_F(Boundary, UnassignedVariantParametersComeBackUntouched) {
  ComPtr<IDispatch> addin = Create(kAddinProgId);
  ASSERT_TRUE(addin);
  Counted unknown(false);
  VARIANT held[7];
  V_VT(&held[0]) = VT_UI4, V_UI4(&held[0]) = 4000000000u;
  V_VT(&held[1]) = VT_DATE, V_DATE(&held[1]) = 45000.5;
  V_VT(&held[2]) = VT_ERROR, V_ERROR(&held[2]) = DISP_E_PARAMNOTFOUND;
  V_VT(&held[3]) = VT_UNKNOWN, V_UNKNOWN(&held[3]) = &unknown;
  V_VT(&held[4]) = VT_I2, V_I2(&held[4]) = 3;  // SynchType as the host holds it
  V_VT(&held[5]) = VT_ARRAY | VT_I4, V_ARRAY(&held[5]) = TwoDimensional();
  V_VT(&held[6]) = VT_BOOL, V_BOOL(&held[6]) = VARIANT_TRUE;
  auto ref = [](VARIANT& target) {
    VARIANT v;
    V_VT(&v) = VT_BYREF | VT_VARIANT;
    V_VARIANTREF(&v) = &target;
    return v;
  };
  BSTR language = SysAllocString(L"kept");
  // No record for this package: the merge does not run.
  CallResult r = CallById(addin.get(), 23,
                          {Disp(nullptr), Str(L"{0A1B2C3D-0000-4000-8000-00000000DEAD}"), ref(held[0]), ref(held[1]),
                           ref(held[2]), ref(held[3]), ref(held[4]), ref(held[5]), ref(held[6]), RefStr(&language)});
  EXPECT_EQ(r.hr, S_OK) << std::hex << r.hr << " " << r.description;
  EXPECT_EQ(V_VT(&held[0]), VT_UI4);
  EXPECT_EQ(V_UI4(&held[0]), 4000000000u);
  EXPECT_EQ(V_VT(&held[1]), VT_DATE);
  EXPECT_EQ(V_DATE(&held[1]), 45000.5);
  EXPECT_EQ(V_VT(&held[2]), VT_ERROR);
  EXPECT_EQ(V_VT(&held[3]), VT_UNKNOWN);
  EXPECT_EQ(V_UNKNOWN(&held[3]), &unknown);
  EXPECT_EQ(unknown.refs, 1u);
  EXPECT_EQ(V_VT(&held[4]), VT_I2);
  EXPECT_EQ(V_I2(&held[4]), 3);
  EXPECT_EQ(V_VT(&held[5]), VT_ARRAY | VT_I4);
  EXPECT_EQ(V_VT(&held[6]), VT_BOOL);
  EXPECT_STREQ(language, L"kept");
  SafeArrayDestroy(V_ARRAY(&held[5]));
  SysFreeString(language);
  boxes_.Take();
}

TEST_F(Boundary, ViewWithTheRepositoryAsNothingAnswersNo) {
  ComPtr<IDispatch> addin = Create(kAddinProgId);
  ASSERT_TRUE(addin);
  CallResult r = CallById(addin.get(), 13, {Disp(nullptr), Str(L"{0A1B2C3D-0000-4000-8000-000000000001}"),
                                            Str(L"@Shop#Order")});
  EXPECT_EQ(r.hr, S_OK) << std::hex << r.hr << " " << r.description;
  EXPECT_EQ(V_VT(r.value.get()), VT_BOOL);
  EXPECT_EQ(V_BOOL(r.value.get()), VARIANT_FALSE);
  EXPECT_EQ(boxes_.Take().size(), 1u);
}

TEST_F(Boundary, UtilityRefusesBrokenMatchingArguments) {
  ComPtr<IDispatch> utility = Create(kUtilityProgId);
  ASSERT_TRUE(utility);
  VARIANT nullRef;
  V_VT(&nullRef) = VT_BYREF | VT_BSTR;
  V_BSTRREF(&nullRef) = nullptr;
  VARIANT self;
  V_VT(&self) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&self) = &self;
  // Neither is a string: refused (as a mismatch or as the utility's own
  // error 1000), with no crash and no stack overflow.
  for (const VARIANT& matching : {nullRef, self}) {
    HRESULT hr = CallById(utility.get(), 1, {matching}).hr;
    EXPECT_TRUE(hr == DISP_E_TYPEMISMATCH || hr == DISP_E_EXCEPTION) << std::hex << hr;
  }
  BSTR text = SysAllocString(L"VisualStudio.DTE");
  VARIANT good;
  V_VT(&good) = VT_BYREF | VT_BSTR;
  V_BSTRREF(&good) = &text;
  EXPECT_EQ(CallById(utility.get(), 1, {good}).hr, S_OK);
  SysFreeString(text);
}

// Arrays of elements wider than the VARIANT's union (decimals) read into
// values, not past the element.
TEST_F(Boundary, DecimalArraysReadWhole) {
  SAFEARRAY* sa = SafeArrayCreateVector(VT_DECIMAL, 1, 3);
  ASSERT_TRUE(sa);
  for (LONG i = 1; i <= 3; ++i) {
    DECIMAL d;
    ASSERT_TRUE(SUCCEEDED(VarDecFromI4(i * 10, &d)));
    ASSERT_TRUE(SUCCEEDED(SafeArrayPutElement(sa, &i, &d)));
  }
  VARIANT v;
  V_VT(&v) = VT_ARRAY | VT_DECIMAL;
  V_ARRAY(&v) = sa;
  automation::Variant read = FromVariant(v);
  ASSERT_TRUE(read.IsArray());
  ASSERT_EQ(read.ToArray().items.size(), 3u);
  EXPECT_EQ(read.ToArray().lowerBound, 1);
  EXPECT_EQ(read.ToArray().items[2].ToDouble(), 30.0);
  SafeArrayDestroy(sa);
}

}  // namespace
}  // namespace win32
