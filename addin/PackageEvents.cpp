// Placeholder bodies until the package-link events are built.
#include "addin/Events.h"

namespace halyard::events {

int32_t Vantor_Connect(TessaryVS&, const ObjectPtr&, int32_t, const std::string&) { return 0; }
bool Vantor_Disconnect(TessaryVS&, const ObjectPtr&, const std::string&) { return false; }
Variant Vantor_GetConnectedPackages(TessaryVS&, const ObjectPtr&) { return {}; }
Variant Vantor_GetProperty(TessaryVS&, const ObjectPtr&, const std::string&, const std::string&) {
  return Variant(int32_t{0});
}
void Vantor_RunExe(TessaryVS&, const ObjectPtr&, const std::string&) {}
void Vantor_BuildProject(TessaryVS&, const ObjectPtr&, const std::string&) {}
bool Vantor_View(TessaryVS&, const ObjectPtr&, const std::string&, const std::string&) { return false; }

}  // namespace halyard::events
