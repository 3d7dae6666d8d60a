#include "win32/platform/WinShell.h"

#include <windows.h>
#include <commdlg.h>

#include <vector>

#include "ui/Dialog.h"
#include "win32/com/WideText.h"

namespace win32 {

int WinShell::ShowMessage(const std::string& text, int flags, const std::string& title) {
  // Task-modal: the host's windows wait for the answer, as they do for the
  // add-in's dialogs.
  return MessageBoxW(nullptr, ToWide(text).c_str(), ToWide(title).c_str(),
                     static_cast<UINT>(flags) | MB_TASKMODAL | MB_SETFOREGROUND);
}

void WinShell::ShowModal(ui::Dialog& dialog, ui::Dialog* /*owner*/) { dialog.Close(); }

bool WinShell::ShowOpenFile(const ui::OpenFileRequest& request, std::string& chosenPath) {
  std::wstring filter;
  for (const auto& f : request.filters) {
    filter += ToWide(f.description);
    filter += L'\0';
    filter += ToWide(f.pattern);
    filter += L'\0';
  }
  filter += L'\0';
  std::vector<wchar_t> file(static_cast<size_t>(request.fileBufferSize > 0 ? request.fileBufferSize : 256) + 1, L'\0');
  std::vector<wchar_t> title(static_cast<size_t>(request.fileTitleBufferSize > 0 ? request.fileTitleBufferSize : 256) + 1,
                             L'\0');
  std::wstring folder = ToWide(request.initialFolder);
  std::wstring caption = ToWide(request.title);
  OPENFILENAMEW ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFilter = request.filters.empty() ? nullptr : filter.c_str();
  ofn.nFilterIndex = static_cast<DWORD>(request.filterIndex);
  ofn.lpstrFile = file.data();
  ofn.nMaxFile = static_cast<DWORD>(file.size() - 1);
  ofn.lpstrFileTitle = title.data();
  ofn.nMaxFileTitle = static_cast<DWORD>(title.size() - 1);
  ofn.lpstrInitialDir = folder.empty() ? nullptr : folder.c_str();
  ofn.lpstrTitle = caption.empty() ? nullptr : caption.c_str();
  ofn.Flags = request.flags;
  if (!GetOpenFileNameW(&ofn)) return false;
  chosenPath = FromWide(file.data());
  return true;
}

void WinShell::SetPointer(ui::Pointer pointer) {
  SetCursor(LoadCursorW(nullptr, pointer == ui::Pointer::Hourglass ? IDC_WAIT : IDC_ARROW));
}

void WinShell::Beep() { MessageBeep(MB_OK); }

void WinShell::SendHelpKey(ui::Dialog& /*dialog*/) {}

void WinShell::DoEvents() {
  MSG msg;
  while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
    if (msg.message == WM_QUIT) {
      // Leave it for the message loop that owns it.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    TranslateMessage(&msg);
    DispatchMessageW(&msg);
  }
}

int64_t WinShell::Now() const { return static_cast<int64_t>(GetTickCount64()); }

}  // namespace win32
