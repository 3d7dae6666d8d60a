/*
 * Answers a host's automation calls by logging them, so that a test can check which were made, in
 * what order and with what arguments. The function from Creator makes each control and keeps it in
 * instances; calls then reach it through the getters in the Members table, which append to its
 * calls. CallNames reduces that log to names.
 */
#include "standins/workitems/WorkItemControl.h"

namespace standins::workitems {

using automation::Args;
using automation::MemberTable;
using automation::Variant;

namespace {

using Member = MemberTable<WorkItemControl>::Getter;

Member Record(std::string name) {
  // Captures name by copy, since the getter outlives this function's parameter.
  return [name](WorkItemControl& c, Args& a) {
    c.calls.push_back({name, a});
    return Variant();
  };
}

// A member whose one argument is an id by reference, declared as a 16-bit
// integer.
Member RecordId(std::string name) {
  return [name](WorkItemControl& c, Args& a) {
    automation::RequireArgs(a, 1);
    // Throws before the push, so a mismatched id leaves no entry in calls.
    if (a[0].Type() != automation::VarType::Short) throw automation::Error::Standard(automation::errors::kTypeMismatch);
    c.calls.push_back({name, a});
    return Variant();
  };
}

}  // namespace

const MemberTable<WorkItemControl>& WorkItemControl::Members() {
  static const auto table = MemberTable<WorkItemControl>()
      .Method("Init", [](WorkItemControl& c, Args& a) {
        automation::RequireArgs(a, 1);
        c.repository = automation::ObjectOf(a[0]);
        // Pushing a, as the other members do, would put the repository itself in the log.
        c.calls.push_back({"Init", {Variant(automation::ObjectPtr())}});
        return Variant();
      })
      .Method("ImportRequirements", RecordId("ImportRequirements"))
      .Method("SynchronizeElementWI", RecordId("SynchronizeElementWI"))
      .Method("SynchronizePackageWI", RecordId("SynchronizePackageWI"))
      .Method("ManageLinkedQueries", RecordId("ManageLinkedQueries"))
      .Method("MapWorkItemsFields", Record("MapWorkItemsFields"))
      .Method("ShowElementTasks", Record("ShowElementTasks"))
      .Method("ShowPackageTasks", Record("ShowPackageTasks"))
      .Method("SaveWorkItems", [](WorkItemControl& c, Args& a) {
        c.calls.push_back({"SaveWorkItems", a});
        c.dirty = false;
        return Variant();
      })
      .Get("IsDirty", [](WorkItemControl& c, Args& a) {
        // Reading the property is logged too, so IsDirty shows up in CallNames between the method
        // calls.
        c.calls.push_back({"IsDirty", a});
        return Variant(c.dirty);
      });
  return table;
}

std::vector<std::string> WorkItemControl::CallNames() const {
  std::vector<std::string> names;
  for (const auto& call : calls) names.push_back(call.member);
  return names;
}

std::function<automation::ObjectPtr()> WorkItemRecorder::Creator() {
  // Holds a bare this, so the recorder must outlive the returned function.
  return [this]() -> automation::ObjectPtr {
    if (failCreate) throw automation::Error::Standard(automation::errors::kCannotCreateObject);
    auto control = std::make_shared<WorkItemControl>();
    instances.push_back(control);
    return control;
  };
}

}  // namespace standins::workitems
