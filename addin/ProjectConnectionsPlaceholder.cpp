// Built instead of ProjectConnections.cpp while the connections dialog has
// no implementation in the tree (see addin/CMakeLists.txt).
#include "addin/ProjectConnections.h"

namespace halyard {

void ShowProjectConnections(TessaryVS&) {}

}  // namespace halyard
