#include "addin/HelperFuncs.h"

#include <map>

#include "automation/Text.h"

namespace halyard {

namespace {

constexpr int32_t kResourceNotFound = 326;

const std::map<int32_t, std::string>& Table() {
  static const std::map<int32_t, std::string> table = {
#define HALYARD_STRING(number, name, text) {number, text},
#include "addin/resources/StringTable.inc"
#undef HALYARD_STRING
  };
  return table;
}

bool IsFatal(int32_t number) {
  return number == automation::errors::kServerUnavailable || number == automation::errors::kRpcDisconnected;
}

}  // namespace

std::string GetResString(int32_t id) {
  auto it = Table().find(id);
  if (it == Table().end())
    throw automation::Error(kResourceNotFound,
                            "Resource with identifier '" + std::to_string(id) + "' not found");
  return it->second;
}

std::string FormatText(std::string text, const std::vector<automation::Variant>& args) {
  // Each argument goes into the first remaining "%s" of the text as it
  // stands, so "%s" inside an argument is filled by the next one.
  for (const auto& arg : args) {
    if (text.find("%s") == std::string::npos) break;
    automation::ReplaceFirst(text, "%s", arg.ToString());
  }
  return automation::ReplaceAll(text, "\\n", "\r\n");
}

std::string FormatResString(int32_t id, const std::vector<automation::Variant>& args) {
  return FormatText(GetResString(id), args);
}

std::string ErrorMessageText(const automation::Error& error, const std::string& procedureName) {
  if (IsFatal(error.Number())) return "Target Visual Studio project has been closed (" + procedureName + ")";
  std::string hex = automation::HexNumber(error.Number());
  try {
    if (procedureName.empty()) return FormatResString(StringIDs::ErrorNoProc, {error.Description(), hex});
    return FormatResString(StringIDs::ErrorInProc, {procedureName, error.Description(), hex});
  } catch (const automation::Error&) {
    return error.Description();
  }
}

void ReportError(ui::Shell& shell, const automation::Error& error, const std::string& procedureName, int mode) {
  try {
    std::string message = ErrorMessageText(error, procedureName);
    if (IsFatal(error.Number())) {
      if (mode != 2) shell.ShowMessage(message + "\r\n\r\nCannot continue.", ui::mb::kExclamation, kAppTitle);
      return;
    }
    if (mode == 0)
      shell.ShowMessage(FormatResString(StringIDs::CannotContinue, {message}), ui::mb::kCritical,
                        GetResString(StringIDs::MessageTitle));
  } catch (const automation::Error&) {
    // Reporting must never fail its caller.
  }
}

void ApplyStandardFont(ui::Dialog& dialog) {
  std::string font;
  try {
    font = GetResString(StringIDs::StandardFont);
  } catch (const automation::Error&) {
    return;
  }
  if (font == "StandardFont") return;
  dialog.GetFont().name = font;
  for (ui::Control* control : dialog.Controls()) {
    if (!control->HasFont()) continue;
    control->GetFont().name = font;
    control->GetFont().charset = 128;
  }
}

std::string GetDataFolder(platform::Platform& os, ui::Shell& shell) {
  std::string base;
  int32_t result = platform::folder_result::kInvalidArg;
  try {
    result = os.shellFolders.GetAppDataFolder(base);
  } catch (const automation::Error&) {
    return {};
  }
  if (result != platform::folder_result::kOk) return {};
  base = base.substr(0, base.find('\0'));
  const char sep = platform::kPathSeparator;
  std::string company = base + sep + "Corvane Systems";
  std::string folder = company + sep + "Ravelin" + sep;
  os.files.MakeDirectory(company);
  os.files.MakeDirectory(folder.substr(0, folder.size() - 1));
  if (!os.files.IsDirectory(folder)) {
    try {
      shell.ShowMessage("Failed to create data folder", ui::mb::kCritical, GetResString(StringIDs::MessageTitle));
    } catch (const automation::Error&) {
    }
    return {};
  }
  return folder;
}

std::string GetOption(platform::Platform& os, const std::string& key, const std::string& defaultValue) {
  return os.settings.GetSetting(kSettingsApplication, kSettingsSection, key, defaultValue);
}

void SaveOption(platform::Platform& os, const std::string& key, const std::string& value) {
  os.settings.SaveSetting(kSettingsApplication, kSettingsSection, key, value);
}

int ShowMessage(ui::Shell& shell, const std::string& text, int flags) {
  return shell.ShowMessage(text, flags, GetResString(StringIDs::MessageTitle));
}

}  // namespace halyard
