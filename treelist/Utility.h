// Utility: Quillet's running-object utility. It lists the automation
// objects registered in the running-object table whose display names start
// with "!" followed by a given text (item monikers), compared without
// regard to case.
//
//   os.factory.Register(quillet::kUtilityClsid, quillet::Utility::Creator(os.runningObjects));
//   Variant found = utility->Call("GetActiveObjects", {Variant("VisualStudio.DTE")});
//   for (const Variant& dte : found.ToArray().items) ...
#pragma once

#include <string>

#include "automation/Object.h"
#include "platform/Platform.h"

namespace quillet {

inline constexpr const char* kUtilityClsid = "{27A85639-4EB9-4E09-8BAD-60E5863F337F}";
inline constexpr const char* kUtilityProgId = "CorvaneCompareLib.Utility";
inline constexpr const char* kIUtilityIid = "{25FFBECA-4E6D-4B50-AB0C-A50EDB894CA0}";

// The error GetActiveObjects raises for a Matching that is not a string.
inline constexpr int32_t kMatchingNotSpecified = 1000;

// GetActiveObjects returns an array (lower bound 0, element type Object)
// of every object in `table` whose display name starts with "!" + matching,
// in the table's order; an array with no elements when none does. Entries
// without a dispatch interface are skipped. A non-string `matching` raises
// Error 1000 "Matching string not specified.".
automation::Variant GetActiveObjects(platform::RunningObjectTable& table, const automation::Variant& matching);

// Utility: the automation object (member GetActiveObjects, dispatch id 1).
class Utility : public automation::Dispatchable<Utility> {
 public:
  explicit Utility(platform::RunningObjectTable& table) : table_(table) {}
  static const automation::MemberTable<Utility>& Members();

  // A creator for a factory registry; `table` must outlive the objects.
  static platform::ObjectFactory::Creator Creator(platform::RunningObjectTable& table);

 private:
  platform::RunningObjectTable& table_;
};

}  // namespace quillet
