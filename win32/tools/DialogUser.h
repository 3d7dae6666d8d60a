// DialogUser: the person at halyard-host.exe's dialogs in an unattended
// run. A thread of this process (window messages that carry pointers do
// not cross processes) watches the windows the add-in shows and answers
// them from a scenario (tools/README.md) through the UI driver: message
// boxes by their buttons, each dialog block by the next showing of its
// dialog. A window the scenario does not answer is a failure; from then on
// the user closes whatever appears, so that the call that showed it
// returns, and the program reports the failure.
//
//   DialogUser user(scenario, /*yesToMessages=*/false, /*quiet=*/false);
//   user.Start();
//   addin.Vantor_Connect(...);     // its dialogs are answered meanwhile
//   user.ThrowIfFailed();
#pragma once

#include <windows.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "tools/Scenario.h"

namespace uidriver {
class Driver;
}

namespace win32::host {

class DialogUser {
 public:
  // Quiet, it says nothing of the dialogs it works in; message boxes and
  // their answers are always printed.
  DialogUser(halyard::host::Scenario scenario, bool yesToMessages, bool quiet = false);
  ~DialogUser();

  void Start();
  // Stops watching; windows shown later stay unanswered.
  void Stop();
  // The first failure, or "".
  std::string Failure() const;
  // Raises std::runtime_error with the failure, if there was one.
  void ThrowIfFailed() const;
  // Every message box answered so far, as "title: text".
  std::vector<std::string> MessagesShown() const;
  // The text of the last box answered since `since` boxes had been, or "".
  std::string ProblemShownSince(size_t since) const;
  size_t MessageCount() const;

 private:
  void Run();
  void AnswerMessage(HWND box);
  void RunDialog(HWND dialog, const std::string& name);
  void RunStep(HWND dialog, const halyard::host::Scenario::Step& step);
  int RowOf(HWND dialog, int list, const std::string& row);
  int ControlId(HWND dialog, const std::string& name) const;
  void Fail(const std::string& what);

  halyard::host::Scenario scenario_;
  bool yes_;
  bool quiet_;
  std::unique_ptr<uidriver::Driver> driver_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::string failure_;
  std::vector<std::string> messages_;
  std::vector<std::string> problems_;
  size_t nextMessage_ = 0;
  std::vector<bool> blockUsed_;
  std::set<HWND> seen_;
};

}  // namespace win32::host
