// Exporter: the host's side of exporting classes and of `generate`: C# for
// each type written into the file the add-in assigned (or the element's code
// file, relative to the project's folder), new files through the add-in's
// post-generation hook (which adds them to the project), existing files
// appended in their own encoding and line endings.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "hostside/HostWork.h"
#include "hostside/ModelDocument.h"
#include "standins/host/HostRepository.h"

namespace halyard {
class CVSModel;
}

namespace halyard::hostside {

class HostContext;

// ExportTypes writes the types of `paths` into the matching `files` around
// Vantor_PreGenerate/Vantor_PostGenerate, and records each file as the
// element's code file in the package and in `contents` (with `language`,
// the project's language tag, for each class).
void ExportTypes(HostContext& host, standins::host::HostPackage& package, const std::vector<std::string>& paths,
                 const std::vector<std::string>& files, pugi::xml_document& contents, HostWork& work,
                 const std::string& language = {});

// GenerateResult: what GenerateClasses did.
enum class GenerateResult { kDone, kNothing, kCancelled };

// GenerateClasses writes the package's classes (those named in `wanted`, or
// all) that the linked project does not have yet. Raises std::runtime_error
// when a wanted class is missing, the package has none, or a code file
// cannot be a file here.
GenerateResult GenerateClasses(HostContext& host, standins::host::HostPackage& package,
                               const std::vector<std::string>& wanted, HostWork& work);

// ResolveCodeFile returns where a code file given by the model lies: a
// relative path (either separator) below `projectFolder`. A Windows path
// with a drive or a share on another platform, or a file that is not a
// source file, raises std::runtime_error naming `element`.
std::string ResolveCodeFile(const std::string& projectFolder, const std::string& file, const std::string& element);

// InCode tells whether the project's code has the type at `typePath`: the
// reader's document or, for what the reader leaves out (types in System and
// Microsoft namespaces), the project's code model; `rootNamespace` is tried
// for a type the model places in no namespace.
bool InCode(CVSModel& reader, const PathIndex& code, const std::string& typePath, const std::string& rootNamespace);

// WriteGenerated writes a file the host generated: new files through the
// add-in's post-generation hook, existing ones (`bytes`, already in the
// file's form) itself, then the hook so open editors show `text`.
void WriteGenerated(HostContext& host, const standins::host::HostPackage& package, const std::string& file,
                    const std::string& text, const std::string& bytes, HostWork& work);

}  // namespace halyard::hostside
