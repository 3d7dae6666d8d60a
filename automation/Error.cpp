#include "automation/Error.h"

namespace automation {

Error::Error(int32_t number, std::string description, std::string source)
    : std::runtime_error(description),
      number_(number),
      description_(std::move(description)),
      source_(std::move(source)) {}

std::string Error::StandardDescription(int32_t number) {
  switch (number) {
    case errors::kInvalidProcedureCall: return "Invalid procedure call or argument";
    case errors::kOverflow: return "Overflow";
    case errors::kSubscriptOutOfRange: return "Subscript out of range";
    case errors::kTypeMismatch: return "Type mismatch";
    case errors::kFileNotFound: return "File not found";
    case errors::kFileAlreadyExists: return "File already exists";
    case errors::kPermissionDenied: return "Permission denied";
    case errors::kPathFileAccess: return "Path/File access error";
    case errors::kPathNotFound: return "Path not found";
    case errors::kObjectNotSet: return "Object variable or With block variable not set";
    case errors::kInvalidUseOfNull: return "Invalid use of Null";
    case errors::kObjectRequired: return "Object required";
    case errors::kCannotCreateObject: return "ActiveX component can't create object";
    case errors::kNoSuchMember: return "Object doesn't support this property or method";
    case errors::kWrongArgumentCount:
      return "Wrong number of arguments or invalid property assignment";
    case errors::kKeyAlreadyExists: return "This key is already associated with an element of this collection";
    case errors::kServerUnavailable: return "The remote server machine does not exist or is unavailable";
    case errors::kRpcDisconnected: return "The object invoked has disconnected from its clients.";
    case errors::kUnexpected: return "Catastrophic failure";
    default: return {};
  }
}

Error Error::Standard(int32_t number, std::string source) {
  std::string text = StandardDescription(number);
  if (text.empty()) text = "Automation error";
  return Error(number, std::move(text), std::move(source));
}

}  // namespace automation
