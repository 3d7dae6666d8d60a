// Object: a reference-counted automation object, called late-bound by name.
//
// Everything outside the core (the host, Visual Studio, the work-item
// component, Quillet's utility) and much inside it is reached through this
// interface. Member names are matched without regard to case. Arguments are
// mutable slots: a callee may write back into a by-reference argument and
// the caller reads the slot afterwards.
//
//   ObjectPtr dte = ...;
//   std::string name = dte->Get("Solution").ToObject()->Get("FullName").ToString();
//   Args args{Variant("File.SaveAll")};
//   dte->Invoke("ExecuteCommand", InvokeKind::Method, args);
//
// A C++ class exposes its members with a MemberTable (see below).
#pragma once

#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "automation/Error.h"
#include "automation/Text.h"
#include "automation/Variant.h"

namespace automation {

// InvokeKind: how a member is called; the values are the platform's
// DISPATCH_* flags.
enum class InvokeKind : uint16_t {
  Method = 1,
  PropertyGet = 2,
  PropertyPut = 4,
  PropertyPutRef = 8,
};

class Object : public std::enable_shared_from_this<Object> {
 public:
  virtual ~Object() = default;

  // Invoke calls member `name`. For a property put, the value is the last
  // element of `args`. Unknown members raise Error 438.
  virtual Variant Invoke(std::string_view name, InvokeKind kind, Args& args) = 0;

  // True when the object has a member of that name. Objects from outside
  // the process may answer true for every name.
  virtual bool HasMember(std::string_view name) const = 0;

  // Advise subscribes `sink` to this object's events: the object then
  // calls the sink's members by the events' names (for example
  // "OnBuildDone") with the events' arguments. Returns a cookie for
  // Unadvise. Objects without events raise Error 438.
  virtual uint32_t Advise(const std::shared_ptr<Object>& sink);
  virtual void Unadvise(uint32_t cookie);

  // Get reads a property (or calls a parameterless method).
  Variant Get(std::string_view name);
  Variant Get(std::string_view name, Args args);
  // Put writes a property.
  void Put(std::string_view name, Variant value);
  void PutRef(std::string_view name, Variant value);
  // Call calls a method with by-value arguments.
  Variant Call(std::string_view name, Args args = {});
  // CallRef calls a method whose arguments the callee may write back into.
  Variant CallRef(std::string_view name, Args& args);

  // Get(name) as an object; Error 91 when it holds nothing.
  ObjectPtr GetObjectRef(std::string_view name);
  ObjectPtr GetObjectRef(std::string_view name, Args args);
};

// Same object? The automation `Is` operator.
inline bool Is(const ObjectPtr& a, const ObjectPtr& b) { return a == b; }

// ObjectOf returns v's object, raising Error 91 when it is Nothing or Empty.
ObjectPtr ObjectOf(const Variant& v);

// Enumerates an automation collection as For Each does: through the
// enumerator its `_NewEnum` gives, whose Next(n) answers an array of up to
// n further items (fewer at the end), so a cross-process walk costs one
// call per batch rather than one per item. A collection without `_NewEnum`
// (Error 438) is walked through Count and 1-based Item.
inline constexpr std::string_view kNewEnum = "_NewEnum";
inline constexpr int32_t kEnumBatch = 256;
void ForEachItem(const ObjectPtr& collection, const std::function<void(const Variant&)>& visit);
// Items of a collection, in order.
std::vector<Variant> ItemsOf(const ObjectPtr& collection);

// MemberTable: the members of a C++ class, by name, built once per class.
//
//   class Counter : public Dispatchable<Counter> {
//    public:
//     static const MemberTable<Counter>& Members() {
//       static const auto table = MemberTable<Counter>()
//           .Property("Value", [](Counter& c, Args&) { return Variant(c.value_); },
//                              [](Counter& c, Args&, const Variant& v) { c.value_ = v.ToLong(); })
//           .Method("Add", [](Counter& c, Args& a) { c.value_ += Arg(a, 0).ToLong(); return Variant(); });
//       return table;
//     }
//     int32_t value_ = 0;
//   };
template <class T>
class MemberTable {
 public:
  using Getter = std::function<Variant(T&, Args&)>;
  using Putter = std::function<void(T&, Args&, const Variant&)>;

  // Method: called as a method or a property get (automation lets callers
  // use either form).
  MemberTable&& Method(std::string name, Getter body) && {
    Slot(name).get = std::move(body);
    return std::move(*this);
  }
  MemberTable&& Get(std::string name, Getter getter) && {
    Slot(name).get = std::move(getter);
    return std::move(*this);
  }
  MemberTable&& Put(std::string name, Putter putter) && {
    Slot(name).put = std::move(putter);
    return std::move(*this);
  }
  MemberTable&& Property(std::string name, Getter getter, Putter putter) && {
    auto& slot = Slot(name);
    slot.get = std::move(getter);
    slot.put = std::move(putter);
    return std::move(*this);
  }

  bool Has(std::string_view name) const { return members_.count(ToLowerAscii(name)) != 0; }

  Variant Invoke(T& self, std::string_view name, InvokeKind kind, Args& args) const {
    auto it = members_.find(ToLowerAscii(name));
    if (it == members_.end())
      throw Error(errors::kNoSuchMember, Error::StandardDescription(errors::kNoSuchMember) + ": '" +
                                             std::string(name) + "'");
    const Entry& entry = it->second;
    if (kind == InvokeKind::PropertyPut || kind == InvokeKind::PropertyPutRef) {
      if (!entry.put || args.empty()) throw Error::Standard(errors::kWrongArgumentCount);
      Variant value = args.back();
      Args index(args.begin(), args.end() - 1);
      entry.put(self, index, value);
      return {};
    }
    if (!entry.get) throw Error::Standard(errors::kWrongArgumentCount);
    return entry.get(self, args);
  }

 private:
  struct Entry {
    Getter get;
    Putter put;
  };
  Entry& Slot(const std::string& name) { return members_[ToLowerAscii(name)]; }
  std::unordered_map<std::string, Entry> members_;
};

// Dispatchable: base for C++ classes whose members come from a MemberTable.
// The class provides `static const MemberTable<Self>& Members()`.
template <class Self>
class Dispatchable : public Object {
 public:
  Variant Invoke(std::string_view name, InvokeKind kind, Args& args) override {
    return Self::Members().Invoke(static_cast<Self&>(*this), name, kind, args);
  }
  bool HasMember(std::string_view name) const override { return Self::Members().Has(name); }
};

// Arg returns argument `i`, or Empty when the caller passed fewer (an
// omitted optional argument).
inline const Variant& Arg(const Args& args, size_t i) {
  static const Variant kMissing;
  return i < args.size() ? args[i] : kMissing;
}
// RequireArgs raises Error 450 unless at least `n` arguments were passed.
inline void RequireArgs(const Args& args, size_t n) {
  if (args.size() < n) throw Error::Standard(errors::kWrongArgumentCount);
}

}  // namespace automation
