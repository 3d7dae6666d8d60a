/*
 * Receives the host's calls, answers the menu queries and clicks, and forwards the
 * code-synchronisation calls to the event procedures with the one TessaryVS state they share.
 * Tessary_Connect has to succeed first: it creates the model that the menu state reads and, on
 * newer hosts, the TeamLink that extends the menus and hears about context and tab changes. Native
 * clients reach the same members by name through AddinObject, whose table converts the argument
 * slots, calls the add-in and writes by-reference values back. That object can outlive the add-in,
 * so the destructor detaches it.
 */
#include "addin/TessaryVSAddin.h"

#include <deque>
#include <vector>

#include "addin/Events.h"
#include "addin/HelperFuncs.h"
#include "addin/ProjectConnections.h"
#include "addin/StringIDs.h"
#include "addin/Version.h"
#include "addin/frmAbout.h"
#include "automation/NameArray.h"
#include "compare/CTessaryModel.h"
#include "worklink/TeamLink.h"

namespace halyard {

using automation::Args;
using automation::ObjectPtr;
using automation::Variant;

namespace {

// The lowest version accepted: 784 is refused, 785 is served.
constexpr int32_t kLowestHostVersion = 785;
// Hosts above this version offer work items.
constexpr int32_t kLastHostWithoutWorkItems = 792;

constexpr const char* kHelpFileName = "Halyard.chm";
constexpr int32_t kHelpContext = 15;  // HH_HELP_CONTEXT
// The host's own help request opens this topic, while the Help entry of the add-in's menu opens
// kHelpTopicMenu.
constexpr int32_t kHelpTopicGeneral = 1;
constexpr int32_t kHelpTopicMenu = 1000;

// An error while reading the version is not trapped here. Tessary_Connect turns it into an empty
// answer; the menu members let it pass to their caller.
int32_t HostVersion(const ObjectPtr& repository) {
  return automation::ObjectOf(Variant(repository))->Get("LibraryVersion").ToLong();
}

// The comparison is case-sensitive, and a location other than these two gets the full menu.
bool IsContextLocation(const std::string& location) { return location == "TreeView" || location == "Diagram"; }

void ShowNeedsNewerHost(ui::Shell& shell) {
  ShowMessage(shell, GetResString(StringIDs::NeedsNewerHost), ui::mb::kCritical);
}

}  // namespace

// The help file's path is fixed here, so a later change to the module folder does not move it.
TessaryVSAddin::TessaryVSAddin(platform::Platform& os, ui::Shell& shell)
    : state_(os, shell), helpFile_(platform::JoinPath(os.moduleFolder, kHelpFileName)) {}

// --- frame members ------------------------------------------------------------

void TessaryVSAddin::Tessary_ShowHelp(ObjectPtr&, std::string&, std::string, std::string) {
  // The host's arguments are ignored; the add-in's own help file and general topic are shown
  // whatever was asked for.
  state_.os.help.ShowHelp(helpFile_, kHelpContext, kHelpTopicGeneral);
}

// Answers one menu level per call. An empty MenuName asks for the top entry, and a name asks for
// the entries below it, with the add-in's own entries ahead of those from the TeamLink.
Variant TessaryVSAddin::Tessary_GetMenuItems(ObjectPtr& Repository, std::string& Location, std::string& MenuName) {
  // A host that is too old sees the first 15 characters of the message followed by "..." as its
  // menu entry, instead of an error.
  if (HostVersion(Repository) < kLowestHostVersion)
    return Variant(GetResString(StringIDs::NeedsNewerHost).substr(0, 15) + "...");
  EnsureUtility(state_);

  const std::string visualStudio = GetResString(StringIDs::MenuVisualStudio);
  std::vector<std::string> own;
  if (MenuName.empty()) {
    // A context location gets the bare string, other locations an array holding that one entry.
    // Both return before the TeamLink is asked, so it adds nothing at this level.
    if (IsContextLocation(Location)) return Variant(visualStudio);
    return automation::StringArray({visualStudio}, 0);
  }
  if (MenuName == visualStudio) {
    own.push_back(GetResString(StringIDs::MenuViewConnections));
    // A context menu gets only the connections entry; elsewhere there are four entries, counting
    // the "-".
    if (!IsContextLocation(Location)) {
      own.push_back("-");
      own.push_back(GetResString(StringIDs::MenuHelp));
      own.push_back(GetResString(StringIDs::MenuAbout));
    }
  }

  Variant linked;
  // The TeamLink's top level is shown inside the Visual Studio menu, so that menu's name is passed
  // as an empty string. Names of deeper menus go through unchanged.
  if (teamLink_) linked = teamLink_->GetTeamMenuItems(Repository, Location, MenuName == visualStudio ? "" : MenuName);
  // An empty Variant stands for "no entries". It is also the answer when neither side has an entry
  // for this menu.
  if (linked.IsEmpty()) return own.empty() ? Variant() : automation::StringArray(own, 0);
  for (std::string& entry : automation::NamesOf(linked)) own.push_back(std::move(entry));
  return automation::StringArray(own, 0);
}

void TessaryVSAddin::Tessary_GetMenuState(ObjectPtr& Repository, std::string& Location, std::string& MenuName,
                                          std::string& ItemName, bool& IsEnabled, bool& IsChecked) {
  // The two flags keep the values the caller passed in.
  if (HostVersion(Repository) < kLowestHostVersion) return;
  EnsureUtility(state_);
  if (ItemName == GetResString(StringIDs::MenuViewConnections)) {
    // The model exists only between Tessary_Connect and Tessary_Disconnect. Outside that time the
    // query raises error 91, and nothing here traps it.
    if (!state_.CurrentModel) throw automation::Error::Standard(automation::errors::kObjectNotSet);
    // The setting is read from the repository stored at connect time, not from the one passed to
    // this call.
    IsEnabled = automation::ObjectOf(Variant(state_.CurrentModel->Repository))->Get("ConnectionsEnabled").ToBool();
  }
  // The TeamLink is asked last, so a flag it sets stands over the one set above. The menu name is
  // translated in the same way as in Tessary_GetMenuItems.
  if (!MenuName.empty() && teamLink_) {
    const std::string asked = MenuName == GetResString(StringIDs::MenuVisualStudio) ? std::string() : MenuName;
    teamLink_->GetTeamMenuState(Repository, Location, asked, ItemName, IsEnabled, IsChecked);
  }
}

// Answers "Vantor" on success and an empty string on failure. Only the version refusal shows a
// message; an automation error is turned into the empty answer silently.
std::string TessaryVSAddin::Tessary_Connect(ObjectPtr& Repository) {
  try {
    const int32_t version = HostVersion(Repository);
    if (version < kLowestHostVersion) {
      ShowNeedsNewerHost(state_.shell);
      return {};
    }
    // Versions 785 to 792 connect without a TeamLink; from 793 on one is tried.
    if (version > kLastHostWithoutWorkItems) {
      auto link = std::make_shared<TeamLink>(state_.os, state_.shell);
      // The link is kept only when it accepts the repository. A refusal does not stop the add-in
      // itself from connecting.
      if (link->OnConnect(Repository)) teamLink_ = link;
    }
    EnsureUtility(state_);
    auto model = std::make_shared<CTessaryModel>(state_);
    // The repository is set before the model becomes current, so the shared state does not hold a
    // model without one.
    model->Repository = Repository;
    state_.CurrentModel = model;
    return "Vantor";
  } catch (const automation::Error&) {
    return {};
  }
}

// There is no version check, so a host that is too old can still ask which add-in it has loaded.
Variant TessaryVSAddin::VantorLink_Version(ObjectPtr&) { return Variant(ModuleVersion{}.ToString()); }

void TessaryVSAddin::Tessary_MenuClick(ObjectPtr& Repository, std::string& Location, std::string MenuName,
                                       std::string ItemName) {
  if (HostVersion(Repository) < kLowestHostVersion) {
    ShowNeedsNewerHost(state_.shell);
    return;
  }
  EnsureUtility(state_);
  // The TeamLink sees the click first, with the menu name unchanged, and a true answer means it
  // has dealt with it.
  if (teamLink_ && teamLink_->OnTeamMenuClick(Repository, Location, MenuName, ItemName)) return;
  // An entry with the same text in another menu is not the add-in's and is ignored.
  if (MenuName != GetResString(StringIDs::MenuVisualStudio)) return;
  if (ItemName == GetResString(StringIDs::MenuViewConnections)) {
    ShowProjectConnections(state_);
  } else if (ItemName == GetResString(StringIDs::MenuHelp)) {
    state_.os.help.ShowHelp(helpFile_, kHelpContext, kHelpTopicMenu);
  } else if (ItemName == GetResString(StringIDs::MenuAbout)) {
    frmAbout about(state_.shell);
    about.ShowIt(Repository);
  }
}

void TessaryVSAddin::Tessary_OnContextItemChanged(ObjectPtr& Repository, std::string& Guid, int32_t& ot) {
  // There is no link before a successful connect or on a host without work items, and the notice
  // is then dropped.
  if (teamLink_) teamLink_->OnContextItemChanged(Repository, Guid, ot);
}

void TessaryVSAddin::Tessary_OnTabClose(ObjectPtr& Repository, std::string& TabName) {
  if (teamLink_) teamLink_->OnTabClose(Repository, TabName);
}

// This clears the model as well, so the state of the connections entry cannot be asked for again
// until the next Tessary_Connect. The running-object utility is recreated by the next
// EnsureUtility.
void TessaryVSAddin::Tessary_Disconnect() { state_.Release(); }

// --- code-synchronisation events ------------------------------------------------

Variant TessaryVSAddin::Vantor_Merge(ObjectPtr& Repository, std::string& PackageGuid, Variant& SynchObjects,
                                     Variant& SynchType, Variant& ExportObjects, Variant& ExportFiles,
                                     Variant& ImportFiles, Variant& IgnoreLocked, std::string& Language) {
  // Vantor_Merge and Vantor_MergeEx run the same event. The null pointer stands for ImportObjects,
  // the one parameter this shorter form lacks.
  events::MergeParameters out{SynchObjects, SynchType, ExportObjects, ExportFiles,
                              nullptr,      ImportFiles, IgnoreLocked,  Language};
  return events::Vantor_MergeEx(state_, Repository, PackageGuid, out);
}

void TessaryVSAddin::Vantor_BuildProject(ObjectPtr& Repository, std::string& PackageGuid) {
  // The event traps and reports automation errors itself, so this forward needs no handler.
  events::Vantor_BuildProject(state_, Repository, PackageGuid);
}

Variant TessaryVSAddin::Vantor_PreMerge(ObjectPtr& Repository, std::string& PackageGuid) {
  return events::Vantor_PreMerge(state_, Repository, PackageGuid);
}

Variant TessaryVSAddin::Vantor_PostMerge(ObjectPtr& Repository, std::string& PackageGuid) {
  return events::Vantor_PostMerge(state_, Repository, PackageGuid);
}

bool TessaryVSAddin::Vantor_PreGenerate(ObjectPtr& Repository, std::string& PackageGuid) {
  return events::Vantor_PreGenerate(state_, Repository, PackageGuid);
}

bool TessaryVSAddin::Vantor_PostGenerate(ObjectPtr& Repository, std::string& PackageGuid, std::string& FilePath,
                                         std::string& FileContents) {
  return events::Vantor_PostGenerate(state_, Repository, PackageGuid, FilePath, FileContents);
}

bool TessaryVSAddin::Vantor_View(ObjectPtr& Repository, std::string& PackageGuid, std::string& CodeID) {
  return events::Vantor_View(state_, Repository, PackageGuid, CodeID);
}

int32_t TessaryVSAddin::Vantor_Connect(ObjectPtr& Repository, int32_t& PackageID, std::string& PackageGuid) {
  // The answer is a number, -1 for linked and 0 for not linked. The package identifier goes on by
  // value, so the caller's copy does not change.
  return events::Vantor_Connect(state_, Repository, PackageID, PackageGuid);
}

bool TessaryVSAddin::Vantor_Disconnect(ObjectPtr& Repository, std::string& PackageGuid) {
  return events::Vantor_Disconnect(state_, Repository, PackageGuid);
}

std::string TessaryVSAddin::Vantor_NewClass(ObjectPtr& Repository, std::string& PackageGuid, std::string& CodeID,
                                            std::string& Language) {
  return events::Vantor_NewClass(state_, Repository, PackageGuid, CodeID, Language);
}

void TessaryVSAddin::Vantor_RunExe(ObjectPtr& r, std::string& PackageGuid) {
  events::Vantor_RunExe(state_, r, PackageGuid);
}

Variant TessaryVSAddin::Vantor_GetProperty(ObjectPtr& r, std::string& PackageGuid, std::string& PropertyName) {
  return events::Vantor_GetProperty(state_, r, PackageGuid, PropertyName);
}

Variant TessaryVSAddin::Vantor_PreReverse(ObjectPtr& Repository, std::string& PackageGuid, Variant& FilePaths) {
  return events::Vantor_PreReverse(state_, Repository, PackageGuid, FilePaths);
}

Variant TessaryVSAddin::Vantor_GetConnectedPackages(ObjectPtr& Repository) {
  return events::Vantor_GetConnectedPackages(state_, Repository);
}

Variant TessaryVSAddin::Vantor_MergeEx(ObjectPtr& Repository, std::string& PackageGuid, Variant& SynchObjects,
                                       Variant& SynchType, Variant& ExportObjects, Variant& ExportFiles,
                                       Variant& ImportObjects, Variant& ImportFiles, Variant& IgnoreLocked,
                                       std::string& Language) {
  events::MergeParameters out{SynchObjects, SynchType,   ExportObjects, ExportFiles, &ImportObjects,
                              ImportFiles,  IgnoreLocked, Language};
  return events::Vantor_MergeEx(state_, Repository, PackageGuid, out);
}

// --- late-bound form --------------------------------------------------------------

// The add-in's members by name, for native clients. Each member converts
// its slots to the interface's parameter types, calls the add-in and
// writes the by-reference parameters back into the caller's slots.
class AddinObject : public automation::Dispatchable<AddinObject> {
 public:
  // The pointer is borrowed: the add-in owns this object through object_, not the other way round.
  explicit AddinObject(TessaryVSAddin* addin) : addin_(addin) {}
  static const automation::MemberTable<AddinObject>& Members();
  // From here on each member called by name fails with kServerUnavailable, because they all go
  // through Addin().
  void Detach() { addin_ = nullptr; }

