// HostSession: what halyard-host assembles to play the host: the platform,
// the text shell, stand-in Visual Studio instances over real solution
// folders, the host repository loaded from its file, and the add-in.
//
//   HostSession session(options, std::cout, std::cin);
//   session.OpenRepository("model.xml");
//   session.StartVisualStudio("Shop/Shop.sln");
//   session.Connect();
//   int32_t linked = session.Link(package);
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "addin/TessaryVSAddin.h"
#include "hostside/FileLayer.h"
#include "hostside/HostContext.h"
#include "platform/native/NativePlatform.h"
#include "standins/host/HostRepository.h"
#include "standins/visualstudio/VisualStudio.h"
#include "tools/TextShell.h"

namespace halyard::host {

struct HostOptions {
  // Folder that stands for the user's application data (the connection
  // records live below it); empty: the XDG data home.
  std::string dataHome;
  std::string configHome;
  bool interactive = false;
  bool quiet = false;
  // Finish prints what the run would write instead of writing it.
  bool dryRun = false;
};

class HostSession : public hostside::HostContext {
 public:
  HostSession(const HostOptions& options, std::ostream& out, std::istream& in);
  ~HostSession();

  TextShell& Shell() { return shell_; }
  platform::native::NativePlatform& Os() { return os_; }
  TessaryVSAddin& Addin() override { return *addin_; }
  standins::host::HostRepository& Repository() { return *repository_; }
  automation::ObjectPtr RepositoryObject() override { return repository_; }
  hostside::FileLayer& Files() override { return files_; }
  platform::AnsiCodePage& Ansi() override { return os_.ansi; }
  // DryRun is whether this run only shows what it would write.
  bool DryRun() const { return options_.dryRun; }
  const std::string& RepositoryPath() const { return repositoryPath_; }

  // Loads the repository file; raises std::runtime_error with the reason.
  void OpenRepository(const std::string& path);
  // Saves the repository back to its file (atomically), its paths relative
  // to the solution's folder once one is set.
  void SaveRepository() override;
  // The solution's folder: the repository's stored paths are read against
  // it; raises std::runtime_error when one leads outside.
  void SetSolutionFolder(const std::string& folder);
  const std::string& SolutionFolder() const { return solutionFolder_; }

  // Starts a stand-in Visual Studio of the solution's release, under the
  // user's control and visible, with the solution open; as if the user had
  // opened it. Raises std::runtime_error when the solution cannot be read.
  standins::vs::VisualStudio& StartVisualStudio(const std::string& solutionPath);
  // OpenRepository, SetSolutionFolder (the solution's own folder) and
  // StartVisualStudio, the repository read while the solution loads; a
  // repository that fails is reported before a solution that fails.
  void OpenRepositoryAndSolution(const std::string& repositoryPath, const std::string& solutionPath);
  std::vector<standins::vs::VisualStudio>& Instances() { return instances_; }
  // Every instance the add-in started by automation, too.
  std::vector<standins::vs::VisualStudio> AllInstances() const;

  // Finish ends the run: every file it changed is put on disk, all or none
  // (raises automation errors naming what could not be written, with
  // nothing changed); with dryRun, a unified diff of each file is printed
  // instead and nothing is changed. A session not finished changes nothing.
  void Finish();

  // Tessary_Connect; false when the add-in did not answer "Vantor".
  bool Connect();
  void Disconnect();

  // Finds a package by GUID, by "A/B" path of names (from any package; "/A/B"
  // from a root), or by a name (unique, or unique among linked packages).
  standins::host::HostPackagePtr FindPackage(const std::string& which) const;

  // The text of the last error or warning message box shown since `since`
  // boxes had been shown, or "".
  std::string ProblemShownSince(size_t since) const;
  size_t MessagesShown() const { return shell_.Shown().size(); }

  // Prints a line unless quiet.
  void Say(const std::string& line) override;
  // Prints a line even when quiet.
  void Warn(const std::string& line);
  void FilesChanged(const std::vector<std::string>& files) override;

 private:
  void AdoptRepository(std::shared_ptr<standins::host::HostRepository> repository, const std::string& path);
  standins::vs::VisualStudio OpenSolutionQuietly(const std::string& solutionPath);
  standins::vs::VisualStudio& AddVisualStudio(standins::vs::VisualStudio vs);
  HostOptions options_;
  std::ostream& out_;
  // Every change the session makes to the disk passes files_.
  platform::native::NativeFileSystem disk_;
  hostside::FileLayer files_{disk_};
  platform::native::NativePlatform os_;
  TextShell shell_;
  std::unique_ptr<standins::vs::VisualStudioFactory> factory_;
  std::vector<standins::vs::VisualStudio> instances_;
  std::shared_ptr<standins::host::HostRepository> repository_;
  std::string repositoryPath_;
  std::string solutionFolder_;
  std::unique_ptr<TessaryVSAddin> addin_;
};

}  // namespace halyard::host
