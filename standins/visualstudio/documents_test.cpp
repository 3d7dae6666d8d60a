#include <gtest/gtest.h>


#include <filesystem>
#include <fstream>

#include "automation/Error.h"
#include "platform/native/NativePlatform.h"
#include "platform/testing/TempFolder.h"
#include "standins/visualstudio/Documents.h"
#include "standins/visualstudio/VisualStudio.h"

namespace vs = standins::vs;
using automation::Error;
using automation::ObjectPtr;
using automation::Variant;

namespace {

class DocumentsTest : public testing::Test {
 protected:
  // The project folder has to exist before Write runs, because an output stream creates files but
  // not directories.
  DocumentsTest() : root_(temp_.Path()), os_(platform::native::NativeOptions::ForTests(root_)) {
    vs_ = vs::VisualStudio::Start(os_, "8.0", vs::StartOptions::UserStarted());
    project_ = &vs_.AddSolution(root_ + "/S.sln").AddProject("P", vs::kind::kCSharpProject, "{1}", root_ + "/P");
    std::filesystem::create_directories(root_ + "/P");
    Write("A.cs", "\xEF\xBB\xBF" "class A\r\n{\r\n#region Body\r\n  void F() {}\r\n#endregion\r\n}\r\n");
    item_ = &project_->AddFile("A.cs");
    form_ = &project_->AddFile("Form1.cs").SetDesigner().SetText("class Form1 {}\n");
  }
  void Write(const std::string& rel, const std::string& bytes) {
    // Binary mode keeps the \r\n pairs as given, and the temporary stream closes at the end of the
    // statement, so the bytes can be read back at once.
    std::ofstream(root_ + "/P/" + rel, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& rel) {
    std::ifstream in(root_ + "/P/" + rel, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  // The result shares ownership with the item's existing owner, so the item must already be held
  // by a shared_ptr.
  ObjectPtr Item(vs::ProjectItem* item) { return std::static_pointer_cast<automation::Object>(item->shared_from_this()); }

  // Members initialize in declaration order: root_ reads temp_, and os_ reads root_. Destruction
  // runs in reverse, so vs_ goes before the platform it uses and the folder goes last. Keep this
  // order.
  platform::testing::TempFolder temp_{"halyard-vsdocs"};
  std::string root_;
  platform::native::NativePlatform os_;
  vs::VisualStudio vs_;
  vs::Project* project_ = nullptr;
  vs::ProjectItem* item_ = nullptr;
  vs::ProjectItem* form_ = nullptr;
};

// Returns 0 when the call raises nothing. Exceptions other than Error pass through and fail the
// test.
int32_t ErrorOf(const std::function<void()>& call) {
  try {
    call();
  } catch (const Error& e) {
    return e.Number();
  }
  return 0;
}

TEST_F(DocumentsTest, EditsStayInMemoryUntilSave) {
  ObjectPtr item = Item(item_);
  EXPECT_FALSE(item->Call("IsOpen", {Variant(vs::view::kCode)}).ToBool());
  ObjectPtr window = item->GetObjectRef("Open", {Variant(vs::view::kCode)});
  EXPECT_TRUE(item->Call("IsOpen", {Variant(vs::view::kCode)}).ToBool());
  ObjectPtr doc = window->GetObjectRef("Document");
  EXPECT_EQ(doc->Get("FullName").ToString(), root_ + "/P/A.cs");
  EXPECT_TRUE(doc->Get("Saved").ToBool());
  ObjectPtr text = doc->GetObjectRef("Object", {Variant("TextDocument")});
  ObjectPtr edit = text->GetObjectRef("CreateEditPoint", {Variant(text->Get("StartPoint"))});
  edit->Call("ReplaceText", {text->Get("EndPoint"), Variant("class B {}\r\n"), Variant(1)});
  EXPECT_FALSE(doc->Get("Saved").ToBool());
  // Skips the three bytes of the mark, then compares the seven characters "class A".
  EXPECT_EQ(Read("A.cs").substr(3, 7), "class A");  // disk unchanged

  EXPECT_EQ(doc->Call("Save", {Variant("")}).ToLong(), vs::save::kSucceeded);
  EXPECT_TRUE(doc->Get("Saved").ToBool());
  EXPECT_EQ(Read("A.cs"), "\xEF\xBB\xBF" "class B {}\r\n");  // the byte-order mark is kept

  vs::Document* native = vs_.FindDocument(root_ + "/P/A.cs");
  ASSERT_NE(native, nullptr);
  // This edit has to outlive a cancelled save and a failing one, because SaveAll below is expected
  // to write it.
  native->SetText("changed");
  native->cancelSaves = true;
  EXPECT_EQ(doc->Call("Save").ToLong(), vs::save::kCancelled);
  EXPECT_EQ(Read("A.cs"), "\xEF\xBB\xBF" "class B {}\r\n");
  native->cancelSaves = false;
  native->failSavesWith = 70;
  EXPECT_EQ(ErrorOf([&] { doc->Call("Save"); }), 70);
  EXPECT_FALSE(doc->Get("Saved").ToBool());
  native->failSavesWith = 0;

  // File.SaveAll writes every unsaved document.
  vs_.Dte()->Call("ExecuteCommand", {Variant("File.SaveAll")});
  EXPECT_EQ(Read("A.cs"), "\xEF\xBB\xBF" "changed");
  // Closing without saving drops the edit.
  native->SetText("dropped");
  window->Call("Close", {Variant(vs::save::kChangesNo)});
  EXPECT_FALSE(item->Call("IsOpen").ToBool());
  EXPECT_EQ(Read("A.cs"), "\xEF\xBB\xBF" "changed");
}

TEST_F(DocumentsTest, CollapsedRegionsHideLinesUntilToggled) {
  ObjectPtr window = Item(item_)->GetObjectRef("Open", {Variant(vs::view::kCode)});
  window->Call("Activate");
  ObjectPtr text = window->GetObjectRef("Document")->GetObjectRef("Object", {Variant("")});
  ObjectPtr selection = text->GetObjectRef("Selection");
  ObjectPtr edit = text->GetObjectRef("CreateEditPoint");
  edit->Call("MoveToLineAndOffset", {Variant(4), Variant(1)});
  // An edit point may stand on a line hidden in the collapsed region, while the selection is
  // refused there.
  EXPECT_TRUE(edit->Call("TryToShow", {Variant(1)}).ToBool());
  EXPECT_NE(ErrorOf([&] { selection->Call("MoveToLineAndOffset", {Variant(4), Variant(1), Variant(false)}); }), 0);
  selection->Call("MoveToLineAndOffset", {Variant(3), Variant(1), Variant(false)});  // the region's own line shows
  vs_.Dte()->Call("ExecuteCommand", {Variant("Edit.ToggleAllOutlining")});
  selection->Call("MoveToLineAndOffset", {Variant(4), Variant(0), Variant(false)});
  EXPECT_EQ(selection->GetObjectRef("ActivePoint")->Get("Line").ToLong(), 4);
  // The file has only six lines, so this fails even with the region expanded.
  EXPECT_NE(ErrorOf([&] { selection->Call("MoveToLineAndOffset", {Variant(99), Variant(1)}); }), 0);
}

TEST_F(DocumentsTest, FormsOpenInTheirDesigner) {
  ObjectPtr form = Item(form_);
  // The primary view of an item marked with SetDesigner is its designer, as the next check shows.
  ObjectPtr designer = form->GetObjectRef("Open", {Variant(vs::view::kPrimary)});
  EXPECT_TRUE(form->Call("IsOpen", {Variant(vs::view::kDesigner)}).ToBool());
  // With just the designer open, the document has no text object to give.
  EXPECT_TRUE(form->GetObjectRef("Document")->Get("Object", {Variant("")}).IsNothing());
  ObjectPtr code = form->GetObjectRef("Open", {Variant(vs::view::kCode)});
  ObjectPtr text = code->GetObjectRef("Document")->GetObjectRef("Object", {Variant("")});
  // The designer and the code editor of the one form count as two documents.
  EXPECT_EQ(vs_.Dte()->GetObjectRef("Documents")->Get("Count").ToLong(), 2);
  ObjectPtr edit = text->GetObjectRef("CreateEditPoint");
  // The code editor cannot show a line while the designer holds the file.
  EXPECT_NE(ErrorOf([&] { edit->Call("TryToShow", {Variant(1)}); }), 0);
  designer->Call("Close", {Variant(vs::save::kChangesNo)});
  // The edit point made earlier stays usable and succeeds once the designer is closed.
  EXPECT_TRUE(edit->Call("TryToShow", {Variant(1)}).ToBool());
}

TEST_F(DocumentsTest, OpenFileOutsideTheProject) {
  std::ofstream(root_ + "/Loose.txt") << "one\ntwo\n";
  ObjectPtr window = vs_.Dte()->GetObjectRef("ItemOperations")->GetObjectRef(
      "OpenFile", {Variant(root_ + "/Loose.txt"), Variant(vs::view::kText)});
  EXPECT_EQ(window->GetObjectRef("Document")->Get("Name").ToString(), "Loose.txt");
  // The root object's OpenFile takes the view first and the path second, the reverse of
  // ItemOperations. Opening a file that is already open gives back the same window.
  ObjectPtr same = vs_.Dte()->GetObjectRef("OpenFile", {Variant(vs::view::kText), Variant(root_ + "/Loose.txt")});
  EXPECT_TRUE(Is(window, same));
  EXPECT_NE(ErrorOf([&] { vs_.Dte()->Call("OpenFile", {Variant(vs::view::kText), Variant(root_ + "/None.txt")}); }), 0);
}

}  // namespace
