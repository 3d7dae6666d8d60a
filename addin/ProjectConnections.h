// ProjectConnections: the add-in menu's "View &Project Connections ..."
// entry, kept apart so the menu frame does not depend on how the
// connections dialog is put together.
#pragma once

#include "addin/TessaryVS.h"

namespace halyard {

// ShowProjectConnections shows a new connections dialog modally in view
// mode (package 0).
void ShowProjectConnections(TessaryVS& vs);

}  // namespace halyard
