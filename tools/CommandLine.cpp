/*
 * Holds what the tool's commands share: reading arguments, writing the dialog scripts that stand
 * for a user's clicks, finding packages and elements by name, and printing results.
 * CommandLine::Parse splits the arguments once, and MergeScenario turns the parsed options into
 * script text. The lookups accept partial paths and throw a std::runtime_error that lists the
 * candidates when a name fits more than one thing. RunDemoSteps takes the demo through its stages
 * by callbacks, so the caller supplies the work and this code the narration. The functions share
 * no changing state; what they need comes in through their parameters.
 */
#include <algorithm>
#include <fstream>
#include <functional>
#include <map>
#include <ostream>
#include <sstream>
#include <stdexcept>

#include "automation/Text.h"
#include "compare/HelperFuncs.h"
#include "hostside/BuildReport.h"
#include "hostside/DriftCheck.h"
#include "hostside/HostWork.h"
#include "hostside/ModelDocument.h"
#include "platform/PathText.h"
#include "standins/host/HostRepository.h"
#include "tools/Commands.h"

namespace halyard::host {

// Only names listed in switchNames stand alone; another --name takes the next argument as its
// value, even one that starts with dashes, and throws when there is none. The form --name=value is
// tried first, so it works for a switch name too but lands in options, which is one reason why Has
// looks in both places. For merge --synch both Shop, with synch not a switch, the command is
// merge, synch maps to both and Shop is positional.
CommandLine CommandLine::Parse(int argc, char** argv, const std::vector<std::string>& switchNames) {
  CommandLine line;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg.rfind("--", 0) == 0) {
      std::string name = arg.substr(2);
      auto eq = name.find('=');
      if (eq != std::string::npos) {
        line.options[name.substr(0, eq)] = name.substr(eq + 1);
        continue;
      }
      bool isSwitch = false;
      for (const auto& s : switchNames) isSwitch = isSwitch || s == name;
      if (isSwitch) {
        line.switches.push_back(name);
        continue;
      }
      if (i + 1 >= argc) throw std::runtime_error("option --" + name + " needs a value");
      line.options[name] = argv[++i];
    } else if (arg == "-h") {
      line.switches.push_back("help");
    } else if (line.command.empty()) {
      line.command = arg;
    } else {
      line.positional.push_back(arg);
    }
  }
  return line;
}

bool CommandLine::Has(const std::string& name) const {
  if (options.count(name)) return true;
  for (const auto& s : switches)
    if (s == name) return true;
  return false;
}

// The fallback stands in only for an option that was not given a value; --name= yields an empty
// string here, while Require refuses it.
std::string CommandLine::Get(const std::string& name, const std::string& fallback) const {
  auto it = options.find(name);
  return it == options.end() ? fallback : it->second;
}

std::string CommandLine::Require(const std::string& name) const {
  auto it = options.find(name);
  if (it == options.end() || it->second.empty()) throw std::runtime_error("--" + name + " is required");
  return it->second;
}

// The GUIDs in recorded are compared without regard to case. A package's own link flag and its
// record can disagree, and each mismatch has its own wording; linkOf is called only for a package
// that has both.
void PrintPackages(std::ostream& out, const standins::host::HostRepository& repository,
                   const std::vector<std::string>& recorded,
                   const std::function<std::string(const std::string& guid)>& linkOf) {
  auto print = [&](const standins::host::HostPackage& p, size_t depth) {
    bool hasRecord = false;
    for (const auto& g : recorded) hasRecord = hasRecord || automation::EqualsNoCase(g, p.guid);
    out << std::string(depth * 2, ' ') << p.name << "  " << p.guid;
    if (p.linked && hasRecord) out << "  linked to project " << linkOf(p.guid);
    else if (p.linked) out << "  (link flag set, no connection record here)";
    else if (hasRecord) out << "  (connection record, link flag clear)";
    out << "\n";
    return true;
  };
  for (const auto& root : repository.Roots()) standins::host::WalkPackages(*root, print);
}

