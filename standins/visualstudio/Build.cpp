// Builds, the task list, and adding files to projects.
#include <algorithm>
#include <cctype>
#include <sstream>
#include <vector>

#include <pugixml.hpp>

#include "platform/TextFile.h"
#include "platform/native/NativePlatform.h"

#include "automation/Text.h"
#include "automation/TreeWalk.h"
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
  // Only C# is read here; a build that said nothing of another project's
  // code would pass it as sound.
  if (!csharp && project.fromDisk)
    instance.buildTasks.push_back({priority::kMedium, project.fullName, 1,
                                   "This Visual Studio reads C# code only; the code of project '" + project.name +
                                       "' was not checked."});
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

// LinkedRelative: the way from `folder` to `path` through "..", as a
// project file names a file outside its folder; empty when the two share no
// root (another drive), where only the full path can name it.
std::string LinkedRelative(const std::string& folder, const std::string& path) {
  auto parts = [](const std::string& s) {
    std::vector<std::string> out;
    for (std::string& part : automation::Split(automation::ReplaceAll(s, "\\", "/"), '/'))
      if (!part.empty() || out.empty()) out.push_back(std::move(part));
    return out;
  };
  std::vector<std::string> from = parts(folder), to = parts(path);
  size_t same = 0;
  while (same < from.size() && same + 1 < to.size() && EqualsNoCase(from[same], to[same])) ++same;
  if (same == 0) return {};
  std::string relative;
  for (size_t i = same; i < from.size(); ++i) relative += "../";
  for (size_t i = same; i < to.size(); ++i) relative += to[i] + (i + 1 < to.size() ? "/" : "");
  return relative;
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

std::string XmlAttributeText(const std::string& value) {
  std::string out;
  for (char c : value) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '"') out += "&quot;";
    else out += c;
  }
  return out;
}

// The encoding a project file's declaration names, lower case ("" without).
std::string DeclaredEncoding(const pugi::xml_document& doc) {
  for (auto node : doc.children())
    if (node.type() == pugi::node_declaration) return automation::ToLowerAscii(node.attribute("encoding").value());
  return {};
}

// The start of the line holding text offset `at`.
size_t LineStart(const std::string& text, size_t at) {
  size_t nl = text.find_last_of('\n', at == 0 ? 0 : at - 1);
  return at == 0 || nl == std::string::npos ? 0 : nl + 1;
}

std::string LeadOf(const std::string& text, size_t lineStart) {
  size_t end = text.find_first_not_of(" \t", lineStart);
  return text.substr(lineStart, (end == std::string::npos ? text.size() : end) - lineStart);
}

// Where the closing tag of `container` starts in `text` (the text it was
// parsed from), or npos. Each element's closing tag is looked for from the
// root down, before what follows the element, so a copy of the tag in text
// after the root (which the parser ignores, as all after a NUL) is never
// taken.
size_t ClosingTagOf(const std::string& text, pugi::xml_node container) {
  std::vector<pugi::xml_node> chain;
  for (auto n = container; n && n.type() == pugi::node_element; n = n.parent()) chain.push_back(n);
  size_t limit = std::min(text.size(), text.find('\0'));
  for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
    for (auto next = it->next_sibling(); next; next = next.next_sibling())
      if (next.offset_debug() > 0) {
        limit = std::min(limit, static_cast<size_t>(next.offset_debug()));
        break;
      }
    // The whole name: "</Project" also begins "</ProjectGuid>".
    const std::string tag = std::string("</") + it->name();
    size_t at = text.rfind(tag, limit);
    while (at != std::string::npos && at + tag.size() < text.size() && text[at + tag.size()] != '>' &&
           !std::isspace(static_cast<unsigned char>(text[at + tag.size()])))
      at = at == 0 ? std::string::npos : text.rfind(tag, at - 1);
    if (at == std::string::npos || at < static_cast<size_t>(it->offset_debug())) return std::string::npos;
    limit = at;
  }
  return chain.empty() ? std::string::npos : limit;
}

