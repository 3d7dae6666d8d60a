// Builds, the task list, and adding files to projects.
#include <algorithm>
#include <sstream>

#include <pugixml.hpp>

#include "automation/Text.h"
#include "standins/visualstudio/Loader.h"
#include "standins/visualstudio/internal/Instance.h"

namespace standins::vs {

using automation::EqualsNoCase;
using automation::Error;
using automation::MemberTable;
using automation::RequireArgs;

namespace {

class TaskItem : public Node<TaskItem> {
 public:
  TaskItem(std::shared_ptr<Instance> instance, BuildTask task, bool fromBuild)
      : Node(instance), task(std::move(task)), fromBuild(fromBuild) {}
  static const MemberTable<TaskItem>& Members() {
    static const auto table =
        MemberTable<TaskItem>()
            .Get("Priority", [](TaskItem& t, Args&) { return Variant(t.task.priority); })
            .Get("FileName", [](TaskItem& t, Args&) { return Variant(t.task.file); })
            .Get("Description", [](TaskItem& t, Args&) { return Variant(t.task.description); })
            .Get("Line", [](TaskItem& t, Args&) { return Variant(t.task.line); })
            .Get("Category", [](TaskItem& t, Args&) { return Variant(t.fromBuild ? "BuildCompile" : "User"); })
            .Get("SubCategory", [](TaskItem&, Args&) { return Variant(""); })
            .Get("Checked", [](TaskItem&, Args&) { return Bool(false); })
            .Get("Displayed", [](TaskItem&, Args&) { return Bool(true); })
            .Method("Navigate", [](TaskItem&, Args&) { return Variant(); });
    return table;
  }
  BuildTask task;
  bool fromBuild;
};

class TaskListObject : public Node<TaskListObject> {
 public:
  using Node::Node;
  static const MemberTable<TaskListObject>& Members() {
    static const auto table = MemberTable<TaskListObject>().Get("TaskItems", [](TaskListObject& t, Args&) {
      Instance& instance = t.GetInstance();
      std::vector<ObjectPtr> list;
      for (auto& task : instance.buildTasks) list.push_back(std::make_shared<TaskItem>(t.InstancePtr(), task, true));
      for (auto& task : instance.userTasks) list.push_back(std::make_shared<TaskItem>(t.InstancePtr(), task, false));
      return Variant(ObjectPtr(std::make_shared<ObjectList>(t.InstancePtr(), list, t.shared_from_this())));
    });
    return table;
  }
};

bool IsCSharpFile(const ProjectItem& item) { return automation::EndsWithNoCase(item.path, ".cs"); }

}  // namespace

ObjectPtr MakeTaskList(const std::shared_ptr<Instance>& instance) { return std::make_shared<TaskListObject>(instance); }

void RunBuild(Instance& instance, Project& project) {
  instance.buildTasks.clear();
  bool csharp = EqualsNoCase(project.kind, kind::kCSharpProject);
  for (ProjectItem* item : project.AllItems()) {
    if (item->IsFolder() || item->subProject) continue;
    if (!csharp || !IsCSharpFile(*item)) continue;
    bool found = false;
    std::string text = instance.SourceText(*item, &found);
    if (!found) {
      if (project.fromDisk)
        instance.buildTasks.push_back({priority::kHigh, item->path, 1,
                                       "Source file '" + item->path + "' could not be opened."});
      continue;
    }
    std::vector<std::pair<int32_t, std::string>> errors;
    if (item->parsed)
      errors = ParseCSharpItem(instance, *item, text);
    else
      errors = CSharpSyntaxErrors(text);
    for (auto& [line, description] : errors) instance.buildTasks.push_back({priority::kHigh, item->path, line, description});
    for (auto& [line, message] : CSharpWarnings(text))
      instance.buildTasks.push_back({priority::kMedium, item->path, line, "#warning: '" + message + "'"});
  }
  for (auto& task : project.buildTasks) instance.buildTasks.push_back(task);
}

void Instance::RefreshCode(ProjectItem& item) {
  if (!item.parsed) return;
  ParseCSharpItem(*this, item, SourceText(item));
}

namespace {

std::string RelativeToFolder(const std::string& folder, const std::string& path) {
  std::string f = automation::ReplaceAll(folder, "\\", "/");
  std::string p = automation::ReplaceAll(path, "\\", "/");
  if (!f.empty() && f.back() != '/') f += '/';
  if (!f.empty() && automation::StartsWithNoCase(p, f)) return p.substr(f.size());
  return {};
}

std::string DetectFormat(const pugi::xml_document& doc) {
  auto root = doc.document_element();
  if (std::string(root.name()) == "Project") return "msbuild";
  if (std::string(root.name()) == "VisualStudioProject")
    return root.attribute("ProjectType") && std::string(root.attribute("ProjectType").value()) == "Visual C++"
               ? "vcproj"
               : "2003";
  return {};
}

// Adds the file to the project file on disk; the file stays unchanged when
// it cannot be read as a project.
void AddToProjectFile(Instance& instance, Project& project, const std::string& relative) {
  if (project.fullName.empty() || !instance.files.Exists(project.fullName)) return;
  std::string bytes = instance.files.ReadFile(project.fullName);
  bool bom = false;
  std::string text = DecodeText(bytes, &bom);
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments,
                       pugi::encoding_utf8))
    Fail(kFail, "The project file cannot be read: " + project.fullName);
  std::string format = project.fileFormat.empty() ? DetectFormat(doc) : project.fileFormat;
  std::string windowsPath = automation::ReplaceAll(relative, "/", "\\");
  auto root = doc.document_element();
  if (format == "msbuild") {
    pugi::xml_node group;
    for (auto g : root.children("ItemGroup"))
      if (g.child("Compile")) group = g;
    if (!group) group = root.insert_child_after("ItemGroup", root.last_child().type() == pugi::node_element &&
                                                                     std::string(root.last_child().name()) == "Import"
                                                                 ? root.last_child().previous_sibling()
                                                                 : root.last_child());
    if (!group) group = root.append_child("ItemGroup");
    auto compile = group.append_child("Compile");
    compile.append_attribute("Include") = windowsPath.c_str();
  } else if (format == "2003") {
    auto include = root.first_child().child("Files").child("Include");
    if (!include) {
      auto files = root.first_child().child("Files");
      if (!files) files = root.first_child().append_child("Files");
      include = files.append_child("Include");
    }
    auto file = include.append_child("File");
    file.append_attribute("RelPath") = windowsPath.c_str();
    file.append_attribute("SubType") = "Code";
    file.append_attribute("BuildAction") = "Compile";
  } else if (format == "vcproj") {
    auto files = root.child("Files");
    if (!files) files = root.append_child("Files");
    files.append_child("File").append_attribute("RelativePath") = (".\\" + windowsPath).c_str();
  } else {
    Fail(kFail, "The project file has an unknown format: " + project.fullName);
  }
  std::ostringstream out;
  unsigned flags = pugi::format_default | (bom ? pugi::format_write_bom : 0u);
  doc.save(out, "  ", flags, pugi::encoding_utf8);
  instance.files.WriteFileAtomic(project.fullName, out.str());
}

}  // namespace

std::shared_ptr<ProjectItem> AddFileToProject(Project& project, const std::string& path) {
  Instance& instance = project.GetInstance();
  if (ProjectItem* existing = project.FindItemByPath(path))
    return std::static_pointer_cast<ProjectItem>(existing->shared_from_this());
  std::string relative = RelativeToFolder(project.folder, path);
  std::shared_ptr<ProjectItem> item;
  if (!relative.empty()) {
    item = std::static_pointer_cast<ProjectItem>(project.AddFile(relative).shared_from_this());
  } else {
    // A file outside the project folder: a linked item at the top.
    item = std::make_shared<ProjectItem>(project.InstancePtr(), platform::FileNameOf(path), path, kind::kPhysicalFile);
    item->project = std::static_pointer_cast<Project>(project.shared_from_this());
    project.items.push_back(item);
    project.ItemsChanged();
  }
  AddToProjectFile(instance, project, relative.empty() ? path : relative);
  if (project.fromDisk && EqualsNoCase(project.kind, kind::kCSharpProject) && IsCSharpFile(*item)) {
    item->parsed = true;
    instance.RefreshCode(*item);
  }
  return item;
}

}  // namespace standins::vs
