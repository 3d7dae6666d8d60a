// ErrorOf: the automation error number a call raises, for tests.
//
//   EXPECT_EQ(automation::testing::ErrorOf([] { Variant("x").ToLong(); }), 13);
#pragma once

#include <cstdint>

#include "automation/Error.h"

namespace automation::testing {

// The number of the automation error `f` raises, or 0 when it raises none.
template <class F>
int32_t ErrorOf(F&& f) {
  try {
    f();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

}  // namespace automation::testing