// Adds the file to the project file on disk as a person editing it would:
// one line before the closing tag of the right group, indented as its items
// are, with the file's own line ends and encoding; every other byte stays.
// The file stays unchanged when it cannot be read as a project.
void AddToProjectFile(Instance& instance, Project& project, const std::string& relative);

std::pair<uint64_t, int64_t> ProjectFileStamp(Instance& instance, const Project& project) {
  auto stamp = instance.files.GetStamp(project.fullName);
  return stamp ? std::make_pair(stamp->size, stamp->modified) : std::make_pair(uint64_t{0}, int64_t{0});
}

// Items kept in memory for a project file that changed meanwhile are added
// again to what the file holds now, so neither side's change is lost.
void RebaseUnsavedItems(Instance& instance, Project& project) {
  std::vector<std::string> unsaved = std::move(project.fileEdit->unsaved);
  project.fileEdit.reset();
  for (const auto& relative : unsaved) AddToProjectFile(instance, project, relative);
}

void AddToProjectFile(Instance& instance, Project& project, const std::string& relative) {
  if (project.fullName.empty() || !instance.files.Exists(project.fullName)) return;
  platform::native::Windows1252 ansi;
  std::string windowsPath = XmlAttributeText(automation::ReplaceAll(relative, "/", "\\"));
  auto stampOf = [&] { return ProjectFileStamp(instance, project); };
  // Asked once: behind lent files every stamp is a call to another process.
  auto now = stampOf();
  if (project.fileEdit && project.fileEdit->stamp != now && !project.fileEdit->unsaved.empty()) {
    RebaseUnsavedItems(instance, project);
    now = stampOf();
  }
  if (project.fileEdit && project.fileEdit->stamp == now) {
    Project::FileEdit& edit = *project.fileEdit;
    platform::TextForm plain;
    plain.encoding = static_cast<platform::TextEncoding>(edit.encoding);
    bool lossless = true;
    std::string insert = platform::EncodeText(edit.before + windowsPath + edit.after, plain, ansi, &lossless);
    if (!lossless)
      Fail(kFail, "The file name " + relative + " cannot be written in the encoding of " + project.fullName);
    edit.bytes.insert(edit.at, insert);
    edit.at += insert.size();
    if (instance.options.deferProjectSaves) {
      edit.unsaved.push_back(relative);
      return;
    }
    instance.files.WriteFileAtomic(project.fullName, edit.bytes);
    edit.stamp = stampOf();
    return;
  }
  project.fileEdit.reset();
  std::string bytes = instance.files.ReadFile(project.fullName);
  platform::TextForm form = platform::DetectTextForm(bytes);
  std::string text = platform::DecodeText(bytes, form, ansi);
  pugi::xml_document doc;
  if (!doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments,
                       pugi::encoding_utf8))
    Fail(kFail, "The project file cannot be read: " + project.fullName);
  // Without a mark, the declaration decides: UTF-8 unless it names another.
  if (!form.byteOrderMark) {
    std::string declared = DeclaredEncoding(doc);
    form.encoding = declared.empty() || declared == "utf-8" ? platform::TextEncoding::kUtf8
                                                            : platform::TextEncoding::kAnsi;
    text = platform::DecodeText(bytes, form, ansi);
    doc.reset();
    doc.load_buffer(text.data(), text.size(), pugi::parse_default | pugi::parse_declaration | pugi::parse_comments,
                    pugi::encoding_utf8);
  }
  // The edit is placed by offsets in the decoded text; bytes that do not
  // decode and encode back as they are (not the encoding they claim) would
  // move it.
  if (platform::EncodeText(text, form, ansi) != bytes)
    Fail(kFail, "The project file is not in the encoding it names: " + project.fullName);
  std::string format = project.fileFormat.empty() ? DetectFormat(doc) : project.fileFormat;
  auto root = doc.document_element();
  pugi::xml_node container;
  std::string item, wrapOpen, wrapClose;
  if (format == "msbuild") {
    for (auto g : root.children("ItemGroup"))
      if (g.child("Compile")) container = g;
    item = "<Compile Include=\"" + windowsPath + "\" />";
    if (!container) {
      // A new group before the first Import, or at the end.
      container = root;
      wrapOpen = "<ItemGroup>";
      wrapClose = "</ItemGroup>";
    }
  } else if (format == "2003") {
    // The language element, found as the reader finds it: text or comments
    // before it are not it.
    container = root.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; })
                    .child("Files")
                    .child("Include");
    item = "<File RelPath = \"" + windowsPath + "\" SubType = \"Code\" BuildAction = \"Compile\" />";
  } else if (format == "vcproj") {
    container = root.child("Files");
    item = "<File RelativePath=\".\\" + windowsPath + "\"></File>";
  } else {
    Fail(kFail, "The project file has an unknown format: " + project.fullName);
  }
  if (!container) Fail(kFail, "The project file has no place for files: " + project.fullName);
  size_t at = std::string::npos;
  std::string lead;
  pugi::xml_node before = wrapOpen.empty() ? pugi::xml_node() : root.child("Import");
  if (before) {
    size_t import = static_cast<size_t>(before.offset_debug());  // the name, after its '<'
    if (import > 0 && text[import - 1] == '<') --import;
    at = LineStart(text, import);
    // Text before the Import on its line (the end of the group above) is kept.
    if (automation::Trim(text.substr(at, import - at)) != "") at = import;
  } else {
    size_t close = ClosingTagOf(text, container);
    if (close == std::string::npos) Fail(kFail, "The project file cannot be read: " + project.fullName);
    at = LineStart(text, close);
    // Text before the closing tag on its line (a one-line group) is kept.
    if (automation::Trim(text.substr(at, close - at)) != "") at = close;
  }
  pugi::xml_node last;
  for (auto c : container.children())
    if (c.type() == pugi::node_element) last = c;
  std::string unit = "  ";
  if (last && wrapOpen.empty()) {
    lead = LeadOf(text, LineStart(text, static_cast<size_t>(last.offset_debug())));
  } else {
    std::string outer = LeadOf(text, LineStart(text, static_cast<size_t>(container.offset_debug())));
    lead = outer + (outer.find('\t') != std::string::npos ? "\t" : unit);
  }
  std::string nl = form.newline;
  // Visual Studio .NET 2003 writes each attribute of a file on a line of
  // its own; a file whose entries look so gets the new one in that form.
  if (format == "2003" && last) {
    size_t from = static_cast<size_t>(last.offset_debug());
    size_t end = text.find('>', from);
    size_t attribute = text.find('\n', from);
    if (end != std::string::npos && attribute < end) {
      std::string inner = LeadOf(text, attribute + 1);
      item = "<File" + nl + inner + "RelPath = \"" + windowsPath + "\"" + nl + inner + "SubType = \"Code\"" + nl + inner +
             "BuildAction = \"Compile\"" + nl + lead + "/>";
    }
  }
  std::string added = wrapOpen.empty() ? lead + item + nl
                                       : lead + wrapOpen + nl + lead + unit + item + nl + lead + wrapClose + nl;
  if (at == LineStart(text, at) && at > 0 && text[at - 1] != '\n') added = nl + added;
  // Only the new lines are encoded; the bytes around them are the file's.
  platform::TextForm plain = form;
  plain.byteOrderMark = false;
  size_t byteAt = platform::EncodeText(text.substr(0, at), plain, ansi).size() + (form.byteOrderMark
      ? (form.encoding == platform::TextEncoding::kUtf8 ? 3u : 2u) : 0u);
  bool lossless = true;
  std::string insert = platform::EncodeText(added, plain, ansi, &lossless);
  if (!lossless) Fail(kFail, "The file name " + relative + " cannot be written in the encoding of " + project.fullName);
  std::string written = bytes.substr(0, byteAt) + insert + bytes.substr(byteAt);
  // What is written must read back, as the project's reader reads it, with
  // the new item: text a parser passes over (a broken declaration, an
  // attribute's value) must not take it.
  {
    std::string again = DecodeText(written);
    const std::string value = (format == "vcproj" ? ".\\" : "") + automation::ReplaceAll(relative, "/", "\\");
    pugi::xml_document check;
    bool found = false;
    if (check.load_buffer(again.data(), again.size(), pugi::parse_default, pugi::encoding_utf8) &&
        std::string(check.document_element().name()) == root.name()) {
      pugi::xml_node top = check.document_element();
      automation::WalkTree(top, [&](const pugi::xml_node& n, int) {
        for (const char* name : {"Include", "RelPath", "RelativePath"})
          found = found || (n.type() == pugi::node_element && value == n.attribute(name).value() &&
                            (format != "msbuild" || n.parent().parent() == top));
        return !found;
      });
    }
    if (!found) Fail(kFail, "The project file cannot be read: " + project.fullName);
  }
  instance.files.WriteFileAtomic(project.fullName, written);
  // The next file goes on the line after this one, the same way.
  if (wrapOpen.empty()) {
    size_t path = item.find(windowsPath);
    Project::FileEdit edit;
    edit.at = byteAt + insert.size();
    edit.before = lead + item.substr(0, path);
    edit.after = item.substr(path + windowsPath.size()) + nl;
    edit.encoding = static_cast<int>(form.encoding);
    edit.bytes = std::move(written);
    edit.stamp = stampOf();
    if (added.rfind(nl, 0) != 0) project.fileEdit = std::move(edit);
  }
}

}  // namespace

