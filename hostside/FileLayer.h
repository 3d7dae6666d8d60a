// FileLayer: the one way a run of the host changes files. The platform, the
// add-in, the stand-in Visual Studio and the host's own jobs all write through
// it, so whatever a run does to the disk passes one place.
//
// A run is all or nothing. Between BeginRun and Commit every change is kept
// here (reads see it); Commit first checks every target, writes each new
// content to a temporary file beside its target, and only then renames them
// into place, with a journal in the data folder that lets the next run
// complete or roll back a commit that was cut short (Recover).
//
//   hostside::FileLayer files(disk);
//   files.BeginRun(dataFolder + "/halyard-host.journal");
//   files.WriteFileAtomic("Shop/Order.cs", bytes);   // kept, not yet on disk
//   files.Commit();                                   // all of it, or nothing
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace halyard::hostside {

// FileChange: the kinds of change the layer makes to the disk.
enum class FileChange { kWrite, kCreate, kRename, kRemove, kMakeDirectory };

class FileLayer : public platform::FileSystem {
 public:
  explicit FileLayer(platform::FileSystem& disk) : disk_(disk) {}

  bool Exists(const std::string& path) const override;
  bool IsDirectory(const std::string& path) const override;
  std::string ReadFile(const std::string& path) const override;
  std::vector<std::string> ListFiles(const std::string& folder) const override;
  std::optional<Stamp> GetStamp(const std::string& path) const override;
  std::string CurrentFolder() const override { return disk_.CurrentFolder(); }

  bool MakeDirectory(const std::string& path) override;
  void WriteFileAtomic(const std::string& path, const std::string& bytes) override;
  void CreateNewFile(const std::string& path, const std::string& bytes) override;
  void RemoveFile(const std::string& path) override;

  // BeginRun starts keeping changes; `journal` is the file the commit keeps
  // its journal in.
  void BeginRun(std::string journal);
  bool InRun() const { return inRun_; }

  // Pending: one file the run would change.
  struct Pending {
    std::string path;
    std::optional<std::string> bytes;  // nullopt: the file is removed
    std::optional<std::string> before;  // the bytes on disk; nullopt: no file
  };
  // PendingChanges lists the run's files in the order they were first changed.
  std::vector<Pending> PendingChanges() const;

  // Commit puts every change of the run on disk, or none: a target that is
  // read-only or cannot be written raises automation error 70 or 75 naming
  // it, before anything is touched. Ends the run.
  void Commit();
  // Discard drops the run's changes. Ends the run.
  void Discard();

  // Recover finishes what a commit cut short left in `journal`: renames the
  // rest into place when every new content was written, else removes the
  // temporary files. Returns a line for the user, empty when there was
  // nothing to do.
  std::string Recover(const std::string& journal);

  // Changes counts the changes that reached the disk so far.
  uint64_t Changes() const { return changes_; }

  // A hook told of every change just before it reaches the disk, with the
  // change's number from 1. The fault suite stops the process there to
  // prove a run survives a kill at any point.
  using ChangeHook = std::function<void(FileChange change, const std::string& path, uint64_t number)>;
  void SetChangeHook(ChangeHook hook) { hook_ = std::move(hook); }

 private:
  struct Staged {
    std::optional<std::string> bytes;
    size_t order = 0;
    uint64_t write = 0;  // the run's count of writes when it was last written
  };
  static std::string Key(const std::string& path);
  const Staged* Find(const std::string& path) const;

  // Before is passed by every change that reaches the disk, first and in
  // order; the one place to watch or stop them.
  void Before(FileChange change, const std::string& path);
  // The disk operations of a commit, each through Before.
  void DiskCreate(const std::string& path, const std::string& bytes, const std::string& modeFrom);
  void DiskRename(const std::string& from, const std::string& to);
  void DiskRemove(const std::string& path);
  void DiskMakeDirectory(const std::string& path);

  platform::FileSystem& disk_;
  bool inRun_ = false;
  std::string journal_;
  std::map<std::string, Staged> staged_;
  std::vector<std::string> folders_;  // made by the run, in order
  uint64_t changes_ = 0;
  uint64_t writes_ = 0;
  ChangeHook hook_;
};

// UnifiedDiff returns the changes from `before` to `after` (UTF-8 texts) as
// a unified diff with three lines of context, headed by `path`; empty when
// they are equal.
std::string UnifiedDiff(const std::string& path, const std::optional<std::string>& before,
                        const std::optional<std::string>& after);

}  // namespace halyard::hostside
