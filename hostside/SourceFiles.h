// SourceFiles: the source files a project lists, and the types their text
// declares, for the host side's checks that must not trust a code model
// built from files that do not parse.
//
//   for (const std::string& path : ProjectSourceFiles(reader)) ...
//   DeclaredTypeNames("public enum Genre {")   // {"Genre"}
#pragma once

#include <set>
#include <string>
#include <vector>

namespace halyard {
class CVSModel;
}

namespace halyard::hostside {

class HostContext;

// ProjectSourceFiles returns the full paths of the bound project's items
// that are files with its language's extension, in the project's order,
// whether they exist or not.
std::vector<std::string> ProjectSourceFiles(CVSModel& reader);

// DeclaredTypeNames returns the names that follow the keywords class,
// struct, interface and enum in C# text, outside comments and strings: what
// the text declares, whether it parses or not.
std::set<std::string> DeclaredTypeNames(const std::string& text);

// RefuseHiddenDeclarations raises std::runtime_error when a source file of
// the project that does not parse declares one of `typeNames` in its text:
// the code model did not see the type there, and writing it would declare
// it twice.
void RefuseHiddenDeclarations(HostContext& host, CVSModel& reader, const std::set<std::string>& typeNames);

}  // namespace halyard::hostside
