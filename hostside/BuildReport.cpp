#include "hostside/BuildReport.h"

#include <map>

#include "addin/HelperFuncs.h"
#include "hostside/RepositoryPaths.h"
#include "vslink/Navigation.h"

namespace halyard::hostside {

namespace {

using automation::ObjectPtr;
using automation::Variant;

bool IsType(int32_t kind) { return kind == 1 || kind == 8 || kind == 10 || kind == 11 || kind == 39; }

bool Holds(const ObjectPtr& e, int32_t line) {
  return e->GetObjectRef("StartPoint")->Get("Line").ToLong() <= line &&
         line <= e->GetObjectRef("EndPoint")->Get("Line").ToLong();
}

// The innermost type, and its member, among `elements` that holds `line`.
std::string PathAt(const ObjectPtr& elements, int32_t line, const std::string& prefix, bool inType) {
  std::string found;
  automation::ForEachItem(elements, [&](const Variant& v) {
    if (!found.empty()) return;
    ObjectPtr e = v.ToObject();
    int32_t kind = e->Get("Kind").ToLong();
    if (kind == 5) {
      std::string inner = PathAt(e->GetObjectRef("Members"), line, prefix + "@" + e->Get("Name").ToString(), false);
      if (!inner.empty()) found = inner;
      return;
    }
    bool member = inType && (kind == 2 || kind == 3 || kind == 4);
    if (!IsType(kind) && !member) return;
    if (!Holds(e, line)) return;
    if (member) {
      found = prefix + (kind == 2 ? "%" : "$") + e->Get("Name").ToString();
      return;
    }
    std::string path = prefix + "#" + e->Get("Name").ToString();
    std::string inner = PathAt(e->GetObjectRef("Members"), line, path, true);
    found = inner.empty() ? path : inner;
  });
  return found;
}

}  // namespace

std::vector<BuildMessage> BuildMessagesOf(const ObjectPtr& dte, const ObjectPtr& project,
                                          const std::string& solutionFolder) {
  std::vector<BuildMessage> messages;
  ObjectPtr taskList = dte->GetObjectRef("Windows")
                           ->GetObjectRef("Item", {Variant("{4A9B7E51-AA16-11D0-A8C5-00A0C921A4D2}")})
                           ->GetObjectRef("Object");
  std::map<std::string, ObjectPtr> codeOf;  // each file's code model, read once
  automation::ForEachItem(taskList->GetObjectRef("TaskItems"), [&](const Variant& v) {
    ObjectPtr item = v.ToObject();
    int32_t priority = item->Get("Priority").ToLong();
    std::string file = item->Get("FileName").ToString();
    if (file.empty() || (priority != 3 && priority != 2)) return;
    BuildMessage m;
    m.severity = priority == 3 ? "error" : "warning";
    m.file = PathInSolution(file, solutionFolder);
    m.line = item->Get("Line").ToLong();
    m.text = item->Get("Description").ToString();
    // Naming the element is a help: a file the project's code model does
    // not answer for leaves it out.
    try {
      auto known = codeOf.find(file);
      if (known == codeOf.end()) {
        ObjectPtr code;
        if (project)
          if (ObjectPtr projectItem = FindProjectItemByPath(project->GetObjectRef("ProjectItems"), file)) {
            Variant model = projectItem->Get("FileCodeModel");
            if (model.IsObject()) code = model.ToObject();
          }
        known = codeOf.emplace(file, code).first;
      }
      if (known->second) m.elementPath = PathAt(known->second->GetObjectRef("CodeElements"), m.line, "", false);
    } catch (const automation::Error& e) {
      // A Visual Studio that went away is no file without a code model:
      // the report would be short of what it says.
      if (IsDisconnect(e)) throw;
    }
    messages.push_back(std::move(m));
  });
  return messages;
}

}  // namespace halyard::hostside
