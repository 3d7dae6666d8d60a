// The coclass CQuilletPropPage: the control's property page "General" (a
// column list with Move Up and Move Down, exchanging no properties), and
// the control's about box.
#include <olectl.h>

#include "treelist/resources/Strings.h"
#include "win32/com/ClassFactory.h"
#include "win32/com/Errors.h"
#include "win32/com/Module.h"
#include "win32/com/SingleInterface.h"
#include "win32/com/WideText.h"
#include "win32/quillet/CorvaneCompareTreeObject.h"
#include "win32/quillet/QuilletResources.h"

namespace win32 {

const CLSID CLSID_CQuilletPropPage = {0x4EC37A75, 0x7508, 0x4B03, {0x9A, 0x94, 0x33, 0xD5, 0xC8, 0xA5, 0xA9, 0x26}};

namespace {

void SetText(HWND dialog, int id, int32_t string) {
  SetDlgItemTextW(dialog, id, ToWide(quillet::GetString(string)).c_str());
}

// Serves both the live page made by Activate and the probe made by GetPageInfo, so it must not
// depend on a page object. Returning TRUE from WM_INITDIALOG leaves the initial focus to the
// dialog manager.
INT_PTR CALLBACK PageProc(HWND dialog, UINT msg, WPARAM, LPARAM) {
  if (msg == WM_INITDIALOG) {
    SetText(dialog, kPropPageLabel, quillet::strings::kPropPageColumns);
    SetText(dialog, kPropPageUp, quillet::strings::kPropPageMoveUp);
    SetText(dialog, kPropPageDown, quillet::strings::kPropPageMoveDown);
    return TRUE;
  }
  return FALSE;
}

INT_PTR CALLBACK AboutProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
  switch (msg) {
    case WM_INITDIALOG:
      SetWindowTextW(dialog, ToWide(quillet::GetString(quillet::strings::kAboutTitle)).c_str());
      SetText(dialog, kAboutText, quillet::strings::kAboutVersion);
      SetText(dialog, IDOK, quillet::strings::kAboutOk);
      return TRUE;
    case WM_COMMAND:
      // Enter arrives as IDOK, Esc and the close box as IDCANCEL. EndDialog is what ends the modal
      // loop that ShowQuilletAboutBox is waiting in.
      if (LOWORD(wp) == IDOK || LOWORD(wp) == IDCANCEL) EndDialog(dialog, LOWORD(wp));
      return TRUE;
  }
  return FALSE;
}

// ---------------------------------------------------------------- object state

class PropPageObject final : public SingleInterface<IPropertyPage, IID_IPropertyPage> {
 public:
  // IPropertyPage
  HRESULT STDMETHODCALLTYPE SetPageSite(IPropertyPageSite* site) override {
    site_ = ComPtr<IPropertyPageSite>(site);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Activate(HWND parent, LPCRECT rect, BOOL) override {
    if (!rect) return E_POINTER;
    // The dialog is modeless: the call returns at once and the host's message loop drives the
    // page, through TranslateAccelerator for its keys. Move then places it, and a later Show can
    // change its visibility.
    dialog_ = CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(kPropPageDialog), parent, &PageProc, 0);
    if (!dialog_) return E_FAIL;
    Move(rect);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Deactivate() override {
    // The handle is nulled after the window is destroyed, so a repeated call does nothing. The
    // destructor relies on this when the host has already deactivated the page.
    if (dialog_) DestroyWindow(dialog_);
    dialog_ = nullptr;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetPageInfo(PROPPAGEINFO* info) override {
    if (!info) return E_POINTER;
    std::wstring title = ToWide(quillet::GetString(quillet::strings::kPropPageCaption));
    info->cb = sizeof *info;
    // The string comes from the COM task allocator because the caller frees it with CoTaskMemFree.
    // The extra character holds the terminator: a title of 7 characters takes 16 bytes.
    info->pszTitle = static_cast<LPOLESTR>(CoTaskMemAlloc((title.size() + 1) * sizeof(wchar_t)));
    if (!info->pszTitle) return E_OUTOFMEMORY;
    lstrcpyW(info->pszTitle, title.c_str());
    // The dialog template's size in pixels.
    RECT r{0, 0, 250, 110};
    // The size is measured on a throwaway dialog, since the template is in dialog units that
    // depend on the font. If it cannot be created, r keeps 250 by 110.
    HWND probe = CreateDialogParamW(ThisModule(), MAKEINTRESOURCEW(kPropPageDialog), GetDesktopWindow(), &PageProc, 0);
    if (probe) {
      GetWindowRect(probe, &r);
      DestroyWindow(probe);
    }
    // GetWindowRect gives screen edges, so the differences are the size wherever the probe
    // appeared.
    info->size = {r.right - r.left, r.bottom - r.top};
    info->pszDocString = nullptr;
    info->pszHelpFile = nullptr;
    info->dwHelpContext = 0;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE SetObjects(ULONG, IUnknown**) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Show(UINT show) override {
    if (dialog_) ShowWindow(dialog_, show);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Move(LPCRECT rect) override {
    if (!rect) return E_POINTER;
    if (dialog_) MoveWindow(dialog_, rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, TRUE);
    return S_OK;
  }
  // S_FALSE says there is nothing to apply, which agrees with Apply succeeding without writing
  // anything.
  HRESULT STDMETHODCALLTYPE IsPageDirty() override { return S_FALSE; }
  HRESULT STDMETHODCALLTYPE Apply() override { return S_OK; }
  HRESULT STDMETHODCALLTYPE Help(LPCOLESTR) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE TranslateAccelerator(MSG* msg) override {
    // IsDialogMessageW carries out Tab, arrow and mnemonic keys itself. S_OK tells the host the
    // message is used up; S_FALSE, also given when no page is active, leaves it to the host.
    return dialog_ && msg && IsDialogMessageW(dialog_, msg) ? S_OK : S_FALSE;
  }

 private:
  ~PropPageObject() override { Deactivate(); }
  ComPtr<IPropertyPageSite> site_;
  HWND dialog_ = nullptr;
};

}  // namespace

void ShowQuilletAboutBox(HWND owner) {
  DialogBoxParamW(ThisModule(), MAKEINTRESOURCEW(kAboutDialog), owner, &AboutProc, 0);
}

// ---------------------------------------------------------------- factory

HRESULT CreateQuilletPropPage(REFIID riid, void** ppv) {
  return CreateObject<PropPageObject>(IID_IPropertyPage, riid, ppv);
}

}  // namespace win32
