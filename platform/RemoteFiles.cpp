/*
 * Carries file operations across an automation object. RemoteFileSystem turns an operation into a
 * call by member name; the table in LentFiles maps that name to the same operation on the
 * FileSystem it refers to, and the answer returns as a Variant. File contents travel as hex text,
 * lists of names as lines, and stamps as five numbers separated by blanks. Both halves must agree
 * on member names, argument order and these text forms, because the compiler checks none of them.
 */
#include "platform/RemoteFiles.h"

#include <sstream>

namespace platform {

namespace {

using automation::Args;
using automation::Variant;

std::string ToHex(const std::string& bytes) {
  static const char kDigits[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(bytes.size() * 2);
  // The bytes are taken as unsigned so that c >> 4 lies between 0 and 15; a negative value would
  // index before the table.
  for (unsigned char c : bytes) {
    hex += kDigits[c >> 4];
    hex += kDigits[c & 15];
  }
  return hex;
}

// Reverses ToHex but takes either letter case. An odd length or a character that is no hex digit
// raises a type mismatch, so damaged text never turns into file contents. For "4a" the digits are
// 4 and 10, and 4 << 4 | 10 is the byte 0x4A.
std::string FromHex(const std::string& hex) {
  auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
  };
  if (hex.size() % 2) throw automation::Error::Standard(automation::errors::kTypeMismatch);
  std::string bytes;
  bytes.reserve(hex.size() / 2);
  for (size_t i = 0; i < hex.size(); i += 2) {
    int high = digit(hex[i]), low = digit(hex[i + 1]);
    if (high < 0 || low < 0) throw automation::Error::Standard(automation::errors::kTypeMismatch);
    bytes += static_cast<char>(high << 4 | low);
  }
  return bytes;
}

// Names in a folder cannot hold a line break on any file system we serve.
std::string JoinLines(const std::vector<std::string>& names) {
  std::string text;
  for (const auto& n : names) text += n + "\n";
  return text;
}

// A name counts only once its line break is found, so empty text gives no names rather than one
// empty name.
std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> names;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    names.push_back(text.substr(start, end - start));
  return names;
}

// Asks for i + 1 arguments before reading index i. With index 1 it also fetches the hex contents,
// not only paths.
std::string Path(const Args& args, size_t i = 0) {
  automation::RequireArgs(args, i + 1);
  return args[i].ToString();
}

class LentFiles final : public automation::Dispatchable<LentFiles> {
 public:
  explicit LentFiles(FileSystem& files) : files_(files) {}

  static const automation::MemberTable<LentFiles>& Members() {
    // Built on the first call and shared by all LentFiles objects, which is why the handlers
    // capture nothing and get their object as an argument.
    static const auto table =
        automation::MemberTable<LentFiles>()
            .Method("Exists", [](LentFiles& o, Args& a) { return Variant(o.files_.Exists(Path(a))); })
            .Method("IsDirectory", [](LentFiles& o, Args& a) { return Variant(o.files_.IsDirectory(Path(a))); })
            .Method("MakeDirectory", [](LentFiles& o, Args& a) { return Variant(o.files_.MakeDirectory(Path(a))); })
            .Method("ReadFile", [](LentFiles& o, Args& a) { return Variant(ToHex(o.files_.ReadFile(Path(a)))); })
            .Method("WriteFileAtomic",
                    [](LentFiles& o, Args& a) {
                      o.files_.WriteFileAtomic(Path(a), FromHex(Path(a, 1)));
                      return Variant();
                    })
            .Method("CreateNewFile",
                    [](LentFiles& o, Args& a) {
                      o.files_.CreateNewFile(Path(a), FromHex(Path(a, 1)));
                      return Variant();
                    })
            .Method("RemoveFile",
                    [](LentFiles& o, Args& a) {
                      o.files_.RemoveFile(Path(a));
                      return Variant();
                    })
            .Method("ListFiles", [](LentFiles& o, Args& a) { return Variant(JoinLines(o.files_.ListFiles(Path(a)))); })
            .Method("GetStamp",
                    [](LentFiles& o, Args& a) {
                      auto stamp = o.files_.GetStamp(Path(a));
                      // A missing file is an answer, not an error: the caller's GetStamp turns an
                      // empty or null Variant into nullopt.
                      if (!stamp) return Variant();
                      std::ostringstream s;
                      // The caller's GetStamp reads the numbers in this same order. Written as
                      // decimal text, 64-bit values keep every digit, which a double could not
                      // promise.
                      s << stamp->size << ' ' << stamp->modified << ' ' << stamp->changed << ' ' << stamp->volume
                        << ' ' << stamp->fileNumber;
                      return Variant(s.str());
                    })
            .Method("CurrentFolder", [](LentFiles& o, Args&) { return Variant(o.files_.CurrentFolder()); });
    return table;
  }

 private:
  FileSystem& files_;
};

}  // namespace

automation::ObjectPtr LendFiles(FileSystem& files) { return std::make_shared<LentFiles>(files); }

bool RemoteFileSystem::Exists(const std::string& path) const { return lent_->Call("Exists", {Variant(path)}).ToBool(); }

bool RemoteFileSystem::IsDirectory(const std::string& path) const {
  return lent_->Call("IsDirectory", {Variant(path)}).ToBool();
}

bool RemoteFileSystem::MakeDirectory(const std::string& path) {
  return lent_->Call("MakeDirectory", {Variant(path)}).ToBool();
}

std::string RemoteFileSystem::ReadFile(const std::string& path) const {
  return FromHex(lent_->Call("ReadFile", {Variant(path)}).ToString());
}

void RemoteFileSystem::WriteFileAtomic(const std::string& path, const std::string& bytes) {
  lent_->Call("WriteFileAtomic", {Variant(path), Variant(ToHex(bytes))});
}

void RemoteFileSystem::CreateNewFile(const std::string& path, const std::string& bytes) {
  lent_->Call("CreateNewFile", {Variant(path), Variant(ToHex(bytes))});
}

void RemoteFileSystem::RemoveFile(const std::string& path) { lent_->Call("RemoveFile", {Variant(path)}); }

std::vector<std::string> RemoteFileSystem::ListFiles(const std::string& folder) const {
  return SplitLines(lent_->Call("ListFiles", {Variant(folder)}).ToString());
}

std::optional<FileSystem::Stamp> RemoteFileSystem::GetStamp(const std::string& path) const {
  Variant answer = lent_->Call("GetStamp", {Variant(path)});
  // Must come before the parsing, where text without five readable numbers raises a type mismatch.
  if (answer.IsEmpty() || answer.IsNull()) return std::nullopt;
  std::istringstream s(answer.ToString());
  Stamp stamp;
  if (!(s >> stamp.size >> stamp.modified >> stamp.changed >> stamp.volume >> stamp.fileNumber))
    throw automation::Error::Standard(automation::errors::kTypeMismatch);
  return stamp;
}

std::string RemoteFileSystem::CurrentFolder() const { return lent_->Call("CurrentFolder").ToString(); }

}  // namespace platform
