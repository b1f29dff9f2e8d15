// The name catalogues: rows, gaps, fallbacks, key widths, labels and the lists built from them.
#include "catalogue/catalogues.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {
namespace {

using LookupFn = std::string_view (*)(uint32_t);

// One lookup and the text it must return. The catalogue member only labels the case in test
// output; the lookup itself goes through the function pointer, which is why every catalogue named
// here needs the same one-argument signature.
struct NameCase {
  const char* catalogue;
  LookupFn lookup;
  uint32_t code;
  std::string_view name;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// NameCase.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.catalogue << " code " << c.code; }

class CatalogueName : public testing::TestWithParam<NameCase> {};

// Named rows and gaps share this one check, since a code without a row is expected to return the
// text "?" and not an empty view.
TEST_P(CatalogueName, LooksUpTheRowOrTheFallback) {
  const NameCase& c = GetParam();
  EXPECT_EQ(c.lookup(c.code), c.name);
}

// Full-width characters are written as escapes so that their code points are visible here:
// U+FF08/U+FF09 parentheses and the U+FF1F question mark.
constexpr NameCase kNameCases[] = {
    {"shape", ShapeCatalogue::Lookup, 0, "空"},
    {"shape", ShapeCatalogue::Lookup, 3, "1:2升斜面1"},
    {"shape", ShapeCatalogue::Lookup, 26, "平台"},
    {"shape", ShapeCatalogue::Lookup, 39, "单向平台"},
    {"shape", ShapeCatalogue::Lookup, 51, "1:3降单向平台3"},
    {"shape", ShapeCatalogue::Lookup, 52, "?"},
    {"shape", ShapeCatalogue::Lookup, 255, "?"},
    {"shape", ShapeCatalogue::Lookup, 0x11A, "平台"},  // low 8 bits only
    {"terrain", TerrainCatalogue::Lookup, 0, "地面"},
    {"terrain", TerrainCatalogue::Lookup, 1, "?"},
    {"terrain", TerrainCatalogue::Lookup, 2, "階段"},
    {"terrain", TerrainCatalogue::Lookup, 12, "水中地形の淵"},
    {"terrain", TerrainCatalogue::Lookup, 34, "冰楼梯"},
    {"terrain", TerrainCatalogue::Lookup, 64, "岩浆"},
    {"terrain", TerrainCatalogue::Lookup, 65, "?"},
    {"terrain", TerrainCatalogue::Lookup, 0xFF02, "階段"},
    {"material", MaterialCatalogue::Lookup, 0, "無"},
    {"material", MaterialCatalogue::Lookup, 9, "?"},
    {"material", MaterialCatalogue::Lookup, 56, "金属"},
    {"material", MaterialCatalogue::Lookup, 64, "逆さトゲ?"},
    {"material", MaterialCatalogue::Lookup, 192, "横向きトゲ?"},
    {"material", MaterialCatalogue::Lookup, 248, "?"},
    {"material", MaterialCatalogue::Lookup, 0x1C0, "横向きトゲ?"},
    {"box", BoxCatalogue::Lookup, 0, "星箱"},
    {"box", BoxCatalogue::Lookup, 1, "?"},
    {"box", BoxCatalogue::Lookup, 2, "2*2硬箱"},
    {"box", BoxCatalogue::Lookup, 47, "鉄の落下箱"},
    {"box", BoxCatalogue::Lookup, 53, "3*3銅箱"},
    {"box", BoxCatalogue::Lookup, 54, "?"},
    {"box", BoxCatalogue::Lookup, 0xFFFF, "?"},
    {"box", BoxCatalogue::Lookup, 0x10000, "星箱"},  // low 16 bits only
    {"enemy", EnemyCatalogue::Lookup, 0, "投刃"},
    {"enemy", EnemyCatalogue::Lookup, 24, "上突刺?"},
    {"enemy", EnemyCatalogue::Lookup, 27, "草叶(花)"},
    {"enemy", EnemyCatalogue::Lookup, 38, "石块\uFF08未出现于地图中\uFF09"},
    {"enemy", EnemyCatalogue::Lookup, 56, "刺球\uFF08未出现于地图中\uFF09"},
    {"enemy", EnemyCatalogue::Lookup, 71, "大转轮\uFF08未出现于地图中\uFF09"},
    {"enemy", EnemyCatalogue::Lookup, 79, "大海螺\uFF08未出现于地图中\uFF09"},
    {"enemy", EnemyCatalogue::Lookup, 80, "瓦多迪?"},
    {"enemy", EnemyCatalogue::Lookup, 81, "异次元的怪?"},
    {"enemy", EnemyCatalogue::Lookup, 82, "异次元的怪?"},
    {"enemy", EnemyCatalogue::Lookup, 83, "异次元地面小怪"},
    {"enemy", EnemyCatalogue::Lookup, 84, "异次元的怪?"},
    {"enemy", EnemyCatalogue::Lookup, 90, "拿钥匙的猴子\uFF08未出现于地图中\uFF09"},
    {"enemy", EnemyCatalogue::Lookup, 91, "冰球\uFF08未出现于地图中\uFF09"},
    {"enemy", EnemyCatalogue::Lookup, 95, "黑色弓箭"},
    {"enemy", EnemyCatalogue::Lookup, 96, "?"},
    {"enemy", EnemyCatalogue::Lookup, 100, "?"},
    {"enemy", EnemyCatalogue::Lookup, 0x100, "?"},  // the full value is the key
    {"enemy", EnemyCatalogue::Lookup, 0xFFFFFFFF, "?"},
    {"size", SizeCatalogue::Lookup, 0, "普通"},
    {"size", SizeCatalogue::Lookup, 5, "略大"},
    {"size", SizeCatalogue::Lookup, 6, "?"},
    {"size", SizeCatalogue::Lookup, 0x103, "?"},
    {"gimmick", GimmickCatalogue::Lookup, 0, "門"},
    {"gimmick", GimmickCatalogue::Lookup, 9, "?"},
    {"gimmick", GimmickCatalogue::Lookup, 11, "点光源\uFF1F"},
    {"gimmick", GimmickCatalogue::Lookup, 35, "电灯\uFF08究极射线用\uFF09\uFF1F"},
    {"gimmick", GimmickCatalogue::Lookup, 64, "MAGOLOR"},
    {"gimmick", GimmickCatalogue::Lookup, 72, "\uFF1F"},
    {"gimmick", GimmickCatalogue::Lookup, 73, "?"},
    {"gimmick", GimmickCatalogue::Lookup, 75, "2~4P起始点"},
    {"gimmick", GimmickCatalogue::Lookup, 76, "传送星起始点\uFF1F"},
    {"gimmick", GimmickCatalogue::Lookup, 80, "某种桩子1\uFF1F"},
    {"gimmick", GimmickCatalogue::Lookup, 82, "某种桩子2\uFF1F"},
    {"gimmick", GimmickCatalogue::Lookup, 83, "某种桩子3\uFF1F"},
    {"gimmick", GimmickCatalogue::Lookup, 92, "瀑布底"},
    {"gimmick", GimmickCatalogue::Lookup, 93, "?"},
    {"gimmick", GimmickCatalogue::Lookup, 0x100, "?"},
    {"item kind", ItemKindCatalogue::Lookup, 0, "星"},
    {"item kind", ItemKindCatalogue::Lookup, 10, "特殊M果"},
    {"item kind", ItemKindCatalogue::Lookup, 11, "?"},
    {"movement", MovementCatalogue::Lookup, 0, "浮遊"},
    {"movement", MovementCatalogue::Lookup, 4, "空中漂う"},
    {"movement", MovementCatalogue::Lookup, 5, "?"},
    {"boss", BossCatalogue::Lookup, 0, "スフィアローパー"},
    {"boss", BossCatalogue::Lookup, 11, "HR-"},
    {"boss", BossCatalogue::Lookup, 16, "ランディア"},
    {"boss", BossCatalogue::Lookup, 17, "?"},
    {"boss", BossCatalogue::Lookup, 18, "マホロアソウル"},
    {"boss", BossCatalogue::Lookup, 19, "メタルジェネラル"},
    {"boss", BossCatalogue::Lookup, 20, "?"},
    {"special item", SpecialItemCatalogue::Lookup, 0, "?"},
    {"special item", SpecialItemCatalogue::Lookup, 1, "钥匙"},
    {"special item", SpecialItemCatalogue::Lookup, 9, "特殊M箱"},
    {"special item", SpecialItemCatalogue::Lookup, 10, "?"},
    {"special item", SpecialItemCatalogue::Lookup, 0x101, "?"},
};

// The cases are numbered by their position in the table, so inserting a row in the middle
// renumbers the tests after it.
INSTANTIATE_TEST_SUITE_P(Rows, CatalogueName, testing::ValuesIn(kNameCases));

// A variant code means nothing without its item kind: 0 is 樱桃 for kind 3 but 能量球1 for kind 4.
struct VariantCase {
  uint32_t item_kind;
  uint32_t variant;
  std::string_view name;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const VariantCase& c, std::ostream* os) {
  *os << "item kind " << c.item_kind << " variant " << c.variant;
}

class ItemVariantName : public testing::TestWithParam<VariantCase> {};

// Three outcomes are told apart: a name, "?" for a code outside the list of a kind that has one,
// and an empty text for a kind without a list.
TEST_P(ItemVariantName, IsKeyedByTheItemKind) {
  const VariantCase& c = GetParam();
  EXPECT_EQ(ItemVariantCatalogue::Lookup(c.item_kind, c.variant), c.name)
      << "kind " << c.item_kind << " variant " << c.variant;
}

// Kinds 3, 4, 8 and 9 have lists, and each is tested at its last code and just past it, as with 34
// and 35 for kind 3. Kinds 0x103 and 0x109 share their low byte with 3 and 9 but expect the empty
// text, so the item kind must not be cut to 8 bits.
constexpr VariantCase kVariantCases[] = {
    {3, 0, "樱桃"},      {3, 12, "糖"},
    {3, 34, "冰淇淋4"},  {3, 35, "?"},
    {4, 0, "能量球1"},   {4, 4, "能量球5"},
    {4, 5, "?"},         {8, 0, "普通"},
    {8, 11, "日傘"},     {8, 34, "ワドルディ"},
    {8, 35, "?"},        {9, 0, "銀貨"},
    {9, 4, "簡易銀貨?"}, {9, 5, "簡易金貨?"},
    {9, 6, "?"},         {9, 0xFFFFFFFF, "?"},
    {5, 0, ""},          {6, 0, ""},
    {6, 12, ""},         {7, 3, ""},
    {0, 0, ""},          {2, 1, ""},
    {10, 0, ""},         {0x103, 0, ""},
    {0x109, 0, ""},
};

INSTANTIATE_TEST_SUITE_P(Rows, ItemVariantName, testing::ValuesIn(kVariantCases));

// The shape names follow a fixed pattern; building them from it checks all 52 rows at once.
TEST(ShapeCatalogueTest, RowsFollowTheSlopePattern) {
  // The two arrays run in parallel: entry i of each gives the slope ratio and the part number of
  // piece i. A 1:1 slope has a single piece and so no number.
  const std::array<std::string, 6> pieces_prefix = {"1:1", "1:2", "1:2", "1:3", "1:3", "1:3"};
  const std::array<std::string, 6> pieces_suffix = {"", "1", "2", "1", "2", "3"};
  // The position in this vector is the shape code, so the order of the pushes below matters. Codes
  // 0 and 1 come first, then four runs of six slopes fill 2 to 25. For example, direction 反降 is
  // run 3, so its piece 1 has code 2 + 3 * 6 + 1 = 21 and the name 1:2反降斜面1.
  std::vector<std::string> expected = {"空", "墙"};
  for (const char* direction : {"升", "降", "反升", "反降"}) {
    for (int i = 0; i < 6; ++i)
      expected.push_back(pieces_prefix[i] + direction + "斜面" + pieces_suffix[i]);
  }
  // Each platform type takes 13 codes, one flat piece and two runs of six: 26 to 38, then 39 to
  // 51. The last piece is 39 + 1 + 6 + 5 = 51, named 1:3降单向平台3.
  for (const char* platform : {"平台", "单向平台"}) {
    expected.push_back(platform);
    for (const char* direction : {"升", "降"}) {
      for (int i = 0; i < 6; ++i)
        expected.push_back(pieces_prefix[i] + direction + platform + pieces_suffix[i]);
    }
  }
  // 2 + 24 + 26 rows. This must be an assertion that stops the test, because the loop below
  // indexes the vector up to 51.
  ASSERT_EQ(expected.size(), 52u);
  for (uint32_t code = 0; code < 52; ++code)
    EXPECT_EQ(ShapeCatalogue::Lookup(code), expected[code]) << code;
}

// Collects, in ascending order, the codes below end whose whole name is "?". A name that merely
// ends in a question mark, such as 上突刺?, counts as named, and so does the full-width mark.
std::vector<uint32_t> UnnamedCodes(LookupFn lookup, uint32_t end) {
  std::vector<uint32_t> codes;
  for (uint32_t code = 0; code < end; ++code) {
    if (lookup(code) == "?") codes.push_back(code);
  }
  return codes;
}

// The end passed for a catalogue with few gaps is one past its last named code, so the fallback
// beyond the table does not show up as a gap.
TEST(CatalogueGaps, AreExactlyTheListedCodes) {
  EXPECT_EQ(UnnamedCodes(GimmickCatalogue::Lookup, 93),
            (std::vector<uint32_t>{9, 13, 16, 21, 22, 23, 24, 25, 33, 36, 37, 38, 41, 43, 58, 65,
                                   67, 73, 89}));
  EXPECT_EQ(UnnamedCodes(BossCatalogue::Lookup, 20), std::vector<uint32_t>{17});
  EXPECT_EQ(UnnamedCodes(SpecialItemCatalogue::Lookup, 10), std::vector<uint32_t>{0});
  EXPECT_TRUE(UnnamedCodes(EnemyCatalogue::Lookup, 96).empty());
  EXPECT_TRUE(UnnamedCodes(ShapeCatalogue::Lookup, 52).empty());
  // These three are sparse, so only the number of gaps is checked: 54 codes less 22 named boxes,
  // and 256 less 10 for terrain and material. 256 covers every key there, as those lookups use the
  // low 8 bits only.
  EXPECT_EQ(UnnamedCodes(BoxCatalogue::Lookup, 54).size(), 54u - 22u);
  EXPECT_EQ(UnnamedCodes(TerrainCatalogue::Lookup, 256).size(), 256u - 10u);
  EXPECT_EQ(UnnamedCodes(MaterialCatalogue::Lookup, 256).size(), 256u - 10u);
}

// A string_view owns nothing, so a caller may keep one only if the text outlives the call. Two
// lookups giving the same address show that the text is not built anew each time.
TEST(CatalogueStorage, NamesLiveInStaticStorage) {
  const std::string_view first = EnemyCatalogue::Lookup(81);
  EXPECT_EQ(first.data(), EnemyCatalogue::Lookup(81).data());
  // An empty name must still point at real text; a default-constructed view would have a null
  // pointer.
  EXPECT_NE(ItemVariantCatalogue::Lookup(6, 0).data(), nullptr);
}

// The code is written as unsigned decimal, so 0xFFFFFFFF gives 4294967295 and not -1. An empty
// name keeps its brackets.
TEST(CatalogueLabelTest, WritesCodeAndName) {
  EXPECT_EQ(CatalogueLabel(3, ShapeCatalogue::Lookup(3)), "3 - [1:2升斜面1]");
  EXPECT_EQ(CatalogueLabel(100, EnemyCatalogue::Lookup(100)), "100 - [?]");
  EXPECT_EQ(CatalogueLabel(0, ItemVariantCatalogue::Lookup(6, 0)), "0 - []");
  EXPECT_EQ(CatalogueLabel(0xFFFFFFFF, "x"), "4294967295 - [x]");
}

// These lists leave out unnamed codes, so a position is not a code in general: terrain item 1 is
// code 2. The code has to be read from the label or mapped separately.
TEST(ComboItems, ListOnlyNamesNotBeginningWithQuestionMark) {
  const auto shapes = ShapeComboItems();
  ASSERT_EQ(shapes.size(), 52u);
  EXPECT_EQ(shapes.front(), "0 - [空]");
  EXPECT_EQ(shapes.back(), "51 - [1:3降单向平台3]");

  const auto terrain = TerrainComboItems();
  ASSERT_EQ(terrain.size(), 10u);
  EXPECT_EQ(terrain.front(), "0 - [地面]");
  EXPECT_EQ(terrain[1], "2 - [階段]");
  EXPECT_EQ(terrain.back(), "64 - [岩浆]");

  const auto materials = MaterialComboItems();
  ASSERT_EQ(materials.size(), 10u);
  EXPECT_EQ(materials.front(), "0 - [無]");
  // The question mark ends this name and does not begin it, so the row stays in the list.
  EXPECT_EQ(materials[8], "64 - [逆さトゲ?]");
  EXPECT_EQ(materials.back(), "192 - [横向きトゲ?]");

  const auto boxes = BoxComboItems();
  // 22 named boxes plus a leading entry for no box, which carries no code. Box code 0 therefore
  // stands at position 1.
  ASSERT_EQ(boxes.size(), 23u);
  EXPECT_EQ(boxes[0], "無");
  EXPECT_EQ(boxes[1], "0 - [星箱]");
  EXPECT_EQ(boxes[2], "2 - [2*2硬箱]");
  EXPECT_EQ(boxes.back(), "53 - [3*3銅箱]");
}

// The expected length and final label of one kind's list; the length is the last code plus one.
struct EditorListCase {
  int object_kind;
  std::size_t size;
  std::string_view last;
};

// Unlike the combo lists, these keep unnamed codes as "?" entries, so that the position of an item
// equals its code.
TEST(EditorItems, KindListsHoldEveryCodeAtItsPosition) {
  constexpr EditorListCase kCases[] = {
      {0, 96, "95 - [黑色弓箭]"},         {1, 93, "92 - [瀑布底]"}, {2, 11, "10 - [特殊M果]"},
      {3, 20, "19 - [メタルジェネラル]"}, {4, 10, "9 - [特殊M箱]"},
  };
  for (const auto& c : kCases) {
    const auto items = EditorKindItems(static_cast<ObjectTab>(c.object_kind));
    // Stopping here keeps back() from being called on an empty list; it also ends the test, so
    // later kinds go unchecked.
    ASSERT_EQ(items.size(), c.size) << "kind " << c.object_kind;
    for (std::size_t code = 0; code < items.size(); ++code) {
      // The separator is part of the prefix, so an item for code 10 cannot pass as code 1.
      EXPECT_TRUE(items[code].starts_with(std::to_string(code) + " - [")) << items[code];
    }
    EXPECT_EQ(items.back(), c.last);
  }
  // Code 72 is a real row whose name is the full-width mark, while 73 is a gap filled with the
  // ASCII fallback.
  EXPECT_EQ(EditorKindItems(kTabEventPoint)[72], "72 - [\uFF1F]");
  EXPECT_EQ(EditorKindItems(kTabEventPoint)[73], "73 - [?]");
  EXPECT_EQ(EditorKindItems(kTabBoss)[17], "17 - [?]");
  EXPECT_EQ(EditorKindItems(kTabSpcobj)[0], "0 - [?]");
  // A tab without a kind list, or a value that is no tab, gives an empty list.
  EXPECT_TRUE(EditorKindItems(kTabSubSection3).empty());
  EXPECT_TRUE(EditorKindItems(static_cast<ObjectTab>(-1)).empty());
}

TEST(EditorItems, SizesStopAtFourAndMovementsAtFour) {
  // The size catalogue also names code 5, but the editor list ends at 4, so it cannot be derived
  // by listing every named code.
  EXPECT_EQ(EditorSizeItems(), (std::vector<std::string>{"0 - [普通]", "1 - [较大]", "2 - [很大]",
                                                         "3 - [较小]", "4 - [很小]"}));
  const auto movements = EditorMovementItems();
  ASSERT_EQ(movements.size(), 5u);
  EXPECT_EQ(movements.front(), "0 - [浮遊]");
  EXPECT_EQ(movements[2], "2 - [落ちて弾む]");
  EXPECT_EQ(movements.back(), "4 - [空中漂う]");
}

// Each list runs from 0 to the last named variant of its kind, so kind 3 with codes 0 to 34 has 35
// items.
TEST(EditorItems, VariantListsFollowTheItemKind) {
  const auto foods = EditorVariantItems(3);
  ASSERT_EQ(foods.size(), 35u);
  EXPECT_EQ(foods[12], "12 - [糖]");
  EXPECT_EQ(foods.back(), "34 - [冰淇淋4]");
  const auto spheres = EditorVariantItems(4);
  ASSERT_EQ(spheres.size(), 5u);
  EXPECT_EQ(spheres.back(), "4 - [能量球5]");
  const auto abilities = EditorVariantItems(8);
  ASSERT_EQ(abilities.size(), 35u);
  EXPECT_EQ(abilities.back(), "34 - [ワドルディ]");
  const auto coins = EditorVariantItems(9);
  ASSERT_EQ(coins.size(), 6u);
  EXPECT_EQ(coins.front(), "0 - [銀貨]");
  EXPECT_EQ(coins.back(), "5 - [簡易金貨?]");
  // A kind without variants still gets one item, code 0 with an empty name, so the list is not
  // empty. 0x103 belongs here because the full kind is the key; cut to its low byte it would give
  // the 35 items of kind 3.
  for (uint32_t kind : {0u, 1u, 2u, 5u, 6u, 7u, 10u, 0x103u}) {
    EXPECT_EQ(EditorVariantItems(kind), std::vector<std::string>{"0 - []"}) << kind;
  }
}

}  // namespace
}  // namespace quillmere
