// Navigation: opening a model element's code, or a file's line, in the
// linked Visual Studio instance.
//
//   ShowInVisualStudio(vs, kActionView, Variant("@Shapes#Circle%Area()"), "C:\\Src\\Circle.cs");
//   if (auto item = FindProjectItemByPath(project->GetObjectRef("ProjectItems"), file))
//     ShowProjectItemLine(vs, item, line);
#pragma once

#include <cstdint>
#include <string>

#include "addin/TessaryVS.h"
#include "automation/Object.h"
#include "automation/Variant.h"

namespace halyard {

inline constexpr int32_t kActionView = 0;
inline constexpr int32_t kActionBuild = 1;

// Visual Studio view kinds.
inline constexpr const char* kViewKindCode = "{7651A701-06E5-11D1-8EBD-00A0C90F26EA}";
inline constexpr const char* kViewKindDesigner = "{7651A702-06E5-11D1-8EBD-00A0C90F26EA}";
inline constexpr const char* kViewKindText = "{7651A703-06E5-11D1-8EBD-00A0C90F26EA}";

// ShowInVisualStudio opens the build dialog (action 1), or (action 0)
// reaches the current package's project and shows the element `codeId`
// (a string), falling back to the id from its first "#" and to opening
// `elementFilePath` as text for elements outside the project. Automation
// errors reach the caller.
void ShowInVisualStudio(TessaryVS& vs, int32_t action, const automation::Variant& codeId,
                        const std::string& elementFilePath);

// ShowProjectItemLine brings the item's instance to the front, opens the
// item in its code view and puts the caret on `line` (1-based), closing a
// designer view or toggling outlining where the editor needs it. Raises
// only when the item cannot be read; the editor's refusals are handled.
// `shownAs` names what is shown (a file, an element) when the item cannot
// name its own file.
void ShowProjectItemLine(TessaryVS& vs, const automation::ObjectPtr& item, int32_t line,
                         const std::string& shownAs = {});

// FindProjectItemByPath returns the first item, depth-first, whose first
// file name equals `path` without regard to case; null when none does.
automation::ObjectPtr FindProjectItemByPath(const automation::ObjectPtr& items, const std::string& path);

// CodeIdDisplayName is the display form of a code id: "@A#B$C" reads "A.B.C".
std::string CodeIdDisplayName(const std::string& codeId);

// ShowBuildDialog shows the build dialog modally (action 1). Defined by the
// build dialog's module (build/frmBuildVSProject.h).
void ShowBuildDialog(TessaryVS& vs);

}  // namespace halyard
