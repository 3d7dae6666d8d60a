/*
 * Carries out the merge and generate commands over a HostSession. Both prepare the session, find
 * the package, insist on its connection record, let hostside do the work into a HostWork,
 * disconnect the add-in and then call Finish. File changes are held until Finish, so a path that
 * leaves earlier writes none of them.
 */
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
    // A step's first argument names the control it acts on, which leads back to the flag: with
    // --import Order, a step on lstImport is reported as "--import Order".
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
  // Counted just before the merge, so that ProblemShownSince reports a box the merge raised and
  // not one from connecting or linking.
  size_t before = session.MessagesShown();
  hostside::MergeOutcome outcome = hostside::RunMerge(session, package, work);
  if (outcome == hostside::MergeOutcome::kDone)
    hostside::NoteWhatIsStillDifferent(session, *package, session.SolutionFolder(), work);
  session.Disconnect();
  // Throwing here skips Finish, which is what makes "nothing was changed" hold.
  if (outcome == hostside::MergeOutcome::kFailed) {
    std::string problem = session.ProblemShownSince(before);
    throw std::runtime_error("the merge could not run" + (problem.empty() ? std::string() : ": " + problem) +
                             "; nothing was changed");
  }
  bool accepted = outcome == hostside::MergeOutcome::kDone;
  // In a dry run Finish prints the diffs and discards the changes, so they appear ahead of the
  // PrintWork summary.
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
  // Without --class the list must be empty, whatever Split returns for an empty string.
  if (line.Get("class").empty()) wanted.clear();
  HostWork work;
  hostside::GenerateResult result = hostside::GenerateClasses(session, *package, wanted, work);
  // A cancel is a normal exit but skips Finish; kNothing goes on through Finish and the summary.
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
