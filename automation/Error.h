// Error: the automation error, thrown as a C++ exception.
//
// Every failure in the core is an automation error carrying the number the
// caller sees (an HRESULT or one of the classic numbers such as 91 or 462),
// a description and a source. Traps are ordinary try/catch blocks:
//
//   try { project->Get("CodeModel"); }
//   catch (const automation::Error& e) { ReportError(shell, e, "SetProject", 0); }
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace automation {

// Numbers the core raises or compares against.
namespace errors {
inline constexpr int32_t kInvalidProcedureCall = 5;
inline constexpr int32_t kOverflow = 6;
inline constexpr int32_t kSubscriptOutOfRange = 9;
inline constexpr int32_t kTypeMismatch = 13;
inline constexpr int32_t kFileNotFound = 53;
inline constexpr int32_t kFileAlreadyExists = 58;
inline constexpr int32_t kPermissionDenied = 70;
inline constexpr int32_t kPathFileAccess = 75;
inline constexpr int32_t kPathNotFound = 76;
inline constexpr int32_t kObjectNotSet = 91;
inline constexpr int32_t kInvalidUseOfNull = 94;
inline constexpr int32_t kCannotCreateObject = 429;
inline constexpr int32_t kObjectRequired = 424;
inline constexpr int32_t kNoSuchMember = 438;
inline constexpr int32_t kWrongArgumentCount = 450;
inline constexpr int32_t kKeyAlreadyExists = 457;
inline constexpr int32_t kServerUnavailable = 462;
inline constexpr int32_t kRpcDisconnected = static_cast<int32_t>(0x80010108u);
inline constexpr int32_t kUnexpected = static_cast<int32_t>(0x8000FFFFu);
}  // namespace errors

// Error carries the number, description and source of an automation error.
class Error : public std::runtime_error {
 public:
  Error(int32_t number, std::string description, std::string source = {});

  int32_t Number() const noexcept { return number_; }
  const std::string& Description() const noexcept { return description_; }
  const std::string& Source() const noexcept { return source_; }

  // The classic description of a well-known number ("Type mismatch", ...),
  // or an empty string.
  static std::string StandardDescription(int32_t number);

  // Error with the standard description of `number`.
  static Error Standard(int32_t number, std::string source = {});

 private:
  int32_t number_;
  std::string description_;
  std::string source_;
};

}  // namespace automation