void PrintWork(std::ostream& out, const hostside::HostWork& work, bool dryRun) {
  auto list = [&](const char* title, const std::vector<std::string>& items) {
    if (items.empty()) return;
    out << title << "\n";
    for (const auto& i : items) out << "  " << i << "\n";
  };
  list("Exported:", work.typesExported);
  list("Imported into the model:", work.typesImported);
  list("Synchronised:", work.typesSynchronised);
  list(dryRun ? "Still different after the run (as check will report it; bring it together in the model or the code):"
              : "Still different (as check reports it; bring it together in the model or the code):",
       work.stillDifferent);
  list(dryRun ? "Files the run would write:" : "Files written:", work.filesWritten);
  list("Left alone:", work.notes);
}

// Turns a comma-separated choice into one script line for each name: Discount,Order for lstExport
// gives check lstExport "Discount" and then check lstExport "Order". An empty choice or none gives
// no step at all, and all becomes a keyword without quotes.
std::string ChoiceSteps(const std::string& list, const std::string& choice) {
  if (choice.empty() || choice == "none") return {};
  if (choice == "all") return "  check " + list + " all\n";
  std::string steps;
  for (const auto& name : automation::Split(choice, ',')) steps += "  check " + list + " \"" + name + "\"\n";
  return steps;
}

// The value is lower-cased first, so Both works as well as both, and the map then gives the
// spelling used in the select step. The block for frmExportNewClass is added whether or not an
// export was asked for.
std::string MergeScenario(const CommandLine& line) {
  std::string synch = automation::ToLowerAscii(line.Get("synch", "none"));
  static const std::map<std::string, std::string> kSynch = {
      {"none", "None"}, {"forward", "Forward"}, {"reverse", "Reverse"}, {"both", "Both"}};
  if (!kSynch.count(synch)) throw std::runtime_error("--synch takes none, forward, reverse or both");
  std::string s = "dialog frmMergeProject\n  select cmbSynch " + kSynch.at(synch) + "\n";
  if (line.Has("ignore-locked")) s += "  toggle chkIgnoreLocked\n";
  s += ChoiceSteps("lstExport", line.Get("export", "none"));
  s += ChoiceSteps("lstImport", line.Get("import", "none"));
  s += "  press cmdRun\nend\ndialog frmExportNewClass\n  press cmdOK\nend\n";
  return s;
}

std::string LinkScenario(const std::string& project) {
  return "message ok \"Connect package\"\ndialog frmConnections\n  wait 1000\n  click ListViewTessaryPackages 0\n"
         "  click ListViewVSProjects \"" + project + "\"\n  wait 1000\n  press cmdConnect\nend\n";
}

// What the user would do in each dialog of the demo.
std::string DemoScenario(const std::string& buildWait) {
  // buildWait is spliced in between the dialog line and the last press, so it has to bring its own
  // indentation and closing line break, or be empty.
  return R"(# Link: pick the package's row and the project, connect.
dialog frmConnections
  wait 1000
  click ListViewTessaryPackages 0
  click ListViewVSProjects "Shop"
  wait 1000
  press cmdConnect
end
message ok "Connect package"

# Merge: synchronise both ways, export the class only the model has,
# import the class only the code has.
dialog frmMergeProject
  select cmbSynch Both
  check lstExport Discount
  check lstImport PaymentService
  press cmdRun
end
dialog frmExportNewClass
  press cmdOK
end

# Build: wait for the build to finish, look at the errors, close.
dialog frmBuildVSProject
)" + buildWait + R"(  press cmdClose
end
)";
}

std::string UnreadText(const hostside::UnreadFile& u) {
  return u.file + (u.line > 0 ? ":" + std::to_string(u.line) : std::string()) + " " + u.reason +
         "; what it declares may be missing from the comparison";
}

std::string IncompleteAnswer(const hostside::Analysis& a) {
  return "the answer is incomplete: " + std::to_string(a.unread.size()) + " source file(s) of project " + a.project +
         " could not be read (see above); mend them and check again";
}

// Maps the path of each regular file, relative to root, to its bytes, the shape PrintChanges
// compares. Binary mode keeps line endings as they are on disk, so a change in them alone still
// counts. A root that does not exist gives an empty map and no error.
std::map<std::string, std::string> SnapshotOf(const std::filesystem::path& root) {
  std::map<std::string, std::string> files;
  if (!std::filesystem::exists(root)) return files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    files[platform::GenericTextOf(std::filesystem::relative(entry.path(), root))] = text.str();
  }
  return files;
}

