/*
 * Checks a simulated Visual Studio from both of its sides: typed builder calls set up solutions,
 * projects and code elements, and name-based automation calls read them back as an outside client
 * would. The two sides share one instance, so what the builder adds shows up in the object graph
 * that starts at Dte(). The fixture gives the tests a temporary root folder and a native platform
 * object, whose running object table, window list and object factory the instances use. Later
 * tests cover release differences, shutdown errors, injected faults and source control.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "automation/Error.h"
#include "automation/Object.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "standins/visualstudio/Documents.h"
#include "standins/visualstudio/VisualStudio.h"

namespace vs = standins::vs;
using automation::Error;
using automation::ObjectPtr;
using automation::Variant;
namespace errors = automation::errors;

namespace {

class ObjectModelTest : public testing::Test {
 protected:
  ObjectModelTest()
      : root_(temp_.Path()),
        os_(platform::native::NativeOptions::ForTests(root_)) {}

  // Two files both declare namespace Shop, one holding a class and the other an enum, so tests can
  // check merging across files. Paths are built from root_, and the expected values in the tests
  // repeat these names, line numbers and folders, so a change here has to be carried through to
  // them.
  vs::VisualStudio StartShop() {
    auto vs = vs::VisualStudio::Start(os_, "8.0", vs::StartOptions::UserStarted());
    vs::Solution& s = vs.AddSolution(root_ + "/Shop.sln");
    vs::Project& p = s.AddProject("Shop", vs::kind::kCSharpProject, "{11111111-2222-3333-4444-555555555555}",
                                  root_ + "/Shop");
    vs::CodeElement& order = p.AddFile("Order.cs").AddNamespace("Shop").AddClass("Order");
    order.SetAccess(vs::access::kPublic).Doc("<summary>An order.</summary>").SetLines(3, 20);
    order.AddFunction("Total", "decimal").Param("tax", "int");
    p.AddFile("Model/Kind.cs").AddNamespace("Shop").AddEnum("Kind").AddConstant("Small").Up().AddConstant("Large");
    return vs;
  }

  // Declaration order matters: members are initialised in this order, root_ reads temp_, and os_
  // is built from root_. Destruction runs in reverse, so the folder object outlives the platform
  // that was given its path.
  platform::testing::TempFolder temp_{"halyard-vsstandin"};
  std::string root_;
  platform::native::NativePlatform os_;
};

// Turns a thrown automation Error into its number, with 0 meaning that the call went through. Only
// Error is caught; another exception type leaves the helper and fails the test. Checks written as
// "not 0" require a failure without fixing which code it carries.
int32_t ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

TEST_F(ObjectModelTest, BuilderProjectAnswersLateBound) {
  auto vs = StartShop();
  ObjectPtr dte = vs.Dte();
  ObjectPtr solution = dte->GetObjectRef("Solution");
  EXPECT_EQ(solution->Get("FullName").ToString(), root_ + "/Shop.sln");
  // The solution's Name property is the file name without folder or extension, so Shop.sln reads
  // as Shop.
  EXPECT_EQ(solution->GetObjectRef("Properties")->GetObjectRef("Item", {Variant("Name")})->Get("Value").ToString(),
            "Shop");
  // Automation collections count from 1, unlike the C++ vectors that ItemsOf returns, which are
  // indexed from 0 further down.
  ObjectPtr project = solution->GetObjectRef("Projects")->GetObjectRef("Item", {Variant(1)});
  // The unique name is relative to the solution's folder and uses a backslash, while FullName
  // below keeps the forward slashes of root_. The builder received only a folder and a name; the
  // project file name follows from the name and the C# kind.
  EXPECT_EQ(project->Get("UniqueName").ToString(), "Shop\\Shop.csproj");
  EXPECT_EQ(project->Get("FullName").ToString(), root_ + "/Shop/Shop.csproj");
  ObjectPtr props = project->GetObjectRef("Properties");
  EXPECT_EQ(props->GetObjectRef("Item", {Variant("FullPath")})->Get("Value").ToString(), root_ + "/Shop/");
  EXPECT_EQ(props->GetObjectRef("Item", {Variant("RootNamespace")})->Get("Value").ToString(), "Shop");
  EXPECT_EQ(project->GetObjectRef("ConfigurationManager")
                ->GetObjectRef("ActiveConfiguration")
                ->Get("ConfigurationName")
                .ToString(),
            "Debug");

  ObjectPtr model = project->GetObjectRef("CodeModel");
  EXPECT_EQ(model->Get("Language").ToString(), vs::language::kCSharp);
  // The namespace declared in two files is one element of the project's model.
  auto top = automation::ItemsOf(model->GetObjectRef("CodeElements"));
  // ASSERT rather than EXPECT, because top[0] is read next and a wrong size has to end the test
  // first.
  ASSERT_EQ(top.size(), 1u);
  ObjectPtr shop = top[0].ToObject();
  EXPECT_EQ(shop->Get("Kind").ToLong(), vs::element::kNamespace);
  auto members = automation::ItemsOf(shop->GetObjectRef("Members"));
  ASSERT_EQ(members.size(), 2u);
  ObjectPtr order = members[0].ToObject();
  EXPECT_EQ(order->Get("FullName").ToString(), "Shop.Order");
  EXPECT_EQ(order->Get("InfoLocation").ToLong(), vs::location::kProject);
  // The builder was given just the summary element; reading it back adds an enclosing doc element,
  // with CRLF between the parts.
  EXPECT_EQ(order->Get("DocComment").ToString(), "<doc>\r\n<summary>An order.</summary>\r\n</doc>");
  EXPECT_EQ(order->GetObjectRef("StartPoint")->Get("Line").ToLong(), 3);
  EXPECT_EQ(order->GetObjectRef("ProjectItem")
                ->GetObjectRef("Properties")
                ->GetObjectRef("Item", {Variant("FullPath")})
                ->Get("Value")
                .ToString(),
            root_ + "/Shop/Order.cs");
  ObjectPtr total = order->GetObjectRef("Members")->GetObjectRef("Item", {Variant(1)});
  ObjectPtr tax = total->GetObjectRef("Parameters")->GetObjectRef("Item", {Variant(1)});
  EXPECT_EQ(tax->GetObjectRef("Type")->Get("AsString").ToString(), "int");
  EXPECT_TRUE(Is(model->GetObjectRef("CodeTypeFromFullName", {Variant("Shop.Order")}), order));
  // An unknown type name answers Nothing and raises no error, whereas an unknown item name in a
  // collection does raise one, as the last check of this test shows.
  EXPECT_TRUE(model->Get("CodeTypeFromFullName", {Variant("Shop.Missing")}).IsNothing());
  ObjectPtr kindEnum = members[1].ToObject();
  // Small and Large must both be direct members of the enum, hence 2.
  EXPECT_EQ(kindEnum->GetObjectRef("Members")->Get("Count").ToLong(), 2);
  // Items nest by folder.
  ObjectPtr items = project->GetObjectRef("ProjectItems");
  ObjectPtr folder = items->GetObjectRef("Item", {Variant("Model")});
  EXPECT_EQ(folder->Get("Kind").ToString(), vs::kind::kPhysicalFolder);
  // FileNames takes an index, and that index also starts at 1.
  EXPECT_EQ(folder->GetObjectRef("ProjectItems")->GetObjectRef("Item", {Variant(1)})->Get("FileNames", {Variant(1)}).ToString(),
            root_ + "/Shop/Model/Kind.cs");
  // The hexadecimal literal is above the int32_t maximum and therefore unsigned; the cast gives it
  // the signed type that ErrorOf returns, where it is a negative number.
  EXPECT_EQ(ErrorOf([&] { items->Get("Item", {Variant("Nope.cs")}); }), static_cast<int32_t>(0x80070057u));
}

TEST_F(ObjectModelTest, PartialTypesAndReferencedNamespaces) {
  auto vs = vs::VisualStudio::Start(os_, "9.0");
  vs::Project& p = vs.AddSolution(root_ + "/S.sln").AddProject("P", vs::kind::kCSharpProject, "{A}", root_ + "/P");
  // The same class name in the same namespace, declared in two files, is what makes one type with
  // two parts.
  p.AddFile("A.cs").AddNamespace("N").AddClass("Part");
  p.AddFile("B.cs").AddNamespace("N").AddClass("Part");
  p.AddStandardReferences();
  ObjectPtr model = vs.GetSolution().projects[0]->Get("CodeModel").ToObject();
  auto top = automation::ItemsOf(model->GetObjectRef("CodeElements"));
  ASSERT_EQ(top.size(), 3u);  // N, System, Microsoft
  EXPECT_EQ(top[1].ToObject()->Get("Name").ToString(), "System");
  // Elements that come from references are marked external, which sets them apart from the
  // project's own N at index 0.
  EXPECT_EQ(top[1].ToObject()->Get("InfoLocation").ToLong(), vs::location::kExternal);
  ObjectPtr part = model->GetObjectRef("CodeTypeFromFullName", {Variant("N.Part")});
  auto parts = automation::ItemsOf(part->GetObjectRef("Parts"));
  // Parts follow the order in which the files were added, so index 1 is the declaration in B.cs.
  ASSERT_EQ(parts.size(), 2u);
  EXPECT_EQ(parts[1].ToObject()->GetObjectRef("ProjectItem")->Get("FileNames", {Variant(1)}).ToString(),
            root_ + "/P/B.cs");
  // The namespace lists the partial class once.
  EXPECT_EQ(top[0].ToObject()->GetObjectRef("Members")->Get("Count").ToLong(), 1);
  ObjectPtr object = model->GetObjectRef("CodeTypeFromFullName", {Variant("System.Object")});
  EXPECT_EQ(object->Get("InfoLocation").ToLong(), vs::location::kExternal);
  // An external type has no source file in the project, so asking for its ProjectItem raises an
  // error and does not answer Nothing.
  EXPECT_NE(ErrorOf([&] { object->Get("ProjectItem"); }), 0);
}

// A namespace declared in many files lists each type once per kind and
// name, in the order declared, however many there are; every type, nested
// ones too, is found by its full name.
TEST_F(ObjectModelTest, LargeMergedNamespaceListsAndFindsEachType) {
  auto vs = vs::VisualStudio::Start(os_, "9.0");
  vs::Project& p = vs.AddSolution(root_ + "/S.sln").AddProject("P", vs::kind::kCSharpProject, "{A}", root_ + "/P");
  constexpr int kTypes = 500;
  for (int i = 0; i < kTypes; ++i) {
    // With i % 50 the 500 classes spread over 50 file names, ten to each: F5.cs is used for T5,
    // T55 and so on up to T455. The dotted name creates two levels, Big and inside it Area, which
    // is why the test steps down twice before listing members.
    vs::CodeElement& ns = p.AddFile("F" + std::to_string(i % 50) + ".cs").AddNamespace("Big.Area");
    const std::string name = "T" + std::to_string(i);
    ns.AddClass(name).AddClass("Inner");
    // A second part of every fifth class, and an interface of the same name.
    if (i % 5 == 0) p.AddFile("Parts" + std::to_string(i % 7) + ".cs").AddNamespace("Big.Area").AddClass(name);
    if (i % 5 == 1) ns.AddInterface(name);
  }
  ObjectPtr model = vs.GetSolution().projects[0]->Get("CodeModel").ToObject();
  ObjectPtr big = automation::ItemsOf(model->GetObjectRef("CodeElements"))[0].ToObject();
  ObjectPtr area = automation::ItemsOf(big->GetObjectRef("Members"))[0].ToObject();
  std::vector<std::string> listed;
  // The kind number is appended because a class and an interface may share a name: T1 must give
  // both T1/1 and T1/8.
  for (const Variant& v : automation::ItemsOf(area->GetObjectRef("Members")))
    listed.push_back(v.ToObject()->Get("Name").ToString() + "/" + std::to_string(v.ToObject()->Get("Kind").ToLong()));
  std::vector<std::string> expected;
  for (int i = 0; i < kTypes; ++i) {
    expected.push_back("T" + std::to_string(i) + "/1");
    if (i % 5 == 1) expected.push_back("T" + std::to_string(i) + "/8");
  }
  // Sorting both sides makes the comparison independent of listing order, but it still counts
  // repeats. 500 classes and 100 interfaces make 600 entries, so listing T0 once per part would
  // already break equality.
  std::sort(listed.begin(), listed.end());
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(listed, expected);
  // The samples cover different cases: T0 has two parts, T1 shares its name with an interface, and
  // T249 and T499 are plain classes with one part. For T1 the lookup has to answer the class,
  // since only the class contains Inner.
  for (int i : {0, 1, 249, 499}) {
    const std::string full = "Big.Area.T" + std::to_string(i);
    SCOPED_TRACE(full);
    ObjectPtr type = model->GetObjectRef("CodeTypeFromFullName", {Variant(full)});
    EXPECT_EQ(type->Get("FullName").ToString(), full);
    ObjectPtr inner = model->GetObjectRef("CodeTypeFromFullName", {Variant(full + ".Inner")});
    EXPECT_TRUE(Is(inner->GetObjectRef("Parent"), type));
    EXPECT_EQ(automation::ItemsOf(type->GetObjectRef("Parts")).size(), i % 5 == 0 ? 2u : 1u);
  }
  // The lookup needs the complete path: leaving out the enclosing type, or the outermost namespace
  // on the next line, finds nothing.
  EXPECT_TRUE(model->Get("CodeTypeFromFullName", {Variant("Big.Area.Inner")}).IsNothing());
  EXPECT_TRUE(model->Get("CodeTypeFromFullName", {Variant("Area.T0")}).IsNothing());
}

TEST_F(ObjectModelTest, CppProjectsOfferTheExtendedCollections) {
  auto vs = vs::VisualStudio::Start(os_, "8.0");
  vs::Project& p = vs.AddSolution(root_ + "/S.sln").AddProject("Native", vs::kind::kCppProject, "{C}", root_ + "/N");
  vs::ProjectItem& h = p.AddFile("Shapes.h");
  // Circle sits directly in the file and Point inside Geo. Only Circle is expected in the model's
  // Classes, so that collection holds top-level classes and does not search namespaces.
  h.AddClass("Circle");
  h.AddNamespace("Geo").AddClass("Point");
  h.AddIdlLibrary("ShapesLib").AddInterface("IDualShape").Up().AddInterface("IShape");
  // The builder's project object answers automation calls itself, so the test can skip the walk
  // from Dte() through the solution.
  ObjectPtr model = p.Get("CodeModel").ToObject();
  EXPECT_EQ(model->Get("Language").ToString(), vs::language::kCpp);
  EXPECT_EQ(model->GetObjectRef("Classes")->Get("Count").ToLong(), 1);
  // The lower-case spelling is accepted because member names are matched without regard to case.
  // The IDL library is not counted as a namespace, and the next check shows that its interfaces
  // stay out of Interfaces.
  EXPECT_EQ(model->GetObjectRef("namespaces")->Get("Count").ToLong(), 1);
  EXPECT_EQ(model->GetObjectRef("Interfaces")->Get("Count").ToLong(), 0);
  EXPECT_EQ(p.GetObjectRef("Properties")->GetObjectRef("Item", {Variant("ProjectDirectory")})->Get("Value").ToString(),
            root_ + "/N/");
  ObjectPtr csModel = vs.GetSolution().AddProject("Cs", vs::kind::kCSharpProject, "{D}", root_ + "/Cs").Get("CodeModel").ToObject();
  // On a C# model these collections are missing altogether: the call fails as an unknown member
  // and does not return an empty collection.
  EXPECT_EQ(ErrorOf([&] { csModel->Get("Classes"); }), errors::kNoSuchMember);
}

TEST_F(ObjectModelTest, SolutionFoldersHoldSubProjects) {
  auto vs = vs::VisualStudio::Start(os_, "8.0");
  vs::Solution& s = vs.AddSolution(root_ + "/S.sln");
  s.AddProject("Top", vs::kind::kCSharpProject, "{1}", root_ + "/Top");
  // Solution folders are listed among the projects in the order added, so Libs is item 2 and
  // Broken item 3, while Deep is reachable only by going through the folders.
  s.AddSolutionFolder("Libs").AddSolutionFolder("Inner").AddProject("Deep", vs::kind::kCSharpProject, "{2}", root_ + "/Deep");
  s.AddProject("Broken", vs::kind::kCSharpProject, "{3}", root_ + "/Broken").SetUnloaded();
  ObjectPtr projects = vs.Dte()->GetObjectRef("Solution")->GetObjectRef("Projects");
  ObjectPtr libs = projects->GetObjectRef("Item", {Variant(2)});
  EXPECT_EQ(libs->Get("Kind").ToString(), vs::kind::kSolutionFolder);
  // A folder's child is wrapped in a project item, and that item's Object is the nested folder or
  // project. Reaching Deep therefore takes two rounds of ProjectItems, Item and Object, starting
  // from Libs.
  ObjectPtr innerItem = libs->GetObjectRef("ProjectItems")->GetObjectRef("Item", {Variant(1)});
  EXPECT_EQ(innerItem->Get("Kind").ToString(), vs::kind::kSubProject);
  ObjectPtr inner = innerItem->GetObjectRef("Object");
  ObjectPtr deep = inner->GetObjectRef("ProjectItems")->GetObjectRef("Item", {Variant(1)})->GetObjectRef("Object");
  EXPECT_EQ(deep->Get("Name").ToString(), "Deep");
  ObjectPtr broken = projects->GetObjectRef("Item", {Variant(3)});
  // An unloaded project still reports its Kind, which lets a client recognise it before touching
  // members such as FullName that raise an error.
  EXPECT_EQ(broken->Get("Kind").ToString(), vs::kind::kUnloadedProject);
  EXPECT_NE(ErrorOf([&] { broken->Get("FullName"); }), 0);
}

TEST_F(ObjectModelTest, PartialDeclarationsArriveWith2005) {
  for (const char* release : {"7.1", "8.0", "9.0"}) {
    SCOPED_TRACE(release);
    auto vs = vs::VisualStudio::Start(os_, release);
    vs::Project& p = vs.AddSolution(root_ + "/S.sln").AddProject("P", vs::kind::kCSharpProject, "{A}", root_ + "/P");
    p.AddFile("A.cs").AddNamespace("N").AddClass("C").AddFunction("F");
    ObjectPtr model = vs.GetSolution().projects[0]->Get("CodeModel").ToObject();
    ObjectPtr type = model->GetObjectRef("CodeTypeFromFullName", {Variant("N.C")});
    // Converting to std::string compares the text; comparing the two char pointers would compare
    // addresses.
    const bool has2005 = std::string(release) != "7.1";
    for (const char* member : {"Parts", "PartialClasses", "ClassKind", "IsShared"}) {
      SCOPED_TRACE(member);
      // HasMember and Get have to agree: for 7.1 the member is absent and Get raises
      // kNoSuchMember, and for 8.0 and 9.0 it is present and Get succeeds.
      EXPECT_EQ(type->HasMember(member), has2005);
      EXPECT_EQ(ErrorOf([&] { type->Get(member); }), has2005 ? 0 : automation::errors::kNoSuchMember);
    }
    // What 2003 already had still answers.
    EXPECT_EQ(type->GetObjectRef("Members")->Get("Count").ToLong(), 1);
    // IsShared is missing on the class in 7.1 but present on its function in all three releases,
    // so availability depends on the kind of element as well as on the release.
    EXPECT_EQ(ErrorOf([&] { type->GetObjectRef("Members")->GetObjectRef("Item", {Variant(1)})->Get("IsShared"); }), 0);
    vs.Close();
  }
}

TEST_F(ObjectModelTest, RunningObjectTableAndMainWindow) {
  auto first = vs::VisualStudio::Start(os_, "8.0", vs::StartOptions::UserStarted());
  auto second = vs::VisualStudio::Start(os_, "7.1");
  auto entries = os_.runningObjects.Enumerate();
  // The table lists instances in the order they started, and the checks below rely on index 0
  // being the first one.
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_EQ(entries[0].displayName, first.RunningObjectName());
  EXPECT_TRUE(automation::StartsWith(entries[0].displayName, "!VisualStudio.DTE.8.0:"));
  EXPECT_TRUE(automation::StartsWith(entries[1].displayName, "!VisualStudio.DTE.7.1:"));
  // Comparing from the colon onward leaves out the version prefix, which differs anyway, so this
  // proves that the suffix itself tells the two instances apart.
  EXPECT_NE(entries[0].displayName.substr(entries[0].displayName.find(':')),
            entries[1].displayName.substr(entries[1].displayName.find(':')));
  EXPECT_TRUE(Is(os_.runningObjects.FetchObject(entries[1]), second.Dte()));
  // The Version property reads 7.10 although the instance was started, and is registered, as 7.1.
  EXPECT_EQ(second.Dte()->Get("Version").ToString(), "7.10");

  // A hidden instance: its main window is neither visible nor minimised.
  ObjectPtr main = second.Dte()->GetObjectRef("MainWindow");
  int64_t hwnd = main->Get("HWnd").ToLong();
  ASSERT_NE(hwnd, 0);
  // Find returns a pointer that is null for an unknown window, as the end of this test shows, and
  // it is dereferenced here without a check, so the instance must still be open.
  EXPECT_FALSE(os_.windows.Find(hwnd)->visible);
  EXPECT_FALSE(main->Get("Visible").ToBool());
  // The automation object and the platform's window list share one state: a Put here changes the
  // platform window, and minimising through the platform below is seen by WindowState.
  main->Put("Visible", Variant(true));
  EXPECT_TRUE(os_.windows.Find(hwnd)->visible);
  os_.windows.ShowWindow(hwnd, 6);  // minimise through the platform
  EXPECT_EQ(main->Get("WindowState").ToLong(), vs::window_state::kMinimize);
  EXPECT_FALSE(second.Dte()->Get("UserControl").ToBool());
  second.Dte()->Put("UserControl", Variant(true));
  EXPECT_TRUE(second.UserControl());

  second.Close();
  EXPECT_EQ(os_.runningObjects.Enumerate().size(), 1u);
  EXPECT_EQ(os_.windows.Find(hwnd), nullptr);
}

TEST_F(ObjectModelTest, FactoryStartsHiddenInstancesThatOpenTheirSolution) {
  // Constructing the factory is enough to make os_.factory able to create these instances by name;
  // the test never hands it over explicitly. Set onStart before Create, so that the new instance
  // has its opener by the time Open is called.
  vs::VisualStudioFactory factory(os_);
  factory.onStart = [&](vs::VisualStudio& started) {
    // This inner lambda runs later, during Open, after onStart has returned. It uses only root_,
    // reached through the captured this pointer; a local variable of onStart captured by reference
    // would be dangling by then.
    started.SetSolutionOpener([&](vs::VisualStudio&, vs::Solution& s, const std::string&) {
      s.AddProject("Opened", vs::kind::kCSharpProject, "{9}", root_ + "/O");
      return true;
    });
  };
  ObjectPtr dte = os_.factory.Create("VisualStudio.DTE.9.0");
  ASSERT_EQ(factory.Started().size(), 1u);
  EXPECT_EQ(dte->Get("Version").ToString(), "9.0");
  EXPECT_FALSE(dte->Get("UserControl").ToBool());
  EXPECT_FALSE(dte->GetObjectRef("MainWindow")->Get("Visible").ToBool());
  EXPECT_EQ(os_.runningObjects.Enumerate().size(), 1u);
  dte->GetObjectRef("Solution")->Call("Open", {Variant(root_ + "/X.sln")});
  // The opener only adds a project and ignores the path it is given, so the full name comes from
  // Open itself.
  EXPECT_EQ(dte->GetObjectRef("Solution")->Get("FullName").ToString(), root_ + "/X.sln");
  EXPECT_EQ(dte->GetObjectRef("Solution")->GetObjectRef("Projects")->Get("Count").ToLong(), 1);
  EXPECT_EQ(ErrorOf([&] { os_.factory.Create("VisualStudio.DTE.10.0"); }), errors::kCannotCreateObject);
}

TEST_F(ObjectModelTest, ClosedInstanceFailsEveryObject) {
  struct Row {
    int32_t error;
  };
  // The code passed to Close decides what later calls fail with. Objects fetched beforehand at
  // three depths, the root, a project and its code model, must all report that same code.
  for (Row row : {Row{errors::kServerUnavailable}, Row{errors::kRpcDisconnected}}) {
    SCOPED_TRACE(row.error);
    auto vs = StartShop();
    ObjectPtr dte = vs.Dte();
    ObjectPtr project = dte->GetObjectRef("Solution")->GetObjectRef("Projects")->GetObjectRef("Item", {Variant(1)});
    ObjectPtr model = project->GetObjectRef("CodeModel");
    vs.Close(row.error);
    EXPECT_EQ(ErrorOf([&] { dte->Get("Solution"); }), row.error);
    EXPECT_EQ(ErrorOf([&] { project->Get("Name"); }), row.error);
    EXPECT_EQ(ErrorOf([&] { model->Get("CodeElements"); }), row.error);
  }
  // Quit closes the instance as well; dropping the last handle does too.
  ObjectPtr dte;
  {
    auto vs = StartShop();
    // dte is declared outside the block so that it outlives the handle and can be called after the
    // instance is gone.
    dte = vs.Dte();
    dte->Call("Quit");
    EXPECT_TRUE(vs.IsClosed());
  }
  EXPECT_EQ(ErrorOf([&] { dte->Get("Version"); }), errors::kServerUnavailable);
}

TEST_F(ObjectModelTest, FaultInjectionAndCallCounting) {
  auto vs = StartShop();
  ObjectPtr dte = vs.Dte();
  vs.Calls().Reset();
  dte->Get("Version");
  dte->Get("Solution");
  // The different spelling is deliberate: it is counted together with Version, giving 2 out of a
  // total of 3.
  dte->Get("version");
  EXPECT_EQ(vs.Calls().Total(), 3);
  EXPECT_EQ(vs.Calls().To("Version"), 2);

  // The position counts from the moment the fault is set, not from the last reset: the three calls
  // made above are ignored, the next call passes and the one after it fails.
  vs.Faults().FailCall(2, errors::kServerUnavailable);
  EXPECT_EQ(ErrorOf([&] { dte->Get("Version"); }), 0);
  EXPECT_EQ(ErrorOf([&] { dte->Get("Version"); }), errors::kServerUnavailable);
  EXPECT_EQ(ErrorOf([&] { dte->Get("Version"); }), 0);  // only that one call

  // Fetching Solution is call 1 and passes; call 2 and those after it fail, on whichever object
  // they are made, until Clear.
  vs.Faults().FailFrom(2, errors::kRpcDisconnected);
  ObjectPtr solution = dte->GetObjectRef("Solution");
  EXPECT_EQ(ErrorOf([&] { solution->Get("Projects"); }), errors::kRpcDisconnected);
  EXPECT_EQ(ErrorOf([&] { dte->Get("Version"); }), errors::kRpcDisconnected);
  vs.Faults().Clear();

  // The last argument limits the fault to one failure, so the second read of CodeElements
  // succeeds. Being tied to a member name, the fault leaves the calls that fetch the model alone.
  vs.Faults().FailMember("CodeElements", 0x80004005, 1);
  ObjectPtr model = solution->GetObjectRef("Projects")->GetObjectRef("Item", {Variant(1)})->GetObjectRef("CodeModel");
  EXPECT_EQ(ErrorOf([&] { model->Get("CodeElements"); }), static_cast<int32_t>(0x80004005u));
  EXPECT_EQ(ErrorOf([&] { model->Get("CodeElements"); }), 0);
  // Builder calls neither count nor fail.
  vs.Calls().Reset();
  vs.GetSolution().projects[0]->AddFile("More.cs");
  EXPECT_EQ(vs.Calls().Total(), 0);
}

TEST_F(ObjectModelTest, SourceControlAndCommands) {
  auto vs = StartShop();
  // The flag says whether the file is checked out. Both files count as under source control, while
  // a path that was never registered does not.
  vs.SetSourceControl(root_ + "/Shop/Order.cs", true);
  vs.SetSourceControl(root_ + "/Shop/Model/Kind.cs", false);
  ObjectPtr scc = vs.Dte()->GetObjectRef("SourceControl");
  // ORDER.cs must match the registered Order.cs, so paths are compared without regard to case.
  EXPECT_TRUE(scc->Call("IsItemUnderSCC", {Variant(root_ + "/Shop/ORDER.cs")}).ToBool());
  EXPECT_TRUE(scc->Call("IsItemCheckedOut", {Variant(root_ + "/Shop/Order.cs")}).ToBool());
  EXPECT_TRUE(scc->Call("IsItemUnderSCC", {Variant(root_ + "/Shop/Model/Kind.cs")}).ToBool());
  EXPECT_FALSE(scc->Call("IsItemCheckedOut", {Variant(root_ + "/Shop/Model/Kind.cs")}).ToBool());
  EXPECT_FALSE(scc->Call("IsItemUnderSCC", {Variant(root_ + "/Other.cs")}).ToBool());

  // Raising this command on the Shop solution records one started project, identified by its
  // unique name and not by its full path.
  vs.Dte()->GetObjectRef("Commands")->Call("Raise", {Variant(vs::kStandardCommandSet), Variant(295), Variant(0), Variant(0)});
  ASSERT_EQ(vs.StartedProjects().size(), 1u);
  EXPECT_EQ(vs.StartedProjects()[0], "Shop\\Shop.csproj");
  EXPECT_NE(ErrorOf([&] { vs.Dte()->Call("ExecuteCommand", {Variant("No.Such")}); }), 0);
}

}  // namespace
