// The object list's edits: moving, appending, deleting, presets and the default position.
#include "objects/object_edits.h"

#include "objects/object_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

// Builds a foe whose position depends on x, with y one higher, so records made with different x
// also differ in their position text. Group -1 gives an empty group column.
FoeRecord Foe(uint32_t kind, uint32_t x) {
  FoeRecord foe;
  foe.kind = kind;
  foe.x = x;
  foe.y = x + 1;
  foe.group = -1;
  return foe;
}

// Lists the kinds in array order, which is enough to check the order after an edit because each
// test gives its foes distinct kinds. The array must be present, since it is dereferenced without
// a check.
std::vector<uint32_t> FoeKinds(const Stage& stage) {
  std::vector<uint32_t> kinds;
  for (const FoeRecord& foe : *stage.foes) kinds.push_back(foe.kind);
  return kinds;
}

// Every column but the row number.
std::vector<std::string> RowWithoutNumber(const Stage& stage, int tab, std::size_t row) {
  // The number column holds the row's place in the list, not part of the record, so it stays put
  // when records move and has to be dropped before comparing. A missing record gives no texts, and
  // erasing from an empty vector would be undefined, hence the check.
  std::vector<std::string> texts = ObjectRowTexts(stage, static_cast<ObjectTab>(tab), row);
  if (!texts.empty()) texts.erase(texts.begin());
  return texts;
}

TEST(SwapObjectsTest, UpAndDownExchangeRecordsAndTheirTexts) {
  Stage stage;
  stage.foes = {Foe(1, 16), Foe(2, 32), Foe(3, 48)};  // A, B, C
  // Both rows are captured before the swap, as the expected texts for the opposite places
  // afterwards.
  const auto a_texts = RowWithoutNumber(stage, 0, 0);
  const auto b_texts = RowWithoutNumber(stage, 0, 1);

  // "↑" with B selected.
  ASSERT_TRUE(SwapObjects(stage, kTabFoe, 0, 1));
  EXPECT_EQ(FoeKinds(stage), (std::vector<uint32_t>{2, 1, 3}));
  EXPECT_EQ(RowWithoutNumber(stage, 0, 0), b_texts);
  EXPECT_EQ(RowWithoutNumber(stage, 0, 1), a_texts);
  EXPECT_EQ(ObjectRowTexts(stage, kTabFoe, 0)[0], "0");

  // "↓" from there.
  ASSERT_TRUE(SwapObjects(stage, kTabFoe, 0, 1));
  // Swapping the same two rows again restores the original order, so "↑" and "↓" can share one
  // operation.
  EXPECT_EQ(FoeKinds(stage), (std::vector<uint32_t>{1, 2, 3}));
  EXPECT_EQ((*stage.foes)[1].x, 32u);
}

// Both indices must name existing records, whichever of them is out of range, and a refused swap
// leaves the order alone. The subsection3 array gets two records so that its refusal comes from
// the tab and not from missing rows.
TEST(SwapObjectsTest, RefusesMissingRecordsAndTabFive) {
  Stage stage;
  stage.foes = {Foe(1, 0), Foe(2, 0)};
  stage.subsection3.emplace(2);
  EXPECT_FALSE(SwapObjects(stage, kTabFoe, 1, 2));
  EXPECT_FALSE(SwapObjects(stage, kTabFoe, 2, 0));
  EXPECT_FALSE(SwapObjects(stage, kTabEventPoint, 0, 1));  // absent array
  EXPECT_FALSE(SwapObjects(stage, kTabSubSection3, 0, 1));
  EXPECT_EQ(FoeKinds(stage), (std::vector<uint32_t>{1, 2}));
}

// Kind 40 has no icon of its own and falls back to 11. Its variant 9 shows that the whole record
// moved, not just its kind. The indices are given high to low, so their order does not matter.
TEST(SwapObjectsTest, MovesSuppliesOfEveryKindWholeAndTheirIcons) {
  Stage stage;
  SupplyRecord star;
  star.kind = 0;
  SupplyRecord odd;
  odd.kind = 40;
  odd.variant = 9;
  stage.supplies = {star, odd};
  ASSERT_TRUE(SwapObjects(stage, kTabSupply, 1, 0));
  EXPECT_EQ(SupplyIconIndex((*stage.supplies)[0].kind), 11);
  EXPECT_EQ((*stage.supplies)[0].variant, 9u);
  EXPECT_EQ(SupplyIconIndex((*stage.supplies)[1].kind), 0);
}

