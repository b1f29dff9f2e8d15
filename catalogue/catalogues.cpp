// The twelve catalogues: each is written as its rows (code, name) and turned at compile time into a
// table indexed by the code, so that a lookup is one bounds check and one index.
#include "catalogue/catalogues.h"

#include <array>
#include <cstddef>

namespace quillmere {

namespace {

// The names are UTF-8; a compiler that encoded them otherwise would change every label.
static_assert(std::string_view("無").size() == 3 && std::string_view("無")[0] == '\xE7',
              "string literals must be encoded as UTF-8");

// The name of every code without a row.
constexpr std::string_view kUnnamed = "?";
// The variant name of item kinds that have no variant list.
constexpr std::string_view kNoVariantList = "";

// One catalogue entry as it is written in the source. The rows exist to feed Dense; lookups go to
// the dense tables, and of the row arrays only kBoxRows is also read at run time, by
// BoxComboItems. The name is a view of a string literal, so views handed out by the lookups stay
// valid for the whole run.
struct Row {
  uint32_t code;
  std::string_view name;
};

// The table of codes 0..N-1 built from sparse rows; a code without a row gets "?". A row outside
// the range or a code given twice stops the build.
template <std::size_t N, std::size_t R>
consteval std::array<std::string_view, N> Dense(const Row (&rows)[R]) {
  // N is given by the caller and R is deduced from the row array. Being consteval, the function
  // runs only in the compiler, so its checks cost nothing at run time.
  std::array<std::string_view, N> table{};
  // Keeps track of used codes apart from the names, so a second row for a code is caught even if
  // the first row's name equals kUnnamed.
  std::array<bool, N> named{};
  for (std::size_t i = 0; i < N; ++i) table[i] = kUnnamed;
  for (const Row& row : rows) {
    // This check has to come before named and table are indexed. A throw reached during constant
    // evaluation is not a constant expression, so the bad row becomes a compile error and no
    // exception can occur at run time.
    if (row.code >= N) throw "catalogue row outside the table's range";
    if (named[row.code]) throw "catalogue code given twice";
    named[row.code] = true;
    table[row.code] = row.name;
  }
  return table;
}

// The code is unsigned, so one comparison covers both ends: -1 stored as uint32_t arrives as
// 4294967295 and gives "?". With kSizes (N = 6), code 5 gives its name and code 6 gives "?".
template <std::size_t N>
constexpr std::string_view Find(const std::array<std::string_view, N>& table, uint32_t code) {
  return code < N ? table[code] : kUnnamed;
}

// The codes combine like bits: 12 is 8 (water) with 4 (edge), 24 is 8 with 16 (spikes), 34 is 32
// (ice) with 2 (ladder). Only the combinations listed have a name; 10, water with a ladder, gives
// "?".
constexpr Row kTerrainRows[] = {
    {0, "地面"}, {2, "階段"},    {4, "地形の淵"}, {8, "水"},      {12, "水中地形の淵"},
    {16, "刺"},  {24, "水中刺"}, {32, "冰面"},    {34, "冰楼梯"}, {64, "岩浆"},
};

// Codes 0 to 51 without a gap, so in ShapeComboItems the position in the list happens to equal the
// code. A gap made here would end that.
constexpr Row kShapeRows[] = {
    {0, "空"},
    {1, "墙"},
    {2, "1:1升斜面"},
    {3, "1:2升斜面1"},
    {4, "1:2升斜面2"},
    {5, "1:3升斜面1"},
    {6, "1:3升斜面2"},
    {7, "1:3升斜面3"},
    {8, "1:1降斜面"},
    {9, "1:2降斜面1"},
    {10, "1:2降斜面2"},
    {11, "1:3降斜面1"},
    {12, "1:3降斜面2"},
    {13, "1:3降斜面3"},
    {14, "1:1反升斜面"},
    {15, "1:2反升斜面1"},
    {16, "1:2反升斜面2"},
    {17, "1:3反升斜面1"},
    {18, "1:3反升斜面2"},
    {19, "1:3反升斜面3"},
    {20, "1:1反降斜面"},
    {21, "1:2反降斜面1"},
    {22, "1:2反降斜面2"},
    {23, "1:3反降斜面1"},
    {24, "1:3反降斜面2"},
    {25, "1:3反降斜面3"},
    {26, "平台"},
    {27, "1:1升平台"},
    {28, "1:2升平台1"},
    {29, "1:2升平台2"},
    {30, "1:3升平台1"},
    {31, "1:3升平台2"},
    {32, "1:3升平台3"},
    {33, "1:1降平台"},
    {34, "1:2降平台1"},
    {35, "1:2降平台2"},
    {36, "1:3降平台1"},
    {37, "1:3降平台2"},
    {38, "1:3降平台3"},
    {39, "单向平台"},
    {40, "1:1升单向平台"},
    {41, "1:2升单向平台1"},
    {42, "1:2升单向平台2"},
    {43, "1:3升单向平台1"},
    {44, "1:3升单向平台2"},
    {45, "1:3升单向平台3"},
    {46, "1:1降单向平台"},
    {47, "1:2降单向平台1"},
    {48, "1:2降单向平台2"},
    {49, "1:3降单向平台1"},
    {50, "1:3降单向平台2"},
    {51, "1:3降单向平台3"},
};

// The codes are multiples of 8, which leaves most of the 193 table entries at "?". Some names end
// in '?'; NamedLabels keeps them, since it tests only the first character.
constexpr Row kMaterialRows[] = {
    {0, "無"},  {8, "葉っぱ"}, {16, "木屑"}, {24, "石块"},      {32, "砂"},
    {40, "雪"}, {48, "雲"},    {56, "金属"}, {64, "逆さトゲ?"}, {192, "横向きトゲ?"},
};

// The order of these rows is also the order of the list BoxComboItems returns, so moving or
// inserting a row shifts list positions.
constexpr Row kBoxRows[] = {
    {0, "星箱"},        {2, "2*2硬箱"},   {4, "硬箱"},          {5, "3*3硬箱"},
    {18, "爆弾箱"},     {19, "誘爆箱"},   {20, "不可視誘爆箱"}, {21, "出現型誘爆箱"},
    {22, "4*4硬箱"},    {24, "凸型硬箱"}, {25, "T型硬箱"},      {27, "3*1硬箱"},
    {28, "1*3硬箱"},    {30, "脆弱箱"},   {31, "階段型硬箱"},   {32, "火炎箱"},
    {33, "落下箱"},     {34, "鉄の箱"},   {36, "氷の箱"},       {41, "2*2銅箱"},
    {47, "鉄の落下箱"}, {53, "3*3銅箱"},
};

// Names may repeat, as 81, 82 and 84 do, so a name cannot be turned back into a code; the label
// stays distinct through its number.
constexpr Row kEnemyRows[] = {
    {0, "投刃"},
    {1, "苍蝇"},
    {2, "瓦多迪"},
    {3, "ソード"},
    {4, "蘑菇"},
    {5, "火炎"},
    {6, "格斗家"},
    {7, "纸箱瓦多迪"},
    {8, "金属瓦多迪"},
    {9, "蜘蛛"},
    {10, "刺球"},
    {11, "上突刺"},
    {12, "鞭子"},
    {13, "大嘴怪"},
    {14, "大炮"},
    {15, "リーフ"},
    {16, "瓦多度"},
    {17, "弹簧"},
    {18, "電撃"},
    {19, "針刺"},
    {20, "扫帚"},
    {21, "就是那个会变脸的家伙"},
    {22, "野猪"},
    {23, "烈焰"},
    {24, "上突刺?"},
    {25, "水"},
    {26, "岩石"},
    {27, "草叶(花)"},
    {28, "跳躍"},
    {29, "旋風"},
    {30, "ボム"},
    {31, "睡眠"},
    {32, "两条腿的飞行小怪"},
    {33, "鱼"},
    {34, "火球炮"},
    {35, "蝙蝠"},
    {36, "海蜇"},
    {37, "大弹簧"},
    {38, "石块（未出现于地图中）"},
    {39, "绷带球"},
    {40, "阳伞瓦多迪"},
    {41, "囧"},
    {42, "阳伞瓦多度"},
    {43, "雪球"},
    {44, "空中炸弹"},
    {45, "空中回力标"},
    {46, "弓箭"},
    {47, "猫头鹰"},
    {48, "盔甲球"},
    {49, "盔甲怪"},
    {50, "屮"},
    {51, "雪人"},
    {52, "忍着"},
    {53, "水滴"},
    {54, "空中射线"},
    {55, "幽灵瓦多迪"},
    {56, "刺球（未出现于地图中）"},
    {57, "电磁炮"},
    {58, "大嘴鱼"},
    {59, "鲨鱼"},
    {60, "水母"},
    {61, "一种像没有壳的蜗牛的生物"},
    {62, "蜜蜂"},
    {63, "自爆"},
    {64, "マイク"},
    {65, "像烈焰的闪电"},
    {66, "秋千瓦多迪"},
    {67, "秋千瓦多度"},
    {68, "剑"},
    {69, "火焰2"},
    {70, "冰猫头鹰"},
    {71, "大转轮（未出现于地图中）"},
    {72, "灰衣小怪"},
    {73, "冰块炮"},
    {74, "椰子"},
    {75, "张有两个伸缩触手的玩意"},
    {76, "大嘴怪2"},
    {77, "大嘴鱼岩浆版"},
    {78, "蚂蚁"},
    {79, "大海螺（未出现于地图中）"},
    {80, "瓦多迪?"},
    {81, "异次元的怪?"},
    {82, "异次元的怪?"},
    {83, "异次元地面小怪"},
    {84, "异次元的怪?"},
    {85, "机械蜜蜂"},
    {86, "机械灰色怪"},
    {87, "瓦多迪骑着野猪"},
    {88, "红色盔甲球"},
    {89, "红色的会变脸的家伙"},
    {90, "拿钥匙的猴子（未出现于地图中）"},
    {91, "冰球（未出现于地图中）"},
    {92, "人偶"},
    {93, "阳伞灰色小怪"},
    {94, "黑色弹簧"},
    {95, "黑色弓箭"},
};

// The codes do not run in order of size: 3 and 4 are the smaller ones, and 5 lies between 0 and 1.
constexpr Row kSizeRows[] = {
    {0, "普通"}, {1, "较大"}, {2, "很大"}, {3, "较小"}, {4, "很小"}, {5, "略大"},
};

// Has gaps, such as 9 and 13. The name of code 72 is a full-width question mark, a different
// string from the ASCII kUnnamed.
constexpr Row kGimmickRows[] = {
    {0, "門"},
    {1, "倒塌石柱"},
    {2, "教学牌"},
    {3, "钥匙門"},
    {4, "花"},
    {5, "起始点"},
    {6, "异次元出入口"},
    {7, "传送星"},
    {8, "指示牌"},
    {10, "吊绳平台"},
    {11, "点光源？"},
    {12, "异次元吞噬面"},
    {14, "木桩"},
    {15, "按钮"},
    {17, "弹簧按钮"},
    {18, "引爆点"},
    {19, "短程炮"},
    {20, "水晶墙"},
    {26, "导火索"},
    {27, "传送炮"},
    {28, "大囧"},
    {29, "粗绳子"},
    {30, "机关門"},
    {31, "灯"},
    {32, "拉环"},
    {34, "绳索"},
    {35, "电灯（究极射线用）？"},
    {39, "大木桩"},
    {40, "大弹簧"},
    {42, "疾风"},
    {44, "隐藏触发点"},
    {45, "湍急水流"},
    {46, "坠落针锥"},
    {47, "旋转刺棒"},
    {48, "大弹簧上方的天花板"},
    {49, "炸弹车"},
    {50, "5-2-5异次元入口机关"},
    {51, "大钟"},
    {52, "电灯完结点"},
    {53, "大石块"},
    {54, "大刺球"},
    {55, "城堡石块1"},
    {56, "大转轮"},
    {57, "城堡石块2"},
    {59, "支撑点"},
    {60, "木桶怪"},
    {61, "藏在船下面的"},
    {62, "大海螺"},
    {63, "伸缩针板"},
    {64, "MAGOLOR"},
    {66, "顽皮桩子"},
    {68, "大嘴岩浆怪"},
    {69, "大冰块"},
    {70, "保龄球"},
    {71, "奖励品大球"},
    {72, "？"},
    {74, "大雪人"},
    {75, "2~4P起始点"},
    {76, "传送星起始点？"},
    {77, "通电桩子1"},
    {78, "通电桩子2"},
    {79, "大火球"},
    {80, "某种桩子1？"},
    {81, "6-5触发下落墙壁"},
    {82, "某种桩子2？"},
    {83, "某种桩子3？"},
    {84, "拿钥匙的猴子"},
    {85, "7-3火山口"},
    {86, "射击游戏出口"},
    {87, "支撑柱"},
    {88, "7-1火山口"},
    {90, "触发超级能力怪出现"},
    {91, "岩浆石块"},
    {92, "瀑布底"},
};

// The codes 3, 4, 8 and 9 are repeated below as the kinds with a variant list; renumbering a row
// here means changing those constants too.
constexpr Row kItemKindRows[] = {
    {0, "星"},   {1, "1UP"},  {2, "M果"},  {3, "小补给品"}, {4, "齿轮"},     {5, "無敵飴"},
    {6, "赤星"}, {7, "青星"}, {8, "能力"}, {9, "金貨"},     {10, "特殊M果"},
};

constexpr Row kMovementRows[] = {
    {0, "浮遊"}, {1, "落ちる"}, {2, "落ちて弾む"}, {3, "跳ねる"}, {4, "空中漂う"},
};

constexpr Row kFoodRows[] = {
    {0, "樱桃"},      {1, "汉堡"},    {2, "饮料"},      {3, "肉"},           {4, "薯条"},
    {5, "香蕉"},      {6, "葡萄"},    {7, "菠萝"},      {8, "巧克力甜甜圈"}, {9, "热狗"},
    {10, "布丁"},     {11, "橘子"},   {12, "糖"},       {13, "拉面"},        {14, "巧克力蛋糕"},
    {15, "咖喱"},     {16, "柠檬汁"}, {17, "炒饭"},     {18, "比萨"},        {19, "三明治"},
    {20, "草莓蛋糕"}, {21, "冰淇淋"}, {22, "蛋"},       {23, "面包"},        {24, "意大利面"},
    {25, "樱桃蛋糕"}, {26, "甜甜圈"}, {27, "奶酪蛋糕"}, {28, "冰淇淋2"},     {29, "冰淇淋3"},
    {30, "香肠"},     {31, "咖啡"},   {32, "包子"},     {33, "牛奶"},        {34, "冰淇淋4"},
};

constexpr Row kEnergySphereRows[] = {
    {0, "能量球1"}, {1, "能量球2"}, {2, "能量球3"}, {3, "能量球4"}, {4, "能量球5"},
};

// Ability codes are not enemy codes, though names recur: ソード is 1 here and 3 in kEnemyRows.
constexpr Row kAbilityRows[] = {
    {0, "普通"},        {1, "ソード"},    {2, "投刃"},        {3, "リーフ"},
    {4, "鞭子"},        {5, "火炎"},      {6, "針刺"},        {7, "ビーム"},
    {8, "電撃"},        {9, "岩石"},      {10, "睡眠"},       {11, "日傘"},
    {12, "水"},         {13, "跳躍"},     {14, "旋風"},       {15, "ボム"},
    {16, "スピア"},     {17, "槌"},       {18, "アイス"},     {19, "鳥"},
    {20, "忍者"},       {21, "格闘"},     {22, "大爆発"},     {23, "マイク"},
    {24, "ランディア"}, {25, "超ソード"}, {26, "超ファイア"}, {27, "超ビーム"},
    {28, "超ハンマー"}, {29, "超アイス"}, {30, "マイク2"},    {31, "マイク3"},
    {32, "メタナイト"}, {33, "デデデ"},   {34, "ワドルディ"},
};

constexpr Row kCoinRows[] = {
    {0, "銀貨"}, {1, "金貨"}, {2, "Ex銀貨"}, {3, "Ex金貨"}, {4, "簡易銀貨?"}, {5, "簡易金貨?"},
};

constexpr Row kBossRows[] = {
    {0, "スフィアローパー"},
    {1, "ウィスピーウッズ"},
    {2, "ギガントエッジ"},
    {3, "Mr.ダウター"},
    {4, "ウォーターガルボロス"},
    {5, "キングスドゥ"},
    {6, "ザンキブル"},
    {7, "ボンカース"},
    {8, "ドゥビア"},
    {9, "グランドローパー"},
    {10, "マウンデス"},
    {11, "HR-"},
    {12, "ファッティバッファー"},
    {13, "ゴライアス"},
    {14, "ローア"},
    {15, "マホロア"},
    {16, "ランディア"},
    {18, "マホロアソウル"},
    {19, "メタルジェネラル"},
};

// Starts at 1, so code 0 looks up as "?" and still takes the first place in the editor's list.
constexpr Row kSpecialItemRows[] = {
    {1, "钥匙"}, {2, "M箱"},  {3, "蜡烛"}, {4, "大炮"},    {5, "隐形水晶"},
    {6, "ボム"}, {7, "钉鞋"}, {8, "圆号"}, {9, "特殊M箱"},
};

// Each size is the highest code plus one. A row with a higher code stops the build until the
// number is raised; a number set too high would add "?" entries to the editor lists that take
// their length from the table.
constexpr auto kTerrain = Dense<65>(kTerrainRows);
constexpr auto kShapes = Dense<52>(kShapeRows);
constexpr auto kMaterials = Dense<193>(kMaterialRows);
constexpr auto kBoxes = Dense<54>(kBoxRows);
constexpr auto kEnemies = Dense<96>(kEnemyRows);
constexpr auto kSizes = Dense<6>(kSizeRows);
constexpr auto kGimmicks = Dense<93>(kGimmickRows);
constexpr auto kItemKinds = Dense<11>(kItemKindRows);
constexpr auto kMovements = Dense<5>(kMovementRows);
constexpr auto kFoods = Dense<35>(kFoodRows);
constexpr auto kEnergySpheres = Dense<5>(kEnergySphereRows);
constexpr auto kAbilities = Dense<35>(kAbilityRows);
constexpr auto kCoins = Dense<6>(kCoinRows);
constexpr auto kBosses = Dense<20>(kBossRows);
constexpr auto kSpecialItems = Dense<10>(kSpecialItemRows);

// The item kinds that carry a variant list.
constexpr uint32_t kFoodKind = 3;
constexpr uint32_t kEnergySphereKind = 4;
constexpr uint32_t kAbilityKind = 8;
constexpr uint32_t kCoinKind = 9;

// The object editor offers sizes 0..4 only; size 5 has a name but no list entry.
constexpr uint32_t kEditorSizeCount = 5;

// Labels of codes 0..count-1 whose name does not begin with '?'.
template <typename Catalogue>
std::vector<std::string> NamedLabels(std::size_t count) {
  // Gaps are left out, so a position is not a code: in the terrain list, position 4 holds code 12.
  std::vector<std::string> items;
  for (uint32_t code = 0; code < count; ++code) {
    const std::string_view name = Catalogue::Lookup(code);
    if (!name.starts_with('?')) items.push_back(CatalogueLabel(code, name));
  }
  return items;
}

// Labels of every code 0..count-1, so that the position in the list is the code.
template <typename Lookup>
std::vector<std::string> AllLabels(std::size_t count, Lookup lookup) {
  std::vector<std::string> items;
  items.reserve(count);
  for (uint32_t code = 0; code < count; ++code) items.push_back(CatalogueLabel(code, lookup(code)));
  return items;
}

}  // namespace

// The shape, terrain and material lookups use the low byte only, so higher bits in the argument do
// not matter: 0x0105 is looked up as 5.
std::string_view ShapeCatalogue::Lookup(uint32_t code) { return Find(kShapes, code & 0xFF); }
std::string_view TerrainCatalogue::Lookup(uint32_t code) { return Find(kTerrain, code & 0xFF); }
std::string_view MaterialCatalogue::Lookup(uint32_t code) { return Find(kMaterials, code & 0xFF); }
// Takes the low 16 bits, the width of a box cell in the map: 0x10005 is looked up as 5.
std::string_view BoxCatalogue::Lookup(uint32_t code) { return Find(kBoxes, code & 0xFFFF); }
// From here on the full 32 bits count, and a stray high bit gives "?".
std::string_view EnemyCatalogue::Lookup(uint32_t code) { return Find(kEnemies, code); }
std::string_view SizeCatalogue::Lookup(uint32_t code) { return Find(kSizes, code); }
std::string_view GimmickCatalogue::Lookup(uint32_t code) { return Find(kGimmicks, code); }
std::string_view ItemKindCatalogue::Lookup(uint32_t code) { return Find(kItemKinds, code); }
std::string_view MovementCatalogue::Lookup(uint32_t code) { return Find(kMovements, code); }
std::string_view BossCatalogue::Lookup(uint32_t code) { return Find(kBosses, code); }
std::string_view SpecialItemCatalogue::Lookup(uint32_t code) { return Find(kSpecialItems, code); }

// An unknown variant of a kind with a list gives "?", while a kind without one gives
// kNoVariantList whatever the variant. The cases must match those of EditorVariantItems.
std::string_view ItemVariantCatalogue::Lookup(uint32_t item_kind, uint32_t variant) {
  switch (item_kind) {
    case kFoodKind:
      return Find(kFoods, variant);
    case kEnergySphereKind:
      return Find(kEnergySpheres, variant);
    case kAbilityKind:
      return Find(kAbilities, variant);
    case kCoinKind:
      return Find(kCoins, variant);
    default:
      return kNoVariantList;
  }
}

namespace {

// The catalogues that name object kinds, in the order of KindCatalogue.
struct KindCatalogueRow {
  // The public Lookup function, so object names and catalogue lookups cannot differ.
  std::string_view (*lookup)(uint32_t code);
  // The table's size, gaps included, which is also the length of the editor's list.
  std::size_t count;
};
// Indexed by the KindCatalogue value, so the rows must stand in the order of its enumerators.
constexpr std::array<KindCatalogueRow, 5> kKindCatalogues = {{
    {EnemyCatalogue::Lookup, kEnemies.size()},
    {GimmickCatalogue::Lookup, kGimmicks.size()},
    {ItemKindCatalogue::Lookup, kItemKinds.size()},
    {BossCatalogue::Lookup, kBosses.size()},
    {SpecialItemCatalogue::Lookup, kSpecialItems.size()},
}};
// Ties the number of rows to the last enumerator; it does not see the order, so two swapped rows
// would still compile.
static_assert(static_cast<std::size_t>(KindCatalogue::kSpecialItem) + 1 == kKindCatalogues.size());

}  // namespace

std::string CatalogueLabel(uint32_t code, std::string_view name) {
  std::string label = std::to_string(code);
  // The 5 bytes are " - [" and "]". For code 5 and 火炎 (6 bytes in UTF-8) that makes 1 + 6 + 5 =
  // 12, and the appends need no further allocation.
  label.reserve(label.size() + name.size() + 5);
  label += " - [";
  label += name;
  label += ']';
  return label;
}

// 256 covers each value the byte mask lets through; a larger count would wrap round and list the
// names again, 257 as shape 1. Codes past the table's end come back as "?" and are dropped.
std::vector<std::string> ShapeComboItems() { return NamedLabels<ShapeCatalogue>(256); }
std::vector<std::string> TerrainComboItems() { return NamedLabels<TerrainCatalogue>(256); }
std::vector<std::string> MaterialComboItems() { return NamedLabels<MaterialCatalogue>(256); }

std::vector<std::string> BoxComboItems() {
  // The first entry stands for no box and carries no code, so row i is at position i + 1: position
  // 3 is row 2, code 4.
  std::vector<std::string> items{"無"};
  for (const Row& row : kBoxRows) items.push_back(CatalogueLabel(row.code, row.name));
  return items;
}

std::string_view ObjectKindName(ObjectTab tab, uint32_t code) {
  // Must come before the table is indexed, which has no bounds check of its own. Other tabs get an
  // empty name, and KindLabel then gives "7 - []" for code 7.
  if (!IsObjectKind(tab)) return {};
  const KindCatalogueRow& catalogue =
      kKindCatalogues[static_cast<std::size_t>(FactsOf(tab).catalogue)];
  return catalogue.lookup(code);
}

std::string KindLabel(ObjectTab tab, uint32_t code) {
  return CatalogueLabel(code, ObjectKindName(tab, code));
}

std::vector<std::string> EditorKindItems(ObjectTab object_kind) {
  if (!IsObjectKind(object_kind)) return {};
  const KindCatalogueRow& catalogue =
      kKindCatalogues[static_cast<std::size_t>(FactsOf(object_kind).catalogue)];
  // Gaps stay in as "?", for example "17 - [?]" among the bosses, so that a selected position can
  // be used as the code.
  return AllLabels(catalogue.count, catalogue.lookup);
}

std::vector<std::string> EditorSizeItems() {
  return AllLabels(kEditorSizeCount, SizeCatalogue::Lookup);
}

std::vector<std::string> EditorMovementItems() {
  return AllLabels(kMovements.size(), MovementCatalogue::Lookup);
}

std::vector<std::string> EditorVariantItems(uint32_t item_kind) {
  // Binds the item kind, since AllLabels calls its lookup with the code alone.
  auto variant_of = [item_kind](uint32_t variant) {
    return ItemVariantCatalogue::Lookup(item_kind, variant);
  };
  switch (item_kind) {
    case kFoodKind:
      return AllLabels(kFoods.size(), variant_of);
    case kEnergySphereKind:
      return AllLabels(kEnergySpheres.size(), variant_of);
    case kAbilityKind:
      return AllLabels(kAbilities.size(), variant_of);
    case kCoinKind:
      return AllLabels(kCoins.size(), variant_of);
    default:
      // One entry for variant 0, so the list is not empty for kinds without variants and position
      // 0 still means code 0.
      return {CatalogueLabel(0, kNoVariantList)};
  }
}

}  // namespace quillmere
