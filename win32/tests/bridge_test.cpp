// The VARIANT/Variant and IDispatch/Object bridges, in one process.
#include <gtest/gtest.h>

#include <cmath>

#include <filesystem>
#include <fstream>

#include "addin/HelperFuncs.h"
#include "addin/TessaryVS.h"
#include "automation/NameArray.h"
#include "merge/frmMergeProject.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "ui/scripted/ScriptedShell.h"
#include "vslink/SyncRecord.h"
#include "win32/com/Bridge.h"
#include "win32/com/Errors.h"
#include "win32/com/WideText.h"
#include "win32/tests/ComTestSupport.h"

namespace win32 {
namespace {

using automation::Args;
using automation::Error;
using automation::MemberTable;
using automation::Variant;
using automation::VarType;

// Runs a test body inside a single-threaded COM apartment. Smart pointers local to the body are
// released before TearDown, while COM is still up; a COM pointer kept as a fixture member would
// outlive CoUninitialize.
class Apartment : public ::testing::Test {
 protected:
  // SUCCEEDED also accepts S_FALSE, which CoInitializeEx returns when the thread is already in
  // such an apartment; that result needs its own CoUninitialize too.
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))); }
  void TearDown() override { CoUninitialize(); }
};

// A core object with a by-reference method, a property and a failing member.
class Counter : public automation::Dispatchable<Counter> {
 public:
  // The table is built on first use and shared by the instances. The handlers receive the object
  // as their first parameter, so the table holds no state of a particular Counter.
  static const MemberTable<Counter>& Members() {
    static const auto table =
        MemberTable<Counter>()
            .Property("Value", [](Counter& c, Args&) { return Variant(c.value); },
                      [](Counter& c, Args&, const Variant& v) { c.value = v.ToLong(); })
            .Method("Bump", [](Counter& c, Args& a) {
              automation::RequireArgs(a, 1);
              // The argument is both input and output: with value 0 and an argument of 5, value
              // becomes 5 and the slot receives the new total. The returned text is unrelated, so
              // a caller can tell the result from the written-back argument.
              c.value += a[0].ToLong();
              a[0] = Variant(c.value);
              return Variant("bumped");
            })
            .Method("Fail", [](Counter&, Args&) -> Variant {
              // The number and the description reach a COM caller through the exception
              // information; CoreObjectAnswersByNameWithWriteBackAndErrors checks both.
              throw Error(automation::errors::kObjectNotSet, "Object variable not set", "Counter");
            });
    return table;
  }
  int32_t value = 0;
};

using VariantBridge = Apartment;

