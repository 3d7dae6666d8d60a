#include "automation/Object.h"

namespace automation {

uint32_t Object::Advise(const std::shared_ptr<Object>&) {
  throw Error(errors::kNoSuchMember, "Object does not raise events");
}

void Object::Unadvise(uint32_t) {}

Variant Object::Get(std::string_view name) {
  Args args;
  return Invoke(name, InvokeKind::PropertyGet, args);
}

Variant Object::Get(std::string_view name, Args args) { return Invoke(name, InvokeKind::PropertyGet, args); }

void Object::Put(std::string_view name, Variant value) {
  Args args{std::move(value)};
  Invoke(name, InvokeKind::PropertyPut, args);
}

void Object::PutRef(std::string_view name, Variant value) {
  Args args{std::move(value)};
  Invoke(name, InvokeKind::PropertyPutRef, args);
}

Variant Object::Call(std::string_view name, Args args) { return Invoke(name, InvokeKind::Method, args); }

Variant Object::CallRef(std::string_view name, Args& args) { return Invoke(name, InvokeKind::Method, args); }

ObjectPtr Object::GetObjectRef(std::string_view name) { return ObjectOf(Get(name)); }

ObjectPtr Object::GetObjectRef(std::string_view name, Args args) { return ObjectOf(Get(name, std::move(args))); }

ObjectPtr ObjectOf(const Variant& v) {
  if (!v.IsObject()) {
    if (v.IsEmpty() || v.IsNull()) throw Error::Standard(errors::kObjectNotSet);
    throw Error::Standard(errors::kObjectRequired);
  }
  if (!v.RawObject()) throw Error::Standard(errors::kObjectNotSet);
  return v.RawObject();
}

void ForEachItem(const ObjectPtr& collection, const std::function<void(const Variant&)>& visit) {
  if (!collection) throw Error::Standard(errors::kObjectNotSet);
  ObjectPtr enumerator;
  try {
    Variant e = collection->Get(kNewEnum);
    if (e.IsObject()) enumerator = e.RawObject();
  } catch (const Error& e) {
    if (e.Number() != errors::kNoSuchMember) throw;
  }
  if (!enumerator) {
    int32_t count = collection->Get("Count").ToLong();
    for (int32_t i = 1; i <= count; ++i) visit(collection->Get("Item", {Variant(i)}));
    return;
  }
  while (true) {
    const Variant batch = enumerator->Call("Next", {Variant(kEnumBatch)});
    if (!batch.IsArray()) throw Error::Standard(errors::kTypeMismatch);
    const Array& items = batch.ToArray();
    for (const Variant& v : items.items) visit(v);
    // Fewer than asked for: the enumerator has reached the end.
    if (static_cast<int32_t>(items.items.size()) < kEnumBatch) break;
  }
}

std::vector<Variant> ItemsOf(const ObjectPtr& collection) {
  std::vector<Variant> items;
  ForEachItem(collection, [&](const Variant& v) { items.push_back(v); });
  return items;
}

}  // namespace automation