void SaveProjectFile(Instance& instance, Project& project) {
  if (!project.fileEdit || project.fileEdit->unsaved.empty()) return;
  if (project.fileEdit->stamp != ProjectFileStamp(instance, project)) {
    RebaseUnsavedItems(instance, project);
    if (!project.fileEdit || project.fileEdit->unsaved.empty()) return;
  }
  instance.files.WriteFileAtomic(project.fullName, project.fileEdit->bytes);
  project.fileEdit->stamp = ProjectFileStamp(instance, project);
  project.fileEdit->unsaved.clear();
}

void SaveProjectFiles(Instance& instance) {
  if (!instance.solution) return;
  for (Project* project : instance.solution->AllProjects()) SaveProjectFile(instance, *project);
}

std::shared_ptr<ProjectItem> AddFileToProject(Project& project, const std::string& path) {
  Instance& instance = project.GetInstance();
  if (ProjectItem* existing = project.FindItemByPath(path))
    return std::static_pointer_cast<ProjectItem>(existing->shared_from_this());
  bool viewWasBuilt = project.builtStamp == project.viewStamp;
  std::string relative = RelativeToFolder(project.folder, path);
  std::shared_ptr<ProjectItem> item;
  if (!relative.empty()) {
    item = std::static_pointer_cast<ProjectItem>(project.AddFile(relative).shared_from_this());
  } else {
    item = std::static_pointer_cast<ProjectItem>(project.AddLinkedFile(path).shared_from_this());
  }
  std::string named = relative.empty() ? LinkedRelative(project.folder, path) : relative;
  AddToProjectFile(instance, project, named.empty() ? path : named);
  if (project.fromDisk && EqualsNoCase(project.kind, kind::kCSharpProject) && IsCSharpFile(*item)) {
    item->parsed = true;
    instance.RefreshCode(*item);
  }
  // One file more need not rebuild the whole project's code view.
  if (viewWasBuilt) AppendToCodeView(project, *item);
  return item;
}

}  // namespace standins::vs