// Converts a value out and back and checks the VARTYPE in the middle as well as the core type at
// the end, so a conversion that widens a short to a long fails even though the number is equal.
TEST_F(VariantBridge, ScalarsRoundTripWithTheirKinds) {
  struct Row {
    const char* name;
    Variant value;
    VARTYPE vt;
  };
  // The smallest long is spelled as a subtraction because 2147483648 does not fit a 32-bit int.
  // The text literal is split before "e" because a hex escape takes as many hex digits as follow,
  // and "e" is one.
  const Row rows[] = {
      {"empty", Variant(), VT_EMPTY},
      {"null", Variant::Null(), VT_NULL},
      {"true", Variant(true), VT_BOOL},
      {"false", Variant(false), VT_BOOL},
      {"short", Variant(int16_t{-7}), VT_I2},
      {"long", Variant(int32_t{-2147483647 - 1}), VT_I4},
      {"single", Variant(1.5f), VT_R4},
      {"double", Variant(-2.25), VT_R8},
      {"string", Variant("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"), VT_BSTR},
      {"empty string", Variant(""), VT_BSTR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UniqueVariant v;
    ToVariant(row.value, v.get());
    EXPECT_EQ(V_VT(v.get()), row.vt);
    Variant back = FromVariant(*v.get());
    EXPECT_EQ(back.Type(), row.value.Type());
    // VARIANT_TRUE is -1, not 1, so the raw 16-bit value is compared; a plain C++ true stored
    // there would be wrong for automation callers.
    if (row.value.Type() == VarType::Bool) {
      EXPECT_EQ(V_BOOL(v.get()), row.value.RawBool() ? VARIANT_TRUE : VARIANT_FALSE);
    }
    // Empty and Null carry no value beyond their kind, so the type comparison above is their whole
    // check.
    if (!row.value.IsEmpty() && !row.value.IsNull()) {
      EXPECT_TRUE(automation::ValueEquals(back, row.value));
    }
  }
}

TEST_F(VariantBridge, StringsAreUtf16InsideBstr) {
  UniqueVariant v;
  // The core text is UTF-8: C3 BC, C3 9F and E2 82 AC become U+00FC, U+00DF and U+20AC, so 11
  // bytes turn into 7 UTF-16 units.
  ToVariant(Variant("Gr\xC3\xBC\xC3\x9F" "e \xE2\x82\xAC"), v.get());
  EXPECT_STREQ(V_BSTR(v.get()), L"Gr\u00FC\u00DFe \u20AC");
  // Embedded zeros survive: a BSTR carries its length.
  UniqueBstr withZero(SysAllocStringLen(L"a\0b", 3));
  // The expected string needs its explicit length of 3; built from the literal alone it would stop
  // at the zero and hold just "a".
  EXPECT_EQ(FromBstr(withZero.get()), std::string("a\0b", 3));
}

TEST_F(VariantBridge, ArraysKeepLowerBoundAndElementType) {
  UniqueVariant strings;
  // Two items from lower bound 1 must give the COM bounds 1 and 2.
  ToVariant(automation::StringArray({"A", "B"}, 1), strings.get());
  ASSERT_EQ(V_VT(strings.get()), VT_ARRAY | VT_BSTR);
  // Starting at -1 makes a bounds call that writes nothing fail the checks below.
  LONG lower = -1, upper = -1;
  SafeArrayGetLBound(V_ARRAY(strings.get()), 1, &lower);
  SafeArrayGetUBound(V_ARRAY(strings.get()), 1, &upper);
  EXPECT_EQ(lower, 1);
  EXPECT_EQ(upper, 2);
  Variant back = FromVariant(*strings.get());
  ASSERT_TRUE(back.IsArray());
  EXPECT_EQ(back.ToArray().lowerBound, 1);
  EXPECT_EQ(back.ToArray().elementType, VarType::String);
  EXPECT_EQ(automation::NamesOf(back), (std::vector<std::string>{"A", "B"}));

  UniqueVariant none;
  // With no items to look at, the element type has to come from the array itself, so an empty
  // string array still crosses as an array of BSTR.
  ToVariant(automation::StringArray({}, 0), none.get());
  ASSERT_EQ(V_VT(none.get()), VT_ARRAY | VT_BSTR);
  EXPECT_TRUE(FromVariant(*none.get()).ToArray().items.empty());

  UniqueVariant mixed;
  // Items of different kinds need VARIANT elements, which let the number, the text and the Boolean
  // keep their own types.
  ToVariant(automation::VariantArray({Variant(int32_t{1}), Variant("x"), Variant(true)}, 0), mixed.get());
  ASSERT_EQ(V_VT(mixed.get()), VT_ARRAY | VT_VARIANT);
  Variant m = FromVariant(*mixed.get());
  ASSERT_EQ(m.ToArray().items.size(), 3u);
  EXPECT_EQ(m.ToArray().items[1].ToString(), "x");
  EXPECT_EQ(m.ToArray().items[2].Type(), VarType::Bool);
}

TEST_F(VariantBridge, ReadsReferencesAndKindsTheCoreLacks) {
  LONG n = 42;
  VARIANT byRef;
  // With VT_BYREF the VARIANT holds a pointer to n and owns nothing, so n must outlive it and the
  // VARIANT needs no clearing.
  V_VT(&byRef) = VT_BYREF | VT_I4;
  V_I4REF(&byRef) = &n;
  EXPECT_EQ(FromVariant(byRef).ToLong(), 42);

  UniqueVariant inner;
  ToVariant(Variant("inside"), inner.get());
  VARIANT refVariant;
  // A reference to another VARIANT has to be followed one step further to reach the text. The
  // string stays owned by inner; refVariant merely borrows it.
  V_VT(&refVariant) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&refVariant) = inner.get();
  EXPECT_EQ(FromVariant(refVariant).ToString(), "inside");

  VARIANT missing;
  V_VT(&missing) = VT_ERROR;
  // This error code in a VT_ERROR is how automation callers mark an omitted optional argument, so
  // it reads as Empty instead of raising an error.
  V_ERROR(&missing) = DISP_E_PARAMNOTFOUND;
  EXPECT_TRUE(FromVariant(missing).IsEmpty());

  VARIANT big;
  V_VT(&big) = VT_UI4;
  // 4000000000 is above the largest signed 32-bit value, 2147483647, so it becomes a Double. A
  // double holds such integers exactly, which makes the plain comparison valid.
  V_UI4(&big) = 4000000000u;
  EXPECT_EQ(FromVariant(big).Type(), VarType::Double);
  EXPECT_EQ(FromVariant(big).ToDouble(), 4000000000.0);

  VARIANT date;
  V_VT(&date) = VT_DATE;
  // A VT_DATE is stored as a double, with the time of day in the fraction; it must come through as
  // that same number.
  V_DATE(&date) = 36526.5;
  EXPECT_EQ(FromVariant(date).ToDouble(), 36526.5);

  // A bound is a count followed by a lower bound, so this is a 2 by 2 array starting at 0 in both
  // dimensions.
  SAFEARRAYBOUND bounds[2] = {{2, 0}, {2, 0}};
  UniqueVariant twoD;
  V_ARRAY(twoD.get()) = SafeArrayCreate(VT_I4, 2, bounds);
  V_VT(twoD.get()) = VT_ARRAY | VT_I4;
  // Catching by hand allows the error number to be checked; ADD_FAILURE covers the path on which
  // nothing is thrown.
  try {
    FromVariant(*twoD.get());
    ADD_FAILURE() << "a two-dimensional array was accepted";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), automation::errors::kTypeMismatch);
  }
}

