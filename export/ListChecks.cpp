#include "export/ListChecks.h"

#include "automation/Error.h"

namespace halyard {

void SetAllChecked(ui::ListView& list, bool checked) {
  for (int32_t row = 0; row < list.RowCount(); ++row) {
    try {
      list.SetChecked(row, checked);
    } catch (const automation::Error&) {
      // One row that refuses must not keep the others unchanged.
    }
  }
}

bool AnyChecked(const ui::ListView& list) {
  for (int32_t row = 0; row < list.RowCount(); ++row)
    if (list.Checked(row)) return true;
  return false;
}

}  // namespace halyard
