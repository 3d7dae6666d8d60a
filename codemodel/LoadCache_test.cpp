/*
 * Exercises the flat lookup tables used by one load of a code model, growing them far enough that
 * the slot array is rebuilt several times. Entries are numbered in the order they were added, so
 * the tests add by loop counter and expect Find to return that number. Misses are tested as well
 * as hits, since a wrong match would hand one key's answer to another.
 */
#include "codemodel/internal/LoadCache.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace halyard::internal {
namespace {

class Plain : public automation::Object {
 public:
  automation::Variant Invoke(std::string_view, automation::InvokeKind, automation::Args&) override { return {}; }
  bool HasMember(std::string_view) const override { return false; }
};

TEST(FlatIndexTest, EntriesOfOneHashAreToldApartByTheCaller) {
  // Every entry under one hash, then more than fill the first slots: the
  // probe must run over the others and survive each doubling.
  FlatIndex index;
  std::vector<int> keys;
  // The slots double from 64 at the 33rd, 65th, 129th and 257th entry, ending at 1024.
  for (int i = 0; i < 300; ++i) {
    keys.push_back(i * 7);
    index.Add(42, static_cast<uint32_t>(i));
  }
  for (int i = 0; i < 300; ++i) {
    SCOPED_TRACE(i);
    const int wanted = i * 7;
    EXPECT_EQ(index.Find(42, [&](uint32_t at) { return keys[at] == wanted; }), static_cast<uint32_t>(i));
  }
  // No key is 1, so the probe passes all 300 entries and must stop at a free slot.
  EXPECT_EQ(index.Find(42, [&](uint32_t at) { return keys[at] == 1; }), kNone);
  // The probe for 43 starts among the entries of 42 and this matcher accepts anything, so the
  // stored hash alone has to reject them.
  EXPECT_EQ(index.Find(43, [](uint32_t) { return true; }), kNone);
  // An index without slots has to answer before a mask is computed from their number.
  EXPECT_EQ(FlatIndex().Find(0, [](uint32_t) { return true; }), kNone);
}

TEST(ObjectTextsTest, TextsFollowIdentityThroughGrowth) {
  ObjectTexts texts;
  std::vector<automation::ObjectPtr> objects;
  for (int i = 0; i < 1000; ++i) {
    objects.push_back(std::make_shared<Plain>());
    // Texts of every length, some beyond a short string's own storage.
    EXPECT_EQ(texts.Add(objects.back(), std::string(i % 50, static_cast<char>('a' + i % 26))), static_cast<uint32_t>(i));
  }
  for (int i = 0; i < 1000; ++i) {
    SCOPED_TRACE(i);
    const uint32_t at = texts.Find(objects[i].get());
    ASSERT_EQ(at, static_cast<uint32_t>(i));
    EXPECT_EQ(texts.Text(at), std::string(i % 50, static_cast<char>('a' + i % 26)));
    EXPECT_EQ(texts.Object(at), objects[i].get());
  }
  auto stranger = std::make_shared<Plain>();
  EXPECT_EQ(texts.Find(stranger.get()), kNone);
}

TEST(ObjectTextsTest, HoldsItsObjects) {
  // A released object's address could go to the next object, which would
  // then be answered the first one's text.
  ObjectTexts texts;
  // A weak pointer does not keep the object alive, so after the block the table's share is the
  // last one.
  std::weak_ptr<automation::Object> watched;
  {
    auto object = std::make_shared<Plain>();
    watched = object;
    texts.Add(object, "kept");
  }
  EXPECT_FALSE(watched.expired());
}

TEST(TextFlagsTest, TextsCompareExactly) {
  TextFlags flags;
  // The first four texts differ in case or are prefixes of one another, and the empty text is a
  // key like the rest.
  struct Row {
    const char* text;
    bool flag;
  } rows[] = {
      {"/p/A.cs", true}, {"/p/a.cs", false}, {"/p/A.cs.bak", false}, {"/p/A.c", true}, {"", true},
  };
  for (const Row& row : rows) flags.Add(row.text, row.flag);
  for (int i = 0; i < 200; ++i) flags.Add("/p/Generated/File" + std::to_string(i) + ".cs", i % 3 == 0);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.text);
    const uint32_t at = flags.Find(row.text);
    ASSERT_NE(at, kNone);
    EXPECT_EQ(flags.Text(at), row.text);
    EXPECT_EQ(flags.Flag(at), row.flag);
  }
  for (int i = 0; i < 200; ++i) {
    const uint32_t at = flags.Find("/p/Generated/File" + std::to_string(i) + ".cs");
    ASSERT_NE(at, kNone) << i;
    EXPECT_EQ(flags.Flag(at), i % 3 == 0) << i;
  }
  EXPECT_EQ(flags.Find("/P/A.CS"), kNone);
  EXPECT_EQ(flags.Find("/p/Generated/File200.cs"), kNone);
}

}  // namespace
}  // namespace halyard::internal