TEST_F(VariantBridge, WritesBackIntoTypedReferences) {
  // The target must be a real BSTR and not a literal, because by the in/out convention the callee
  // frees the old string when it puts a new one in its place.
  BSTR text = SysAllocString(L"old");
  VARIANT refText;
  V_VT(&refText) = VT_BYREF | VT_BSTR;
  V_BSTRREF(&refText) = &text;
  WriteBack(Variant("new"), &refText);
  EXPECT_STREQ(text, L"new");
  // Frees whatever text points to now, which is the string that replaced "old".
  SysFreeString(text);

  VARIANT_BOOL flag = VARIANT_FALSE;
  VARIANT refFlag;
  V_VT(&refFlag) = VT_BYREF | VT_BOOL;
  V_BOOLREF(&refFlag) = &flag;
  WriteBack(Variant(true), &refFlag);
  EXPECT_EQ(flag, VARIANT_TRUE);

  // A reference to a VARIANT has no fixed element type, so the slot can take a whole array.
  // UniqueVariant owns and clears what lands there.
  UniqueVariant slot;
  VARIANT refVariant;
  V_VT(&refVariant) = VT_BYREF | VT_VARIANT;
  V_VARIANTREF(&refVariant) = slot.get();
  WriteBack(automation::MakeNameArray({"X"}), &refVariant);
  EXPECT_EQ(V_VT(slot.get()), VT_ARRAY | VT_VARIANT);

  // A failed conversion must happen before the target is touched: after the type mismatch n still
  // holds 1.
  LONG n = 1;
  VARIANT refLong;
  V_VT(&refLong) = VT_BYREF | VT_I4;
  V_I4REF(&refLong) = &n;
  try {
    WriteBack(Variant("not a number"), &refLong);
    ADD_FAILURE() << "text was written into a Long";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), automation::errors::kTypeMismatch);
  }
  EXPECT_EQ(n, 1);
}

