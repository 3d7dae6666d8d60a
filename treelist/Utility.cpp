#include "treelist/Utility.h"

#include "automation/Text.h"

namespace quillet {

using automation::Args;
using automation::Variant;

automation::Variant GetActiveObjects(platform::RunningObjectTable& table, const Variant& matching) {
  if (!matching.IsString()) throw automation::Error(kMatchingNotSpecified, "Matching string not specified.", "Utility");
  const std::string prefix = "!" + matching.RawString();

  automation::Array result;
  result.lowerBound = 0;
  result.elementType = automation::VarType::Object;
  // Every match is returned; a fixed-size buffer would make the whole call
  // fail once the table holds more matches than it has room for.
  // Names are compared before any object is fetched: fetching asks the
  // registering process, and an unrelated one that hangs must not stall us.
  for (const auto& entry : table.Enumerate()) {
    if (!automation::StartsWithNoCase(entry.displayName, prefix)) continue;
    if (auto object = table.FetchObject(entry)) result.items.emplace_back(std::move(object));
  }
  return Variant(std::move(result));
}

const automation::MemberTable<Utility>& Utility::Members() {
  static const auto table = automation::MemberTable<Utility>().Method("GetActiveObjects", [](Utility& u, Args& a) {
    return GetActiveObjects(u.table_, automation::Arg(a, 0));
  });
  return table;
}

platform::ObjectFactory::Creator Utility::Creator(platform::RunningObjectTable& table) {
  return [&table] { return std::make_shared<Utility>(table); };
}

}  // namespace quillet
