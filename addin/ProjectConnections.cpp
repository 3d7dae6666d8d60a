/*
 * Shows the connections dialog for the menu and drops its answer.
 */
#include "addin/ProjectConnections.h"

#include "vslink/frmConnections.h"

namespace halyard {

void ShowProjectConnections(TessaryVS& vs) {
  frmConnections dialog(vs);
  dialog.ShowConnections(0);
}

}  // namespace halyard
