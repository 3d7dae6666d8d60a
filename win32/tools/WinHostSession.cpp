/*
 * Holds one run of the host together: the repository, the Visual Studio processes, the add-in
 * reached through COM, and the layer files_ that keeps the run's file changes back. The
 * constructor begins the run, StartVisualStudio lends the layer to each new process, and Connect
 * creates the add-in on top of it. ComAddin turns each typed call into a late-bound one and keeps
 * host-side state for the same project. Finish makes the changes real; a session destroyed without
 * it discards them and removes the folders it made.
 */
#include "win32/tools/WinHostSession.h"

#include <deque>
#include <filesystem>
#include <functional>
#include <iostream>
#include <stdexcept>

#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "compare/CTessaryModel.h"
#include "hostside/RepositoryPaths.h"
#include "platform/PathText.h"
#include "platform/RemoteFiles.h"
#include "tools/Commands.h"
#include "treelist/Utility.h"
#include "vslink/Discovery.h"
#include "vslink/SyncRecord.h"
#include "win32/com/Bridge.h"
#include "win32/com/Errors.h"
#include "win32/com/WideText.h"
#include "win32/tests/ComTestSupport.h"

namespace win32::host {

namespace {

using automation::ObjectPtr;
using automation::Variant;

constexpr const wchar_t* kAddinProgId = L"Halyard.TessaryVSAddin";

// The arguments of one late-bound call, each passed by reference to a
// variable of the type the interface declares, as a host's variables are.
class RefArgs {
 public:
  // With by-reference arguments the callee may free a value and store a new one in its place, so
  // this releases what the slots hold at the end, not what was put in. The variants in list_ only
  // point at the slots and own nothing.
  ~RefArgs() {
    for (IDispatch* d : objects_)
      if (d) d->Release();
    for (BSTR b : strings_) SysFreeString(b);
  }
  void Object(const ObjectPtr& object) {
    // The slot takes over the reference, and the destructor gives it back.
    objects_.push_back(DispatchFromObject(object).detach());
    Push(VT_DISPATCH, &objects_.back());
  }
  // The pointer returned leads to the slot itself, so after the call it shows what the add-in
  // wrote there. It is valid as long as this RefArgs.
  BSTR* String(const std::string& text) {
    strings_.push_back(ToBstr(text).detach());
    Push(VT_BSTR, &strings_.back());
    return &strings_.back();
  }
  LONG* Long(int32_t n) {
    longs_.push_back(n);
    Push(VT_I4, &longs_.back());
    return &longs_.back();
  }
  VARIANT* Any(const Variant& v) {
    values_.emplace_back();
    ToVariant(v, values_.back().get());
    Push(VT_VARIANT, values_.back().get());
    return values_.back().get();
  }
  std::vector<VARIANT>& List() { return list_; }

