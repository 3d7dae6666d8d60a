// The instance's shared state, the call gate every member passes, fault
// injection and call counting.
#include "standins/visualstudio/internal/Instance.h"

#include "automation/Text.h"

namespace standins::vs {

using automation::Error;
namespace errors = automation::errors;

// Turns an object's weak link into a handle that keeps the instance alive while the caller holds
// it. An instance already destroyed gives the standard server-unavailable error instead of a null
// handle.
std::shared_ptr<Instance> LockInstance(const std::weak_ptr<Instance>& weak) {
  auto instance = weak.lock();
  if (!instance) throw Error::Standard(errors::kServerUnavailable);
  return instance;
}

Instance& ModelObject::GetInstance() const { return *LockInstance(instance_); }
std::shared_ptr<Instance> ModelObject::InstancePtr() const { return LockInstance(instance_); }

// Holds the instance for the whole of Instance::Enter, since the queued events that may be
// delivered there can make a sink let go of other handles.
void ModelObject::Enter(std::string_view member) const {
  auto instance = instance_.lock();
  if (!instance) throw Error::Standard(errors::kServerUnavailable);
  instance->Enter(member);
}

Variant Nothing() { return Variant(ObjectPtr()); }
Variant Bool(bool b) { return Variant(b); }

void Fail(int32_t hr, const std::string& description) { throw Error(hr, description, "Visual Studio"); }

std::string VersionText(const std::string& release) {
  if (release == "7.1") return "7.10";
  return release;
}

// Gives a key for comparing, not a path to open: "A\B.cs" and "a/b.cs" come out equal. It does not
// resolve "..".
std::string NormalizePath(const std::string& path) {
  // Windows takes names that differ only in case for one file.
  return automation::FoldCase(automation::ReplaceAll(path, "\\", "/"));
}

// ---- fault plan and counter

void FaultPlan::FailCall(int64_t n, int32_t error, std::string description) {
  // Counted from the calls already seen: after 10 calls, n = 1 stores 11, so the very next call
  // fails.
  failAt_ = seen_ + n;
  failAtError_ = error;
  failAtDescription_ = std::move(description);
}

void FaultPlan::FailFrom(int64_t n, int32_t error, std::string description) {
  failFrom_ = seen_ + n;
  failFromError_ = error;
  failFromDescription_ = std::move(description);
}

void FaultPlan::FailMember(const std::string& member, int32_t error, int32_t times) {
  members_.push_back({member, error, times});
}

// Leaves seen_ alone; later plans are set relative to it, so it need not start again at zero.
void FaultPlan::Clear() {
  failAt_ = failFrom_ = 0;
  members_.clear();
}

// Picks the text in order: the caller's own, then the standard one for the number, then a made-up
// one that shows the number in hex, so the error carries a description.
static Error FaultError(int32_t number, const std::string& description) {
  if (!description.empty()) return Error(number, description, "Visual Studio");
  Error standard = Error::Standard(number, "Visual Studio");
  if (!standard.Description().empty()) return standard;
  return Error(number, "Injected failure " + automation::HexNumber(number), "Visual Studio");
}

void FaultPlan::OnCall(std::string_view member) {
  ++seen_;
  if (failAt_ != 0 && seen_ == failAt_) {
    // Cleared before the throw, so this plan fires once. A call that fails here does not use up a
    // member's remaining count below.
    failAt_ = 0;
    throw FaultError(failAtError_, failAtDescription_);
  }
  if (failFrom_ != 0 && seen_ >= failFrom_) throw FaultError(failFromError_, failFromDescription_);
  for (auto it = members_.begin(); it != members_.end(); ++it) {
    if (!automation::EqualsNoCase(it->member, member)) continue;
    int32_t error = it->error;
    // Only a positive count runs down; an entry added with times of 0 or less stays and fails each
    // matching call. The error was copied above because erase destroys the entry.
    if (it->remaining > 0 && --it->remaining == 0) members_.erase(it);
    throw FaultError(error, {});
  }
}

int64_t CallCounter::To(const std::string& member) const {
  auto it = byMember_.find(member);
  return it == byMember_.end() ? 0 : it->second;
}

void CallCounter::Reset() {
  total_ = 0;
  // These entries point into byMember_, so the two maps have to be emptied together.
  bySpelling_.clear();
  byMember_.clear();
}

void CallCounter::Count(std::string_view member) {
  ++total_;
  // A spelling met before costs one lookup. A new one is tied to its member's count, so spellings
  // that byMember_ holds equal share one number. The stored pointer needs byMember_ to keep its
  // values in place.
  auto spelled = bySpelling_.find(member);
  if (spelled == bySpelling_.end()) {
    auto it = byMember_.find(member);
    if (it == byMember_.end()) it = byMember_.emplace(std::string(member), 0).first;
    spelled = bySpelling_.emplace(std::string(member), &it->second).first;
  }
  ++*spelled->second;
}

// ---- instance

Instance::Instance(platform::FileSystem& files, platform::RunningObjectTable& rot,
                   std::shared_ptr<MainWindowHost> windows, std::string release, StartOptions options)
    : files(files), rot(rot), windowHost(std::move(windows)), release(std::move(release)), options(options) {
  userControl = options.userControl;
}

Instance::~Instance() {
  // Close has already done this work when closed is set.
  if (!closed) {
    if (rotCookie) rot.Revoke(rotCookie);
    if (hwnd && windowHost) windowHost->Destroy(hwnd);
  }
}

void Instance::RaiseClosed() const {
  if (closeError == errors::kRpcDisconnected)
    throw Error(closeError, "The object invoked has disconnected from its clients.", "Visual Studio");
  throw Error::Standard(closeError, "Visual Studio");
}

void Instance::Enter(std::string_view member) {
  if (closed) RaiseClosed();
  // Counted before the fault plan runs, so a call made to fail still counts.
  calls.Count(member);
  faults.OnCall(member);
  if (options.delivery == EventDelivery::Queued && !pending.empty()) DeliverPendingEvents();
  // Checked again because a sink run by the delivery may have closed the instance.
  if (closed) RaiseClosed();
}

void Instance::Close(int32_t error) {
  if (closed) return;
  closeError = error;
  // Set before the window is destroyed, so a second Close from there returns at once and the first
  // error stays.
  closed = true;
  if (rotCookie) rot.Revoke(rotCookie);
  rotCookie = 0;
  if (hwnd && windowHost) windowHost->Destroy(hwnd);
  pending.clear();
  buildSinks.clear();
}

void Instance::QueueBuildDone(int32_t scope, int32_t action) {
  pending.push_back({scope, action});
  if (options.delivery == EventDelivery::DuringCall) DeliverPendingEvents();
}

void Instance::DeliverPendingEvents() {
  // A sink that calls back in ends up here. Whatever it queued is picked up by the loop already
  // running.
  if (delivering) return;
  delivering = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{delivering};
  auto self = shared_from_this();  // a sink may drop the last handle
  while (!pending.empty() && !closed) {
    PendingEvent event = pending.front();
    pending.pop_front();
    // Copy: a sink may unadvise (or advise) while it handles the event.
    auto sinks = buildSinks;
    for (auto& [cookie, sink] : sinks) {
      // Skips a sink that an earlier one removed during this event; after Close the list is empty,
      // so the rest are skipped too.
      if (!buildSinks.count(cookie)) continue;
      try {
        sink->Call("OnBuildDone", {Variant(event.scope), Variant(event.action)});
      } catch (const Error&) {
        // An event source ignores its sinks' failures.
      }
    }
  }
}

}  // namespace standins::vs