  TessaryVSAddin& Addin() const {
    // The add-in instance is gone: the object no longer serves.
    if (!addin_) throw automation::Error::Standard(automation::errors::kServerUnavailable);
    return *addin_;
  }

 private:
  TessaryVSAddin* addin_;
};

namespace {

// By-reference slots of one call.
class Slots {
 public:
  // The argument count is checked before a slot is read.
  Slots(Args& args, size_t count) : args_(args) { automation::RequireArgs(args, count); }

  // An Empty or Null slot becomes a null pointer instead of a conversion attempt. Take each index
  // once: a second call would make a second copy, and the later copy would win at write-back.
  ObjectPtr& Object(size_t i) {
    const Variant& v = args_[i];
    objects_.push_back({i, (v.IsEmpty() || v.IsNull()) ? nullptr : v.ToObject()});
    return objects_.back().value;
  }
  std::string& String(size_t i) {
    strings_.push_back({i, args_[i].ToString()});
    return strings_.back().value;
  }
  // For parameters the interface takes by value: no copy is recorded, so the caller's slot stays
  // as it was.
  std::string Value(size_t i) const { return args_[i].ToString(); }
  bool& Bool(size_t i) {
    bools_.push_back({i, args_[i].ToBool()});
    return bools_.back().value;
  }
  int32_t& Long(size_t i) {
    longs_.push_back({i, args_[i].ToLong()});
    return longs_.back().value;
  }
  // Variant parameters refer straight to the caller's slot, so changes show at once and need no
  // write-back.
  Variant& Any(size_t i) { return args_[i]; }