// The element types the host reads: the merge's name arrays are arrays of
// variants, each a BSTR; the connected packages are an array of BSTRs.
TEST_F(VariantBridge, AddinResultsCrossWithTheHostsArrayTypes) {
  struct Row {
    const char* name;
    Variant value;
    VARTYPE vt;
  };
  platform::testing::TempFolder temp("halyard-bridge");
  const std::string root = temp.Path();
  platform::native::NativePlatform native(platform::native::NativeOptions::ForTests(root));
  ui::scripted::ScriptedShell shell;
  halyard::TessaryVS state(native.Get(), shell);
  const std::string folder = halyard::GetDataFolder(native.Get(), shell);
  // The GUID is appended straight to the folder, so the folder text must end in a separator. The
  // temporary stream is closed at the end of its statement, so both files are complete on disk
  // before GetConnectedPackages looks for them.
  for (const char* guid : {"{0A1B2C3D-0000-4000-8000-000000000001}", "{0A1B2C3D-0000-4000-8000-000000000002}"})
    std::ofstream(folder + guid + ".xml") << "<CorvaneSync/>";

  // Both sources yield two items, so the two rows share the expected bounds 1 and 2 and differ in
  // element type.
  const Row rows[] = {
      {"name array", halyard::BuildNameArray({"@Shop#Order", "@Shop#Invoice"}), VT_ARRAY | VT_VARIANT},
      {"connected packages", halyard::GetConnectedPackages(state), VT_ARRAY | VT_BSTR},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    UniqueVariant v;
    ToVariant(row.value, v.get());
    ASSERT_EQ(V_VT(v.get()), row.vt);
    SAFEARRAY* array = V_ARRAY(v.get());
    EXPECT_EQ(SafeArrayGetDim(array), 1u);
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    EXPECT_EQ(lower, 1);
    EXPECT_EQ(upper, 2);
    for (LONG i = lower; i <= upper; ++i) {
      // SafeArrayGetElement copies into a buffer of the array's element type, so the two kinds
      // need different receivers. The copy belongs to the caller: UniqueVariant clears one,
      // SysFreeString frees the other.
      if (row.vt == (VT_ARRAY | VT_VARIANT)) {
        UniqueVariant element;
        ASSERT_EQ(SafeArrayGetElement(array, &i, element.get()), S_OK);
        EXPECT_EQ(V_VT(element.get()), VT_BSTR);
      } else {
        BSTR element = nullptr;
        ASSERT_EQ(SafeArrayGetElement(array, &i, &element), S_OK);
        EXPECT_GT(SysStringLen(element), 0u);
        SysFreeString(element);
      }
    }
  }
  EXPECT_TRUE(shell.Messages().empty());
}

using ObjectBridge = Apartment;

TEST_F(ObjectBridge, CoreObjectAnswersByNameWithWriteBackAndErrors) {
  // Declared outside the inner block so that the core object outlives its COM wrapper and can
  // still be compared after write-back.
  auto counter = std::make_shared<Counter>();
  {
    ComPtr<IDispatch> disp = DispatchFromObject(counter);
    ASSERT_TRUE(disp);
    // The count is process-wide and compared exactly, so a wrapper left over by an earlier test
    // would show up here.
    EXPECT_EQ(ObjectDispatch::LiveCount(), 1);

    EXPECT_EQ(testing::IdOf(disp.get(), L"NoSuchThing"), DISPID_UNKNOWN);
    // Names are matched without regard to case and keep their DISPID.
    EXPECT_EQ(testing::IdOf(disp.get(), L"bump"), testing::IdOf(disp.get(), L"BUMP"));

    LONG amount = 5;
    VARIANT ref;
    // Passing the argument by reference is what gives Bump's change to its argument a place to go:
    // amount.
    V_VT(&ref) = VT_BYREF | VT_I4;
    V_I4REF(&ref) = &amount;
    auto r = testing::CallByName(disp.get(), L"Bump", {ref});
    ASSERT_EQ(r.hr, S_OK);
    EXPECT_STREQ(V_BSTR(r.value.get()), L"bumped");
    EXPECT_EQ(amount, 5) << "written back";
    EXPECT_EQ(counter->value, 5);

    VARIANT value = testing::Long(11);
    // A property put passes the new value as a named argument with this reserved DISPID. No
    // result, exception record or argument index is requested, hence the null pointers.
    DISPID putId = DISPID_PROPERTYPUT;
    DISPPARAMS put{&value, &putId, 1, 1};
    EXPECT_EQ(disp->Invoke(testing::IdOf(disp.get(), L"Value"), IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr,
                           nullptr, nullptr),
              S_OK);
    EXPECT_EQ(counter->value, 11);

    auto failed = testing::CallByName(disp.get(), L"Fail", {});
    EXPECT_EQ(failed.hr, DISP_E_EXCEPTION);
    // Invoke itself reports DISP_E_EXCEPTION; the real error is in the scode, where 0x5B is 91 on
    // top of 0x800A0000.
    EXPECT_EQ(static_cast<uint32_t>(failed.scode), 0x800A005Bu);
    EXPECT_EQ(failed.description, "Object variable not set");

    // Handed back in, it is the same core object again.
    EXPECT_EQ(ObjectFromDispatch(disp.get()), counter);
  }
  // The block has released the last reference to the wrapper, so a count above 0 means that a call
  // kept one.
  EXPECT_EQ(ObjectDispatch::LiveCount(), 0);
}

