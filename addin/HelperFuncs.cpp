/*
 * Looks up the add-in's texts by number, fills their placeholders, and builds error reports,
 * dialog fonts, the data folder and option access around that. Text flows from Table through
 * GetResString, which throws on an unknown number, into FormatText; ErrorMessageText turns an
 * error into a sentence and ReportError decides whether to show it. The overload taking TessaryVS
 * filters repeats through the shared DisconnectReported flag before handing over to the plain one.
 * Reporting, fonts and the folder catch a failed lookup, while ShowMessage passes it on.
 */
#include "addin/HelperFuncs.h"

#include "addin/TessaryVS.h"

#include <map>

#include "automation/Text.h"

namespace halyard {

namespace {

constexpr int32_t kResourceNotFound = 326;

// Fixed texts of the fatal-error and data-folder paths; they have never
// been string-table entries.
constexpr const char* kProjectClosed = "Target Visual Studio project has been closed (";
constexpr const char* kFatalTail = "\r\n\r\nCannot continue.";
constexpr const char* kDataFolderFailed = "Failed to create data folder";

const std::map<int32_t, std::string>& Table() {
  // Filled on the first call, one pair for each HALYARD_STRING line of the include; the name is
  // dropped here. If a number occurred twice, the map would keep the first text.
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

std::string FormatText(const std::string& text, const std::vector<automation::Variant>& args) {
  // Only the entry's own text is scanned for placeholders and line breaks;
  // what the arguments bring (file paths, error descriptions) is shown
  // exactly as given.
  auto lineBreaks = [](std::string_view part) { return automation::ReplaceAll(part, "\\n", "\r\n"); };
  std::string out;
  size_t pos = 0;
  for (const auto& arg : args) {
    size_t hit = text.find("%s", pos);
    // Arguments beyond the last placeholder are not even converted, so a Null among them raises
    // nothing.
    if (hit == std::string::npos) break;
    out += lineBreaks(std::string_view(text).substr(pos, hit - pos));
    out += arg.ToString();
    // The search resumes in the template and not in the output. In "Error in %s: %s (%s)" the
    // first hit is at 9, so pos becomes 11.
    pos = hit + 2;
  }
  out += lineBreaks(std::string_view(text).substr(pos));
  return out;
}

std::string FormatResString(int32_t id, const std::vector<automation::Variant>& args) {
  return FormatText(GetResString(id), args);
}

std::string ErrorMessageText(const automation::Error& error, const std::string& procedureName) {
  // Built without the table, so a disconnect can be described whatever the lookup does.
  if (IsFatal(error.Number())) return kProjectClosed + procedureName + ")";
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
      // A disconnect is shown in modes 0 and 1, any other error in mode 0 alone. Text and title
      // are constants, so this box needs no table entry.
      if (mode != 2) shell.ShowMessage(message + kFatalTail, ui::mb::kExclamation, kAppTitle);
      return;
    }
    if (mode == 0)
      shell.ShowMessage(FormatResString(StringIDs::CannotContinue, {message}), ui::mb::kCritical,
                        GetResString(StringIDs::MessageTitle));
  } catch (const automation::Error&) {
    // Reporting must never fail its caller.
  }
}

bool IsDisconnect(const automation::Error& error) { return IsFatal(error.Number()); }

void ReportError(TessaryVS& vs, const automation::Error& error, const std::string& procedureName, int mode) {
  if (IsFatal(error.Number())) {
    if (vs.DisconnectReported) return;
    // A silent call leaves the flag alone, so a later call in another mode can still tell the
    // user. The flag is set before the box opens, so a box that fails also counts as reported.
    if (mode != 2) vs.DisconnectReported = true;
  }
  ReportError(vs.shell, error, procedureName, mode);
}

void ApplyStandardFont(ui::Dialog& dialog) {
  std::string font;
  try {
    font = GetResString(StringIDs::StandardFont);
  } catch (const automation::Error&) {
    return;
  }
  ApplyStandardFont(dialog, font);
}

void ApplyStandardFont(ui::Dialog& dialog, const std::string& font) {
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
  // Cuts the path at the first NUL; without one, find gives npos and the whole string stays.
  base = base.substr(0, base.find('\0'));
  if (base.empty()) return {};
  std::string company = platform::JoinPath(base, "Corvane Systems");
  std::string product = platform::JoinPath(company, "Ravelin");
  for (const std::string& folder : {company, product}) {
    try {
      os.files.MakeDirectory(folder);
    } catch (const automation::Error&) {
      // An existing or uncreatable folder is judged below.
    }
  }
  std::string folder = product + platform::kPathSeparator;
  // Only this check decides the outcome: MakeDirectory may have thrown because the folder was
  // already there, which is a success here.
  if (!os.files.IsDirectory(product)) {
    try {
      shell.ShowMessage(kDataFolderFailed, ui::mb::kCritical, GetResString(StringIDs::MessageTitle));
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
  // The title is fetched first, so a missing title entry throws to the caller and no box appears.
  return shell.ShowMessage(text, flags, GetResString(StringIDs::MessageTitle));
}

}  // namespace halyard
