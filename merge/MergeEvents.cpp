// Placeholder bodies until the merge events are built.
#include "addin/Events.h"

namespace halyard::events {

Variant Vantor_MergeEx(TessaryVS&, const ObjectPtr&, const std::string&, MergeParameters&) { return Variant(true); }
Variant Vantor_PreMerge(TessaryVS& vs, const ObjectPtr&, const std::string&) {
  vs.MergeInProgress = true;
  return {};
}
Variant Vantor_PostMerge(TessaryVS& vs, const ObjectPtr&, const std::string&) {
  vs.MergeInProgress = false;
  return {};
}

}  // namespace halyard::events
