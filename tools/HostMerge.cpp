#include "tools/HostMerge.h"

#include <iostream>
#include <map>
#include <stdexcept>

#include "automation/Text.h"
#include "hostside/DriftCheck.h"
#include "hostside/Exporter.h"
#include "hostside/Merge.h"
#include "hostside/Synchroniser.h"
#include "tools/HostSession.h"
#include "tools/Scenario.h"

namespace halyard::host {

namespace {

// The merge's own analysis reads types; a type it synchronised may still
// differ in what only check's deeper look sees (members, values). Such a
// type is not reported as synchronised, and whatever check would still
// report is named, so that the merge never reads as having closed drift it
// left.
void NoteWhatIsStillDifferent(HostSession& session, standins::host::HostPackage& package, HostWork& work) {
  // The files the merge wrote are read again, as Visual Studio would once
  // they change on disk; the run's reads see what it is about to write.
  for (auto& vs : session.AllInstances())
    if (!vs.IsClosed())
      for (const std::string& file : work.filesWritten) vs.FileChangedOnDisk(file);
  hostside::Analysis after;
  try {
    after = hostside::Analyse(session, package, session.SolutionFolder());
  } catch (const std::runtime_error& e) {
    // Without it the report would claim more than is known.
    throw std::runtime_error(std::string("what the merge left different could not be read (") + e.what() +
                             "); nothing was changed");
  }
  // The members of a type whose model took the code's values take the
  // code's values too.
  std::vector<std::string> takingTheCodes;
  for (const std::string& entry : work.typesSynchronised)
    if (entry.find("(model takes the code's values)") != std::string::npos)
      takingTheCodes.push_back(entry.substr(0, entry.find(" (")));
  if (hostside::SynchroniseMembers(package, after.differences, takingTheCodes) > 0) {
    session.SaveRepository();
    try {
      after = hostside::Analyse(session, package, session.SolutionFolder());
    } catch (const std::runtime_error& e) {
      throw std::runtime_error(std::string("what the merge left different could not be read (") + e.what() +
                               "); nothing was changed");
    }
  }
  for (const auto& d : after.differences) work.stillDifferent.push_back(hostside::Describe(d));
  std::vector<std::string> synchronised;
  for (const std::string& entry : work.typesSynchronised) {
    std::string type = entry.substr(0, entry.find(" ("));
    bool left = false;
    for (const auto& d : after.differences) {
      std::string path = hostside::DisplayPath(d);
      left = left || path == type || path.rfind(type + "::", 0) == 0;
    }
    if (!left) synchronised.push_back(entry);
  }
  work.typesSynchronised = std::move(synchronised);
}

}  // namespace

int Merge(const CommandLine& line, std::ostream& out, std::istream& in) {
  HostOptions options = OptionsFrom(line);
  HostSession session(options, out, in);
  bool answered = line.Has("synch") || line.Has("export") || line.Has("import");
  if (!answered && !options.interactive && !line.Has("scenario"))
    throw std::runtime_error("the merge dialog needs answers: give --synch, --export or --import, a --scenario, "
                             "or run at a terminal (--interactive)");
  if (answered) {
    // A step that cannot be taken speaks of the flag that asked for it.
    Scenario steps = Scenario::Parse(MergeScenario(line));
    steps.SetOrigins([&](const Scenario::Step& step) -> std::string {
      std::string list = step.args.empty() ? std::string() : step.args.front();
      if (list == "lstExport") return "--export " + line.Get("export");
      if (list == "lstImport") return "--import " + line.Get("import");
      if (list == "cmbSynch") return "--synch " + line.Get("synch", "none");
      if (list == "chkIgnoreLocked") return "--ignore-locked";
      return "the merge dialog";
    });
    session.Shell().Load(steps);
  }
  PrepareSession(session, line, true);
  auto package = PackageOf(session, line);
  RequireLinked(session, line, *package);
  HostWork work;
  size_t before = session.MessagesShown();
  hostside::MergeOutcome outcome = hostside::RunMerge(session, package, work);
  if (outcome == hostside::MergeOutcome::kDone) NoteWhatIsStillDifferent(session, *package, work);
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
  PrintWork(out, work, session.DryRun());
  if (!session.DryRun()) out << session.RepositoryPath() << " saved.\n";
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
  PrintWork(out, work, session.DryRun());
  if (result == hostside::GenerateResult::kNothing) out << "Nothing to generate.\n";
  return kExitOk;
}

}  // namespace halyard::host