  // Writes every by-reference parameter back into its slot.
  void WriteBack() {
    for (auto& s : objects_) args_[s.index] = Variant(s.value);
    // The slot takes the parameter's type, even if the member changed nothing: a Long 5 passed for
    // a string comes back as the text "5".
    for (auto& s : strings_) args_[s.index] = Variant(s.value);
    for (auto& s : bools_) args_[s.index] = Variant(s.value);
    for (auto& s : longs_) args_[s.index] = Variant(s.value);
  }

 private:
  template <class T>
  struct Slot {
    // The position in args_ that the value came from and returns to.
    size_t index;
    T value;
  };
  Args& args_;
  // Deques keep the references handed out valid as more slots are taken.
  std::deque<Slot<ObjectPtr>> objects_;
  // Tessary_GetMenuState takes three strings in one call; a growing vector could move the first
  // while its reference is already in use.
  std::deque<Slot<std::string>> strings_;
  std::deque<Slot<bool>> bools_;
  std::deque<Slot<int32_t>> longs_;
};

// Runs `call` on the slots and writes the by-reference parameters back,
// also when the member fails part way.
template <class F>
Variant WithSlots(Args& args, size_t count, F call) {
  Slots slots(args, count);
  struct WriteBackOnExit {
    Slots& s;
    // Runs after the result has been built, and also while an exception unwinds. The slots object
    // is declared earlier and so is still alive. If a conversion fails part way, only the slots
    // already converted are written.
    ~WriteBackOnExit() { s.WriteBack(); }
  } writeBack{slots};
  return call(slots);
}

using Self = AddinObject;

}  // namespace

const automation::MemberTable<AddinObject>& AddinObject::Members() {
  // Built once, on the first call, and shared by all instances. That works because the handlers
  // capture nothing and receive the object as an argument.
  static const auto table = automation::MemberTable<AddinObject>()
      .Method("Tessary_ShowHelp", [](Self& o, Args& a) {
        return WithSlots(a, 4, [&](Slots& s) {
          // C++ does not fix the order in which these arguments are evaluated. That does no harm,
          // because each slot records its own index. Here and in Tessary_MenuClick, Value matches
          // the two parameters taken by value.
          o.Addin().Tessary_ShowHelp(s.Object(0), s.String(1), s.Value(2), s.Value(3));
          return Variant();
        });
      })
      .Method("Tessary_GetMenuItems", [](Self& o, Args& a) {
        return WithSlots(a, 3, [&](Slots& s) { return o.Addin().Tessary_GetMenuItems(s.Object(0), s.String(1), s.String(2)); });
      })
      .Method("Tessary_GetMenuState", [](Self& o, Args& a) {
        return WithSlots(a, 6, [&](Slots& s) {
          // The two flags are the real answer of this member; they reach the caller only through
          // write-back.
          o.Addin().Tessary_GetMenuState(s.Object(0), s.String(1), s.String(2), s.String(3), s.Bool(4), s.Bool(5));
          return Variant();
        });
      })
      .Method("Tessary_Connect", [](Self& o, Args& a) {
        return WithSlots(a, 1, [&](Slots& s) { return Variant(o.Addin().Tessary_Connect(s.Object(0))); });
      })
      .Method("VantorLink_Version", [](Self& o, Args& a) {
        return WithSlots(a, 1, [&](Slots& s) { return o.Addin().VantorLink_Version(s.Object(0)); });
      })
      .Method("Tessary_MenuClick", [](Self& o, Args& a) {
        return WithSlots(a, 4, [&](Slots& s) {
          o.Addin().Tessary_MenuClick(s.Object(0), s.String(1), s.Value(2), s.Value(3));
          return Variant();
        });
      })
      .Method("Vantor_Merge", [](Self& o, Args& a) {
        return WithSlots(a, 9, [&](Slots& s) {
          // The slot order follows the interface: six Variants in slots 2 to 7 and the language in
          // slot 8.
          return o.Addin().Vantor_Merge(s.Object(0), s.String(1), s.Any(2), s.Any(3), s.Any(4), s.Any(5), s.Any(6),
                                        s.Any(7), s.String(8));
        });
      })
      .Method("Vantor_BuildProject", [](Self& o, Args& a) {
        return WithSlots(a, 2, [&](Slots& s) {
          o.Addin().Vantor_BuildProject(s.Object(0), s.String(1));
          return Variant();
        });
      })
      .Method("Vantor_PreMerge", [](Self& o, Args& a) {
        return WithSlots(a, 2, [&](Slots& s) { return o.Addin().Vantor_PreMerge(s.Object(0), s.String(1)); });
      })
      .Method("Vantor_PostMerge", [](Self& o, Args& a) {
        return WithSlots(a, 2, [&](Slots& s) { return o.Addin().Vantor_PostMerge(s.Object(0), s.String(1)); });
      })
      .Method("Vantor_PreGenerate", [](Self& o, Args& a) {
        return WithSlots(a, 2, [&](Slots& s) { return Variant(o.Addin().Vantor_PreGenerate(s.Object(0), s.String(1))); });
      })
      .Method("Vantor_PostGenerate", [](Self& o, Args& a) {
        return WithSlots(a, 4, [&](Slots& s) {
          // The file path and contents are by-reference slots, so whatever the event changes in
          // them reaches the client.
          return Variant(o.Addin().Vantor_PostGenerate(s.Object(0), s.String(1), s.String(2), s.String(3)));
        });
      })
      .Method("Vantor_View", [](Self& o, Args& a) {
        return WithSlots(a, 3, [&](Slots& s) { return Variant(o.Addin().Vantor_View(s.Object(0), s.String(1), s.String(2))); });
      })
      .Method("Vantor_Connect", [](Self& o, Args& a) {
        return WithSlots(a, 3, [&](Slots& s) { return Variant(o.Addin().Vantor_Connect(s.Object(0), s.Long(1), s.String(2))); });
      })
      .Method("Vantor_Disconnect", [](Self& o, Args& a) {
        return WithSlots(a, 2, [&](Slots& s) { return Variant(o.Addin().Vantor_Disconnect(s.Object(0), s.String(1))); });
      })
      .Method("Vantor_NewClass", [](Self& o, Args& a) {
        return WithSlots(a, 4, [&](Slots& s) {
          return Variant(o.Addin().Vantor_NewClass(s.Object(0), s.String(1), s.String(2), s.String(3)));
        });
      })
      .Method("Vantor_RunExe", [](Self& o, Args& a) {
        return WithSlots(a, 2, [&](Slots& s) {
          o.Addin().Vantor_RunExe(s.Object(0), s.String(1));
          return Variant();
        });
      })
      .Method("Vantor_GetProperty", [](Self& o, Args& a) {
        return WithSlots(a, 3, [&](Slots& s) { return o.Addin().Vantor_GetProperty(s.Object(0), s.String(1), s.String(2)); });
      })
      .Method("Vantor_PreReverse", [](Self& o, Args& a) {
        return WithSlots(a, 3, [&](Slots& s) { return o.Addin().Vantor_PreReverse(s.Object(0), s.String(1), s.Any(2)); });
      })
      .Method("Vantor_GetConnectedPackages", [](Self& o, Args& a) {
        return WithSlots(a, 1, [&](Slots& s) { return o.Addin().Vantor_GetConnectedPackages(s.Object(0)); });
      })
      .Method("Tessary_OnContextItemChanged", [](Self& o, Args& a) {
        return WithSlots(a, 3, [&](Slots& s) {
          o.Addin().Tessary_OnContextItemChanged(s.Object(0), s.String(1), s.Long(2));
          return Variant();
        });
      })
      .Method("Tessary_OnTabClose", [](Self& o, Args& a) {
        return WithSlots(a, 2, [&](Slots& s) {
          o.Addin().Tessary_OnTabClose(s.Object(0), s.String(1));
          return Variant();
        });
      })
      .Method("Vantor_MergeEx", [](Self& o, Args& a) {
        return WithSlots(a, 10, [&](Slots& s) {
          // ImportObjects sits in slot 6, which moves ImportFiles, IgnoreLocked and Language one
          // place on from Vantor_Merge, to 7, 8 and 9.
          return o.Addin().Vantor_MergeEx(s.Object(0), s.String(1), s.Any(2), s.Any(3), s.Any(4), s.Any(5), s.Any(6),
                                          s.Any(7), s.Any(8), s.String(9));
        });
      })
      .Method("Tessary_Disconnect", [](Self& o, Args&) {
        // This member takes no parameters, so there are no slots to convert and the argument count
        // is not checked.
        o.Addin().Tessary_Disconnect();
        return Variant();
      });
  return table;
}

TessaryVSAddin::~TessaryVSAddin() {
  // A client may still hold the object. Without this its pointer would dangle; with it, later
  // calls get an error.
  if (object_) object_->Detach();
}

automation::ObjectPtr TessaryVSAddin::AsObject() {
  // Created on first request and then reused, so clients share one object. It stores this add-in's
  // address, so the add-in must not be moved or copied afterwards.
  if (!object_) object_ = std::make_shared<AddinObject>(this);
  return object_;
}

}  // namespace halyard
