#include "tools/HostMerge.h"

#include <iostream>
#include <map>
#include <stdexcept>

#include "automation/Text.h"
#include "hostside/DriftCheck.h"
#include "hostside/Exporter.h"
#include "hostside/Merge.h"
#include "tools/HostSession.h"
#include "tools/Scenario.h"

namespace halyard::host {

namespace {

std::string JsonString(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') out += '\\';
    if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
      continue;
    }
    out += c;
  }
  return out + "\"";
}

std::string JsonList(const std::vector<std::string>& items) {
  std::string out = "[";
  for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + JsonString(items[i]);
  return out + "]";
}

}  // namespace

int Merge(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostOptions options = OptionsFrom(line);
  HostSession session(options, out, in);
  bool answered = line.Has("synch") || line.Has("export") || line.Has("import");
  if (!answered && !options.interactive && !line.Has("scenario"))
    throw std::runtime_error("the merge dialog needs answers: give --synch, --export or --import, a --scenario, "
                             "or run at a terminal (--interactive)");
  if (answered) session.Shell().Load(Scenario::Parse(MergeScenario(line)));
  PrepareSession(session, line, true);
  auto package = PackageOf(session, line);
  RequireLinked(session, line, *package);
  HostWork work;
  size_t before = session.MessagesShown();
  hostside::MergeOutcome outcome = hostside::RunMerge(session, package, work);
  session.Disconnect();
  if (outcome == hostside::MergeOutcome::kFailed) {
    std::string problem = session.ProblemShownSince(before);
    throw std::runtime_error("the merge could not run" + (problem.empty() ? std::string() : ": " + problem) +
                             "; nothing was changed");
  }
  bool accepted = outcome == hostside::MergeOutcome::kDone;
  if (accepted) session.Finish();
  if (!accepted) {
    out << "The merge was cancelled; nothing was changed.\n";
    return kExitOk;
  }
  PrintWork(out, work);
  out << session.RepositoryPath() << " saved.\n";
  return kExitOk;
}

int Generate(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostSession session(OptionsFrom(line), out, in);
  PrepareSession(session, line, true);
  auto package = PackageOf(session, line);
  RequireLinked(session, line, *package);
  std::vector<std::string> wanted = automation::Split(line.Get("class"), ',');
  if (line.Get("class").empty()) wanted.clear();
  HostWork work;
  hostside::GenerateResult result = hostside::GenerateClasses(session, *package, wanted, work);
  if (result == hostside::GenerateResult::kCancelled) {
    out << "Generation was cancelled.\n";
    session.Disconnect();
    return kExitOk;
  }
  session.Disconnect();
  session.Finish();
  PrintWork(out, work);
  if (result == hostside::GenerateResult::kNothing) out << "Nothing to generate.\n";
  return kExitOk;
}

int Check(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostOptions options = OptionsFrom(line);
  options.interactive = false;
  options.quiet = true;
  HostSession session(options, out, in);
  PrepareSession(session, line, true);
  auto package = PackageOf(session, line);
  RequireLinked(session, line, *package);
  hostside::Analysis a = hostside::Analyse(session, *package);
  session.Disconnect();
  if (line.Has("json")) {
    out << "{\"package\": " << JsonString(package->name) << ", \"project\": " << JsonString(a.project)
        << ", \"solution\": " << JsonString(a.solution) << ", \"inSync\": " << (a.InSync() ? "true" : "false")
        << ", \"onlyInModel\": " << JsonList(a.onlyInModel) << ", \"onlyInCode\": " << JsonList(a.onlyInCode)
        << ", \"differs\": " << JsonList(a.differs) << "}\n";
  } else if (a.InSync()) {
    out << "Package " << package->name << " and project " << a.project << " (" << a.solution << ") agree.\n";
  } else {
    out << "Package " << package->name << " and project " << a.project << " (" << a.solution << ") differ:\n";
    for (const auto& s : a.onlyInModel) out << "  only in the model: " << s << "\n";
    for (const auto& s : a.onlyInCode) out << "  only in the code:  " << s << "\n";
    for (const auto& s : a.differs) out << "  differs:           " << s << "\n";
    out << "('halyard-host merge' brings them together.)\n";
  }
  return a.InSync() ? kExitOk : kExitDiffers;
}

}  // namespace halyard::host
