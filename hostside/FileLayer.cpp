/*
 * Puts file changes either straight on the disk or, between BeginRun and Commit, into memory,
 * where reads see them as if they were done. Commit turns the staged changes into disk changes
 * through a journal: temporary files are written first, the journal is marked "committed", and
 * then the temporaries are renamed over their targets. Recover reads a journal left by an
 * interrupted run and finishes or undoes it, depending on that mark. Discard drops the staged
 * changes without touching the disk. UnifiedDiff stands apart and shows one file's change as patch
 * text.
 */
#include "hostside/FileLayer.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <dtl/dtl.hpp>
#include <pugixml.hpp>

#include "automation/Error.h"
#include "automation/Text.h"
#include "platform/TextFile.h"
#include "platform/native/NativePlatform.h"
#include "platform/PathText.h"

namespace halyard::hostside {

namespace fs = std::filesystem;
using automation::Error;
namespace errors = automation::errors;

namespace {

// Puts the standard description for the number before the subject, so staged and direct operations
// can report errors in the same form.
[[noreturn]] void Raise(int32_t number, const std::string& what) {
  throw Error(number, Error::StandardDescription(number) + ": " + what);
}

// Purely textual: "/s/A/T.cs" gives "/s/A", whether or not either exists. Comparing the result
// with a folder's key works only when `key` came from Key().
std::string ParentOf(const std::string& key) { return platform::TextOf(platform::PathOf(key).parent_path()); }

// Where a write to `path` lands: a symbolic link is written through, so the
// file it points at changes and the link stays.
std::string WriteTarget(const std::string& path) {
  // Errors are not raised here: if the link cannot be resolved, the path itself is returned and
  // the later write reports the trouble.
  std::error_code ec;
  if (!fs::is_symlink(fs::symlink_status(platform::PathOf(path), ec))) return path;
  fs::path resolved = fs::weakly_canonical(platform::PathOf(path), ec);
  return ec ? path : platform::TextOf(resolved);
}

bool IsReadOnly(const std::string& path) {
  std::error_code ec;
  auto status = fs::status(platform::PathOf(path), ec);
  // A missing file is not read-only, so new targets pass.
  if (ec || !fs::exists(status)) return false;
  auto writable = fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write;
  // Read-only means that nobody may write: mode 0444 counts, 0644 does not.
  return (status.permissions() & writable) == fs::perms::none;
}

// A temporary name beside `target` that a listing by extension never takes
// for a source file.
std::string TempBeside(const std::string& target, size_t index) {
  // For "A/T.cs" and index 1 this gives "A/~T.halyard1.tmp". It lies in the target's own folder so
  // that the final rename stays within one file system, and the index keeps T.cs and T.vb, which
  // share a stem, apart.
  fs::path p = platform::PathOf(target);
  return platform::TextOf(p.parent_path() /
                          platform::PathOf("~" + platform::TextOf(p.stem()) + ".halyard" + std::to_string(index) + ".tmp"));
}

struct JournalEntry {
  std::string target, temp;  // temp empty: the target is removed
};

// Recover reads this back, so element and attribute names must change in both places together.
// Folders are listed in the order they were made, parents first, which Recover relies on when it
// removes them in reverse.
std::string JournalText(const std::string& state, const std::vector<std::string>& folders,
                        const std::vector<JournalEntry>& entries) {
  pugi::xml_document doc;
  auto run = doc.append_child("Run");
  run.append_attribute("State") = state.c_str();
  for (const auto& f : folders) run.append_child("Folder").append_attribute("Path") = f.c_str();
  for (const auto& e : entries) {
    auto node = run.append_child(e.temp.empty() ? "Remove" : "Write");
    node.append_attribute("Target") = e.target.c_str();
    if (!e.temp.empty()) node.append_attribute("Temp") = e.temp.c_str();
  }
  std::ostringstream out;
  doc.save(out, "  ");
  return out.str();
}

}  // namespace

std::string FileLayer::Key(const std::string& path) {
  // No path names nothing, in a run as on the disk (an absolute form of it
  // is an error of the library's, not an answer).
  if (path.empty()) return {};
  // Makes the spellings of one path equal: from /w, "Src/../A.cs" and "A.cs" both give "/w/A.cs".
  // It works on the text alone and does not resolve symbolic links. Staged files and folders are
  // both stored under such keys.
  return platform::TextOf(fs::absolute(platform::PathOf(path)).lexically_normal());
}

// A null result means the run has not touched the path and the disk decides. A result without
// bytes means the run removed the file, and callers must not fall back to the disk.
const FileLayer::Staged* FileLayer::Find(const std::string& path) const {
  if (!inRun_) return nullptr;
  auto it = staged_.find(Key(path));
  return it == staged_.end() ? nullptr : &it->second;
}

bool FileLayer::Exists(const std::string& path) const {
  if (!inRun_) return disk_.IsDirectory(path) || disk_.Exists(path);
  // As Find and IsDirectory answer, the path's key made once.
  const std::string key = Key(path);
  // A staged entry settles the question either way: a file the run removed is gone even though the
  // disk still has it.
  if (auto it = staged_.find(key); it != staged_.end()) return it->second.bytes.has_value();
  return std::find(folders_.begin(), folders_.end(), key) != folders_.end() || disk_.IsDirectory(path) ||
         disk_.Exists(path);
}

bool FileLayer::IsDirectory(const std::string& path) const {
  if (inRun_ && std::find(folders_.begin(), folders_.end(), Key(path)) != folders_.end()) return true;
  return disk_.IsDirectory(path);
}

std::string FileLayer::ReadFile(const std::string& path) const {
  if (const Staged* s = Find(path)) {
    if (!s->bytes) Raise(errors::kFileNotFound, path);
    return *s->bytes;
  }
  return disk_.ReadFile(path);
}

std::vector<std::string> FileLayer::ListFiles(const std::string& folder) const {
  std::vector<std::string> names = disk_.ListFiles(folder);
  if (!inRun_) return names;
  std::string key = Key(folder.empty() ? "." : folder);
  // Corrects the disk's listing by the run: files it made in this very folder are added, those it
  // removed are taken out, and rewritten ones are already there. Files in deeper folders have
  // another parent and are passed over.
  for (const auto& [path, staged] : staged_) {
    if (ParentOf(path) != key) continue;
    std::string name = platform::TextOf(platform::PathOf(path).filename());
    auto at = std::find(names.begin(), names.end(), name);
    if (staged.bytes && at == names.end()) names.push_back(name);
    if (!staged.bytes && at != names.end()) names.erase(at);
  }
  // Names added by the run were put at the end, so the list is brought back into its usual order.
  platform::SortAsListed(names);
  return names;
}

// A staged file's stamp is its size and its negated write number, so two writes of equal length
// still differ, say -3 and then -4. A file the run removed has no stamp.
std::optional<platform::FileSystem::Stamp> FileLayer::GetStamp(const std::string& path) const {
  if (const Staged* s = Find(path)) {
    if (!s->bytes) return std::nullopt;
    // Each write of the run reads as a new time.
    return Stamp{s->bytes->size(), -static_cast<int64_t>(s->write)};
  }
  return disk_.GetStamp(path);
}

bool FileLayer::MakeDirectory(const std::string& path) {
  if (!inRun_) {
    Before(FileChange::kMakeDirectory, path);
    return disk_.MakeDirectory(path);
  }
  // Makes one level only: the parent must exist on disk or be staged already. This keeps folders_
  // in an order in which Commit can create them one after another.
  if (IsDirectory(path) || Exists(path) || !IsDirectory(ParentOf(Key(path)))) return false;
  folders_.push_back(Key(path));
  return true;
}

void FileLayer::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  if (!inRun_) {
    // Replacing the file would take a read-only one's place all the same.
    if (IsReadOnly(WriteTarget(path))) Raise(errors::kPermissionDenied, path + " is read-only; it was not changed");
    Before(FileChange::kWrite, path);
    disk_.WriteFileAtomic(path, bytes);
    return;
  }
  // The checks a disk write would fail on are made now, so the caller learns of a bad path at the
  // call and not at Commit.
  if (IsDirectory(path)) Raise(errors::kPathFileAccess, path);
  if (!IsDirectory(ParentOf(Key(path)))) Raise(errors::kPathNotFound, path);
  auto [it, added] = staged_.try_emplace(Key(path));
  // The order is set at the first touch and kept through later writes. Entries are never erased
  // singly during a run, so the growing size gives each path its own number.
  if (added) it->second.order = staged_.size();
  it->second.bytes = bytes;
  // Raised on every write, also of equal bytes, which is what makes GetStamp change.
  it->second.write = ++writes_;
}

