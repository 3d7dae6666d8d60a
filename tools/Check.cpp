// `check`: the drift gate. Text for people, --json for programs,
// --format github for annotations in a CI log.
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <vector>

#include <nlohmann/json.hpp>

#include "hostside/DriftCheck.h"
#include "tools/CheckTree.h"
#include "tools/HostMerge.h"
#include "tools/HostSession.h"

namespace halyard::host {

namespace {

using hostside::Difference;

// These words appear in the JSON twice over, as the what of an entry and as the keys of counts, so
// a new kind needs its word here and a zero in JsonOf's counts.
const char* WhatWord(Difference::What what) {
  switch (what) {
    case Difference::What::kOnlyInModel: return "onlyInModel";
    case Difference::What::kOnlyInCode: return "onlyInCode";
    case Difference::What::kRenamed: return "renamed";
    case Difference::What::kDiffers: return "differs";
  }
  return "differs";
}

// ordered_json keeps keys in the order they are first set, so the statements below fix the order a
// reader sees. Null stands for an empty optional, an empty property or file name, and a line that
// is not above 0; an empty string inside a filled optional stays an empty string.
nlohmann::ordered_json JsonOf(const hostside::Analysis& a, const std::string& package, const std::string& solution) {
  nlohmann::ordered_json out;
  auto optional = [](const std::optional<std::string>& v) { return v ? nlohmann::ordered_json(*v) : nlohmann::ordered_json(nullptr); };
  out["version"] = 1;
  out["package"] = package;
  out["project"] = a.project;
  out["solution"] = solution;
  out["inSync"] = a.InSync();
  // The four kinds start at 0 so that their keys are present even without a difference of that
  // kind, and so that get<int> below has a number to read; on a missing key it would meet null and
  // throw.
  nlohmann::ordered_json counts = {{"onlyInModel", 0}, {"onlyInCode", 0}, {"renamed", 0}, {"differs", 0}};
  nlohmann::ordered_json list = nlohmann::ordered_json::array();
  for (const auto& d : a.differences) {
    counts[WhatWord(d.what)] = counts[WhatWord(d.what)].get<int>() + 1;
    list.push_back({{"path", hostside::DisplayPath(d)},
                    {"elementPath", d.path},
                    {"element", d.element},
                    {"what", WhatWord(d.what)},
                    {"property", d.property.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(d.property)},
                    {"model", optional(d.model)},
                    {"code", optional(d.code)},
                    {"file", d.file.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(d.file)},
                    {"line", d.line > 0 ? nlohmann::ordered_json(d.line) : nlohmann::ordered_json(nullptr)},
                    {"level", d.memberLevel ? "member" : "type"}});
  }
  out["counts"] = counts;
  out["differences"] = list;
  // inSync speaks only for what could be read, so a program has to look at complete as well before
  // it relies on the answer.
  out["complete"] = a.Complete();
  nlohmann::ordered_json unread = nlohmann::ordered_json::array();
  for (const auto& u : a.unread)
    unread.push_back({{"file", u.file},
                      {"line", u.line > 0 ? nlohmann::ordered_json(u.line) : nlohmann::ordered_json(nullptr)},
                      {"reason", u.reason}});
  out["unreadFiles"] = unread;
  return out;
}


// GitHub's workflow commands: data escapes %, CR and LF; properties also
// ":" and ",".
std::string Escaped(const std::string& s, bool property) {
  // The input is read in one pass, so a percent sign written here is not escaped again. With
  // property set, "50%: a,b" becomes "50%25%3A a%2Cb"; as data it becomes "50%25: a,b".
  std::string out;
  for (char c : s) {
    if (c == '%') out += "%25";
    else if (c == '\r') out += "%0D";
    else if (c == '\n') out += "%0A";
    else if (property && c == ':') out += "%3A";
    else if (property && c == ',') out += "%2C";
    else out += c;
  }
  return out;
}

// Writes one workflow command a line, such as ::error file=src/A.cs,line=12,title=Model
// drift::text. A difference without a file keeps only the title, and a line number not above 0 is
// left out. Unread files are errors too, so an incomplete check shows up among the annotations.
void PrintGithub(std::ostream& out, const hostside::Analysis& a, const std::string& folder) {
  for (const auto& d : a.differences) {
    out << "::error ";
    if (!d.file.empty()) {
      // Annotations name files from the workspace, where the step runs.
      std::error_code ec;
      // proximate returns an empty path when it sets ec, hence the fallback to the recorded name
      // below.
      auto file = std::filesystem::proximate(std::filesystem::path(folder) / d.file, ec).generic_string();
      out << "file=" << Escaped(ec ? d.file : file, true) << ",";
      if (d.line > 0) out << "line=" << d.line << ",";
    }
    out << "title=" << Escaped("Model drift", true) << "::" << Escaped(hostside::Describe(d), false) << "\n";
  }
  for (const auto& u : a.unread) {
    std::error_code ec;
    auto file = std::filesystem::proximate(std::filesystem::path(folder) / u.file, ec).generic_string();
    out << "::error file=" << Escaped(ec ? u.file : file, true) << ",";
    if (u.line > 0) out << "line=" << u.line << ",";
    out << "title=" << Escaped("Drift check incomplete", true) << "::" << Escaped(UnreadText(u), false) << "\n";
  }
}

}  // namespace

int Check(const CommandLine& line, std::ostream& out, std::istream& in) {
  std::string format = line.Has("json") ? "json" : line.Get("format", "text");
  if (format != "text" && format != "json" && format != "github" && format != "tree")
    throw std::runtime_error("--format takes text, json, github or tree");
  // Each asks for a different output; taking one and dropping the other
  // would hide what the user asked for.
  std::vector<std::string> forms;
  if (line.Has("json")) forms.push_back("--json");
  // --format text asks for nothing beyond the default, and --json with --format json ask for the
  // same thing, so neither adds an entry. --json with --format github yields two entries and is
  // refused below.
  if (line.Has("format") && line.Get("format") != "text" && !(line.Has("json") && line.Get("format") == "json"))
    forms.push_back("--format " + line.Get("format"));
  if (line.Has("tree")) forms.push_back("--tree");
  if (forms.size() > 1)
    throw std::runtime_error(forms[0] + " and " + forms[1] +
                             " ask for different outputs; give only one of --json, --format and --tree");
  HostOptions options = OptionsFrom(line);
  options.interactive = false;
  options.quiet = true;
  HostSession session(options, out, in);
  PrepareSession(session, line, true);
  auto package = PackageOf(session, line);
  RequireLinked(session, line, *package);
  hostside::Analysis a = hostside::Analyse(session, *package, session.SolutionFolder());
  // The analysis is a value of its own by now, but the package name and the session's solution
  // folder are still read below, so both objects have to stay alive after the disconnect.
  session.Disconnect();
  std::string solution = std::filesystem::path(line.Get("solution")).filename().string();
  // --format tree writes tab-separated rows for a program, while --tree draws the tree for people,
  // and only when something differs; in sync it falls through to the one-line answer.
  if (format == "tree") {
    WriteCheckTreeRows(out, a);
  } else if (format == "json") {
    // A file name need not be UTF-8; JSON must be, so such a byte reads U+FFFD.
    out << JsonOf(a, package->name, solution).dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace)
        << "\n";
  } else if (format == "github") {
    PrintGithub(out, a, session.SolutionFolder());
    if (a.InSync() && a.Complete()) out << "Package " << package->name << " and project " << a.project << " agree.\n";
  } else if (line.Has("tree") && !a.InSync()) {
    out << "Package " << package->name << " (left) and project " << a.project << " (right, " << solution << "):\n";
    PrintCheckTree(out, a);
  } else if (a.InSync()) {
    out << "Package " << package->name << " and project " << a.project << " (" << solution << ") agree"
        << (a.Complete() ? "" : " in the files that could be read") << ".\n";
  } else {
    out << "Package " << package->name << " and project " << a.project << " (" << solution << ") differ in "
        << a.differences.size() << (a.differences.size() == 1 ? " place:\n" : " places:\n");
    for (const auto& d : a.differences) {
      out << "  " << hostside::Describe(d);
      if (!d.file.empty()) out << " at " << d.file << (d.line > 0 ? ":" + std::to_string(d.line) : std::string());
      out << "\n";
    }
    out << "('halyard-host merge' brings types and enumeration constants over, and with --synch reverse or both the "
           "code's members into the model; a member only the model has goes into the code by hand.)\n";
  }
  // The output above is already written when this throws, so the differences found still reach the
  // reader, but no exit code is returned. The JSON and GitHub forms carry the unread files
  // themselves; the text form names them on the error stream, apart from out.
  if (!a.Complete()) {
    // Neither "agree" nor "differ" can be trusted then: a type the parser
    // lost reads as one only in the model, and a merge would write it into
    // its file a second time.
    if (format == "text")
      for (const auto& u : a.unread) std::cerr << "halyard-host: warning: " << UnreadText(u) << "\n";
    throw std::runtime_error(IncompleteAnswer(a));
  }
  return a.InSync() ? kExitOk : kExitDiffers;
}

}  // namespace halyard::host
