// The object list's columns and the texts of every column of every tab.
#include "objects/object_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillmere {
namespace {

using Texts = std::vector<std::string>;

// --- Columns -------------------------------------------------------------------------------------

struct ColumnsCase {
  // A plain int, cast to ObjectTab where it is used. The headers and widths below run in parallel,
  // one entry of each per column.
  int tab;
  std::vector<std::string> headers;
  std::vector<int> widths;
};

// Pins the order, caption and width of the columns. The row texts rely on the same order, so a
// column added in one place has to be added in the other.
TEST(ObjectColumnsTest, HeadersAndWidthsOfEveryTab) {
  const std::vector<int> hex13(13, 72);
  // Three leading columns and thirteen hexadecimal words make sixteen columns here. The last tab
  // has a narrower number column followed by seventeen words.
  std::vector<int> ep_widths = {48, 108, 108};
  ep_widths.insert(ep_widths.end(), hex13.begin(), hex13.end());
  std::vector<int> s3_widths = {36};
  s3_widths.insert(s3_widths.end(), 17, 72);

  const ColumnsCase cases[] = {
      {0,
       {"番号", "種類", "座標", "行为集", "x8", "xC", "大きさ亜空", "大きさEX", "关联运动组",
        "超级能力"},
       {48, 108, 108, 72, 72, 72, 72, 72, 72, 72}},
      {1,
       {"番号", "種類", "座標", "xC", "x10", "x14", "x18", "x1C", "x20", "x24", "x28", "x2C", "x30",
        "x34", "x38", "x3C"},
       ep_widths},
      {2, {"番号", "種類", "座標", "状態", "種類2", "关联运动组"}, {48, 108, 108, 108, 72, 72}},
      {3,
       {"番号", "種類", "座標", "x4", "x8", "xC", "超级能力", "x1C"},
       {48, 108, 108, 72, 72, 72, 72, 72}},
      {4,
       {"番号", "種類", "座標", "运行时序号", "关联运动组", "可重新出现"},
       {48, 108, 108, 72, 72, 72}},
      {5,
       {"番号", "x0", "x4", "x8", "xC", "x10", "x14", "x18", "x1C", "x20", "x24", "x28", "x2C",
        "x30", "x34", "x38", "x3C", "x40"},
       s3_widths},
  };
  // Headers and widths are compared as two separate lists, so a failure shows which of them is
  // off.
  for (const ColumnsCase& c : cases) {
    const std::vector<ObjectColumn> columns = ObjectColumns(static_cast<ObjectTab>(c.tab));
    std::vector<std::string> headers;
    std::vector<int> widths;
    for (const ObjectColumn& column : columns) {
      headers.push_back(column.header);
      widths.push_back(column.width);
    }
    EXPECT_EQ(headers, c.headers) << "tab " << c.tab;
    EXPECT_EQ(widths, c.widths) << "tab " << c.tab;
  }
  // Tabs run from 0 to 5. The numbers just outside give an empty list.
  EXPECT_TRUE(ObjectColumns(static_cast<ObjectTab>(6)).empty());
  EXPECT_TRUE(ObjectColumns(static_cast<ObjectTab>(-1)).empty());
}

// --- A rich stage: the texts of every column -----------------------------------------------------

Stage RichStage() {
  Stage stage;
  FoeRecord foe;
  foe.kind = 21;
  foe.behaviour_set = -1;
  foe.x8 = 0xFFFFFFFF;
  foe.xC = 0x00ABCDEF;
  foe.size = 5;
  foe.size_ex = 6;
  foe.group = 3;
  foe.has_super_ability = 2;
  foe.x = 0x123;
  foe.y = 0x45;
  FoeRecord foe2;
  // 0x100 lies beyond the named kinds and must appear in decimal, as "256 - [?]".
  foe2.kind = 0x100;
  foe2.behaviour_set = 7;
  foe2.group = -1;
  foe2.x = 16;
  foe2.y = 15;
  stage.foes = {foe, foe2};

  EventPointRecord ep;
  ep.kind = 72;
  ep.x = 0xFFFFFFFF;
  ep.y = 0;
  auto words = RecordToWords(ep);
  // Starts at word 3, which is xC, so the fields set above stay as they are. Word 3 gets
  // 0x11111111, word 4 gets 0x22222222 and so on up to 0xCCCCCCCC in word 14, so each column shows
  // its own repeated digit and a swapped pair is easy to spot.
  for (uint32_t w = 3; w < words.size(); ++w) words[w] = 0x11111111u * (w - 2);
  words[15] = 0x80000000;
  stage.eps = {RecordFromWords<EventPointRecord>(words)};

  SupplyRecord food;
  food.kind = 3;
  food.movement = 2;
  food.variant = 12;
  food.group = 15;
  food.x = 40;
  food.y = 33;
  SupplyRecord fruit;
  fruit.kind = 2;
  fruit.movement = 5;
  fruit.variant = 7;
  fruit.group = -1;
  SupplyRecord sphere;
  sphere.kind = 4;
  sphere.variant = 5;
  SupplyRecord odd;
  // The highest 32-bit kind would read as -1 if it were printed signed. The expected text is
  // 4294967295.
  odd.kind = 0xFFFFFFFF;
  odd.variant = 0;
  stage.supplies = {food, fruit, sphere, odd};

  BossRecord boss;
  boss.kind = 17;
  boss.x4 = 1;
  boss.x8 = 0xDEADBEEF;
  boss.xC = 0;
  boss.has_super_ability = 1;
  boss.x = 0x1F;
  boss.y = 0x20;
  boss.x1C = 0xA;
  stage.bosses = {boss};

  SpcobjRecord key;
  key.kind = 1;
  key.serial = -2;
  key.group = -1;
  key.can_reappear = 1;
  key.x = 0;
  // Shifted right by four bits this is 268435455 with pixel 0, so it checks that the cell is
  // computed unsigned.
  key.y = 0xFFFFFFF0;
  stage.spcobjs = {key};

  SubSection3Record s3;
  auto s3_words = RecordToWords(s3);
  // Word w holds the byte w four times, which ties each column to its index: word 10 reads
  // 0A0A0A0A.
  for (uint32_t w = 0; w < s3_words.size(); ++w) s3_words[w] = w * 0x01010101u;
  stage.subsection3 = {RecordFromWords<SubSection3Record>(s3_words)};
  return stage;
}

struct RowCase {
  int tab;
  std::size_t index;
  Texts texts;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const RowCase& c, std::ostream* os) { *os << "tab " << c.tab << " row " << c.index; }

class ObjectRowTextsTest : public testing::TestWithParam<RowCase> {};

// Builds the stage anew for each case, so cases cannot affect one another. The size check ties the
// row to ObjectColumns, which would otherwise be free to drift apart from the texts.
TEST_P(ObjectRowTextsTest, EveryColumn) {
  const RowCase& c = GetParam();
  const Stage stage = RichStage();
  const Texts texts = ObjectRowTexts(stage, static_cast<ObjectTab>(c.tab), c.index);
  EXPECT_EQ(texts, c.texts);
  EXPECT_EQ(texts.size(), ObjectColumns(static_cast<ObjectTab>(c.tab)).size());
}

// In the position texts the cell is decimal and the pixel a single hexadecimal digit, so x = 0x1F
// reads "1+F". Group -1 is blank for foes and supplies but appears as "-1" for a special item.
const RowCase kRowCases[] = {
    {0,
     0,
     {"0", "21 - [就是那个会变脸的家伙]", "(18+3,4+5)", "-1", "FFFFFFFF", "00ABCDEF", "5 - [略大]",
      "6 - [?]", "3", "√"}},
    {0,
     1,
     {"1", "256 - [?]", "(1+0,0+F)", "7", "00000000", "00000000", "0 - [普通]", "0 - [普通]", "",
      ""}},
    {1,
     0,
     {"0", "72 - [？]", "(268435455+F,0+0)", "11111111", "22222222", "33333333", "44444444",
      "55555555", "66666666", "77777777", "88888888", "99999999", "AAAAAAAA", "BBBBBBBB",
      "CCCCCCCC", "80000000"}},
    {2, 0, {"0", "3 - [小补给品]", "(2+8,2+1)", "2 - [落ちて弾む]", "12 - [糖]", "15"}},
    {2, 1, {"1", "2 - [M果]", "(0+0,0+0)", "5 - [?]", "7 - []", ""}},
    {2, 2, {"2", "4 - [齿轮]", "(0+0,0+0)", "0 - [浮遊]", "5 - [?]", "0"}},
    {2, 3, {"3", "4294967295 - [?]", "(0+0,0+0)", "0 - [浮遊]", "0 - []", "0"}},
    {3, 0, {"0", "17 - [?]", "(1+F,2+0)", "00000001", "DEADBEEF", "00000000", "√", "0000000A"}},
    {4, 0, {"0", "1 - [钥匙]", "(0+0,268435455+0)", "-2", "-1", "√"}},
    {5,
     0,
     {"0", "00000000", "01010101", "02020202", "03030303", "04040404", "05050505", "06060606",
      "07070707", "08080808", "09090909", "0A0A0A0A", "0B0B0B0B", "0C0C0C0C", "0D0D0D0D",
      "0E0E0E0E", "0F0F0F0F", "10101010"}},
};

INSTANTIATE_TEST_SUITE_P(RichStage, ObjectRowTextsTest, testing::ValuesIn(kRowCases));

// Covers the three ways a row can be missing: an index past the two foes, a tab that does not
// exist and an array that is absent.
TEST(ObjectRowTextsTest, MissingRecordsGiveNoTexts) {
  const Stage stage = RichStage();
  EXPECT_TRUE(ObjectRowTexts(stage, kTabFoe, 2).empty());
  EXPECT_TRUE(ObjectRowTexts(stage, static_cast<ObjectTab>(6), 0).empty());
  EXPECT_TRUE(ObjectRowTexts(Stage{}, kTabSupply, 0).empty());
}

// Three outcomes: a named variant, "?" for a number past the end of the kind's list, and empty
// brackets. Variant 34 is the last of the 35 entries and 35 the first one outside.
TEST(ObjectRowTextsTest, SupplyVariantNamesOnlyForKindsThreeToNine) {
  // Kinds 3 and 9 have variant lists; 10 looks its variants up nowhere, not even as "?".
  EXPECT_EQ(SupplyVariantLabel(3, 34), "34 - [冰淇淋4]");
  EXPECT_EQ(SupplyVariantLabel(9, 0), "0 - [銀貨]");
  EXPECT_EQ(SupplyVariantLabel(8, 35), "35 - [?]");
  EXPECT_EQ(SupplyVariantLabel(6, 0), "0 - []");
  EXPECT_EQ(SupplyVariantLabel(10, 3), "3 - []");
  EXPECT_EQ(SupplyVariantLabel(2, 7), "7 - []");
}

// Four low bits are the pixel and the rest is the cell: 0x45 is cell 4, pixel 5. The highest value
// leaves 2^28 - 1 = 268435455 cells.
TEST(PositionLabelTest, CellAndPixel) {
  EXPECT_EQ(PositionLabel(0x123, 0x45), "(18+3,4+5)");
  EXPECT_EQ(PositionLabel(16, 15), "(1+0,0+F)");
  EXPECT_EQ(PositionLabel(0xFFFFFFFF, 0xFFFFFFFF), "(268435455+F,268435455+F)");
}

TEST(SupplyIconIndexTest, KindOrQuestionMark) {
  // Kinds 0 to 10 have their own icon, and 11 stands for everything from there on. The two largest
  // values would be negative if compared as signed and would then slip past an upper limit.
  const std::pair<uint32_t, int> cases[] = {
      {0, 0}, {5, 5}, {10, 10}, {11, 11}, {12, 11}, {0x80000000u, 11}, {0xFFFFFFFFu, 11}};
  for (const auto& [kind, icon] : cases) EXPECT_EQ(SupplyIconIndex(kind), icon) << kind;
}

// A count of 0 does not tell an absent array from an empty one, so ObjectArrayPresent has to be
// asked separately.
TEST(ObjectCountTest, AbsentPresentAndEmptyArrays) {
  Stage stage;
  for (int tab = 0; tab <= 5; ++tab) {
    EXPECT_FALSE(ObjectArrayPresent(stage, static_cast<ObjectTab>(tab))) << tab;
    EXPECT_EQ(ObjectCount(stage, static_cast<ObjectTab>(tab)), 0u) << tab;
  }
  stage = RichStage();
  const std::size_t counts[] = {2, 1, 4, 1, 1, 1};
  for (int tab = 0; tab <= 5; ++tab) {
    EXPECT_TRUE(ObjectArrayPresent(stage, static_cast<ObjectTab>(tab))) << tab;
    EXPECT_EQ(ObjectCount(stage, static_cast<ObjectTab>(tab)), counts[tab]) << tab;
  }
  // Clearing empties the vector but keeps the optional filled, so the tab stays present with a
  // count of 0.
  stage.supplies->clear();
  EXPECT_TRUE(ObjectArrayPresent(stage, kTabSupply));
  EXPECT_EQ(ObjectCount(stage, kTabSupply), 0u);
  EXPECT_FALSE(ObjectArrayPresent(stage, static_cast<ObjectTab>(6)));
  EXPECT_EQ(ObjectCount(stage, static_cast<ObjectTab>(-1)), 0u);
}

}  // namespace
}  // namespace quillmere
