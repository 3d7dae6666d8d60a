// Constants of the Visual Studio automation model that the stand-in answers
// with and that callers compare: project and item kinds, language
// identifiers, code element kinds, view kinds, window kinds, priorities.
//
//   if (EqualsNoCase(project->Get("Kind").ToString(), vs::kind::kSolutionFolder)) ...
//   element->Get("Kind").ToLong() == vs::element::kClass
#pragma once

#include <cstdint>

namespace standins::vs {

// Project and project-item kinds (the Kind property), braced, upper case.
namespace kind {
inline constexpr const char* kCSharpProject = "{FAE04EC0-301F-11D3-BF4B-00C04F79EFBC}";
inline constexpr const char* kVBProject = "{F184B08F-C81C-45F6-A57F-5ABD9991F28F}";
inline constexpr const char* kCppProject = "{8BC9CEB8-8B4A-11D0-8D11-00A0C91BC942}";
inline constexpr const char* kJSharpProject = "{E6FDF86B-F3D1-11D4-8576-0002A516ECE8}";
// A solution folder as the automation model reports it.
inline constexpr const char* kSolutionFolder = "{66A26720-8FB5-11D2-AA7E-00C04F688DDE}";
// The item of a solution folder that holds a project (its Object).
inline constexpr const char* kSubProject = "{66A26722-8FB5-11D2-AA7E-00C04F688DDE}";
// A solution folder as the .sln file writes it.
inline constexpr const char* kSolutionFolderInFile = "{2150E333-8FDC-42A3-9474-1A3956D46DE8}";
// A project that could not be loaded.
inline constexpr const char* kUnloadedProject = "{67294A52-A4F0-11D2-AA88-00C04F688DDE}";
inline constexpr const char* kPhysicalFile = "{6BB5F8EE-4483-11D3-8BCF-00C04F8EC28C}";
inline constexpr const char* kPhysicalFolder = "{6BB5F8EF-4483-11D3-8BCF-00C04F8EC28C}";
}  // namespace kind

// Code model language identifiers (CodeModel.Language).
namespace language {
inline constexpr const char* kCSharp = "{B5E9BD34-6D3E-4B5D-925E-8A43B79820B4}";
inline constexpr const char* kVB = "{B5E9BD33-6D3E-4B5D-925E-8A43B79820B4}";
inline constexpr const char* kCpp = "{B5E9BD32-6D3E-4B5D-925E-8A43B79820B4}";
inline constexpr const char* kJSharp = "{E6FDF8BF-F3D1-11D4-8576-0002A516ECE8}";
}  // namespace language

// vsCMElement: the Kind of a code element.
namespace element {
inline constexpr int32_t kOther = 0;
inline constexpr int32_t kClass = 1;
inline constexpr int32_t kFunction = 2;
inline constexpr int32_t kVariable = 3;
inline constexpr int32_t kProperty = 4;
inline constexpr int32_t kNamespace = 5;
inline constexpr int32_t kParameter = 6;
inline constexpr int32_t kAttribute = 7;
inline constexpr int32_t kInterface = 8;
inline constexpr int32_t kDelegate = 9;
inline constexpr int32_t kEnum = 10;
inline constexpr int32_t kStruct = 11;
inline constexpr int32_t kUnion = 12;
inline constexpr int32_t kUsingStmt = 28;
inline constexpr int32_t kIdlLibrary = 34;
inline constexpr int32_t kEvent = 38;
inline constexpr int32_t kModule = 39;
}  // namespace element

// vsCMInfoLocation.
namespace location {
inline constexpr int32_t kProject = 1;
inline constexpr int32_t kExternal = 2;
inline constexpr int32_t kNone = 4;
inline constexpr int32_t kVirtual = 8;
}  // namespace location

// vsCMAccess.
namespace access {
inline constexpr int32_t kPublic = 1;
inline constexpr int32_t kPrivate = 2;
inline constexpr int32_t kProject = 4;
inline constexpr int32_t kProtected = 8;
inline constexpr int32_t kProjectOrProtected = 12;
inline constexpr int32_t kDefault = 32;
inline constexpr int32_t kAssemblyOrFamily = 64;
inline constexpr int32_t kWithEvents = 128;
}  // namespace access

// View kinds of ProjectItem.Open/IsOpen and OpenFile.
namespace view {
inline constexpr const char* kPrimary = "{00000000-0000-0000-0000-000000000000}";
inline constexpr const char* kAny = "{FFFFFFFF-FFFF-FFFF-FFFF-FFFFFFFFFFFF}";
inline constexpr const char* kCode = "{7651A701-06E5-11D1-8EBD-00A0C90F26EA}";
inline constexpr const char* kDesigner = "{7651A702-06E5-11D1-8EBD-00A0C90F26EA}";
inline constexpr const char* kText = "{7651A703-06E5-11D1-8EBD-00A0C90F26EA}";
}  // namespace view

// Window kinds (Window.ObjectKind; Windows.Item accepts them too).
namespace window {
inline constexpr const char* kTaskList = "{4A9B7E51-AA16-11D0-A8C5-00A0C921A4D2}";
inline constexpr const char* kMainWindow = "{00000000-0000-0000-0000-000000000000}";
inline constexpr const char* kDocument = "{00000000-0000-0000-0000-000000000001}";
}  // namespace window

// vsWindowState.
namespace window_state {
inline constexpr int32_t kNormal = 0;
inline constexpr int32_t kMinimize = 1;
inline constexpr int32_t kMaximize = 2;
}  // namespace window_state

// vsTaskPriority.
namespace priority {
inline constexpr int32_t kLow = 1;
inline constexpr int32_t kMedium = 2;
inline constexpr int32_t kHigh = 3;
}  // namespace priority

// vsSaveChanges (Close) and vsSaveStatus (Save).
namespace save {
inline constexpr int32_t kChangesYes = 1;
inline constexpr int32_t kChangesNo = 2;
inline constexpr int32_t kChangesPrompt = 3;
inline constexpr int32_t kSucceeded = 1;
inline constexpr int32_t kCancelled = 2;
}  // namespace save

// vsBuildScope and vsBuildAction, the arguments of OnBuildDone.
namespace build {
inline constexpr int32_t kScopeSolution = 1;
inline constexpr int32_t kScopeBatch = 2;
inline constexpr int32_t kScopeProject = 3;
inline constexpr int32_t kActionBuild = 1;
inline constexpr int32_t kActionRebuildAll = 2;
inline constexpr int32_t kActionClean = 3;
}  // namespace build

// The standard command set and its start command (Commands.Raise).
inline constexpr const char* kStandardCommandSet = "{5EFC7975-14BC-11CF-9B2B-00AA00573819}";
inline constexpr int32_t kStartCommand = 295;

// The interface identifier of the root object, _DTE.
inline constexpr const char* kDteInterface = "{04A72314-32E9-48E2-9B87-A63603454F3E}";

}  // namespace standins::vs
