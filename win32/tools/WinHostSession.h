// WinHostSession: halyard-host.exe's side of the host: the repository loaded
// from its file with the host stand-in and handed out as IDispatch,
// Halyard.dll created by its ProgID, stand-in Visual Studio instances as
// processes of their own registered in the Running Object Table, and the
// host's jobs (hostside/) driving the add-in through COM.
//
//   WinHostSession session(out);
//   session.OpenRepository("Shop.repository.xml");
//   session.StartVisualStudio("Shop.sln");
//   session.Connect();
//   hostside::RunMerge(session, package, work);
#pragma once

#include <windows.h>

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "addin/HostCalls.h"
#include "hostside/FileLayer.h"
#include "hostside/HostContext.h"
#include "standins/host/HostRepository.h"
#include "win32/com/ComPtr.h"
#include "win32/platform/WinPlatform.h"
#include "win32/platform/WinShell.h"

namespace win32::testing {
class VsServer;
}

namespace win32::host {

// The add-in as the host reaches it: every member a late-bound call by name
// into Halyard.dll, by-reference arguments written back as the host's
// variables. What the host itself reads of the linked project (the record,
// the code model) it reads through a state of its own, bound to the
// project the add-in works in after each call that binds one.
class ComAddin final : public halyard::HostCalls {
 public:
  // `os` is the host's platform, its files the run's layer; `disk` is the
  // disk the add-in writes to from its own module.
  ComAddin(ComPtr<IDispatch> addin, platform::Platform& os, ui::Shell& shell, halyard::hostside::FileLayer& layer,
           platform::FileSystem& disk);

  std::string Tessary_Connect(ObjectPtr& Repository);
  void Tessary_Disconnect();
  int32_t Vantor_Connect(ObjectPtr& Repository, int32_t& PackageID, std::string& PackageGuid);
  void Vantor_BuildProject(ObjectPtr& Repository, std::string& PackageGuid);
  bool Vantor_View(ObjectPtr& Repository, std::string& PackageGuid, std::string& CodeID);
  Variant Vantor_GetConnectedPackages(ObjectPtr& Repository);

  Variant Vantor_PreMerge(ObjectPtr& Repository, std::string& PackageGuid) override;
  Variant Vantor_PostMerge(ObjectPtr& Repository, std::string& PackageGuid) override;
  bool Vantor_PreGenerate(ObjectPtr& Repository, std::string& PackageGuid) override;
  bool Vantor_PostGenerate(ObjectPtr& Repository, std::string& PackageGuid, std::string& FilePath,
                           std::string& FileContents) override;
  Variant Vantor_PreReverse(ObjectPtr& Repository, std::string& PackageGuid, Variant& FilePaths) override;
  Variant Vantor_MergeEx(ObjectPtr& Repository, std::string& PackageGuid, Variant& SynchObjects,
                         Variant& SynchType, Variant& ExportObjects, Variant& ExportFiles, Variant& ImportObjects,
                         Variant& ImportFiles, Variant& IgnoreLocked, std::string& Language) override;
  halyard::TessaryVS& State() override { return state_; }

  IDispatch* Dispatch() const { return addin_.get(); }
  void Release();
  // The folders made on the disk ahead of the run for the add-in's writes,
  // in the order they were made; forgotten once taken.
  std::vector<std::string> TakeFoldersMade() { return std::move(foldersMade_); }

 private:
  // Binds the host's state to the package's linked project, as the add-in
  // has just done; quietly leaves it unbound when there is none.
  void Bind(const std::string& packageGuid);

  // Before the add-in writes `path` itself: the folders of the run that the
  // disk lacks yet are made, so that it can.
  void PrepareFoldersOf(const std::string& path);
  // After: a file it wrote straight to the disk becomes part of the run
  // (off the disk until the run commits) unless the run already holds one.
  void AdoptWrite(const std::string& path, bool runHadIt, bool diskHadIt);

  ComPtr<IDispatch> addin_;
  halyard::TessaryVS state_;
  halyard::hostside::FileLayer& layer_;
  platform::FileSystem& disk_;
  std::vector<std::string> foldersMade_;
};

class WinHostSession final : public halyard::hostside::HostContext {
 public:
  explicit WinHostSession(std::ostream& out, bool quiet = false);
  ~WinHostSession() override;

  halyard::HostCalls& Addin() override { return *addin_; }
  ComAddin& Com() { return *addin_; }
  automation::ObjectPtr RepositoryObject() override { return repository_; }
  halyard::hostside::FileLayer& Files() override { return files_; }
  platform::AnsiCodePage& Ansi() override { return os_.ansi; }
  void SaveRepository() override;
  void Say(const std::string& line) override;
  void FilesChanged(const std::vector<std::string>& files) override;

  standins::host::HostRepository& Repository() { return *repository_; }
  const std::string& RepositoryPath() const { return repositoryPath_; }
  platform::Platform& Os() { return os_.Get(); }

  // Loads the repository file; raises std::runtime_error with the reason.
  void OpenRepository(const std::string& path);
  // The folder the repository's stored paths are relative to; the
  // repository's paths are read against it.
  void SetSolutionFolder(const std::string& folder);
  const std::string& SolutionFolder() const { return solutionFolder_; }
  // Starts vs_server.exe (beside this program) over the solution, of the
  // solution's release; raises std::runtime_error when it cannot.
  void StartVisualStudio(const std::string& solutionPath);
  // The root objects of the instances this session started, reached
  // through the Running Object Table as another process reaches them.
  std::vector<automation::ObjectPtr> Instances();

  // Finish ends the run: Visual Studio saves the projects it kept in
  // memory, then every file the run changed is put on disk, all or none
  // (raises automation errors naming what could not be written, with
  // nothing changed). A session not finished changes none of the files its
  // run would have changed.
  void Finish();
  // Disk is the disk itself, for the files the add-in keeps beside the run
  // (its connection records).
  platform::FileSystem& Disk() { return os_.files; }

  // Creates Halyard.dll's add-in by ProgID and calls Tessary_Connect;
  // false when it did not answer "Vantor".
  bool Connect();
  void Disconnect();

  standins::host::HostPackagePtr FindPackage(const std::string& which) const;

 private:
  std::vector<automation::ObjectPtr> InstancesOf(const std::vector<DWORD>& processIds);

  std::ostream& out_;
  bool quiet_;
  WinPlatform os_;
  WinShell shell_;
  // Every change of the run is kept here until Finish: the host's own, and
  // Visual Studio's, which reads and writes through these files (lent to
  // each instance); what the add-in writes from its own module is taken
  // into the run as soon as its call returns.
  halyard::hostside::FileLayer files_{os_.files};
  platform::Platform hostOs_;
  automation::ObjectPtr lentFiles_;
  std::shared_ptr<standins::host::HostRepository> repository_;
  std::string repositoryPath_;
  std::string solutionFolder_;
  std::unique_ptr<ComAddin> addin_;
  std::vector<std::unique_ptr<testing::VsServer>> servers_;
  std::vector<DWORD> serverIds_;
  bool finished_ = false;
};

// The absolute, normalised form of a path as this process sees it.
std::string FullPath(const std::string& path);

}  // namespace win32::host
