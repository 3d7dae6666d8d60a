#include "vslink/Navigation.h"

namespace halyard {

// Stands in until the build dialog's module defines ShowBuildDialog; that
// module removes this file from vslink/CMakeLists.txt.
void ShowBuildDialog(TessaryVS&) {}

}  // namespace halyard
