/* Version: the add-in's own major, minor and revision numbers.
 *
 * Plain definitions, so the Windows resource scripts and the installer
 * (installer/version) take theirs from here too. */
#ifndef HALYARD_ADDIN_VERSION_H
#define HALYARD_ADDIN_VERSION_H

#define HALYARD_VERSION_MAJOR 3
#define HALYARD_VERSION_MINOR 0
#define HALYARD_VERSION_REVISION 0

// "major.minor.revision" as a string literal, for the version resources.
#define HALYARD_VERSION_STRINGIZE_(x) #x
#define HALYARD_VERSION_STRINGIZE(x) HALYARD_VERSION_STRINGIZE_(x)
#define HALYARD_VERSION_TEXT \
  HALYARD_VERSION_STRINGIZE(HALYARD_VERSION_MAJOR.HALYARD_VERSION_MINOR.HALYARD_VERSION_REVISION)

#ifdef __cplusplus
#include <cstdint>
#include <string>

namespace halyard {

struct ModuleVersion {
  int32_t major = HALYARD_VERSION_MAJOR;
  int32_t minor = HALYARD_VERSION_MINOR;
  int32_t revision = HALYARD_VERSION_REVISION;
  // "major.minor.revision"
  std::string ToString() const {
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(revision);
  }
};

}  // namespace halyard
#endif

#endif
