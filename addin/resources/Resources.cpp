#include "addin/resources/Resources.h"

#include "automation/Error.h"
#include "automation/Text.h"

namespace halyard::resources {

// The bytes of each file, generated at configure time from the same files
// the Windows resource script names.
namespace embedded {
extern const unsigned char kWorkItemSearchXml[];
extern const unsigned long kWorkItemSearchXmlSize;
}  // namespace embedded

std::string_view LoadResourceData(std::string_view type, int32_t id) {
  if (automation::EqualsNoCase(type, "XML") && id == kWorkItemSearch)
    return {reinterpret_cast<const char*>(embedded::kWorkItemSearchXml), embedded::kWorkItemSearchXmlSize};
  throw automation::Error(326, "Resource with identifier '" + std::to_string(id) + "' not found");
}

}  // namespace halyard::resources
