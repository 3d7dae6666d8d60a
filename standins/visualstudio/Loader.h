// Loader: a stand-in instance over a real solution folder.
//
//   auto vs = vs::VisualStudio::Start(os, "8.0");
//   vs.OpenSolution("/work/examples/Shop2005/Shop.sln");  // or Solution.Open late-bound
//
// Reads .sln files of format 8.00, 9.00 and 10.00 (UTF-8 with or without
// byte-order mark, UTF-16), their projects, solution folders and nesting;
// C# and VB project files of 2003 (VisualStudioProject) and 2005/2008
// (MSBuild), C++ .vcproj files; parses C# sources with tree-sitter into the
// code model. What cannot be read is kept as an unloaded project or
// reported by the next build; nothing here crashes on bad input.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace standins::vs {

class Instance;
class Project;
class ProjectItem;
class CodeElement;

// SolutionFile: what a .sln file says.
struct SolutionFile {
  struct Entry {
    std::string typeGuid;
    std::string name;
    std::string path;  // relative to the solution folder, as written
    std::string guid;
    std::vector<std::string> solutionItems;  // files of a solution folder
  };
  std::string formatVersion;  // "8.00", "9.00", "10.00"; empty when the header is missing
  std::vector<Entry> projects;
  std::vector<std::pair<std::string, std::string>> nesting;  // child guid, parent guid
};

// Decodes a text file's bytes to UTF-8: byte-order marks of UTF-8 and
// UTF-16 (either order) are honoured; other bytes that are not UTF-8 are
// read as Windows-1252. `hadBom` tells whether a UTF-8 mark was there.
std::string DecodeText(const std::string& bytes, bool* hadBom = nullptr);

// Parses .sln text (already decoded). Never throws; unreadable lines are
// skipped.
SolutionFile ParseSolutionFile(const std::string& text);

// Opens the solution at `path` in the instance (replacing the open one).
// Raises an automation error when the file cannot be read or is not a
// solution file.
void OpenSolutionFromDisk(Instance& instance, const std::string& path);

// ParsedCSharp: a C# source's top-level code elements and syntax errors,
// not yet part of any item.
struct ParsedCSharp {
  std::vector<std::shared_ptr<CodeElement>> code;
  std::vector<std::pair<int32_t, std::string>> errors;
};

// Parses a C# source without touching any item or project, so that files
// can be parsed on several threads at once.
ParsedCSharp ParseCSharp(Instance& instance, const std::string& text);

// Makes `parsed` the item's code model (replacing it); returns its errors.
std::vector<std::pair<int32_t, std::string>> AttachParsed(ProjectItem& item, ParsedCSharp parsed);

// Parses a C# source into the item's code model (replacing it). Returns the
// syntax errors found, each as (line, description).
std::vector<std::pair<int32_t, std::string>> ParseCSharpItem(Instance& instance, ProjectItem& item,
                                                             const std::string& text);

// The lines of `#warning` directives of a C# text, with their messages.
std::vector<std::pair<int32_t, std::string>> CSharpWarnings(const std::string& text);

// The syntax errors of a C# text, each as (line, description), without
// touching any code model.
std::vector<std::pair<int32_t, std::string>> CSharpSyntaxErrors(const std::string& text);

}  // namespace standins::vs