void FileLayer::CreateNewFile(const std::string& path, const std::string& bytes) {
  if (!inRun_) {
    Before(FileChange::kCreate, path);
    disk_.CreateNewFile(path, bytes);
    return;
  }
  // Exists sees the run's state, so a file removed earlier in the run may be created again.
  if (Exists(path)) Raise(errors::kFileAlreadyExists, path);
  WriteFileAtomic(path, bytes);
}

void FileLayer::RemoveFile(const std::string& path) {
  if (!inRun_) {
    Before(FileChange::kRemove, path);
    disk_.RemoveFile(path);
    return;
  }
  if (!Exists(path) || IsDirectory(path)) Raise(errors::kFileNotFound, path);
  auto [it, added] = staged_.try_emplace(Key(path));
  if (added) it->second.order = staged_.size();
  // The entry stays without bytes as a mark of removal; erasing it would bring the disk's file
  // back into view.
  it->second.bytes.reset();
  it->second.write = ++writes_;
}

// Anything staged before is dropped. The journal's path is only remembered here; nothing is
// written to it until Commit.
void FileLayer::BeginRun(std::string journal) {
  inRun_ = true;
  journal_ = std::move(journal);
  staged_.clear();
  folders_.clear();
}

std::vector<FileLayer::Pending> FileLayer::PendingChanges() const {
  std::vector<std::pair<size_t, Pending>> ordered;
  for (const auto& [path, staged] : staged_) {
    Pending p{path, staged.bytes, std::nullopt};
    // Read from the disk and not from the staging, so `before` is what the file holds now, however
    // often the run rewrote it.
    if (disk_.Exists(path) && !disk_.IsDirectory(path)) p.before = disk_.ReadFile(path);
    // A removal of a file the run itself made changes nothing on disk.
    if (!p.bytes && !p.before) continue;
    // A file written back with the bytes it already has is no change and keeps its time on disk.
    if (p.bytes && p.before && *p.bytes == *p.before) continue;
    ordered.emplace_back(staged.order, std::move(p));
  }
  // Restores the order in which the run first touched the paths.
  std::sort(ordered.begin(), ordered.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<Pending> out;
  for (auto& [order, p] : ordered) out.push_back(std::move(p));
  return out;
}

// Leaves journal_ alone, because Commit calls this first and still needs the path afterwards.
void FileLayer::Discard() {
  inRun_ = false;
  staged_.clear();
  folders_.clear();
}

// Called ahead of the change, so the hook sees the disk as it was, and an exception from it stops
// the change. The count runs on over the life of the layer.
void FileLayer::Before(FileChange change, const std::string& path) {
  ++changes_;
  if (hook_) hook_(change, path, changes_);
}

void FileLayer::DiskCreate(const std::string& path, const std::string& bytes, const std::string& modeFrom) {
  Before(FileChange::kCreate, path);
  {
    std::ofstream out(platform::PathOf(path), std::ios::binary | std::ios::trunc);
    if (!out) Raise(errors::kPathFileAccess, path);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flushed and checked again, because a full disk may show only when buffered bytes go out. The
    // block then closes the file before its permissions are set.
    out.flush();
    if (!out) Raise(errors::kPathFileAccess, path);
  }
  std::error_code ec;
  // Without this a replaced file would lose its permissions, since the rename puts the temporary
  // in its place. A new target has none to copy, and a failure here is ignored.
  if (!modeFrom.empty() && fs::exists(platform::PathOf(modeFrom), ec))
    fs::permissions(platform::PathOf(path), fs::status(platform::PathOf(modeFrom), ec).permissions(), ec);
}

void FileLayer::DiskRename(const std::string& from, const std::string& to) {
  Before(FileChange::kRename, to);
  std::error_code ec;
  // Replaces an existing target in one step, so a file's content is never seen half written.
  fs::rename(platform::PathOf(from), platform::PathOf(to), ec);
  if (ec) Raise(errors::kPathFileAccess, to + " (" + ec.message() + ")");
}

void FileLayer::DiskRemove(const std::string& path) {
  Before(FileChange::kRemove, path);
  std::error_code ec;
  // Removing a file that is already gone sets no error and so counts as done.
  fs::remove(platform::PathOf(path), ec);
  if (ec) Raise(errors::kPathFileAccess, path + " (" + ec.message() + ")");
}

void FileLayer::DiskMakeDirectory(const std::string& path) {
  Before(FileChange::kMakeDirectory, path);
  std::error_code ec;
  fs::create_directory(platform::PathOf(path), ec);
  if (ec) Raise(errors::kPathNotFound, path + " (" + ec.message() + ")");
}

void FileLayer::Commit() {
  std::vector<Pending> pending = PendingChanges();
  std::vector<std::string> folders = folders_;
  // The changes were copied above, and the layer leaves the run here, so it is back to direct disk
  // access even if what follows throws.
  Discard();
  if (pending.empty() && folders.empty()) return;

  // Every target is checked before the first byte is written.
  std::vector<JournalEntry> entries;
  std::vector<std::string> readOnly;
  for (size_t i = 0; i < pending.size(); ++i) {
    const Pending& p = pending[i];
    // A write goes through a link to the file behind it, while a removal takes the path itself.
    std::string target = p.bytes ? WriteTarget(p.path) : p.path;
    if (IsReadOnly(target)) readOnly.push_back(p.path);
    entries.push_back({target, p.bytes ? TempBeside(target, i + 1) : std::string()});
  }
  // All read-only files are gathered first, so the message names every one at once.
  if (!readOnly.empty()) {
    std::string list;
    for (const auto& r : readOnly) list += (list.empty() ? "" : ", ") + r;
    Raise(errors::kPermissionDenied, list + (readOnly.size() == 1 ? " is" : " are") + " read-only; nothing was changed");
  }

  std::string journalTemp = journal_ + ".tmp";
  // Written beside the journal and renamed over it, so that the journal is found either whole in
  // its old state or whole in its new one.
  auto writeJournal = [&](const std::string& state) {
    DiskCreate(journalTemp, JournalText(state, folders, entries), {});
    DiskRename(journalTemp, journal_);
  };
  std::vector<std::string> made, written;
  try {
    std::error_code ec;
    // An error is left unheeded, as writing the journal next would fail and report it.
    fs::create_directories(platform::PathOf(ParentOf(Key(journal_))), ec);
    // Names every folder and temporary before any is made, so that Recover can clear them away
    // after a crash at any point below.
    writeJournal("prepared");
    for (const auto& f : folders) {
      DiskMakeDirectory(f);
      made.push_back(f);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
      if (entries[i].temp.empty()) continue;
      // Takes as much time as the data needs, yet the targets stay untouched; after the mark only
      // renames and removals remain.
      DiskCreate(entries[i].temp, *pending[i].bytes, entries[i].target);
      written.push_back(entries[i].temp);
    }
    // The turning point: before this rename Recover rolls back, after it Recover completes.
    writeJournal("committed");
  } catch (...) {
    // Cleaning up ignores its own errors, so the exception passed on is the one that caused it.
    // Folders go in reverse, inner ones before those that hold them.
    std::error_code ignored;
    for (const auto& t : written) fs::remove(platform::PathOf(t), ignored);
    for (auto f = made.rbegin(); f != made.rend(); ++f) fs::remove(platform::PathOf(*f), ignored);
    fs::remove(platform::PathOf(journalTemp), ignored);
    fs::remove(platform::PathOf(journal_), ignored);
    throw;
  }
  // From here the run is decided: what a failure leaves undone, the next
  // run completes from the journal.
  for (const auto& e : entries) {
    if (e.temp.empty()) DiskRemove(e.target);
    else DiskRename(e.temp, e.target);
  }
  // Goes last, since without the journal an unfinished rename could not be found again.
  DiskRemove(journal_);
}

// Returns a line for the user, or an empty string when no journal was left. It acts only on what
// it still finds on disk, so it can itself be interrupted and run again.
std::string FileLayer::Recover(const std::string& journal) {
  std::error_code ec;
  // A leftover temporary journal was never renamed into place, so its state does not count, even
  // if it says "committed".
  if (fs::exists(platform::PathOf(journal + ".tmp"), ec)) DiskRemove(journal + ".tmp");
  if (!fs::exists(platform::PathOf(journal), ec)) return {};
  pugi::xml_document doc;
  // A journal that cannot be parsed counts as not committed.
  bool committed = doc.load_file(journal.c_str()) &&
                   std::string(doc.child("Run").attribute("State").value()) == "committed";
  size_t count = 0;
  auto run = doc.child("Run");
  for (auto node : run.children()) {
    std::string target = node.attribute("Target").value(), temp = node.attribute("Temp").value();
    // A temporary that is gone was already renamed before the interruption. If two of three were
    // in place, just the third is moved and counted.
    if (std::string(node.name()) == "Write" && !temp.empty() && fs::exists(platform::PathOf(temp), ec)) {
      if (committed) DiskRename(temp, target);
      else DiskRemove(temp);
      ++count;
    } else if (std::string(node.name()) == "Remove" && committed && fs::exists(platform::PathOf(target), ec)) {
      DiskRemove(target);
      ++count;
    }
  }
  if (!committed) {
    std::vector<std::string> folders;
    for (auto f : run.children("Folder")) folders.push_back(f.attribute("Path").value());
    for (auto f = folders.rbegin(); f != folders.rend(); ++f)
      if (fs::is_directory(platform::PathOf(*f), ec) && fs::is_empty(platform::PathOf(*f), ec)) DiskRemove(*f);
  }
  // Removed after all the work, so a failure above leaves the journal for another attempt.
  DiskRemove(journal);
  return committed ? "An interrupted run was completed: " + std::to_string(count) + " file(s) put in place."
                   : "An interrupted run was rolled back: none of its changes were kept.";
}

std::string UnifiedDiff(const std::string& path, const std::optional<std::string>& before,
                        const std::optional<std::string>& after) {
  platform::native::Windows1252 ansi;
  auto lines = [&](const std::optional<std::string>& bytes) {
    std::vector<std::string> out;
    if (!bytes) return out;
    // Each side is decoded by its own form and brought to "\n", so a change of encoding or line
    // endings alone does not mark every line as changed.
    platform::TextForm form = platform::DetectTextForm(*bytes);
    std::string text = platform::WithNewlines(platform::DecodeText(*bytes, form, ansi), "\n");
    size_t start = 0;
    // A final newline ends the last line and adds no empty one: "a\nb\n" gives two lines. Empty
    // text gives none.
    while (start < text.size()) {
      size_t end = text.find('\n', start);
      if (end == std::string::npos) end = text.size();
      out.push_back(text.substr(start, end - start));
      start = end + 1;
    }
    return out;
  };
  std::vector<std::string> a = lines(before), b = lines(after);
  dtl::Diff<std::string, std::vector<std::string>> diff(a, b);
  diff.onHuge();
  diff.compose();
  diff.composeUnifiedHunks();
  std::ostringstream body;
  diff.printUnifiedFormat(body);
  std::string hunks = body.str();
  // A side without lines starts at line 0, as patch reads a file being
  // created or emptied; the diff library counts it from 1.
  if (a.empty() && hunks.rfind("@@ -1,0 ", 0) == 0) hunks.replace(3, 5, "-0,0 ");
  if (b.empty())
    if (size_t at = hunks.find(" +1,0 @@"); at != std::string::npos && at < hunks.find('\n')) hunks.replace(at, 6, " +0,0 ");
  if (hunks.empty()) {
    // No hunks and equal bytes means no difference at all, and the result is empty without file
    // headers.
    if (before == after) return {};
    hunks = "(only the bytes change: encoding or line endings)\n";
  }
  // A missing side is shown as /dev/null, the usual sign in a patch for a file being created or
  // deleted.
  return "--- " + (before ? path : std::string("/dev/null")) + "\n+++ " + (after ? path : std::string("/dev/null")) +
         "\n" + hunks;
}

}  // namespace halyard::hostside
