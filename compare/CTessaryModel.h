// CTessaryModel: the host package as a Model document.
//
// The host writes the connected package in the Model document vocabulary;
// this reader asks for that text, parses it and hands out its root.
//
//   vs.CurrentModel = std::make_shared<CTessaryModel>(vs);
//   vs.CurrentModel->Repository = repository;
//   if (vs.CurrentModel->LoadFromRunningTessary()) Compare(vs.CurrentModel->RootNode(), ...);
#pragma once

#include <memory>

#include <pugixml.hpp>

#include "addin/TessaryVS.h"
#include "automation/Object.h"

namespace halyard {

class CTessaryModel {
 public:
  explicit CTessaryModel(TessaryVS& vs) : vs_(vs) {}

  // The host's repository object.
  automation::ObjectPtr Repository;

  // The deepest element nesting a loaded model may have.
  static constexpr int kMaxModelDepth = 256;

  // LoadFromRunningTessary reads the package named by CurrentPackageGuid.
  // False when there is no CurrentModel (silently), when the host knows no
  // such package, when a host call fails, when the text does not parse or
  // nests elements more than kMaxModelDepth levels deep (each shown in a
  // box); the previous root then stays.
  bool LoadFromRunningTessary();

  // RootNode returns the root of the last successful load (an empty node
  // before the first). Valid until the next successful load.
  pugi::xml_node RootNode() const { return root_; }

 private:
  TessaryVS& vs_;
  // The document of the current load attempt.
  std::shared_ptr<pugi::xml_document> document_;
  // The document that holds root_ (kept when a later load fails).
  std::shared_ptr<pugi::xml_document> rootDocument_;
  pugi::xml_node root_;
};

}  // namespace halyard
