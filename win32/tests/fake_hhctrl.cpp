// A stand-in for the HTML Help control, built as hhctrl.ocx beside the test
// programs so that the add-in's help calls land here: it records each call
// instead of opening a viewer, and the tests read the record.
#include <windows.h>

#include <mutex>
#include <string>

namespace {
std::mutex mutex;
int calls = 0;
std::wstring lastFile;
UINT lastCommand = 0;
DWORD_PTR lastData = 0;
}  // namespace

extern "C" HWND WINAPI HtmlHelpW(HWND, LPCWSTR file, UINT command, DWORD_PTR data) {
  std::lock_guard lock(mutex);
  ++calls;
  lastFile = file ? file : L"";
  lastCommand = command;
  lastData = data;
  return nullptr;
}

// The number of calls so far and the last one's file, command and topic.
extern "C" int __cdecl RecordedHelpCall(wchar_t* file, int size, unsigned* command, unsigned* topic) {
  std::lock_guard lock(mutex);
  if (file && size > 0) lstrcpynW(file, lastFile.c_str(), size);
  if (command) *command = lastCommand;
  if (topic) *topic = static_cast<unsigned>(lastData);
  return calls;
}
