// The coclass TessaryVSAddin: the dual interface _TessaryVSAddin over
// halyard::TessaryVSAddin. Calls by name and by DISPID go through the
// embedded type library (DispInvoke), which checks and converts the
// arguments and calls the vtable members below.
#include "win32/halyard/TessaryVSAddinObject.h"

#include <new>

#include "addin/TessaryVSAddin.h"
#include "addin/HelperFuncs.h"
#include "win32/com/Bridge.h"
#include "win32/com/Errors.h"
#include "win32/com/Module.h"
#include "win32/com/TypeLibrary.h"
#include "win32/com/WideText.h"
#include "win32/platform/WinPlatform.h"
#include "win32/platform/WinShell.h"

namespace win32 {

namespace {

using automation::ObjectPtr;
using automation::Variant;

// By-reference parameters: the value the core sees, written back to the
// caller's slot when the core changed it.
class RepositoryArg {
 public:
  explicit RepositoryArg(IDispatch** slot) : slot_(slot), value(ObjectFromDispatch(*slot)), original_(value) {}
  void WriteBack() {
    if (value == original_) return;
    IDispatch* next = DispatchFromObject(value).detach();
    if (*slot_) (*slot_)->Release();
    *slot_ = next;
  }

 private:
  IDispatch** slot_;

 public:
  ObjectPtr value;

 private:
  ObjectPtr original_;
};

class StringArg {
 public:
  explicit StringArg(BSTR* slot) : slot_(slot), value(FromBstr(*slot)), original_(value) {}
  void WriteBack() {
    if (value == original_) return;
    BSTR next = ToBstr(value).detach();
    SysFreeString(*slot_);
    *slot_ = next;
  }

 private:
  BSTR* slot_;

 public:
  std::string value;

 private:
  std::string original_;
};

class BoolArg {
 public:
  explicit BoolArg(VARIANT_BOOL* slot) : slot_(slot), value(*slot != VARIANT_FALSE) {}
  void WriteBack() {
    VARIANT_BOOL next = value ? VARIANT_TRUE : VARIANT_FALSE;
    if ((*slot_ != VARIANT_FALSE) != value) *slot_ = next;
  }

 private:
  VARIANT_BOOL* slot_;

 public:
  bool value;
};

class LongArg {
 public:
  explicit LongArg(long* slot) : slot_(slot), value(static_cast<int32_t>(*slot)) {}
  void WriteBack() { *slot_ = value; }

 private:
  long* slot_;

 public:
  int32_t value;
};

// A VARIANT parameter is written back only when the member assigned it:
// an argument it left alone keeps the caller's value, type and references.
// An output the member never reads is not converted either, so a value
// the bridge has no form for (a 2-D array) cannot fail the call.
class VariantArg {
 public:
  // ReadOrEmpty: a value without a form in the core reads as Empty, which
  // the member takes as "nothing given".
  enum class Use { ReadOrEmpty, WriteOnly };
  VariantArg(VARIANT* slot, Use use) : slot_(slot), value(Read(*slot, use)), original_(value) {}
  void WriteBack() {
    // An omitted optional argument has nowhere to go.
    if (V_VT(slot_) == VT_ERROR && V_ERROR(slot_) == DISP_E_PARAMNOTFOUND) return;
    if (Same(value, original_)) return;
    win32::WriteBack(value, slot_);
  }

 private:
  static Variant Read(const VARIANT& slot, Use use) {
    if (use == Use::WriteOnly) return {};
    try {
      return FromVariant(slot);
    } catch (const automation::Error&) {
      return {};
    }
  }
  static bool Same(const Variant& a, const Variant& b) {
    if (a.Type() != b.Type()) return false;
    switch (a.Type()) {
      case automation::VarType::String: return a.RawString() == b.RawString();
      case automation::VarType::Object: return a.RawObject() == b.RawObject();
      case automation::VarType::Single:
      case automation::VarType::Double: return a.RawDouble() == b.RawDouble();
      case automation::VarType::Array: {
        const auto &x = a.ToArray(), &y = b.ToArray();
        if (x.lowerBound != y.lowerBound || x.elementType != y.elementType || x.items.size() != y.items.size())
          return false;
        for (size_t i = 0; i < x.items.size(); ++i)
          if (!Same(x.items[i], y.items[i])) return false;
        return true;
      }
      default: return a.RawInt() == b.RawInt();
    }
  }