// Any severity other than error counts as a warning, and warnings alone still give kExitOk.
int PrintBuildReport(std::ostream& out, const std::vector<hostside::BuildMessage>& messages) {
  int errors = 0, warnings = 0;
  for (const auto& m : messages) (m.severity == "error" ? errors : warnings)++;
  // As compilers print them, so that editors and CI logs find the place.
  for (const auto& m : messages) {
    out << m.file << "(" << m.line << "): " << m.severity << ": " << m.text;
    if (!m.elementPath.empty()) out << " (in " << PathToDisplayName(m.elementPath) << ")";
    out << "\n";
  }
  out << (errors == 0 ? std::string("The build succeeded") : "The build found " + std::to_string(errors) + " error(s)")
      << (warnings ? " with " + std::to_string(warnings) + " warning(s)" : std::string()) << ".\n";
  return errors == 0 ? kExitOk : kExitDiffers;
}

void DemoSection(std::ostream& out, int number, const std::string& title, const std::string& what) {
  out << "\n==================================================================\n"
      << number << ". " << title << "\n   " << what << "\n"
      << "==================================================================\n";
}

namespace {

// A last line without a line break counts too: "a\nb" and "a\nb\n" are both 2 lines, and empty
// text is 0.
int CountLines(const std::string& text) {
  int n = 0;
  for (char c : text) n += c == '\n';
  return n + (!text.empty() && text.back() != '\n');
}

}  // namespace

// The first pass finds new and changed files, the second those that are gone, so a renamed file
// shows as one new and one removed.
void PrintChanges(std::ostream& out, const std::string& title, const std::map<std::string, std::string>& before,
                  const std::map<std::string, std::string>& after) {
  out << title << "\n";
  bool any = false;
  for (const auto& [name, text] : after) {
    auto old = before.find(name);
    if (old == before.end()) {
      out << "  new       " << name << " (" << CountLines(text) << " lines)\n";
      any = true;
    } else if (old->second != text) {
      out << "  changed   " << name << " (" << CountLines(old->second) << " -> " << CountLines(text) << " lines)\n";
      any = true;
    }
  }
  for (const auto& [name, text] : before)
    if (!after.count(name)) {
      out << "  removed   " << name << "\n";
      any = true;
    }
  if (!any) out << "  nothing\n";
}

// The order matters, as the merge works on the link made before it. The link has to answer -1 and
// the merge has to return true; otherwise a std::runtime_error ends the demo there, and
// calls.disconnect is not reached.
void RunDemoSteps(std::ostream& out, const DemoCalls& calls) {
  DemoSection(out, 1, "Start", "Visual Studio opens the Shop solution; the host loads its model and the add-in.");
  calls.start();
  out << "The add-in connected and answered \"Vantor\".\n";

  DemoSection(out, 2, "Link", "The package \"Shop\" is tied to the project \"Shop\" in the connections dialog.");
  int32_t linked = calls.link();
  out << "Vantor_Connect answered " << linked << (linked == -1 ? " (linked)" : " (not linked)") << ".\n";
  if (linked != -1) throw std::runtime_error("the link was not made");

  DemoSection(out, 3, "Merge",
              "The add-in compares the package with the project; the user exports Discount (only in the\n"
              "   model), imports PaymentService (only in the code) and synchronises the rest both ways.");
  hostside::HostWork merged;
  if (!calls.merge(merged)) throw std::runtime_error("the merge did not run");
  for (const auto& t : merged.typesExported) out << "exported: " << t << "\n";
  for (const auto& t : merged.typesImported) out << "imported into the model: " << t << "\n";
  for (const auto& t : merged.typesSynchronised) out << "synchronised: " << t << "\n";
  for (const auto& n : merged.notes) out << "left alone: " << n << "\n";

  DemoSection(out, 4, "Build", "The build dialog builds the project and lists its errors (Broken.cs has some).");
  calls.build();

  DemoSection(out, 5, "View code", "The host asks to see the code of the element Order.");
  std::string codeId;
  bool shown = calls.view("Order", codeId);
  out << "Vantor_View(" << codeId << ") answered " << (shown ? "yes" : "no") << ".\n";
  calls.shown();

  DemoSection(out, 6, "Disconnect", "The host unloads the add-in.");
  calls.disconnect();
  out << "Disconnected.\n";
}