 private:
  void Push(VARTYPE type, void* where) {
    VARIANT v;
    VariantInit(&v);
    // The type carries VT_BYREF, so a string goes out as VT_BYREF | VT_BSTR with the address of
    // its slot instead of a value.
    V_VT(&v) = static_cast<VARTYPE>(VT_BYREF | type);
    V_BYREF(&v) = where;
    list_.push_back(v);
  }
  // These are deques because push_back on a deque leaves the addresses of earlier elements valid.
  // In a vector, growth would leave the pointers already in list_ dangling.
  std::deque<IDispatch*> objects_;
  std::deque<BSTR> strings_;
  std::deque<LONG> longs_;
  std::deque<UniqueVariant> values_;
  std::vector<VARIANT> list_;
};

// Makes each add-in call and turns a failed HRESULT into automation::Error. The add-in's own
// description is preferred to the general text for the code, and its scode to the HRESULT; the
// member's name is put in front.
Variant Call(IDispatch* addin, const wchar_t* member, RefArgs& args) {
  if (!addin) throw automation::Error(91, "the add-in is not connected");
  auto r = testing::CallByName(addin, member, args.List(), DISPATCH_METHOD);
  if (FAILED(r.hr)) {
    std::string what = r.description.empty() ? ErrorFromHresult(r.hr, FromWide(member)).Description() : r.description;
    throw automation::Error(r.scode ? r.scode : static_cast<int32_t>(r.hr), FromWide(member) + ": " + what);
  }
  return FromVariant(*r.value.get());
}

void RemoveFolderIfEmpty(const std::string& folder) {
  std::error_code ec;
  // For a folder that is missing or cannot be read, is_empty sets ec and nothing is removed.
  // Errors of the removal itself are ignored, since this is only tidying up.
  if (std::filesystem::is_empty(platform::PathOf(folder), ec) && !ec) std::filesystem::remove(platform::PathOf(folder), ec);
}

}  // namespace

// Made absolute against the current folder and tidied as text only: "C:\work\a\..\b.sln" becomes
// "C:\work\b.sln" without following links or needing the file to exist.
std::string FullPath(const std::string& path) {
  return FromWide(std::filesystem::absolute(std::filesystem::path(ToWide(path))).lexically_normal().wstring());
}

// ---------------------------------------------------------------- add-in

ComAddin::ComAddin(ComPtr<IDispatch> addin, platform::Platform& os, ui::Shell& shell,
                   halyard::hostside::FileLayer& layer, platform::FileSystem& disk)
    : addin_(std::move(addin)), state_(os, shell), layer_(layer), disk_(disk) {}

// Makes on the real disk the folders that so far exist only in the run, because the add-in writes
// there directly and would find no folder. With C:\src on disk and C:\src\a\b in the run, a file
// in b leads to a and then b being made.
void ComAddin::PrepareFoldersOf(const std::string& path) {
  if (!layer_.InRun()) return;
  std::vector<std::string> missing;
  for (std::filesystem::path p = platform::PathOf(path).parent_path(); !p.empty(); p = p.parent_path()) {
    std::string folder = platform::TextOf(p);
    // Stops at the first folder that is already on disk, or that the run does not know either.
    if (disk_.IsDirectory(folder) || !layer_.IsDirectory(folder)) break;
    missing.push_back(folder);
    // The parent of a root is the root itself, so without this test the walk would not end there.
    if (p == p.parent_path()) break;
  }
  // The list runs from the innermost folder outwards; a parent has to be made before its child.
  // foldersMade_ keeps this order, and removal goes through it backwards.
  for (auto it = missing.rbegin(); it != missing.rend(); ++it)
    if (disk_.MakeDirectory(*it)) foldersMade_.push_back(*it);
}

void ComAddin::AdoptWrite(const std::string& path, bool runHadIt, bool diskHadIt) {
  // Only a file that this call newly put on the disk is taken over; one that was there before is
  // left alone.
  if (!layer_.InRun() || diskHadIt || !disk_.Exists(path)) return;
  // The run's own content stands: the add-in did not see it and wrote
  // what it was given, as it does for a new file.
  std::string bytes = runHadIt ? std::string() : disk_.ReadFile(path);
  disk_.RemoveFile(path);
  // In the layer the file shares the fate of the run: written by the commit or dropped by the
  // discard.
  if (!runHadIt) layer_.CreateNewFile(path, bytes);
}

void ComAddin::Release() {
  state_.Release();
  addin_.reset();
}

// Points the host's own state at the project of this package, so that host-side code works on the
// same one as the add-in.
void ComAddin::Bind(const std::string& packageGuid) {
  state_.CurrentPackageGuid = packageGuid;
  state_.CurrentProject.reset();
  try {
    // With no sync document the project stays empty. That is no error here: PreGenerate and
    // PreReverse try again on their next call.
    if (!halyard::SetLastSyncDoc(state_)) return;
    state_.CurrentProject = halyard::OpenVSProject(state_, state_.CurrentProjectGuid,
                                                   halyard::GetSolutionPath(state_.CurrentSyncDoc), false);
  } catch (const automation::Error&) {
    state_.CurrentProject.reset();
  }
}

std::string ComAddin::Tessary_Connect(ObjectPtr& Repository) {
  RefArgs a;
  a.Object(Repository);
  std::string kind = Call(addin_.get(), L"Tessary_Connect", a).ToString();
  // The host builds its own model of the repository only on this answer; after another one state_
  // stays as it was.
  if (kind == "Vantor") {
    halyard::EnsureUtility(state_);
    auto model = std::make_shared<halyard::CTessaryModel>(state_);
    model->Repository = Repository;
    state_.CurrentModel = model;
  }
  return kind;
}

void ComAddin::Tessary_Disconnect() {
  RefArgs a;
  // Call raises error 91 without an add-in, so it is skipped then and only the host's state is
  // released.
  if (addin_) Call(addin_.get(), L"Tessary_Disconnect", a);
  state_.Release();
}

int32_t ComAddin::Vantor_Connect(ObjectPtr& Repository, int32_t& PackageID, std::string& PackageGuid) {
  RefArgs a;
  a.Object(Repository);
  // Id and GUID are in-out: the slots are read again after the call, since the add-in may have
  // replaced the string in its slot.
  LONG* id = a.Long(PackageID);
  BSTR* guid = a.String(PackageGuid);
  int32_t r = Call(addin_.get(), L"Vantor_Connect", a).ToLong();
  PackageID = *id;
  PackageGuid = FromBstr(*guid);
  return r;
}

void ComAddin::Vantor_BuildProject(ObjectPtr& Repository, std::string& PackageGuid) {
  RefArgs a;
  a.Object(Repository);
  a.String(PackageGuid);
  // The GUID goes by reference because the interface declares it so; what the add-in writes into
  // it is not copied back.
  Call(addin_.get(), L"Vantor_BuildProject", a);
}

bool ComAddin::Vantor_View(ObjectPtr& Repository, std::string& PackageGuid, std::string& CodeID) {
  RefArgs a;
  a.Object(Repository);
  a.String(PackageGuid);
  a.String(CodeID);
  return Call(addin_.get(), L"Vantor_View", a).ToBool();
}

Variant ComAddin::Vantor_GetConnectedPackages(ObjectPtr& Repository) {
  RefArgs a;
  a.Object(Repository);
  return Call(addin_.get(), L"Vantor_GetConnectedPackages", a);
}

Variant ComAddin::Vantor_PreMerge(ObjectPtr& Repository, std::string& PackageGuid) {
  RefArgs a;
  a.Object(Repository);
  a.String(PackageGuid);
  return Call(addin_.get(), L"Vantor_PreMerge", a);
}

Variant ComAddin::Vantor_PostMerge(ObjectPtr& Repository, std::string& PackageGuid) {
  RefArgs a;
  a.Object(Repository);
  a.String(PackageGuid);
  return Call(addin_.get(), L"Vantor_PostMerge", a);
}

bool ComAddin::Vantor_PreGenerate(ObjectPtr& Repository, std::string& PackageGuid) {
  RefArgs a;
  a.Object(Repository);
  a.String(PackageGuid);
  bool ok = Call(addin_.get(), L"Vantor_PreGenerate", a).ToBool();
  // Done whatever the add-in answered, but only while no project is held; one already bound is
  // kept.
  if (!state_.CurrentProject) Bind(PackageGuid);
  return ok;
}

bool ComAddin::Vantor_PostGenerate(ObjectPtr& Repository, std::string& PackageGuid, std::string& FilePath,
                                   std::string& FileContents) {
  // The add-in writes a new file from its own module, straight to the
  // disk; the run takes it over once the call returns.
  std::string path = FilePath;
  // Must be asked before the call: afterwards the add-in's file is on the disk, and a new file
  // could not be told from an old one.
  bool runHadIt = layer_.Exists(path), diskHadIt = disk_.Exists(path);
  PrepareFoldersOf(path);
  RefArgs a;
  a.Object(Repository);
  a.String(PackageGuid);
  a.String(FilePath);
  a.String(FileContents);
  bool shown = false;
  try {
    shown = Call(addin_.get(), L"Vantor_PostGenerate", a).ToBool();
  } catch (...) {
    // The add-in may have written the file before it failed, so it is taken off the disk in this
    // case too.
    AdoptWrite(path, runHadIt, diskHadIt);
    throw;
  }
  AdoptWrite(path, runHadIt, diskHadIt);
  return shown;
}

Variant ComAddin::Vantor_PreReverse(ObjectPtr& Repository, std::string& PackageGuid, Variant& FilePaths) {
  RefArgs a;
  a.Object(Repository);
  a.String(PackageGuid);
  VARIANT* files = a.Any(FilePaths);
  Variant r = Call(addin_.get(), L"Vantor_PreReverse", a);
  // The add-in may change the list of files, so the caller's variable is refreshed from the slot.
  FilePaths = FromVariant(*files);
  if (!state_.CurrentProject) Bind(PackageGuid);
  return r;
}

Variant ComAddin::Vantor_MergeEx(ObjectPtr& Repository, std::string& PackageGuid, Variant& SynchObjects,
                                 Variant& SynchType, Variant& ExportObjects, Variant& ExportFiles,
                                 Variant& ImportObjects, Variant& ImportFiles, Variant& IgnoreLocked,
                                 std::string& Language) {
  RefArgs a;
  a.Object(Repository);
  a.String(PackageGuid);
  // Pairs each slot with the caller's variable it came from, so that all seven can be copied back
  // after the call. The arguments are added in the order of the signature, with the language last.
  std::vector<std::pair<VARIANT*, Variant*>> outs;
  for (Variant* v : {&SynchObjects, &SynchType, &ExportObjects, &ExportFiles, &ImportObjects, &ImportFiles,
                     &IgnoreLocked})
    outs.emplace_back(a.Any(*v), v);
  BSTR* language = a.String(Language);
  Variant r = Call(addin_.get(), L"Vantor_MergeEx", a);
  for (auto& [slot, v] : outs) *v = FromVariant(*slot);
  Language = FromBstr(*language);
  // The host carries out the answer on the project the add-in compared.
  if (r.ToBool() && !SynchType.IsNull()) Bind(PackageGuid);
  return r;
}

// ---------------------------------------------------------------- session

WinHostSession::WinHostSession(std::ostream& out, bool quiet)
    : out_(out),
      quiet_(quiet),
      os_(ModuleFolder()),
      hostOs_{files_,        os_.shellFolders, os_.settings, os_.ansi, os_.clock, os_.runningObjects,
              os_.objects,   os_.windows,      os_.help,     os_.Get().moduleFolder},
      lentFiles_(platform::LendFiles(files_)) {
  // A run that was cut short is settled before this one reads anything.
  std::string appData;
  // If the application data folder cannot be found or comes back empty, the journal goes under the
  // current folder.
  if (os_.shellFolders.GetAppDataFolder(appData) != 0 || appData.empty()) appData = os_.files.CurrentFolder();
  std::string folder = platform::JoinPath(appData, "halyard-host");
  std::string journal = platform::JoinPath(folder, "run.journal");
  // Comes before BeginRun, which takes the same journal path: the old journal has to be settled
  // before a new run uses it.
  std::string recovered = files_.Recover(journal);
  if (!recovered.empty()) out_ << recovered << "\n" << std::flush;
  files_.BeginRun(journal);
}

void WinHostSession::Finish() {
  try {
    // The instances hold back their project files and save them through the lent layer, so this
    // must come before Commit or those changes would miss it.
    for (const auto& dte : Instances()) dte->Call("SaveProjects");
    files_.Commit();
  } catch (...) {
    // Set on failure too, so the destructor does not clear the folders a second time.
    finished_ = true;
    // Asked first, since the run may already be over when Commit throws.
    if (files_.InRun()) files_.Discard();
    if (addin_) {
      std::vector<std::string> made = addin_->TakeFoldersMade();
      // Backwards, so a child folder goes before its parent; the parent would otherwise not be
      // empty and would stay.
      for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveFolderIfEmpty(*it);
    }
    throw;
  }
  finished_ = true;
  // After a commit the folders stay, as the run's files may be in them; the list is fetched only
  // to be dropped.
  if (addin_) addin_->TakeFoldersMade();
}

WinHostSession::~WinHostSession() {
  // What the run kept goes: a session not finished changes nothing.
  if (files_.InRun()) files_.Discard();
  if (addin_ && !finished_) {
    std::vector<std::string> made = addin_->TakeFoldersMade();
    for (auto it = made.rbegin(); it != made.rend(); ++it) RemoveFolderIfEmpty(*it);
  }
  // The references into the add-in are let go before the repository it was given.
  if (addin_) addin_->Release();
  addin_.reset();
  repository_.reset();
  // The instances give back the files they were lent while this process
  // still answers them: once it only waits for them to end, a call back
  // (the release of the files) would keep each one from ending.
  try {
    for (const auto& dte : Instances()) {
      try {
        // An empty value in place of the lent layer tells the instance to give the files back.
        dte->Call("UseFiles", {Variant()});
      } catch (const automation::Error&) {
        // gone already
      }
    }
  } catch (...) {
    // the table cannot be read: the instances end all the same
  }
  servers_.clear();
  // COM unloads in-process libraries only when none of their objects are left, so this comes after
  // the releases above.
  CoFreeUnusedLibraries();
}

// Tells each instance of each file. The first failure ends the round, and the remaining instances
// are not told.
void WinHostSession::FilesChanged(const std::vector<std::string>& files) {
  if (files.empty()) return;
  for (const auto& dte : Instances()) {
    try {
      for (const std::string& file : files) dte->Call("FileChangedOnDisk", {Variant(file)});
    } catch (const automation::Error& e) {
      throw std::runtime_error("Visual Studio could not read the changed files again: " + e.Description());
    }
  }
}

void WinHostSession::Say(const std::string& line) {
  if (!quiet_) out_ << line << "\n" << std::flush;
}

void WinHostSession::OpenRepository(const std::string& path) {
  std::string full = FullPath(path);
  try {
    repository_ = standins::host::HostRepository::Load(full);
  } catch (const automation::Error& e) {
    throw std::runtime_error("cannot load repository " + path + ": " + e.Description());
  }
  // Objects the repository needs by ProgID are created through this session's platform. The lambda
  // holds this, so the repository must not use it after the session is gone.
  repository_->SetObjectFactory([this](const std::string& progId) { return os_.objects.Create(progId); });
  // Set only after the load succeeded, so SaveRepository does not write to the path of a file that
  // could not be read.
  repositoryPath_ = full;
}

void WinHostSession::SaveRepository() {
  if (!repository_ || repositoryPath_.empty()) return;
  try {
    // Written into the run's layer, so the file on disk changes only with Finish. Once a solution
    // folder is set, paths are saved relative to it, the reverse of SetSolutionFolder.
    files_.WriteFileAtomic(repositoryPath_, solutionFolder_.empty()
                                                ? repository_->ToXml()
                                                : halyard::hostside::RelativeRepositoryXml(*repository_, solutionFolder_));
  } catch (const automation::Error& e) {
    throw std::runtime_error("cannot save repository " + repositoryPath_ + ": " + e.Description());
  }
}

// Call it after OpenRepository: only a loaded repository has its paths resolved here, while the
// folder is stored in either case.
void WinHostSession::SetSolutionFolder(const std::string& folder) {
  if (repository_) halyard::hostside::ResolveRepositoryPaths(*repository_, folder);
  solutionFolder_ = folder;
}

void WinHostSession::StartVisualStudio(const std::string& solutionPath) {
  std::string path = FullPath(solutionPath);
  if (!os_.files.Exists(path)) throw std::runtime_error("no solution file " + path);
  std::string release;
  // The solution's year selects the release to start, so 2005 gives "8.0"; other formats are
  // refused before a process is launched.
  switch (halyard::GetSolutionVersion(os_.Get(), path)) {
    case 2003: release = "7.1"; break;
    case 2005: release = "8.0"; break;
    case 2008: release = "9.0"; break;
    default:
      throw std::runtime_error(path + " is not a solution file of Visual Studio 2003, 2005 or 2008 (format 8.00, "
                               "9.00 or 10.00)");
  }
  std::string exe = ModuleFolder() + "\\vs_server.exe";
  if (!os_.files.Exists(exe)) throw std::runtime_error("no stand-in Visual Studio " + exe);
  // Project files are saved once, at the end of the run (Finish), as a user
  // saves the solution after the work: not once per added file.
  auto server = std::make_unique<testing::VsServer>(exe, release, L"--deferred-saves \"" + ToWide(path) + L"\"");
  if (!server->Ready())
    throw std::runtime_error("the stand-in Visual Studio did not come up over " + path +
                             " within 30 s (is the solution readable?)");
  // Id and server are stored before the checks below, so the destructor still deals with the
  // process if one of them throws.
  serverIds_.push_back(server->ProcessId());
  servers_.push_back(std::move(server));
  // From here the instance reads and writes through this run's files.
  std::vector<ObjectPtr> started = InstancesOf({serverIds_.back()});
  if (started.empty()) throw std::runtime_error("the stand-in Visual Studio over " + path + " is not in the Running Object Table");
  try {
    started.front()->Call("UseFiles", {Variant(lentFiles_)});
  } catch (const automation::Error& e) {
    throw std::runtime_error("the stand-in Visual Studio over " + path + " would not take the run's files: " +
                             e.Description());
  }
  Say("Visual Studio " + release + " started with " + path + " (process " + std::to_string(serverIds_.back()) + ")");
}

std::vector<ObjectPtr> WinHostSession::Instances() { return InstancesOf(serverIds_); }

// Finds instances by their names in the Running Object Table: for process 4321 a name such as
// "!VisualStudio.DTE.8.0:4321".
std::vector<ObjectPtr> WinHostSession::InstancesOf(const std::vector<DWORD>& processIds) {
  std::vector<ObjectPtr> found;
  for (const auto& entry : os_.runningObjects.Enumerate()) {
    for (DWORD id : processIds) {
      // The colon is part of the comparison, so process 321 does not match a name ending in
      // ":4321".
      std::string suffix = ":" + std::to_string(id);
      // The length test in the condition below keeps the subtraction from wrapping around on a
      // short name.
      const std::string& name = entry.displayName;
      if (name.rfind("!VisualStudio.DTE.", 0) == 0 && name.size() > suffix.size() &&
          name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
        if (auto dte = os_.runningObjects.FetchObject(entry)) found.push_back(dte);
    }
  }
  return found;
}

bool WinHostSession::Connect() {
  CLSID clsid;
  HRESULT hr = CLSIDFromProgID(kAddinProgId, &clsid);
  ComPtr<IDispatch> disp;
  if (SUCCEEDED(hr)) hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IDispatch, disp.put_void());
  if (FAILED(hr))
    throw std::runtime_error("cannot create Halyard.TessaryVSAddin (" + ErrorFromHresult(hr).Description() +
                             "); is Halyard.dll registered (regsvr32 Halyard.dll)?");
  // The add-in's wrapper gets both views of the files: the run's layer, and the real disk where
  // the add-in writes on its own.
  addin_ = std::make_unique<ComAddin>(std::move(disp), hostOs_, shell_, files_, os_.files);
  // The call takes a changeable reference to a general object pointer, so it gets a local copy and
  // repository_ cannot be replaced through it.
  ObjectPtr repo = repository_;
  if (addin_->Tessary_Connect(repo) == "Vantor") return true;
  // The add-in answers nothing, silently, when it cannot make Quillet's
  // running-object utility: the commonest cause on a new machine.
  try {
    // Made only to see whether it can be; the object is dropped at once. If it can, the refusal
    // has another cause and the caller just gets false.
    os_.objects.Create(quillet::kUtilityClsid);
  } catch (const automation::Error& e) {
    throw std::runtime_error("the add-in refused to connect: it needs Quillet's running-object utility, which cannot be "
                             "created (" + e.Description() + "); is Quillet.ocx registered (regsvr32 Quillet.ocx)?");
  }
  return false;
}

void WinHostSession::Disconnect() {
  if (addin_) addin_->Tessary_Disconnect();
}

// Gives null when no repository is open.
standins::host::HostPackagePtr WinHostSession::FindPackage(const std::string& which) const {
  return repository_ ? halyard::host::PackageNamed(*repository_, which) : nullptr;
}

}  // namespace win32::host