  VARIANT* slot_;

 public:
  Variant value;

 private:
  Variant original_;
};
constexpr VariantArg::Use kOutput = VariantArg::Use::WriteOnly;

void SetResult(const Variant& v, VARIANT* out) { ToVariant(v, out); }
void SetResult(const std::string& s, BSTR* out) { *out = ToBstr(s).detach(); }
void SetResult(bool b, VARIANT_BOOL* out) { *out = b ? VARIANT_TRUE : VARIANT_FALSE; }
void SetResult(int32_t n, long* out) { *out = n; }

template <class... P>
bool AnyNull(P*... p) {
  return ((p == nullptr) || ...);
}

// Writes every by-reference argument back into the caller's slot, in
// parameter order.
template <class... A>
void WriteBackAll(A&... args) {
  (args.WriteBack(), ...);
}

}  // namespace

// ---------------------------------------------------------------- object state

class TessaryVSAddinObject final : public _TessaryVSAddin, public ISupportErrorInfo {
 public:
  TessaryVSAddinObject() : os_(ModuleFolder()), addin_(os_.Get(), shell_) {
    shell_.SetHelp(&os_.help, addin_.HelpFilePath());
    shell_.SetErrorReporter([this](const automation::Error& e, const std::string& where) {
      halyard::ReportError(shell_, e, where, 0);
    });
  }

