#include "treelist/resources/Strings.h"

namespace quillet {

std::string GetString(int32_t number) {
  switch (number) {
#define QUILLET_STRING(n, name, text) \
  case n: return text;
#include "treelist/resources/StringTable.inc"
#undef QUILLET_STRING
  }
  return {};
}

}  // namespace quillet