// Deleting the last record leaves an empty array, which is not the same as an absent one: the tab
// still counts as present. A second delete finds no record at 0 and is refused, and the next
// append starts again at row 0.
TEST(DeleteObjectTest, DeletingTheOnlyRecordThenAddingGivesIndexZero) {
  Stage stage;
  stage.eps.emplace(1);
  ASSERT_TRUE(DeleteObject(stage, kTabEventPoint, 0));
  ASSERT_TRUE(stage.eps.has_value());
  EXPECT_TRUE(stage.eps->empty());
  EXPECT_TRUE(ObjectArrayPresent(stage, kTabEventPoint));
  EXPECT_FALSE(DeleteObject(stage, kTabEventPoint, 0));

  EventPointRecord ep;
  ep.kind = 5;
  AppendObject(stage, ep);
  ASSERT_EQ(stage.ep_count(), 1u);
  EXPECT_EQ(ObjectRowTexts(stage, kTabEventPoint, 0)[0], "0");
  EXPECT_EQ((*stage.eps)[0].kind, 5u);
}

// Removing index 2 moves kinds 13 and 14 from places 3 and 4 to places 2 and 3. Index 4 was valid
// before and is now one past the end, so callers must not reuse old indices.
TEST(DeleteObjectTest, LaterRecordsMoveToTheFront) {
  Stage stage;
  stage.foes = {Foe(10, 0), Foe(11, 0), Foe(12, 0), Foe(13, 0), Foe(14, 0)};
  ASSERT_TRUE(DeleteObject(stage, kTabFoe, 2));
  EXPECT_EQ(FoeKinds(stage), (std::vector<uint32_t>{10, 11, 13, 14}));
  EXPECT_FALSE(DeleteObject(stage, kTabFoe, 4));
  EXPECT_FALSE(DeleteObject(stage, kTabSubSection3, 0));
  EXPECT_FALSE(DeleteObject(stage, kTabSupply, 0));  // absent array stays absent
  EXPECT_FALSE(stage.supplies.has_value());
}

// The record's type decides which array receives it, so no tab is passed. The first append creates
// the array, the second must keep what is already there.
TEST(AppendObjectTest, AppendsAtTheEndAndCreatesAnAbsentArray) {
  Stage stage;
  BossRecord boss;
  boss.kind = 9;
  AppendObject(stage, boss);
  ASSERT_TRUE(stage.bosses.has_value());
  EXPECT_EQ(stage.boss_count(), 1u);
  boss.kind = 10;
  AppendObject(stage, boss);
  ASSERT_EQ(stage.boss_count(), 2u);
  EXPECT_EQ((*stage.bosses)[0].kind, 9u);
  EXPECT_EQ((*stage.bosses)[1].kind, 10u);
  // Only the record's own kind changes.
  EXPECT_FALSE(stage.foes.has_value());
  EXPECT_FALSE(stage.spcobjs.has_value());
}

// GetObject needs a tab because it has no record to go by, while SetObject takes the array from
// the record's type. Missing records, absent arrays and the subsection3 tab all give an empty
// result.
TEST(GetSetObjectTest, WholeRecordsOfTheirKind) {
  Stage stage;
  stage.foes = {Foe(1, 0), Foe(2, 0)};
  SpcobjRecord spcobj;
  spcobj.serial = -7;
  stage.spcobjs = {spcobj};

  const auto foe = GetObject(stage, kTabFoe, 1);
  ASSERT_TRUE(foe.has_value());
  ASSERT_TRUE(std::holds_alternative<FoeRecord>(*foe));
  EXPECT_EQ(std::get<FoeRecord>(*foe).kind, 2u);
  EXPECT_EQ(ObjectKindOf(*foe), 0);
  EXPECT_EQ(std::get<SpcobjRecord>(*GetObject(stage, kTabSpcobj, 0)).serial, -7);
  EXPECT_FALSE(GetObject(stage, kTabFoe, 2).has_value());
  EXPECT_FALSE(GetObject(stage, kTabBoss, 0).has_value());
  EXPECT_FALSE(GetObject(stage, kTabSubSection3, 0).has_value());

  // Each value differs from what Foe(1, 0) left there, so comparing all words shows that the whole
  // record was replaced.
  FoeRecord edited = Foe(77, 5);
  edited.has_super_ability = 1;
  ASSERT_TRUE(SetObject(stage, 0, edited));
  EXPECT_EQ(RecordToWords((*stage.foes)[0]), RecordToWords(edited));
  // Index 2 is one past the end: setting replaces an existing record and does not append.
  EXPECT_FALSE(SetObject(stage, 2, edited));
  EXPECT_FALSE(SetObject(stage, 0, BossRecord{}));  // no bosses
  EXPECT_EQ(FoeKinds(stage), (std::vector<uint32_t>{77, 2}));
}