TEST_F(ObjectBridge, OutsideObjectIsCalledByNameAndKeepsItsIdentity) {
  // Wine's scripting runtime: a dispatch object that is not ours.
  HRESULT hr = S_OK;
  ComPtr<IDispatch> dictionary = testing::Create(L"Scripting.Dictionary", &hr);
  ASSERT_TRUE(dictionary) << std::hex << hr;

  automation::ObjectPtr d = ObjectFromDispatch(dictionary.get());
  // While d is held, wrapping the same dispatch pointer again gives the same core object, and
  // converting d back gives the original pointer, not a wrapper around a wrapper.
  EXPECT_EQ(ObjectFromDispatch(dictionary.get()), d);
  EXPECT_EQ(DispatchFromObject(d).get(), dictionary.get());
  EXPECT_TRUE(d->HasMember("Add"));
  EXPECT_FALSE(d->HasMember("NoSuchThing"));

  d->Call("Add", {Variant("k"), Variant(int32_t{5})});
  EXPECT_EQ(d->Get("Count").ToLong(), 1);
  EXPECT_EQ(d->Get("Item", {Variant("k")}).ToLong(), 5);
  EXPECT_TRUE(d->Call("Exists", {Variant("k")}).ToBool());

  struct Row {
    const char* name;
    std::function<void()> call;
    int32_t number;
  };
  // The first row depends on "k" having been added above. The lambdas run later, inside the try
  // block, so their errors are caught row by row.
  const Row rows[] = {
      {"duplicate key", [&] { d->Call("Add", {Variant("k"), Variant(int32_t{6})}); }, 457},
      {"unknown member", [&] { d->Call("NoSuchThing"); }, automation::errors::kNoSuchMember},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    try {
      row.call();
      ADD_FAILURE() << "no error";
    } catch (const Error& e) {
      EXPECT_EQ(e.Number(), row.number);
      EXPECT_FALSE(e.Description().empty());
    }
  }
}

TEST_F(ObjectBridge, ArraysOfObjectsKeepTheirObjects) {
  auto a = std::make_shared<Counter>(), b = std::make_shared<Counter>();
  automation::Array array;
  // The element type is set by hand because the items are assigned directly; it is what the
  // VT_DISPATCH check below rests on.
  array.elementType = VarType::Object;
  array.items = {Variant(a), Variant(b)};
  UniqueVariant v;
  ToVariant(Variant(std::move(array)), v.get());
  ASSERT_EQ(V_VT(v.get()), VT_ARRAY | VT_DISPATCH);
  Variant back = FromVariant(*v.get());
  ASSERT_EQ(back.ToArray().items.size(), 2u);
  // Compares pointers, not contents: the way back must unwrap to the very Counter that went in.
  EXPECT_EQ(back.ToArray().items[0].ToObject(), a);
  EXPECT_EQ(back.ToArray().items[1].ToObject(), b);
}

// A core collection of three names with the enumerator For Each asks for.
class Names : public automation::Dispatchable<Names> {
 public:
  class Enumerator : public automation::Dispatchable<Enumerator> {
   public:
    static const MemberTable<Enumerator>& Members() {
      static const auto table = MemberTable<Enumerator>()
                                    .Method("Next",
                                            [](Enumerator& e, Args& a) {
                                              automation::Array batch;
                                              // Stops at the requested count or at the end of the
                                              // three names. Asking for 2 gives Ada and Bo and
                                              // leaves next at 2; asking for 4 then gives just Cy,
                                              // and a further request gives an empty array.
                                              for (int32_t i = 0; i < a[0].ToLong() && e.next < 3; ++i)
                                                batch.items.push_back(Variant(kNames[e.next++]));
                                              return Variant(std::move(batch));
                                            })
                                    .Method("Reset", [](Enumerator& e, Args&) {
                                      e.next = 0;
                                      return Variant();
                                    });
      return table;
    }
    // The position lives in the enumerator, not in Names, so two walks over one collection do not
    // disturb each other.
    int next = 0;
  };
  static const MemberTable<Names>& Members() {
    static const auto table =
        MemberTable<Names>()
            .Get("Count", [](Names&, Args&) { return Variant(int32_t{3}); })
            .Method("_NewEnum", [](Names&, Args&) { return Variant(automation::ObjectPtr(std::make_shared<Enumerator>())); });
    return table;
  }
  // The count of three is repeated in Count and in the bound inside Next; a change to this list
  // must change both.
  static constexpr const char* kNames[] = {"Ada", "Bo", "Cy"};
};

