#include "automation/testing/ErrorOf.h"
#include "automation/Object.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "automation/Collection.h"

namespace automation {
namespace {

// A small object with a property, an indexed property, a get-only property
// and methods that write back into by-reference arguments.
class Counter : public Dispatchable<Counter> {
 public:
  static const MemberTable<Counter>& Members() {
    static const auto table =
        MemberTable<Counter>()
            .Property(
                "Value", [](Counter& c, Args&) { return Variant(c.value); },
                [](Counter& c, Args&, const Variant& v) { c.value = v.ToLong(); })
            .Property(
                "Slot", [](Counter& c, Args& a) { return Variant(c.slots[Arg(a, 0).ToString()]); },
                [](Counter& c, Args& a, const Variant& v) { c.slots[Arg(a, 0).ToString()] = v.ToLong(); })
            .Get("Name", [](Counter&, Args&) { return Variant("counter"); })
            .Put("Secret", [](Counter& c, Args&, const Variant& v) { c.secret = v.ToString(); })
            .Method("Add",
                    [](Counter& c, Args& a) {
                      RequireArgs(a, 1);
                      c.value += a[0].ToLong();
                      return Variant(c.value);
                    })
            .Method("TakeInto", [](Counter& c, Args& a) {
              // TakeInto(ByRef target, ByRef label): moves the value out.
              RequireArgs(a, 2);
              a[0] = Variant(c.value);
              a[1] = Variant("taken");
              c.value = 0;
              return Variant(true);
            });
    return table;
  }
  int32_t value = 0;
  std::map<std::string, int32_t> slots;
  std::string secret;
};

using automation::testing::ErrorOf;

TEST(MemberTableTest, MemberNamesIgnoreCase) {
  auto counter = std::make_shared<Counter>();
  ObjectPtr object = counter;
  for (const char* name : {"Value", "value", "VALUE", "vAlUe"}) {
    SCOPED_TRACE(name);
    object->Put(name, Variant(5));
    EXPECT_EQ(object->Get(name).ToLong(), 5);
    EXPECT_TRUE(object->HasMember(name));
  }
  EXPECT_EQ(object->Call("ADD", {Variant(2)}).ToLong(), 7);
  EXPECT_FALSE(object->HasMember("Values"));
}

TEST(MemberTableTest, MisuseRaisesAutomationErrors) {
  ObjectPtr object = std::make_shared<Counter>();
  try {
    object->Get("Missing");
    FAIL() << "no error";
  } catch (const Error& e) {
    EXPECT_EQ(e.Number(), errors::kNoSuchMember);
    EXPECT_NE(e.Description().find("Missing"), std::string::npos);
  }
  EXPECT_EQ(ErrorOf([&] { object->Put("Name", Variant("x")); }), errors::kWrongArgumentCount);
  EXPECT_EQ(ErrorOf([&] { object->Get("Secret"); }), errors::kWrongArgumentCount);
  EXPECT_EQ(ErrorOf([&] { object->Call("Add"); }), errors::kWrongArgumentCount);
  Args none;
  EXPECT_EQ(ErrorOf([&] { object->Invoke("Value", InvokeKind::PropertyPut, none); }),
            errors::kWrongArgumentCount);
  EXPECT_EQ(ErrorOf([&] { object->Put("Value", Variant("many")); }), errors::kTypeMismatch);
}

TEST(MemberTableTest, MethodsAnswerPropertyGetsAndPutsTakeIndexes) {
  auto counter = std::make_shared<Counter>();
  ObjectPtr object = counter;
  object->Put("Value", Variant(1));
  EXPECT_EQ(object->Get("Add", {Variant(4)}).ToLong(), 5);  // a method read as a property

  Args put{Variant("k"), Variant(9)};  // index first, value last
  object->Invoke("slot", InvokeKind::PropertyPut, put);
  EXPECT_EQ(counter->slots["k"], 9);
  EXPECT_EQ(object->Get("Slot", {Variant("k")}).ToLong(), 9);

  object->PutRef("secret", Variant("s"));
  EXPECT_EQ(counter->secret, "s");
}

TEST(MemberTableTest, CallRefWritesBackIntoArguments) {
  auto counter = std::make_shared<Counter>();
  counter->value = 12;
  Args args{Variant(), Variant("old")};
  EXPECT_TRUE(counter->CallRef("TakeInto", args).ToBool());
  EXPECT_EQ(args[0].ToLong(), 12);
  EXPECT_EQ(args[1].ToString(), "taken");
  EXPECT_EQ(counter->value, 0);

  // Call passes copies: the caller's values stay as they were.
  Args byValue{Variant(), Variant("old")};
  counter->Call("TakeInto", byValue);
  EXPECT_TRUE(byValue[0].IsEmpty());
  EXPECT_EQ(byValue[1].ToString(), "old");
}

TEST(ObjectTest, GetObjectRefRaises91ForNothing) {
  auto outer = std::make_shared<Collection>();
  auto inner = std::make_shared<Collection>();
  outer->Add(Variant(inner));
  outer->Add(Variant(ObjectPtr()));
  EXPECT_EQ(outer->GetObjectRef("Item", {Variant(1)}), inner);
  EXPECT_EQ(ErrorOf([&] { outer->GetObjectRef("Item", {Variant(2)}); }), errors::kObjectNotSet);
  EXPECT_EQ(ErrorOf([&] { inner->GetObjectRef("Count"); }), errors::kObjectRequired);
  EXPECT_TRUE(Is(outer->GetObjectRef("Item", {Variant(1)}), inner));
}

TEST(ObjectTest, ForEachItemWalksCountAndItemFromOne) {
  auto c = std::make_shared<Collection>();
  for (const char* s : {"a", "b", "c"}) c->Add(Variant(s));
  std::vector<std::string> seen;
  ForEachItem(c, [&](const Variant& v) { seen.push_back(v.ToString()); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(ItemsOf(std::make_shared<Collection>()).size(), 0u);
  EXPECT_EQ(ErrorOf([] { ItemsOf(nullptr); }), errors::kObjectNotSet);
}

}  // namespace
}  // namespace automation
