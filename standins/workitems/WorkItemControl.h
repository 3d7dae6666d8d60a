// WorkItemControl: the stand-in of the outside work-item component
// "Vsip.Ostrander.WorkItemControl". It accepts the calls the work-item link
// makes and records them; ids go by reference as 16-bit integers, as the
// component declares them, and anything else is a type mismatch.
//
//   auto recorder = std::make_shared<standins::workitems::WorkItemRecorder>();
//   os.factory.Register(standins::workitems::kProgId, recorder->Creator());
//   ... drive the add-in ...
//   recorder->instances[0]->calls[1].member   // "ImportRequirements"
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "automation/Object.h"

namespace standins::workitems {

inline constexpr const char* kProgId = "Vsip.Ostrander.WorkItemControl";

class WorkItemControl : public automation::Dispatchable<WorkItemControl> {
 public:
  static const automation::MemberTable<WorkItemControl>& Members();

  struct Call {
    std::string member;
    automation::Args args;  // Init's repository is recorded as Nothing (see repository)
  };
  std::vector<Call> calls;
  // The repository of the last Init, held weakly: the host owns the tab's
  // control, so a strong reference would keep both alive.
  std::weak_ptr<automation::Object> repository;
  // What IsDirty answers; SaveWorkItems clears it.
  bool dirty = false;

  // Names of the members called, in order.
  std::vector<std::string> CallNames() const;
};

// WorkItemRecorder: every instance the factory created, in order.
struct WorkItemRecorder {
  std::vector<std::shared_ptr<WorkItemControl>> instances;
  // When set, creation fails with Error 429, as for a component that is
  // not installed.
  bool failCreate = false;

  std::function<automation::ObjectPtr()> Creator();
};

}  // namespace standins::workitems
