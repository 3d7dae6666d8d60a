// HelperFuncs: the shared services every dialog and event uses: the string
// table, the error reporter, the dialog font rule, the data folder and the
// settings store.
//
//   shell.ShowMessage(GetResString(StringIDs::ConfirmDisconnect), 52, GetResString(StringIDs::MessageTitle));
//   try { ... } catch (const automation::Error& e) { ReportError(shell, e, "Vantor_Connect", 0); }
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "addin/StringIDs.h"
#include "automation/Error.h"
#include "automation/Variant.h"
#include "platform/Platform.h"
#include "ui/Dialog.h"
#include "ui/Shell.h"

namespace halyard {

struct TessaryVS;

// GetResString returns the string-table text of entry `id`; a missing
// entry raises an automation error (the platform's resource-not-found,
// 326).
std::string GetResString(int32_t id);

// FormatResString fills the "%s" of entry `id` in order from `args`
// (fewer arguments leave the rest in place; extra ones are ignored), and
// turns every backslash-n pair of the entry into CR LF. Arguments are
// inserted as they are: a path such as "C:\new\x.sln" keeps its
// backslashes, and a "%s" inside an argument is not filled.
std::string FormatResString(int32_t id, const std::vector<automation::Variant>& args);
// The same formatting on a text that is already loaded.
std::string FormatText(const std::string& text, const std::vector<automation::Variant>& args);

// The application title of the add-in, used by the fatal-error box.
inline constexpr const char* kAppTitle = "Vantor Dudo for Visual Studio.NET";

// ReportError reports `error` for procedure `procedureName`. Mode 0 shows
// it; mode 2 stays silent. Errors 462 and 0x80010108 (the Visual Studio
// instance went away) count as fatal. Never raises.
void ReportError(ui::Shell& shell, const automation::Error& error, const std::string& procedureName, int mode);
// ReportError of the add-in: one fault, one message. Once a Visual Studio
// that went away (462, 0x80010108) has been reported, in the current event
// or anywhere in the current merge, what follows from it stays silent
// (vs.DisconnectReported).
void ReportError(TessaryVS& vs, const automation::Error& error, const std::string& procedureName, int mode);
// IsDisconnect tells the errors of a Visual Studio that went away.
bool IsDisconnect(const automation::Error& error);
// The message ReportError builds, without the box; for callers that log.
std::string ErrorMessageText(const automation::Error& error, const std::string& procedureName);

// ApplyStandardFont applies entry 500's font to a dialog and its controls
// (character set 128) unless the entry is "StandardFont".
void ApplyStandardFont(ui::Dialog& dialog);
// The same rule with the text of entry 500 given, as a localised table
// would carry it.
void ApplyStandardFont(ui::Dialog& dialog, const std::string& fontEntry);

// GetDataFolder returns the per-user data folder ending in a separator,
// creating it; shows "Failed to create data folder" and returns "" when it
// cannot.
std::string GetDataFolder(platform::Platform& os, ui::Shell& shell);

// The settings store under the add-in's application and section.
inline constexpr const char* kSettingsApplication = "Vantor Dudo for VSNet";
inline constexpr const char* kSettingsSection = "Options";
std::string GetOption(platform::Platform& os, const std::string& key, const std::string& defaultValue);
void SaveOption(platform::Platform& os, const std::string& key, const std::string& value);

// Shows `text` in a box titled with message 1098.
int ShowMessage(ui::Shell& shell, const std::string& text, int flags);

}  // namespace halyard