std::shared_ptr<standins::host::HostElement> ElementNamed(const standins::host::HostPackage& package,
                                                          const std::string& name) {
  return hostside::ElementBelow(package, name);
}

// Takes a GUID in braces, a path from a root such as /Model/Shop, or a name or path that may start
// at any package. Returns null when nothing fits, and throws when several packages do and no
// single linked one settles it.
standins::host::HostPackagePtr PackageNamed(const standins::host::HostRepository& repository, const std::string& which) {
  if (!which.empty() && which.front() == '{') return repository.FindPackage(which);
  // "/A/B" starts at a root.
  bool fromRoot = !which.empty() && which.front() == '/';
  std::vector<std::string> parts = automation::Split(fromRoot ? which.substr(1) : which, '/');
  std::vector<standins::host::HostPackagePtr> matches;
  // A path of names may start at any package ("Shop/Model" as well as
  // "Model/Shop/Model"); a single name may sit anywhere.
  using standins::host::HostPackage;
  auto add = [&](HostPackage& p) {
    auto found = std::static_pointer_cast<HostPackage>(p.shared_from_this());
    if (std::find(matches.begin(), matches.end(), found) == matches.end()) matches.push_back(found);
  };
  // The packages that the path of names leads to from `from`, in the order
  // of a walk down the tree.
  auto follow = [&](HostPackage& from) {
    // depth counts from the package the walk starts at, so it also indexes parts. Returning true
    // goes on into the sub-packages, and false leaves that branch. For Shop/Model, Shop matches at
    // depth 0 and the walk goes down; Model at depth 1 is the last part, so it is added and the
    // branch ends.
    standins::host::WalkPackages(from, [&](HostPackage& p, size_t depth) {
      if (p.name != parts[depth]) return false;
      if (depth + 1 < parts.size()) return true;
      add(p);
      return false;
    });
  };
  for (const auto& root : repository.Roots()) {
    if (fromRoot) {
      follow(*root);
    } else {
      // Each package in turn down the tree, a package before its sub-packages.
      standins::host::WalkPackages(*root, [&](HostPackage& p, size_t) {
        follow(p);
        return true;
      });
    }
  }
  // Of packages with the same name, the one linked to a project is meant.
  if (matches.size() > 1) {
    std::vector<standins::host::HostPackagePtr> linked;
    for (const auto& m : matches)
      if (m->linked) linked.push_back(m);
    // Several linked packages are as ambiguous as none, so both cases go on to the error, which
    // lists every match.
    if (linked.size() == 1) return linked.front();
  }
  if (matches.size() > 1) {
    // Each one by the path that names it alone, so the user can pick one.
    std::map<const HostPackage*, std::string> pathOf;
    for (const auto& root : repository.Roots()) {
      std::vector<std::string> pathAt;  // of the package visited and those above it
      standins::host::WalkPackages(*root, [&](const HostPackage& p, size_t depth) {
        // A package is visited before those below it, so the entry at depth - 1 is its parent's
        // path. The resize drops deeper entries left from a branch visited earlier.
        pathAt.resize(depth + 1);
        pathAt[depth] = (depth ? pathAt[depth - 1] : std::string()) + "/" + p.name;
        for (const auto& m : matches)
          if (m.get() == &p) pathOf[&p] = pathAt[depth];
        return true;
      });
    }
    std::string candidates;
    for (const auto& m : matches) candidates += (candidates.empty() ? "" : ", ") + pathOf[m.get()] + " " + m->guid;
    throw std::runtime_error("more than one package is named " + which + " (" + candidates +
                             "); give its path of names from a root, or its GUID");
  }
  return matches.empty() ? nullptr : matches.front();
}