// Each expected record starts from its defaults and gets just the fields a preset sets. Comparing
// all words then also catches a field that a preset changes unexpectedly. Foes, supplies and
// special items start in group -1, and a special item also starts with kind 1.
TEST(PresetObjectTest, EveryEditableTab) {
  auto foe = PresetObject(kTabFoe, 150, 204);
  ASSERT_TRUE(foe && std::holds_alternative<FoeRecord>(*foe));
  FoeRecord expected_foe;
  expected_foe.group = -1;
  expected_foe.x = 150;
  expected_foe.y = 204;
  EXPECT_EQ(RecordToWords(std::get<FoeRecord>(*foe)), RecordToWords(expected_foe));

  auto ep = PresetObject(kTabEventPoint, 1, 2);
  ASSERT_TRUE(ep && std::holds_alternative<EventPointRecord>(*ep));
  EventPointRecord expected_ep;
  expected_ep.x = 1;
  expected_ep.y = 2;
  EXPECT_EQ(RecordToWords(std::get<EventPointRecord>(*ep)), RecordToWords(expected_ep));

  auto supply = PresetObject(kTabSupply, 3, 4);
  ASSERT_TRUE(supply && std::holds_alternative<SupplyRecord>(*supply));
  SupplyRecord expected_supply;
  expected_supply.group = -1;
  expected_supply.x = 3;
  expected_supply.y = 4;
  EXPECT_EQ(RecordToWords(std::get<SupplyRecord>(*supply)), RecordToWords(expected_supply));

  auto boss = PresetObject(kTabBoss, 5, 6);
  ASSERT_TRUE(boss && std::holds_alternative<BossRecord>(*boss));
  BossRecord expected_boss;
  expected_boss.x = 5;
  expected_boss.y = 6;
  EXPECT_EQ(RecordToWords(std::get<BossRecord>(*boss)), RecordToWords(expected_boss));

  auto spcobj = PresetObject(kTabSpcobj, 7, 8);
  ASSERT_TRUE(spcobj && std::holds_alternative<SpcobjRecord>(*spcobj));
  SpcobjRecord expected_spcobj;
  expected_spcobj.kind = 1;
  expected_spcobj.group = -1;
  expected_spcobj.x = 7;
  expected_spcobj.y = 8;
  EXPECT_EQ(RecordToWords(std::get<SpcobjRecord>(*spcobj)), RecordToWords(expected_spcobj));

  EXPECT_FALSE(PresetObject(kTabSubSection3, 0, 0).has_value());
  EXPECT_FALSE(PresetObject(static_cast<ObjectTab>(-1), 0, 0).has_value());
}

// With 20 rows of 16 pixels the map is 320 high. The second case gives x = 30 + 301 / 2 = 180 and
// y = 320 - 201 / 2 - 40 - 16 = 164, so odd sizes are halved rounding down.
TEST(DefaultAddPositionTest, MiddleOfTheViewSixteenPixelsLower) {
  DefaultPosition p = DefaultAddPosition(20, 0, 0, 300, 200);
  EXPECT_EQ(p.x, 150u);
  EXPECT_EQ(p.y, 204u);  // 320 - 100 - 0 - 16
  p = DefaultAddPosition(20, 30, 40, 301, 201);
  EXPECT_EQ(p.x, 180u);
  EXPECT_EQ(p.y, 164u);
  // 32-bit arithmetic wraps: no map yet, or a map taller than 2^32 pixels.
  p = DefaultAddPosition(0, 0, 0, 300, 200);
  EXPECT_EQ(p.y, 0u - 116u);
  // 0x10000001 * 16 is 0x100000010, which keeps 16 in 32 bits, and 16 - 16 = 0.
  p = DefaultAddPosition(0x10000001u, 0, 0, 0, 0);
  EXPECT_EQ(p.y, 0u);
  // The sum for x is 0xBFFFFFFE, past the largest signed 32-bit value, so the calculation has to
  // be unsigned to be well defined.
  p = DefaultAddPosition(1, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF, 0x7FFFFFFF);
  EXPECT_EQ(p.x, 0x7FFFFFFFu + 0x3FFFFFFFu);
  EXPECT_EQ(p.y, 16u - 0x3FFFFFFFu - 0x7FFFFFFFu - 16u);
}

}  // namespace
}  // namespace quillmere