  // IUnknown
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** ppv) override;
  ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&refs_); }
  ULONG STDMETHODCALLTYPE Release() override {
    ULONG n = InterlockedDecrement(&refs_);
    if (n == 0) delete this;
    return n;
  }

  // IDispatch
  HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
  HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT index, LCID lcid, ITypeInfo** info) override;
  HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
  HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                   VARIANT* result, EXCEPINFO* excep, UINT* argErr) override;

  // ISupportErrorInfo
  HRESULT STDMETHODCALLTYPE InterfaceSupportsErrorInfo(REFIID riid) override {
    return IsEqualIID(riid, IID__TessaryVSAddin) ? S_OK : S_FALSE;
  }

  // _TessaryVSAddin
  HRESULT STDMETHODCALLTYPE Tessary_ShowHelp(IDispatch** Repository, BSTR* Location, BSTR MenuName,
                                             BSTR ItemName) override;
  HRESULT STDMETHODCALLTYPE Tessary_GetMenuItems(IDispatch** Repository, BSTR* Location, BSTR* MenuName,
                                                 VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE Tessary_GetMenuState(IDispatch** Repository, BSTR* Location, BSTR* MenuName,
                                                 BSTR* ItemName, VARIANT_BOOL* IsEnabled,
                                                 VARIANT_BOOL* IsChecked) override;
  HRESULT STDMETHODCALLTYPE Tessary_Connect(IDispatch** Repository, BSTR* result) override;
  HRESULT STDMETHODCALLTYPE VantorLink_Version(IDispatch** Repository, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE Tessary_MenuClick(IDispatch** Repository, BSTR* Location, BSTR MenuName,
                                              BSTR ItemName) override;
  HRESULT STDMETHODCALLTYPE Vantor_Merge(IDispatch** Repository, BSTR* PackageGuid, VARIANT* SynchObjects,
                                         VARIANT* SynchType, VARIANT* ExportObjects, VARIANT* ExportFiles,
                                         VARIANT* ImportFiles, VARIANT* IgnoreLocked, BSTR* Language,
                                         VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE Vantor_BuildProject(IDispatch** Repository, BSTR* PackageGuid) override;
  HRESULT STDMETHODCALLTYPE Vantor_PreMerge(IDispatch** Repository, BSTR* PackageGuid, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE Vantor_PostMerge(IDispatch** Repository, BSTR* PackageGuid, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE Vantor_PreGenerate(IDispatch** Repository, BSTR* PackageGuid,
                                               VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE Vantor_PostGenerate(IDispatch** Repository, BSTR* PackageGuid, BSTR* FilePath,
                                                BSTR* FileContents, VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE Vantor_View(IDispatch** Repository, BSTR* PackageGuid, BSTR* CodeID,
                                        VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE Vantor_Connect(IDispatch** Repository, long* PackageID, BSTR* PackageGuid,
                                           long* result) override;
  HRESULT STDMETHODCALLTYPE Vantor_Disconnect(IDispatch** Repository, BSTR* PackageGuid,
                                              VARIANT_BOOL* result) override;
  HRESULT STDMETHODCALLTYPE Vantor_NewClass(IDispatch** Repository, BSTR* PackageGuid, BSTR* CodeID, BSTR* Language,
                                            BSTR* result) override;
  HRESULT STDMETHODCALLTYPE Vantor_RunExe(IDispatch** r, BSTR* PackageGuid) override;
  HRESULT STDMETHODCALLTYPE Vantor_GetProperty(IDispatch** r, BSTR* PackageGuid, BSTR* PropertyName,
                                               VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE Vantor_PreReverse(IDispatch** Repository, BSTR* PackageGuid, VARIANT* FilePaths,
                                              VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE Vantor_GetConnectedPackages(IDispatch** Repository, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE Tessary_OnContextItemChanged(IDispatch** Repository, BSTR* Guid, long* ot) override;
  HRESULT STDMETHODCALLTYPE Tessary_OnTabClose(IDispatch** Repository, BSTR* TabName) override;
  HRESULT STDMETHODCALLTYPE Vantor_MergeEx(IDispatch** Repository, BSTR* PackageGuid, VARIANT* SynchObjects,
                                           VARIANT* SynchType, VARIANT* ExportObjects, VARIANT* ExportFiles,
                                           VARIANT* ImportObjects, VARIANT* ImportFiles, VARIANT* IgnoreLocked,
                                           BSTR* Language, VARIANT* result) override;
  HRESULT STDMETHODCALLTYPE Tessary_Disconnect() override;

 private:
  ~TessaryVSAddinObject() = default;

  template <class Body>
  HRESULT Call(Body&& body) {
    return Boundary(IID__TessaryVSAddin, std::forward<Body>(body));
  }

  LONG refs_ = 1;
  ModuleReference module_;
  WinPlatform os_;
  WinShell shell_;
  halyard::TessaryVSAddin addin_;
};

// ---------------------------------------------------------------- IUnknown

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::QueryInterface(REFIID riid, void** ppv) {
  if (!ppv) return E_POINTER;
  if (IsEqualIID(riid, IID_IUnknown) || IsEqualIID(riid, IID_IDispatch) || IsEqualIID(riid, IID__TessaryVSAddin)) {
    *ppv = static_cast<_TessaryVSAddin*>(this);
  } else if (IsEqualIID(riid, IID_ISupportErrorInfo)) {
    *ppv = static_cast<ISupportErrorInfo*>(this);
  } else {
    *ppv = nullptr;
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

// ---------------------------------------------------------------- IDispatch

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 1;
  return S_OK;
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  return ModuleGetTypeInfo(IID__TessaryVSAddin, index, info);
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID,
                                                              DISPID* ids) {
  return ModuleGetIDsOfNames(IID__TessaryVSAddin, names, count, ids);
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Invoke(DISPID id, REFIID riid, LCID, WORD flags, DISPPARAMS* params,
                                                       VARIANT* result, EXCEPINFO* excep, UINT* argErr) {
  if (!IsEqualIID(riid, IID_NULL)) return DISP_E_UNKNOWNINTERFACE;
  ComPtr<ITypeInfo> typeInfo;
  HRESULT hr = ModuleTypeInfo(IID__TessaryVSAddin, typeInfo);
  if (FAILED(hr)) return hr;
  hr = CheckInvokeArguments(typeInfo.get(), id, params, argErr);
  if (FAILED(hr)) return hr;
  return DispInvoke(static_cast<_TessaryVSAddin*>(this), typeInfo.get(), id, flags, params, result, excep, argErr);
}

// ---------------------------------------------------------------- _TessaryVSAddin

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Tessary_ShowHelp(IDispatch** Repository, BSTR* Location,
                                                                 BSTR MenuName, BSTR ItemName) {
  if (AnyNull(Repository, Location)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg location(Location);
    addin_.Tessary_ShowHelp(repo.value, location.value, FromBstr(MenuName), FromBstr(ItemName));
    WriteBackAll(repo, location);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Tessary_GetMenuItems(IDispatch** Repository, BSTR* Location,
                                                                     BSTR* MenuName, VARIANT* result) {
  if (AnyNull(Repository, Location, MenuName, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg location(Location), menu(MenuName);
    Variant r = addin_.Tessary_GetMenuItems(repo.value, location.value, menu.value);
    WriteBackAll(repo, location, menu);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Tessary_GetMenuState(IDispatch** Repository, BSTR* Location,
                                                                     BSTR* MenuName, BSTR* ItemName,
                                                                     VARIANT_BOOL* IsEnabled,
                                                                     VARIANT_BOOL* IsChecked) {
  if (AnyNull(Repository, Location, MenuName, ItemName, IsEnabled, IsChecked)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg location(Location), menu(MenuName), item(ItemName);
    BoolArg enabled(IsEnabled), checked(IsChecked);
    addin_.Tessary_GetMenuState(repo.value, location.value, menu.value, item.value, enabled.value, checked.value);
    WriteBackAll(repo, location, menu, item, enabled, checked);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Tessary_Connect(IDispatch** Repository, BSTR* result) {
  if (AnyNull(Repository, result)) return E_POINTER;
  *result = nullptr;
  return Call([&] {
    RepositoryArg repo(Repository);
    std::string r = addin_.Tessary_Connect(repo.value);
    repo.WriteBack();
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::VantorLink_Version(IDispatch** Repository, VARIANT* result) {
  if (AnyNull(Repository, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    Variant r = addin_.VantorLink_Version(repo.value);
    repo.WriteBack();
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Tessary_MenuClick(IDispatch** Repository, BSTR* Location,
                                                                  BSTR MenuName, BSTR ItemName) {
  if (AnyNull(Repository, Location)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg location(Location);
    addin_.Tessary_MenuClick(repo.value, location.value, FromBstr(MenuName), FromBstr(ItemName));
    WriteBackAll(repo, location);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_Merge(IDispatch** Repository, BSTR* PackageGuid,
                                                             VARIANT* SynchObjects, VARIANT* SynchType,
                                                             VARIANT* ExportObjects, VARIANT* ExportFiles,
                                                             VARIANT* ImportFiles, VARIANT* IgnoreLocked,
                                                             BSTR* Language, VARIANT* result) {
  if (AnyNull(Repository, PackageGuid, SynchObjects, SynchType, ExportObjects, ExportFiles, ImportFiles,
              IgnoreLocked, Language, result))
    return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(PackageGuid), language(Language);
    VariantArg synchObjects(SynchObjects, kOutput), synchType(SynchType, kOutput),
        exportObjects(ExportObjects, kOutput), exportFiles(ExportFiles, kOutput), importFiles(ImportFiles, kOutput),
        ignoreLocked(IgnoreLocked, kOutput);
    Variant r = addin_.Vantor_Merge(repo.value, guid.value, synchObjects.value, synchType.value, exportObjects.value,
                                    exportFiles.value, importFiles.value, ignoreLocked.value, language.value);
    WriteBackAll(repo, guid, synchObjects, synchType, exportObjects, exportFiles, importFiles, ignoreLocked, language);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_BuildProject(IDispatch** Repository, BSTR* PackageGuid) {
  if (AnyNull(Repository, PackageGuid)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(PackageGuid);
    addin_.Vantor_BuildProject(repo.value, guid.value);
    WriteBackAll(repo, guid);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_PreMerge(IDispatch** Repository, BSTR* PackageGuid,
                                                                VARIANT* result) {
  if (AnyNull(Repository, PackageGuid, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(PackageGuid);
    Variant r = addin_.Vantor_PreMerge(repo.value, guid.value);
    WriteBackAll(repo, guid);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_PostMerge(IDispatch** Repository, BSTR* PackageGuid,
                                                                 VARIANT* result) {
  if (AnyNull(Repository, PackageGuid, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(PackageGuid);
    Variant r = addin_.Vantor_PostMerge(repo.value, guid.value);
    WriteBackAll(repo, guid);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_PreGenerate(IDispatch** Repository, BSTR* PackageGuid,
                                                                   VARIANT_BOOL* result) {
  if (AnyNull(Repository, PackageGuid, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(PackageGuid);
    bool r = addin_.Vantor_PreGenerate(repo.value, guid.value);
    WriteBackAll(repo, guid);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_PostGenerate(IDispatch** Repository, BSTR* PackageGuid,
                                                                    BSTR* FilePath, BSTR* FileContents,
                                                                    VARIANT_BOOL* result) {
  if (AnyNull(Repository, PackageGuid, FilePath, FileContents, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(PackageGuid), path(FilePath), contents(FileContents);
    bool r = addin_.Vantor_PostGenerate(repo.value, guid.value, path.value, contents.value);
    WriteBackAll(repo, guid, path, contents);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_View(IDispatch** Repository, BSTR* PackageGuid, BSTR* CodeID,
                                                            VARIANT_BOOL* result) {
  if (AnyNull(Repository, PackageGuid, CodeID, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(PackageGuid), code(CodeID);
    bool r = addin_.Vantor_View(repo.value, guid.value, code.value);
    WriteBackAll(repo, guid, code);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_Connect(IDispatch** Repository, long* PackageID,
                                                               BSTR* PackageGuid, long* result) {
  if (AnyNull(Repository, PackageID, PackageGuid, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    LongArg id(PackageID);
    StringArg guid(PackageGuid);
    int32_t r = addin_.Vantor_Connect(repo.value, id.value, guid.value);
    WriteBackAll(repo, id, guid);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_Disconnect(IDispatch** Repository, BSTR* PackageGuid,
                                                                  VARIANT_BOOL* result) {
  if (AnyNull(Repository, PackageGuid, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(PackageGuid);
    bool r = addin_.Vantor_Disconnect(repo.value, guid.value);
    WriteBackAll(repo, guid);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_NewClass(IDispatch** Repository, BSTR* PackageGuid,
                                                                BSTR* CodeID, BSTR* Language, BSTR* result) {
  if (AnyNull(Repository, PackageGuid, CodeID, Language, result)) return E_POINTER;
  *result = nullptr;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(PackageGuid), code(CodeID), language(Language);
    std::string r = addin_.Vantor_NewClass(repo.value, guid.value, code.value, language.value);
    WriteBackAll(repo, guid, code, language);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_RunExe(IDispatch** r, BSTR* PackageGuid) {
  if (AnyNull(r, PackageGuid)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(r);
    StringArg guid(PackageGuid);
    addin_.Vantor_RunExe(repo.value, guid.value);
    WriteBackAll(repo, guid);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_GetProperty(IDispatch** r, BSTR* PackageGuid,
                                                                   BSTR* PropertyName, VARIANT* result) {
  if (AnyNull(r, PackageGuid, PropertyName, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(r);
    StringArg guid(PackageGuid), property(PropertyName);
    Variant value = addin_.Vantor_GetProperty(repo.value, guid.value, property.value);
    WriteBackAll(repo, guid, property);
    SetResult(value, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_PreReverse(IDispatch** Repository, BSTR* PackageGuid,
                                                                  VARIANT* FilePaths, VARIANT* result) {
  if (AnyNull(Repository, PackageGuid, FilePaths, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(PackageGuid);
    VariantArg paths(FilePaths, VariantArg::Use::ReadOrEmpty);
    Variant r = addin_.Vantor_PreReverse(repo.value, guid.value, paths.value);
    WriteBackAll(repo, guid, paths);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_GetConnectedPackages(IDispatch** Repository,
                                                                            VARIANT* result) {
  if (AnyNull(Repository, result)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    Variant r = addin_.Vantor_GetConnectedPackages(repo.value);
    repo.WriteBack();
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Tessary_OnContextItemChanged(IDispatch** Repository, BSTR* Guid,
                                                                             long* ot) {
  if (AnyNull(Repository, Guid, ot)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(Guid);
    LongArg type(ot);
    addin_.Tessary_OnContextItemChanged(repo.value, guid.value, type.value);
    WriteBackAll(repo, guid, type);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Tessary_OnTabClose(IDispatch** Repository, BSTR* TabName) {
  if (AnyNull(Repository, TabName)) return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg tab(TabName);
    addin_.Tessary_OnTabClose(repo.value, tab.value);
    WriteBackAll(repo, tab);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Vantor_MergeEx(IDispatch** Repository, BSTR* PackageGuid,
                                                               VARIANT* SynchObjects, VARIANT* SynchType,
                                                               VARIANT* ExportObjects, VARIANT* ExportFiles,
                                                               VARIANT* ImportObjects, VARIANT* ImportFiles,
                                                               VARIANT* IgnoreLocked, BSTR* Language,
                                                               VARIANT* result) {
  if (AnyNull(Repository, PackageGuid, SynchObjects, SynchType, ExportObjects, ExportFiles, ImportObjects,
              ImportFiles, IgnoreLocked, Language, result))
    return E_POINTER;
  return Call([&] {
    RepositoryArg repo(Repository);
    StringArg guid(PackageGuid), language(Language);
    VariantArg synchObjects(SynchObjects, kOutput), synchType(SynchType, kOutput),
        exportObjects(ExportObjects, kOutput), exportFiles(ExportFiles, kOutput),
        importObjects(ImportObjects, kOutput), importFiles(ImportFiles, kOutput), ignoreLocked(IgnoreLocked, kOutput);
    Variant r = addin_.Vantor_MergeEx(repo.value, guid.value, synchObjects.value, synchType.value,
                                      exportObjects.value, exportFiles.value, importObjects.value, importFiles.value,
                                      ignoreLocked.value, language.value);
    WriteBackAll(repo, guid, synchObjects, synchType, exportObjects, exportFiles, importObjects, importFiles, ignoreLocked, language);
    SetResult(r, result);
  });
}

HRESULT STDMETHODCALLTYPE TessaryVSAddinObject::Tessary_Disconnect() {
  return Call([&] { addin_.Tessary_Disconnect(); });
}

// ---------------------------------------------------------------- factory

HRESULT CreateTessaryVSAddin(REFIID riid, void** ppv) {
  TessaryVSAddinObject* object = nullptr;
  HRESULT hr = Boundary(IID__TessaryVSAddin, [&] { object = new TessaryVSAddinObject(); });
  if (FAILED(hr)) return hr;
  hr = object->QueryInterface(riid, ppv);
  object->Release();
  return hr;
}

}  // namespace win32
