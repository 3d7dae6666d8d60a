// Placeholder bodies until the generation hooks are built.
#include "addin/Events.h"

namespace halyard::events {

bool Vantor_PreGenerate(TessaryVS&, const ObjectPtr&, const std::string&) { return true; }
bool Vantor_PostGenerate(TessaryVS&, const ObjectPtr&, const std::string&, const std::string&, const std::string&) {
  return false;
}
Variant Vantor_PreReverse(TessaryVS&, const ObjectPtr&, const std::string&, const Variant&) { return {}; }
std::string Vantor_NewClass(TessaryVS&, const ObjectPtr&, const std::string&, const std::string&, std::string&) {
  return {};
}

}  // namespace halyard::events