TEST_F(ObjectBridge, CoreCollectionServesForEachAsIEnumVariant) {
  ComPtr<IDispatch> disp = DispatchFromObject(std::make_shared<Names>());
  // The name has to map to the reserved DISPID, because For Each clients ask for the enumerator by
  // that number.
  EXPECT_EQ(testing::IdOf(disp.get(), L"_NewEnum"), DISPID_NEWENUM);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  UniqueVariant result;
  // Both flags are passed, as late-bound clients do when they do not know whether a member is a
  // method or a property.
  ASSERT_EQ(disp->Invoke(DISPID_NEWENUM, IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, result.get(),
                         nullptr, nullptr),
            S_OK);
  ASSERT_EQ(V_VT(result.get()), VT_UNKNOWN);
  ComPtr<IEnumVARIANT> items;
  ASSERT_EQ(V_UNKNOWN(result.get())->QueryInterface(IID_IEnumVARIANT, items.put_void()), S_OK);

  // Next fills raw VARIANTs that the caller then owns, so the fetched entries are cleared before
  // the buffer is used again.
  VARIANT batch[4];
  ULONG fetched = 0;
  ASSERT_EQ(items->Next(2, batch, &fetched), S_OK);
  ASSERT_EQ(fetched, 2u);
  EXPECT_STREQ(V_BSTR(&batch[0]), L"Ada");
  EXPECT_STREQ(V_BSTR(&batch[1]), L"Bo");
  for (ULONG i = 0; i < fetched; ++i) VariantClear(&batch[i]);
  // Fewer than asked for at the end.
  ASSERT_EQ(items->Next(4, batch, &fetched), S_FALSE);
  ASSERT_EQ(fetched, 1u);
  EXPECT_STREQ(V_BSTR(&batch[0]), L"Cy");
  VariantClear(&batch[0]);
  ASSERT_EQ(items->Reset(), S_OK);
  // The fetched count may be null because exactly one item is requested. Getting Ada again shows
  // that Reset returned to the start.
  ASSERT_EQ(items->Next(1, batch, nullptr), S_OK);
  EXPECT_STREQ(V_BSTR(&batch[0]), L"Ada");
  VariantClear(&batch[0]);
}

TEST_F(ObjectBridge, OutsideCollectionIsWalkedThroughItsEnumerator) {
  HRESULT hr = S_OK;
  ComPtr<IDispatch> dictionary = testing::Create(L"Scripting.Dictionary", &hr);
  ASSERT_TRUE(dictionary) << std::hex << hr;
  automation::ObjectPtr d = ObjectFromDispatch(dictionary.get());
  // The values are all 1, so a walk over values instead of keys could not produce the expected
  // names.
  for (const char* key : {"one", "two", "three"}) d->Call("Add", {Variant(key), Variant(int32_t{1})});
  // For Each over a dictionary gives its keys; Count and Item would give
  // the values.
  std::vector<std::string> seen;
  automation::ForEachItem(d, [&](const Variant& v) { seen.push_back(v.ToString()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"one", "two", "three"}));

}

// Needs no fixture, since translating numbers makes no COM call that depends on an apartment.
TEST(ErrorNumbers, TravelAsHresultsAndBack) {
  struct Row {
    int32_t number;
    uint32_t hresult;
  };
  // Small numbers are added to 0x800A0000: 91 is 0x5B and 1000 is 0x3E8. The last row shows a
  // number that already is an HRESULT passing through unchanged.
  const Row rows[] = {
      {91, 0x800A005Bu},
      {1000, 0x800A03E8u},
      {automation::errors::kRpcDisconnected, 0x80010108u},
      {static_cast<int32_t>(0x80004005u), 0x80004005u},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.number);
    EXPECT_EQ(static_cast<uint32_t>(HresultOf(row.number)), row.hresult);
    EXPECT_EQ(NumberOf(static_cast<HRESULT>(row.hresult)), row.number);
  }
  // These two are checked in one direction: system HRESULTs that read as the core's own error
  // numbers.
  EXPECT_EQ(NumberOf(static_cast<HRESULT>(0x800706BAu)), automation::errors::kServerUnavailable);
  EXPECT_EQ(NumberOf(DISP_E_TYPEMISMATCH), automation::errors::kTypeMismatch);
}

}  // namespace
}  // namespace win32
