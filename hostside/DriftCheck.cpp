#include "hostside/DriftCheck.h"

#include <set>
#include <stdexcept>

#include "addin/HostCalls.h"
#include "codemodel/CVSModel.h"
#include "compare/CTessaryModel.h"
#include "compare/CXMLComparer.h"
#include "compare/HelperFuncs.h"
#include "hostside/HostContext.h"
#include "hostside/LinkedProject.h"
#include "vslink/Discovery.h"

namespace halyard::hostside {

Analysis Analyse(HostContext& host, const standins::host::HostPackage& package) {
  TessaryVS& vs = host.Addin().State();
  auto reader = ReachProject(host, package);
  if (!vs.CurrentModel || !vs.CurrentModel->LoadFromRunningTessary())
    throw std::runtime_error("the package's model could not be read");
  reader->LoadCurrent();
  CXMLComparer comparer(NewFilePathsOf(vs));
  ChangeList toCode = comparer.GetRequiredChanges(reader->RootNode(), vs.CurrentModel->RootNode());
  ChangeList toModel = comparer.GetRequiredChanges(vs.CurrentModel->RootNode(), reader->RootNode());
  Analysis a;
  std::set<std::string> seen;
  try {
    a.project = reader->Project->Get("Name").ToString();
    a.solution = reader->DTE->GetObjectRef("Solution")->Get("FullName").ToString();
  } catch (const automation::Error&) {
  }
  // A property's difference reads as the type and the property it concerns.
  auto differs = [&](const CChange& c) {
    if (!seen.insert(c.ElementPath).second) return;
    std::string type = PathToDisplayName(GetTypePath(c.ElementPath));
    std::string whole = PathToDisplayName(c.ElementPath);
    std::string property = whole.size() > type.size() + 2 ? whole.substr(type.size() + 2) : GetLastPathPart(c.ElementPath);
    a.differs.push_back(type.empty() ? whole : type + ": " + property);
  };
  for (const auto& c : toCode) {
    if (c->ChangeKind == CChange::SourceOnly) a.onlyInModel.push_back(PathToDisplayName(c->ElementPath));
    else if (c->ChangeKind == CChange::ValueDiffers) differs(*c);
  }
  for (const auto& c : toModel) {
    if (c->ChangeKind == CChange::SourceOnly) a.onlyInCode.push_back(PathToDisplayName(c->ElementPath));
    else if (c->ChangeKind == CChange::ValueDiffers) differs(*c);
  }
  return a;
}

}  // namespace halyard::hostside
