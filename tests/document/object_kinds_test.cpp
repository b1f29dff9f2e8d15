// The table of object kinds: each tab reaches its own array, and only the listed tabs reach one.
#include "document/object_kinds.h"

#include <gtest/gtest.h>

#include <vector>

namespace quillmere {
namespace {

// A stage whose arrays have different lengths, so the length tells which array a tab reached.
Stage StageOfLengths() {
  Stage stage;
  stage.foes.emplace(1);
  stage.eps.emplace(2);
  stage.supplies.emplace(3);
  stage.bosses.emplace(4);
  stage.spcobjs.emplace(5);
  stage.subsection3.emplace(6);
  return stage;
}

TEST(ObjectKinds, EachTabReachesItsOwnArray) {
  const Stage stage = StageOfLengths();
  auto length = [&](auto kind) { return kind.ArrayOf(stage)->size(); };
  for (int tab = 0; tab < 6; ++tab) {
    const std::size_t expected = static_cast<std::size_t>(tab) + 1;
    EXPECT_EQ(VisitListedKind(tab, std::size_t{0}, length), expected) << tab;
    EXPECT_EQ(VisitObjectKind(tab, std::size_t{0}, length), tab < 5 ? expected : 0) << tab;
  }
  for (int tab : {-1, 6, 1000}) {
    EXPECT_EQ(VisitListedKind(tab, std::size_t{99}, length), 99u) << tab;
    EXPECT_EQ(VisitObjectKind(tab, std::size_t{99}, length), 99u) << tab;
  }
}

TEST(ObjectKinds, EveryEditableKindOnceInTabOrder) {
  std::vector<int> tabs;
  ForEachObjectKind([&](auto kind) { tabs.push_back(kind.tab); });
  EXPECT_EQ(tabs, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(ObjectKindOf(SupplyRecord{}), kTabSupply);
  EXPECT_EQ(ObjectKindOf(SpcobjRecord{}), kTabSpcobj);
  EXPECT_TRUE(IsObjectKind(kTabBoss));
  EXPECT_FALSE(IsObjectKind(kTabSubSection3));
  EXPECT_FALSE(IsObjectKind(-1));
}

}  // namespace
}  // namespace quillmere
