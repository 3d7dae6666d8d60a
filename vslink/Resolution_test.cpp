#include "vslink/Resolution.h"

#include "compare/CTessaryModel.h"
#include "standins/host/HostRepository.h"
#include "vslink/testing/VsLinkFixture.h"

namespace halyard {
namespace {

using automation::ObjectPtr;
namespace host = standins::host;

class SelectionTest : public testing::VsLinkFixture {
 protected:
  // The tree is Model, Domain, Sub, Customer from the top down, so an element's package and the
  // root are different objects.
  SelectionTest() {
    repo = host::HostRepository::Create();
    model = repo->AddRootPackage("Model");
    domain = model->AddPackage("Domain");
    sub = domain->AddPackage("Sub");
    customer = sub->AddElement("Customer");
    vs.CurrentModel = std::make_shared<CTessaryModel>(vs);
    vs.CurrentModel->Repository = repo;
  }
  std::shared_ptr<host::HostRepository> repo;
  host::HostPackagePtr model, domain, sub;
  host::HostElementPtr customer;
};

TEST_F(SelectionTest, ClimbsFromAnySelectionToItsPackage) {
  struct Row {
    const char* name;
    ObjectPtr selection;
    ObjectPtr expected;
  } rows[] = {
      {"package under the root", domain, domain},
      {"nested package", sub, sub},
      {"element", customer, sub},
      {"attribute", customer->AddAttribute("Id"), sub},
      {"operation", customer->AddMethod("Save"), sub},
      {"diagram", domain->AddDiagram("Overview"), domain},
      {"other kind", sub->AddItem(17, "Note"), sub},
      {"the model root", model, nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    repo->SelectInTree(row.selection);
    EXPECT_EQ(GetPackagePertainingToSelection(vs), row.expected);
  }
  // The model root gives null without a message, unlike an empty selection.
  EXPECT_TRUE(shell.Messages().empty());
}

TEST_F(SelectionTest, NoSelectionOrAParameterAsksForAnotherOne) {
  shell.AnswerNext(ui::mb::kIdOk, "Please select an appropriate tree item.");
  EXPECT_EQ(GetPackagePertainingToSelection(vs), nullptr);

  repo->SelectInTree(customer->AddItem(host::kind::kParameter, "value"));
  shell.AnswerNext(ui::mb::kIdOk, "Please select containing element");
  EXPECT_EQ(GetPackagePertainingToSelection(vs), nullptr);
  ASSERT_EQ(shell.Messages().size(), 2u);
  EXPECT_EQ(shell.Messages()[1].flags, ui::mb::kExclamation);
}

TEST_F(SelectionTest, HostFailureIsReported) {
  repo->SelectInTree(customer);
  // Customer is an element, so its first step up is the package lookup that is set to fail here.
  repo->FailNext("GetPackageByID", automation::Error(static_cast<int32_t>(0x80004005u), "Can't find matching ID"));
  shell.AnswerNext(ui::mb::kIdOk, "Error in GetPackagePertainingToSelection: Can't find matching ID");
  EXPECT_EQ(GetPackagePertainingToSelection(vs), nullptr);

  // With no model HostRepository gives null, and the error raised for it goes through the same
  // report.
  vs.CurrentModel.reset();
  shell.AnswerNext(ui::mb::kIdOk, "GetPackagePertainingToSelection");
  EXPECT_EQ(GetPackagePertainingToSelection(vs), nullptr);
}

TEST_F(SelectionTest, ResolutionStopsAtAMissingRecord) {
  vs.CurrentProjectGuid = "{old}";
  shell.AnswerNext(ui::mb::kIdOk, "SetLastSyncDoc");
  EXPECT_FALSE(ResolvePackageProject(vs, testing::kPackageA, true));
  // The new GUID is stored before the record is loaded, so it stays even though resolution fails.
  EXPECT_EQ(vs.CurrentPackageGuid, testing::kPackageA);
  EXPECT_EQ(vs.CurrentProject, nullptr);
}

}  // namespace
}  // namespace halyard
