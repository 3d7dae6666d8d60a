// ListChecks: check-box helpers for the report list views of the merge and
// export dialogs.
//
//   SetAllChecked(lstExport, true);   // every row checked
#pragma once

#include "ui/Controls.h"

namespace halyard {

// SetAllChecked sets the check box of every row of `list` to `checked`; a
// row that cannot be set is skipped.
void SetAllChecked(ui::ListView& list, bool checked);

// AnyChecked tells whether at least one row of `list` is checked.
bool AnyChecked(const ui::ListView& list);

}  // namespace halyard
