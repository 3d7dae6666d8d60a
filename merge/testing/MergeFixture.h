// MergeFixture: a connected add-in with a linked host package and a running
// stand-in Visual Studio instance holding the linked C# project, for the
// merge and export tests.
//
//   Model("<Namespace Name=\"Shop\"><Class Name=\"Invoice\"/></Namespace>");
//   shop->AddFile("Order.cs").AddNamespace("Shop").AddClass("Order");
//   Merge m = RunMerge();   // the host's Vantor_MergeEx, parameters written back
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "addin/AddinFixture.h"
#include "addin/HelperFuncs.h"
#include "automation/NameArray.h"
#include "codemodel/CVSModel.h"
#include "standins/visualstudio/VisualStudio.h"

namespace halyard::testing {

namespace vsi = standins::vs;

inline constexpr const char* kShopProjectGuid = "{5A0B1C2D-3E4F-4061-8273-94A5B6C7D8E9}";

// What the host passes in and reads back from a merge.
struct Merge {
  automation::Variant result;
  automation::Args args;  // PackageGuid, SynchObjects, SynchType, ... Language
  const automation::Variant& SynchObjects() const { return args[1]; }
  const automation::Variant& SynchType() const { return args[2]; }
  const automation::Variant& ExportObjects() const { return args[3]; }
  const automation::Variant& ExportFiles() const { return args[4]; }
  const automation::Variant& ImportObjects() const { return args[5]; }
  const automation::Variant& ImportFiles() const { return args[6]; }
  const automation::Variant& IgnoreLocked() const { return args[7]; }
  const automation::Variant& Language() const { return args[8]; }
};

class MergeFixture : public AddinFixture {
 protected:
  MergeFixture() : studio(vsi::VisualStudio::Start(os, "8.0", vsi::StartOptions::UserStarted())) {
    root = temp.Path();
    solutionPath = root + "/Shop.sln";
    shop = &studio.AddSolution(solutionPath).AddProject("Shop", vsi::kind::kCSharpProject, kShopProjectGuid,
                                                          root + "/Shop");
    EXPECT_EQ(Connect(793), "Vantor");
  }

  // The project folder as the reader reports it.
  std::string ProjectFolder() const { return root + "/Shop/"; }

  // The host package's contents: `inner` inside its "CodeModel" element, and
  // nothing besides (the package exports its elements too).
  void Model(const std::string& inner) {
    domain->elements.clear();
    domain->Contents("<CodeModel Name=\"Domain\">" + inner + "</CodeModel>");
  }

  // Writes the solution and project files and the package's record.
  void Link() {
    studio.GetSolution().WriteToDisk();
    const std::string record = "<CorvaneSync><CodeModel/><SolutionPath>" + solutionPath +
                               "</SolutionPath><ProjectName>Shop</ProjectName><VSProjectGuid>" + kShopProjectGuid +
                               "</VSProjectGuid><Options><Language>C#</Language></Options></CorvaneSync>";
    std::ofstream(GetDataFolder(os.Get(), shell) + domain->guid + ".xml", std::ios::binary) << record;
  }

  // The host's call: every by-reference parameter starts as the text
  // "unset" so that a write is visible.
  Merge RunMerge(const std::string& member = "Vantor_MergeEx") {
    Merge m;
    m.args.emplace_back(domain->guid);
    const size_t slots = member == "Vantor_Merge" ? 7 : 8;
    for (size_t i = 0; i < slots; ++i) m.args.emplace_back("unset");
    m.result = Call(member, m.args);
    if (member == "Vantor_Merge") m.args.insert(m.args.begin() + 5, automation::Variant("unset"));
    return m;
  }

  static std::vector<std::string> Names(const automation::Variant& v) { return automation::NamesOf(v); }

  std::string root;
  std::string solutionPath;
  vsi::VisualStudio studio;
  vsi::Project* shop = nullptr;
};

}  // namespace halyard::testing
