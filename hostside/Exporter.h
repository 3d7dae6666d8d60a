// Exporter: the host's side of exporting classes and of `generate`: C# for
// each type written into the file the add-in assigned, new files through the
// add-in's post-generation hook (which adds them to the project).
#pragma once

#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "hostside/HostWork.h"
#include "standins/host/HostRepository.h"

namespace halyard::hostside {

class HostContext;

// ExportTypes writes the types of `paths` into the matching `files` around
// Vantor_PreGenerate/Vantor_PostGenerate, and records each file as the
// element's code file in the package and in `contents`.
void ExportTypes(HostContext& host, standins::host::HostPackage& package, const std::vector<std::string>& paths,
                 const std::vector<std::string>& files, pugi::xml_document& contents, HostWork& work);

// GenerateResult: what GenerateClasses did.
enum class GenerateResult { kDone, kNothing, kCancelled };

// GenerateClasses writes the package's classes (those named in `wanted`, or
// all) that the linked project does not have yet. Raises std::runtime_error
// when a wanted class is missing or the package has none.
GenerateResult GenerateClasses(HostContext& host, standins::host::HostPackage& package,
                               const std::vector<std::string>& wanted, HostWork& work);

// WriteGenerated writes a file the host generated: new files through the
// add-in's post-generation hook, existing ones itself, then the hook so open
// editors show the new text.
void WriteGenerated(HostContext& host, const standins::host::HostPackage& package, const std::string& file,
                    const std::string& contents, HostWork& work);

}  // namespace halyard::hostside
