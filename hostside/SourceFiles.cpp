/*
 * Finds C# types that a project's source text declares but that a code model built from unparsable
 * files may lack. RefuseHiddenDeclarations ties the steps together: ProjectSourceFiles lists the
 * paths, each existing file is read and decoded, and DeclaredTypeNames picks out the declared
 * names. Only a file naming a wanted type is then checked for syntax errors. The reader must
 * already be bound to a project.
 */
#include "hostside/SourceFiles.h"

#include <cctype>
#include <stdexcept>
#include <vector>

#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "hostside/FileLayer.h"
#include "hostside/HostContext.h"
#include "platform/TextFile.h"
#include "standins/visualstudio/Loader.h"

namespace halyard::hostside {

namespace {

const char kPhysicalFile[] = "{6BB5F8EE-4483-11D3-8BCF-00C04F8EC28C}";

// '@' counts as part of a word, so "@class" is read whole and not taken for the keyword.
bool IdentifierChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '@'; }

}  // namespace

std::vector<std::string> ProjectSourceFiles(CVSModel& reader) {
  std::string extension = reader.GetFileExt();
  std::vector<std::string> files;
  if (extension.empty()) return files;
  // Folders nest as deep as the project file says: the items still to look
  // at are kept in a list, a folder's items in its place and in their order.
  std::vector<automation::ObjectPtr> pending;
  auto push = [&](const automation::ObjectPtr& items) {
    std::vector<automation::ObjectPtr> level;
    automation::ForEachItem(items, [&](const automation::Variant& v) { level.push_back(v.ToObject()); });
    // Added in reverse because the list is taken from its back. With A, a folder F holding B and
    // C, then D, the list starts as D, F, A; taking F puts C, B on top of D, which gives A, B, C,
    // D.
    pending.insert(pending.end(), level.rbegin(), level.rend());
  };
  if (automation::ObjectPtr items = reader.Project->GetObjectRef("ProjectItems")) push(items);
  while (!pending.empty()) {
    automation::ObjectPtr item = std::move(pending.back());
    pending.pop_back();
    if (automation::EqualsNoCase(item->Get("Kind").ToString(), kPhysicalFile)) {
      std::string path = reader.ProjectItemFullPath(item);
      if (automation::EndsWithNoCase(path, extension)) files.push_back(path);
    }
    // Asked of files as well as folders, so a file nested under another is listed right after it.
    automation::Variant children = item->Get("ProjectItems");
    if (children.IsObject() && children.ToObject() && children.ToObject()->Get("Count").ToLong() > 0)
      push(children.ToObject());
  }
  return files;
}

std::set<std::string> DeclaredTypeNames(const std::string& text) {
  std::set<std::string> names;
  std::string previous;
  size_t i = 0, n = text.size();
  while (i < n) {
    char c = text[i];
    if (c == '/' && i + 1 < n && text[i + 1] == '/') {
      while (i < n && text[i] != '\n') ++i;
    } else if (c == '/' && i + 1 < n && text[i + 1] == '*') {
      size_t end = text.find("*/", i + 2);
      // A comment that is never closed swallows the rest of the text.
      i = end == std::string::npos ? n : end + 2;
    } else if (c == '"' || c == '\'') {
      // A verbatim string doubles its quotes; others escape with '\'.
      bool verbatim = c == '"' && i > 0 && text[i - 1] == '@';
      for (++i; i < n; ++i) {
        if (!verbatim && text[i] == '\\') ++i;
        else if (text[i] == c && verbatim && i + 1 < n && text[i + 1] == c) ++i;
        else if (text[i] == c || (!verbatim && text[i] == '\n')) break;
      }
      // Steps past the closing quote. At the end of the text this may leave i beyond n, which ends
      // the outer loop.
      ++i;
      previous.clear();
    } else if (IdentifierChar(c)) {
      size_t start = i;
      while (i < n && IdentifierChar(text[i])) ++i;
      std::string word = text.substr(start, i - start);
      if (previous == "class" || previous == "struct" || previous == "interface" || previous == "enum")
        names.insert(word[0] == '@' ? word.substr(1) : word);
      previous = std::move(word);
    } else {
      if (!std::isspace(static_cast<unsigned char>(c))) previous.clear();
      ++i;
    }
  }
  return names;
}

void RefuseHiddenDeclarations(HostContext& host, CVSModel& reader, const std::set<std::string>& typeNames) {
  if (typeNames.empty() || reader.Language != "C#") return;
  for (const std::string& path : ProjectSourceFiles(reader)) {
    if (!host.Files().Exists(path)) continue;
    std::string bytes = host.Files().ReadFile(path);
    std::string text = platform::DecodeText(bytes, platform::DetectTextForm(bytes), host.Ansi());
    std::string hidden;
    for (const std::string& name : DeclaredTypeNames(text))
      if (typeNames.count(name)) hidden += (hidden.empty() ? "" : ", ") + name;
    if (hidden.empty()) continue;
    auto errors = standins::vs::CSharpSyntaxErrors(text);
    if (errors.empty()) continue;
    // The first such file stops the run. The message says that nothing was written, so this check
    // has to come before any writing.
    throw std::runtime_error(path + " declares " + hidden + " but does not parse (line " +
                             std::to_string(errors.front().first) + ": " + errors.front().second +
                             "); writing " + hidden + " would declare it twice; mend the file and run again; "
                             "nothing was written");
  }
}

}  // namespace halyard::hostside
