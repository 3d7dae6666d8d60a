// Shell: what a dialog needs from the windowing platform.
//
// Message boxes take the platform's flags and return its answers; dialogs
// are shown modally through ShowModal, which runs load, activation, timer
// ticks and user events until the dialog closes. Three shells exist: the
// scripted shell of the tests (ui/scripted), the text shell of halyard-host
// (tools/) and the Win32 shell (win32/).
//
//   int answer = shell.ShowMessage(text, ui::mb::kYesNo | ui::mb::kExclamation, title);
//   if (answer == ui::mb::kIdYes) ...
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace ui {

class Dialog;
class Control;

// Message-box flags and answers, with the platform's values.
namespace mb {
inline constexpr int kOkOnly = 0;
inline constexpr int kOkCancel = 1;
inline constexpr int kYesNo = 4;
inline constexpr int kCritical = 16;
inline constexpr int kQuestion = 32;
inline constexpr int kExclamation = 48;
inline constexpr int kInformation = 64;

inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
}  // namespace mb

// Mouse pointers a dialog sets while it works.
enum class Pointer { Default = 0, Hourglass = 11 };

// OpenFileRequest: the fields of the system open-file dialog that the
// dialogs fill.
struct OpenFileRequest {
  struct Filter {
    std::string description;
    std::string pattern;
  };
  const Dialog* owner = nullptr;
  std::vector<Filter> filters;
  int32_t filterIndex = 0;
  int32_t fileBufferSize = 256;
  int32_t fileTitleBufferSize = 256;
  std::string initialFolder;
  std::string title;
  uint32_t flags = 0;
};

class Shell {
 public:
  virtual ~Shell() = default;

  // Shows a message box; `flags` as the platform's. Returns the answer.
  virtual int ShowMessage(const std::string& text, int flags, const std::string& title) = 0;

  // Runs `dialog` modally, owned by `owner` (may be null), and returns when
  // it has closed. A dialog may show another one modally from a handler.
  virtual void ShowModal(Dialog& dialog, Dialog* owner) = 0;

  // The system open-file dialog. Returns true and the chosen path when the
  // user confirmed.
  virtual bool ShowOpenFile(const OpenFileRequest& request, std::string& chosenPath) = 0;

  virtual void SetPointer(Pointer pointer) = 0;
  virtual void Beep() = 0;
  // Sends the F1 key to the dialog, which opens its help topic.
  virtual void SendHelpKey(Dialog& dialog) = 0;
  // Lets pending window messages run during long work.
  virtual void DoEvents() {}

  // Milliseconds on the shell's clock, for timers.
  virtual int64_t Now() const = 0;

  // Called by controls and dialogs when what they show changed; `control`
  // is null when the dialog itself changed (caption, closing).
  virtual void OnChanged(Dialog& /*dialog*/, const Control* /*control*/) {}
};

// HourglassScope shows the hourglass for its lifetime; the pointer is
// restored however the work ends.
class HourglassScope {
 public:
  explicit HourglassScope(Shell& shell) : shell_(shell) { shell_.SetPointer(Pointer::Hourglass); }
  ~HourglassScope() { shell_.SetPointer(Pointer::Default); }
  HourglassScope(const HourglassScope&) = delete;
  HourglassScope& operator=(const HourglassScope&) = delete;

 private:
  Shell& shell_;
};

}  // namespace ui
