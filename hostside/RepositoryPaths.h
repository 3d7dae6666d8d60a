// RepositoryPaths: the file paths a repository keeps (an element's code
// file, the "GenFile" of a type in a package's contents) are stored
// relative to the solution's folder, so that every clone of the same
// repository, wherever it lies, holds the same text and reads the same.
// In memory they are absolute, as the add-in expects them.
//
//   ResolveRepositoryPaths(repo, "/src/Shop");   // after loading
//   std::string xml = RelativeRepositoryXml(repo, "/src/Shop");   // to save
#pragma once

#include <string>

#include "standins/host/HostRepository.h"

namespace halyard::hostside {

// StoredPath is `path` as the repository keeps it: relative to `folder`,
// with backslashes (as project files write them). A path outside the
// folder stays as it is.
std::string StoredPath(const std::string& path, const std::string& folder);

// PathInSolution is `path` as a person reads it in a report: relative to
// `folder` with "/", or as it is when outside.
std::string PathInSolution(const std::string& path, const std::string& folder);

// AbsolutePath reads a stored path, either form, against `folder`; raises
// std::runtime_error naming `what` when it leads outside the folder.
std::string AbsolutePath(const std::string& stored, const std::string& folder, const std::string& what);

// ResolveRepositoryPaths makes every stored path of the repository
// absolute; raises std::runtime_error, changing nothing, when one leads
// outside the folder.
void ResolveRepositoryPaths(standins::host::HostRepository& repo, const std::string& folder);

// RelativeRepositoryXml is the repository file text with every path below
// the folder written relative; the repository itself is left as it was.
std::string RelativeRepositoryXml(standins::host::HostRepository& repo, const std::string& folder);

}  // namespace halyard::hostside
