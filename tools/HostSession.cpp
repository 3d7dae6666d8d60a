#include "tools/HostSession.h"

#include <algorithm>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <iostream>
#include <optional>
#include <stdexcept>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "automation/Text.h"
#include "tools/Commands.h"
#include "tools/TestAids.h"
#include "hostside/RepositoryPaths.h"
#include "treelist/Utility.h"
#include "vslink/Discovery.h"

namespace halyard::host {

namespace {

platform::native::NativeOptions MakeNativeOptions(const HostOptions& options, platform::FileSystem& files) {
  auto native = platform::native::NativeOptions::FromEnvironment();
  if (!options.dataHome.empty()) native.dataHome = options.dataHome;
  if (!options.configHome.empty()) native.configHome = options.configHome;
  // The host program plays both sides at once: nothing outside runs on a
  // clock, so waits and timers take no real time.
  native.virtualClock = true;
  native.files = &files;
  return native;
}

std::string ReleaseOf(int32_t year) {
  switch (year) {
    case 2003: return "7.1";
    case 2005: return "8.0";
    case 2008: return "9.0";
    default: return {};
  }
}

}  // namespace

HostSession::HostSession(const HostOptions& options, std::ostream& out, std::istream& in)
    : options_(options), out_(out), os_(MakeNativeOptions(options, files_)), shell_(out, in, options.interactive) {
  // A data folder that is a file would leave the records nowhere the next
  // run looks (the platform falls back to the current folder).
  for (const std::string& folder : {options.dataHome, options.configHome}) {
    std::error_code ec;
    if (!folder.empty() && std::filesystem::exists(folder, ec) && !std::filesystem::is_directory(folder, ec))
      throw std::runtime_error("--data " + folder + " names a file, not a folder");
  }
  shell_.SetQuiet(options.quiet);
  // Events of the Visual Studio instances (a finished build) arrive while a
  // dialog idles, as a message loop delivers them.
  shell_.onIdle = [this] {
    for (auto& vs : AllInstances())
      if (!vs.IsClosed()) vs.DeliverPendingEvents();
  };
  os_.factory.Register(quillet::kUtilityClsid, quillet::Utility::Creator(os_.runningObjects));
  factory_ = std::make_unique<standins::vs::VisualStudioFactory>(os_);
  // Project files are saved once, at the end of the run (Finish), as a user
  // saves the solution after the work: not once per added file.
  factory_->onStart = [](standins::vs::VisualStudio& vs) { vs.DeferProjectSaves(true); };
  addin_ = std::make_unique<TessaryVSAddin>(os_.Get(), shell_);
  InstallStopHook(files_);
  // A run that was cut short is settled before this one reads anything.
  std::string dataHome = options.dataHome.empty() ? platform::native::NativeOptions::FromEnvironment().dataHome
                                                  : options.dataHome;
  std::string journal = (std::filesystem::path(dataHome) / "halyard-host" / "run.journal").string();
  std::string recovered = files_.Recover(journal);
  if (!recovered.empty()) Warn(recovered);
  files_.BeginRun(journal);
}

void HostSession::Finish() {
  for (auto& vs : AllInstances())
    if (!vs.IsClosed()) vs.SaveProjects();
  if (!options_.dryRun) {
    files_.Commit();
    return;
  }
  auto pending = files_.PendingChanges();
  for (const auto& p : pending) out_ << hostside::UnifiedDiff(p.path, p.before, p.bytes);
  out_ << "Dry run: " << pending.size() << " file(s) would change; nothing was written.\n";
  files_.Discard();
}

HostSession::~HostSession() {
  if (!instances_.empty()) RecordVisualStudioCalls(instances_.front().Calls().Total());
  addin_.reset();
  for (auto& vs : instances_)
    if (!vs.IsClosed()) vs.Close();
}

std::string HostSession::ProblemShownSince(size_t since) const {
  const auto& shown = shell_.Shown();
  for (size_t i = shown.size(); i-- > since;) {
    int icon = shown[i].flags & 0xF0;
    if (icon == 16 || icon == 48) return automation::ReplaceAll(automation::ReplaceAll(shown[i].text, "\r\n", " "), "\n", " ");
  }
  return {};
}

void HostSession::FilesChanged(const std::vector<std::string>& files) {
  for (auto& vs : AllInstances())
    if (!vs.IsClosed())
      for (const std::string& file : files) vs.FileChangedOnDisk(file);
}

void HostSession::Warn(const std::string& line) { out_ << line << "\n" << std::flush; }

void HostSession::Say(const std::string& line) {
  if (!options_.quiet) out_ << line << "\n" << std::flush;
}

namespace {

std::shared_ptr<standins::host::HostRepository> LoadRepository(const std::string& path) {
  try {
    return standins::host::HostRepository::Load(path);
  } catch (const automation::Error& e) {
    throw std::runtime_error("cannot load repository " + path + ": " + e.Description());
  }
}

// The solution's parse threads and the repository's loader free what they
// only needed on the way (syntax trees, the file's text and its DOM) into
// allocator arenas of their own, which this thread does not allocate from:
// those pages go back rather than stay resident for the rest of the run.
void ReleaseFreedMemory() {
#if defined(__GLIBC__)
  malloc_trim(0);
#endif
}

}  // namespace

void HostSession::OpenRepository(const std::string& path) { AdoptRepository(LoadRepository(path), path); }

void HostSession::AdoptRepository(std::shared_ptr<standins::host::HostRepository> repository, const std::string& path) {
  repository_ = std::move(repository);
  repository_->SetObjectFactory([this](const std::string& progId) { return os_.factory.Create(progId); });
  repositoryPath_ = path;
}

void HostSession::OpenRepositoryAndSolution(const std::string& repositoryPath, const std::string& solutionPath) {
  // Neither needs the other, and in a large project each takes a while.
  auto loading = std::async(std::launch::async, [repositoryPath] { return LoadRepository(repositoryPath); });
  std::optional<standins::vs::VisualStudio> vs;
  std::exception_ptr failed;
  try {
    vs = OpenSolutionQuietly(solutionPath);
  } catch (...) {
    failed = std::current_exception();
  }
  try {
    AdoptRepository(loading.get(), repositoryPath);
    SetSolutionFolder(std::filesystem::absolute(solutionPath).lexically_normal().parent_path().string());
  } catch (...) {
    if (vs) vs->Close();
    throw;
  }
  if (failed) std::rethrow_exception(failed);
  ReleaseFreedMemory();
  AddVisualStudio(*vs);
}

void HostSession::SaveRepository() {
  if (!repository_ || repositoryPath_.empty()) return;
  try {
    files_.WriteFileAtomic(repositoryPath_, solutionFolder_.empty()
                                                ? repository_->ToXml()
                                                : hostside::RelativeRepositoryXml(*repository_, solutionFolder_));
  } catch (const automation::Error& e) {
    throw std::runtime_error("cannot save repository " + repositoryPath_ + ": " + e.Description());
  }
}

void HostSession::SetSolutionFolder(const std::string& folder) {
  if (repository_) hostside::ResolveRepositoryPaths(*repository_, folder);
  solutionFolder_ = folder;
}

standins::vs::VisualStudio HostSession::OpenSolutionQuietly(const std::string& solutionPath) {
  std::string path = std::filesystem::absolute(solutionPath).lexically_normal().string();
  if (!files_.Exists(path)) throw std::runtime_error("no solution file " + path);
  std::string release = ReleaseOf(GetSolutionVersion(os_.Get(), path));
  if (release.empty())
    throw std::runtime_error(path + " is not a solution file of Visual Studio 2003, 2005 or 2008 (format 8.00, 9.00 or "
                             "10.00)");
  auto start = standins::vs::StartOptions::UserStarted();
  start.deferProjectSaves = true;
  auto vs = standins::vs::VisualStudio::Start(os_, release, start);
  try {
    vs.OpenSolution(path);
  } catch (const automation::Error& e) {
    vs.Close();
    throw std::runtime_error("cannot open solution " + path + ": " + e.Description());
  }
  return vs;
}

standins::vs::VisualStudio& HostSession::StartVisualStudio(const std::string& solutionPath) {
  return AddVisualStudio(OpenSolutionQuietly(solutionPath));
}

standins::vs::VisualStudio& HostSession::AddVisualStudio(standins::vs::VisualStudio vs) {
  instances_.push_back(vs);
  if (instances_.size() == 1) ApplyVisualStudioFault(instances_.back());
  Say("Visual Studio " + vs.VersionText() + " started with " + vs.GetSolution().fullName);
  // Visual Studio shows a project it cannot load as unavailable; say which
  // and why rather than leave it out unnoticed. Solution folders nest as deep
  // as the file says: the projects still to look at are kept in a list, a
  // folder's in its place and in their order.
  const auto& projects = vs.GetSolution().projects;
  std::vector<const standins::vs::Project*> pending;
  for (auto p = projects.rbegin(); p != projects.rend(); ++p) pending.push_back(p->get());
  while (!pending.empty()) {
    const standins::vs::Project& p = *pending.back();
    pending.pop_back();
    if (p.unloaded)
      std::cerr << "halyard-host: warning: project " << p.name << " (" << p.fullName << ") could not be loaded: "
                << (p.fullName.find("://") != std::string::npos ? "it is a web site on a server, which is not opened here"
                    : files_.Exists(p.fullName)             ? "it is not a project file of Visual Studio 2003, 2005 or 2008"
                                                            : "the file is missing")
                << "\n";
    for (auto item = p.items.rbegin(); item != p.items.rend(); ++item)
      if ((*item)->subProject) pending.push_back((*item)->subProject.get());
  }
  return instances_.back();
}

std::vector<standins::vs::VisualStudio> HostSession::AllInstances() const {
  std::vector<standins::vs::VisualStudio> all = instances_;
  for (const auto& vs : factory_->Started()) all.push_back(vs);
  return all;
}

bool HostSession::Connect() {
  automation::ObjectPtr repo = repository_;
  std::string kind = addin_->Tessary_Connect(repo);
  return kind == "Vantor";
}

void HostSession::Disconnect() { addin_->Tessary_Disconnect(); }

standins::host::HostPackagePtr HostSession::FindPackage(const std::string& which) const {
  return repository_ ? PackageNamed(*repository_, which) : nullptr;
}

}  // namespace halyard::host
