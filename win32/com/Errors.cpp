#include "win32/com/Errors.h"

#include "win32/com/WideText.h"

namespace win32 {

namespace {

constexpr HRESULT kControlFacility = static_cast<HRESULT>(0x800A0000u);

std::string SystemMessage(HRESULT hr) {
  wchar_t* text = nullptr;
  DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                               FORMAT_MESSAGE_IGNORE_INSERTS,
                           nullptr, static_cast<DWORD>(hr), 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string message;
  if (n && text) {
    std::wstring_view w(text, n);
    while (!w.empty() && (w.back() == L'\r' || w.back() == L'\n' || w.back() == L' ')) w.remove_suffix(1);
    message = FromWide(w);
  }
  if (text) LocalFree(text);
  return message;
}

}  // namespace

HRESULT HresultOf(int32_t number) {
  if (number < 0) return static_cast<HRESULT>(number);
  if (number == 0) return E_FAIL;
  if (number <= 0xFFFF) return kControlFacility | number;
  return E_FAIL;
}

int32_t NumberOf(HRESULT hr) {
  if ((static_cast<uint32_t>(hr) & 0xFFFF0000u) == static_cast<uint32_t>(kControlFacility)) return hr & 0xFFFF;
  switch (hr) {
    case DISP_E_UNKNOWNNAME:
    case DISP_E_MEMBERNOTFOUND:
      return automation::errors::kNoSuchMember;
    case DISP_E_TYPEMISMATCH:
      return automation::errors::kTypeMismatch;
    case DISP_E_BADPARAMCOUNT:
      return automation::errors::kWrongArgumentCount;
    case DISP_E_PARAMNOTOPTIONAL:
      return 449;  // Argument not optional
    case DISP_E_OVERFLOW:
      return automation::errors::kOverflow;
    case DISP_E_BADINDEX:
      return automation::errors::kSubscriptOutOfRange;
    case static_cast<HRESULT>(0x800706BAu):  // RPC_S_SERVER_UNAVAILABLE
      return automation::errors::kServerUnavailable;
    default:
      return static_cast<int32_t>(hr);
  }
}

automation::Error ErrorFromHresult(HRESULT hr, std::string_view member) {
  int32_t number = NumberOf(hr);
  std::string description = automation::Error::StandardDescription(number);
  if (description.empty()) description = SystemMessage(hr);
  if (description.empty()) description = "Automation error";
  if (!member.empty() && number == automation::errors::kNoSuchMember)
    description += ": '" + std::string(member) + "'";
  return automation::Error(number, description);
}

automation::Error ErrorFromExcepInfo(EXCEPINFO& info) {
  if (info.pfnDeferredFillIn) {
    info.pfnDeferredFillIn(&info);
    info.pfnDeferredFillIn = nullptr;
  }
  UniqueBstr description(info.bstrDescription), source(info.bstrSource), help(info.bstrHelpFile);
  info.bstrDescription = info.bstrSource = info.bstrHelpFile = nullptr;
  int32_t number = info.wCode ? info.wCode : NumberOf(info.scode ? info.scode : E_FAIL);
  std::string text = FromBstr(description.get());
  if (text.empty()) text = automation::Error::StandardDescription(number);
  if (text.empty() && info.scode) text = SystemMessage(info.scode);
  return automation::Error(number, text, FromBstr(source.get()));
}

void FillExcepInfo(const automation::Error& error, EXCEPINFO* info) {
  if (!info) return;
  *info = EXCEPINFO{};
  info->scode = HresultOf(error.Number());
  info->bstrDescription = ToBstr(error.Description()).detach();
  info->bstrSource = ToBstr(error.Source()).detach();
}

HRESULT SetCallerError(const automation::Error& error, REFIID iid) {
  ComPtr<ICreateErrorInfo> create;
  if (SUCCEEDED(CreateErrorInfo(create.put()))) {
    create->SetGUID(iid);
    std::wstring description = ToWide(error.Description());
    std::wstring source = ToWide(error.Source());
    create->SetDescription(description.data());
    create->SetSource(source.data());
    if (auto info = create.query<IErrorInfo>(IID_IErrorInfo)) SetErrorInfo(0, info.get());
  }
  return HresultOf(error.Number());
}

}  // namespace win32
