#include "hostside/Synchroniser.h"

#include <algorithm>
#include <stdexcept>

#include "addin/TessaryVSAddin.h"
#include "automation/Text.h"
#include "codemodel/CVSModel.h"
#include "compare/HelperFuncs.h"
#include "hostside/CSharpWriter.h"
#include "hostside/Exporter.h"
#include "hostside/FileLayer.h"
#include "hostside/HostContext.h"
#include "hostside/ModelDocument.h"

namespace halyard::hostside {

using standins::host::HostPackage;

void SynchroniseTypes(HostContext& host, HostPackage& package, const std::vector<std::string>& paths,
                      int32_t synchType, pugi::xml_document& contents, HostWork& work) {
  if (paths.empty() || synchType == 0) return;
  TessaryVS& vs = host.Addin().State();
  if (!vs.CurrentProject) throw std::runtime_error("the project is not reachable for synchronising");
  // Held here: the add-in's generation hook rebinds CurrentProject, which
  // would free the document this walk reads.
  std::shared_ptr<CVSModel> reader = vs.CurrentProject;
  reader->LoadCurrent();
  std::shared_ptr<pugi::xml_document> codeDoc = reader->Document();
  pugi::xml_node codeRoot = reader->RootNode();
  pugi::xml_node modelRoot = MaterialisedContents(package, contents);
  bool generationAllowed = false, generationAsked = false;
  for (const auto& path : paths) {
    // Types this merge has just exported or imported already agree.
    std::string shownPath = PathToDisplayName(path);
    if (std::find(work.typesExported.begin(), work.typesExported.end(), shownPath) != work.typesExported.end() ||
        std::find(work.typesImported.begin(), work.typesImported.end(), shownPath) != work.typesImported.end())
      continue;
    pugi::xml_node model = FindByPath(modelRoot, path);
    pugi::xml_node code = FindByPath(codeRoot, path);
    std::string shown = PathToDisplayName(path);
    // A type on one side only is brought over by export or import, not by
    // synchronising its values.
    if (!model || !code) continue;
    bool isEnum = (model && std::string(model.name()) == "Enum") || (code && std::string(code.name()) == "Enum");
    bool forward = synchType == 1 || (synchType == 3 && isEnum);
    bool reverse = synchType == 2 || synchType == 3;
    if (reverse && code) {
      std::vector<std::string> extra;
      if (synchType == 3 && model && isEnum) {
        // Both ways: each side gains the constants only the other has.
        std::vector<std::string> have = EnumConstants(code);
        for (const auto& c : EnumConstants(model))
          if (std::find(have.begin(), have.end(), c) == have.end()) extra.push_back(c);
      }
      pugi::xml_node copy;
      if (model) {
        copy = model.parent().insert_copy_after(code, model);
        model.parent().remove_child(model);
      } else {
        copy = EnsureNamespaces(modelRoot, SplitPath(path).namespaces).append_copy(code);
      }
      for (const auto& c : extra) copy.append_child("Attribute").append_attribute("Name") = c.c_str();
      model = copy;
      if (!(synchType == 3 && isEnum)) work.typesSynchronised.push_back(shown + " (model takes the code's values)");
    }
    if (forward && model) {
      if (!isEnum || !code) {
        work.notes.push_back(shown + ": only enumerations are rewritten in code; left as it is");
        continue;
      }
      automation::ObjectPtr element = reader->CodeIDToElement(path, code.child("GenFile").text().get());
      std::string file = code.child("GenFile").text().get();
      if (!element || file.empty()) {
        work.notes.push_back(shown + ": its declaration was not found in the code; left as it is");
        continue;
      }
      if (!generationAsked) {
        automation::ObjectPtr repo = host.RepositoryObject();
        std::string guid = package.guid;
        generationAllowed = host.Addin().Vantor_PreGenerate(repo, guid);
        generationAsked = true;
      }
      if (!generationAllowed) {
        work.notes.push_back(shown + ": generation was cancelled");
        continue;
      }
      int32_t first = element->GetObjectRef("StartPoint")->Get("Line").ToLong();
      int32_t last = element->GetObjectRef("EndPoint")->Get("Line").ToLong();
      std::string text = host.Ansi().FromAnsi(host.Files().ReadFile(file));
      std::vector<std::string> lines = automation::Split(automation::ReplaceAll(text, "\r\n", "\n"), '\n');
      if (first < 1 || last < first || static_cast<size_t>(last) > lines.size()) {
        work.notes.push_back(shown + ": its lines in " + file + " are out of range; left as it is");
        continue;
      }
      const std::string& startLine = lines[static_cast<size_t>(first - 1)];
      int depth = static_cast<int>(startLine.find_first_not_of(' ') == std::string::npos
                                       ? 0
                                       : startLine.find_first_not_of(' ') / 4);
      std::string access = code.child("Access").text().get();
      if (access == "Package") access = "internal";
      std::string replacement = EnumCode(GetLastPathPart(path), access, model, depth);
      std::vector<std::string> out(lines.begin(), lines.begin() + first - 1);
      for (const auto& l : automation::Split(automation::ReplaceAll(replacement, "\r\n", "\n"), '\n'))
        if (!l.empty()) out.push_back(l);
      out.insert(out.end(), lines.begin() + last, lines.end());
      WriteGenerated(host, package, file, Join(out, "\r\n"), work);
      work.typesSynchronised.push_back(shown + (synchType == 3 ? " (constants of both sides, in model and code)"
                                                               : " (code takes the model's values)"));
    }
  }
}

}  // namespace halyard::hostside