namespace {

// "Acme::Inventory::Product", "Acme/Inventory/Product", "Acme.Inventory.Product"
// -> {"Acme", "Inventory", "Product"}; none of the separators can be part of
// a name.
std::vector<std::string> NameParts(const std::string& text) {
  // A double colon is one separator, hence the extra step of i, while a single colon stays in the
  // name. Blank parts are dropped, so /Acme//Product gives Acme and Product, and empty text gives
  // an empty list.
  std::vector<std::string> parts(1);
  for (size_t i = 0; i < text.size(); ++i) {
    char c = text[i];
    bool colons = c == ':' && i + 1 < text.size() && text[i + 1] == ':';
    if (colons || c == '/' || c == '\\' || c == '.') {
      if (colons) ++i;
      parts.emplace_back();
    } else {
      parts.back() += c;
    }
  }
  std::vector<std::string> named;
  for (auto& p : parts)
    if (!automation::Trim(p).empty()) named.push_back(automation::Trim(p));
  return named;
}

// Compares the first tailCount parts of tail with the end of whole, so a caller can leave off the
// last part of tail. A count of 0 or above the size of whole gives false, which keeps the
// iterators into whole in range; tailCount must not exceed the size of tail.
bool EndsWithParts(const std::vector<std::string>& whole, const std::vector<std::string>& tail, size_t tailCount) {
  if (tailCount == 0 || tailCount > whole.size()) return false;
  return std::equal(tail.begin(), tail.begin() + static_cast<std::ptrdiff_t>(tailCount),
                    whole.end() - static_cast<std::ptrdiff_t>(tailCount));
}

}  // namespace

// Finds a type by its name or any tail of its path. A path that ends in a member leads to the type
// holding that member, and the code id returned is then the type's.
ViewTarget ElementAt(const standins::host::HostPackage& package, const std::string& text) {
  std::vector<std::string> parts = NameParts(text);
  if (parts.empty()) throw std::runtime_error("--element needs the name or the path of an element");
  std::vector<std::pair<std::string, std::string>> types, members;  // code id, type name
  try {
    auto doc = hostside::ParseModel(package.ExportText(), "package " + package.name);
    for (pugi::xml_node node : hostside::TypeNodes(doc->document_element())) {
      std::string path = GetElementPath(node);
      std::vector<std::string> placed = NameParts(PathToDisplayName(path));
      // Given Product.Apply, the type Acme::Inventory::Product fails this test, since its last two
      // parts are Inventory and Product. The next test leaves off Apply and matches Product, so
      // the type is kept as the home of a member; Apply itself is not looked up here.
      if (EndsWithParts(placed, parts, parts.size())) types.emplace_back(path, node.attribute("Name").value());
      else if (parts.size() > 1 && EndsWithParts(placed, parts, parts.size() - 1))
        members.emplace_back(path, node.attribute("Name").value());
    }
  } catch (const std::runtime_error&) {
    // a package whose document does not parse: names alone below
  }
  // A type whose path fits wins over a reading as a member, so Inventory.Product means the type
  // Product even where a type named Inventory exists.
  const auto& found = types.empty() ? members : types;
  if (found.size() > 1) {
    std::string list;
    for (const auto& [path, name] : found) list += (list.empty() ? "" : ", ") + PathToDisplayName(path);
    throw std::runtime_error("--element " + text + " names " + std::to_string(found.size()) +
                             " elements (" + list + "); give its whole path");
  }
  if (found.empty()) {
    // A single name that matched no type node may still be an element of the package; its code id
    // is then just # and the name, without any namespace before it.
    if (parts.size() == 1)
      if (auto element = ElementNamed(package, parts[0])) return {element, "#" + parts[0]};
    throw std::runtime_error("package " + package.name + " holds no element " + text +
                             " (give its name or its path as check prints it, such as Acme::Inventory::Product)");
  }
  const auto& [path, name] = found.front();
  hostside::ElementIndex index(package);
  auto element = index.Find(path);
  // The path comes first because names can repeat within a package; the bare name is tried only
  // when the index has no element for that path.
  if (!element) element = ElementNamed(package, name);
  if (!element) throw std::runtime_error("package " + package.name + " holds no element " + text);
  return {element, path};
}

}  // namespace halyard::host
