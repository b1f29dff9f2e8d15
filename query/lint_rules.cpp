/*
 * Keeps the lint's rules as one compile-time table, answers look-ups on it and fills in the
 * message formats. A rule's id is also its row, so going from id to rule is a plain index, while
 * going from name to rule is a search. A message is made by handing one of a rule's two formats
 * and the finding's facts to FillFormat. Facts go by position, so both formats of a rule must
 * number the same list of facts alike, in whatever order they show them.
 */
#include "query/lint_rules.h"

#include "document/text_format.h"

#include <array>
#include <cinttypes>

namespace quillmere {

namespace {

using S = LintSeverity;
using T = LintTarget;
using R = LintRepair;
using Id = LintRuleId;

// Errors are what the editor or the game cannot follow (a place outside the map, a layer it
// cannot address, a bank that is not there); warnings what is legal but likely a slip.
constexpr std::array<LintRule, kLintRuleCount> kRules = {{
    {Id::kObjectOutsideMap, "object-outside-map", S::kError, T::kObject, R::kClampPosition,
     "the position ({0}, {1}) lies outside the map, which is {2} x {3} pixels",
     "位置 ({0}, {1}) がマップ ({2} x {3} ピクセル) の外にあります"},
    {Id::kDuplicateObject, "duplicate-object", S::kWarning, T::kObject, R::kDeleteDuplicate,
     "an exact duplicate of record {0} of its kind: the same position and fields",
     "同じ種類の {0} 番と位置もフィールドもすべて同じです（完全な重複）"},
    {Id::kObjectCodeUnnamed, "object-code-unnamed", S::kWarning, T::kObjectField, R::kNone,
     "code {0} has no name in its catalogue (shown \"?\")",
     "コード {0} はカタログに名前がありません（「?」と表示されます）"},
    {Id::kVariantWithoutList, "variant-without-list", S::kWarning, T::kObjectField, R::kNone,
     "variant {0} is set, but item kind {1} has no variants (the editor offers only 0)",
     "アイテムの種類 {1} には種類2の一覧がないのに {0} が設定されています（エディタでは 0 のみ）"},
    {Id::kFlagNotBoolean, "flag-not-boolean", S::kWarning, T::kObjectField, R::kNone,
     "the flag holds {0}, not 0 or 1", "フラグの値が {0} です（0 か 1 のはずです）"},
    {Id::kGroupOutOfRange, "group-out-of-range", S::kError, T::kObjectField, R::kNone,
     "related moving group {0} is neither -1 (none) nor one of 0 to 15",
     "関連運動グループ {0} は -1（なし）でも 0〜15 でもありません"},
    {Id::kGroupBankAbsent, "group-bank-absent", S::kError, T::kObjectField, R::kNone,
     "related moving group {0} names a bank the stage does not have (section3.banks[{0}])",
     "関連運動グループ {0} のバンク (section3.banks[{0}]) がステージにありません"},
    {Id::kCellCodeUnnamed, "cell-code-unnamed", S::kWarning, T::kCellField, R::kNone,
     "code {0} has no name in its catalogue (shown \"?\"); {1} cell(s) hold it; this is the first",
     "コード {0} はカタログに名前がありません（「?」と表示されます）。{1} "
     "個のセルにあり、ここが最初です"},
    {Id::kBoxWithoutSprite, "box-without-sprite", S::kWarning, T::kCell, R::kNone,
     "box kind {0} has no sprite: the map shows the number {0:x} instead",
     "箱の種類 {0} にはスプライトがなく、マップには番号 {0:x} が表示されます"},
    {Id::kBoxSpriteOutsideMap, "box-sprite-outside-map", S::kWarning, T::kCell, R::kNone,
     "the sprite of box kind {0}, {1} x {2} cells, reaches beyond the map and is cut off",
     "箱の種類 {0} のスプライト ({1} x {2} セル) がマップの外にはみ出して切れています"},
    {Id::kBankEntryOutsideMap, "bank-entry-outside-map", S::kError, T::kBankEntry, R::kNone,
     "the moving-terrain entry's cell ({0}, {1}) lies outside the map, which is {2} x {3} cells",
     "動く地形のエントリのセル ({0}, {1}) がマップ ({2} x {3} セル) の外にあります"},
    {Id::kBankShapeUnnamed, "bank-shape-unnamed", S::kWarning, T::kBankEntry, R::kNone,
     "the moving-terrain entry's shape {0} has no name (drawn as the \"?\" tile)",
     "動く地形のエントリの地形 {0} は名前がありません（「?」のタイルで表示されます）"},
    {Id::kBankBlockOutsideMap, "bank-block-outside-map", S::kWarning, T::kBank, R::kNone,
     "the block of {2} x {3} cells at cell ({0}, {1}) reaches beyond the map",
     "セル ({0}, {1}) からの {2} x {3} セルのブロックがマップの外にはみ出しています"},
    {Id::kLayerSizeDiffers, "layer-size-differs", S::kError, T::kLayer, R::kNone,
     "the layer is {0} x {1} cells and the map {2} x {3}; the editor reads every layer with the "
     "map's size",
     "このレイヤーは {0} x {1} セル、マップは {2} x {3} セルです（エディタはどのレイヤーもマップの"
     "大きさで読みます）"},
    {Id::kSettingAbove1000, "setting-above-1000", S::kWarning, T::kSetting, R::kNone,
     "the id {0} is above 1000, which the stage settings refuse",
     "ID {0} が 1000 を超えています（ステージ設定では受け付けられません）"},
    {Id::kBgmNameNotAscii, "bgm-name-not-ascii", S::kWarning, T::kSetting, R::kNone,
     "the name holds the byte 0x{0:x} at offset {1}, not a printable ASCII character, which the "
     "stage settings refuse",
     "名前の位置 {1} のバイト 0x{0:x} は印字可能な ASCII 文字ではありません（ステージ設定では受け"
     "付けられません）"},
}};

// Row i must carry the id whose value is i, because RuleOf indexes the table by id. A forgotten
// row fails here too: the array would fill its last row with zeros, and id 0 is not 15. A new rule
// needs its enumerator, its row at the same place and a raised kLintRuleCount.
constexpr bool InIdOrder() {
  for (std::size_t i = 0; i < kRules.size(); ++i) {
    if (static_cast<std::size_t>(kRules[i].id) != i) return false;
  }
  return true;
}
static_assert(InIdOrder(), "the rules are listed in LintRuleId order");

}  // namespace

std::span<const LintRule> LintRules() { return kRules; }

// There is no range check: id must be one of the enumerators that have a row.
const LintRule& RuleOf(LintRuleId id) { return kRules[static_cast<std::size_t>(id)]; }

// The comparison is exact, so case and hyphens count.
std::optional<LintRuleId> RuleNamed(std::string_view name) {
  for (const LintRule& rule : kRules) {
    if (rule.name == name) return rule.id;
  }
  return std::nullopt;
}

std::string_view SeverityName(LintSeverity severity) {
  return severity == LintSeverity::kError ? "error" : "warning";
}

// Works in one pass over the format, and the text put in for a fact is not scanned again. With the
// facts -3 and 20, "({0}, {1})" becomes "(-3, 20)".
std::string FillFormat(std::string_view format, std::span<const int64_t> facts) {
  std::string text;
  text.reserve(format.size() + 16);
  for (std::size_t i = 0; i < format.size(); ++i) {
    // {N} or {N:x}, N one digit.
    if (format[i] == '{' && i + 2 < format.size() && format[i + 1] >= '0' && format[i + 1] <= '9') {
      const std::size_t fact = static_cast<std::size_t>(format[i + 1] - '0');
      // A number beyond the facts falls through to the plain copy below, which keeps the brace
      // and, on the next turns, the rest of the placeholder.
      if (fact < facts.size()) {
        if (format[i + 2] == '}') {
          text += Format("%" PRId64, facts[fact]);
          // The loop's own step adds one more, which passes the three characters of "{0}"; the
          // hexadecimal form has five, so it adds 4.
          i += 2;
          continue;
        }
        if (format.substr(i + 2).starts_with(":x}")) {
          // The fact is taken as unsigned: 10 gives "0A", and -1 would give sixteen F digits.
          text += Format("%02" PRIX64, static_cast<uint64_t>(facts[fact]));
          i += 4;
          continue;
        }
      }
    }
    // Copying byte by byte keeps the Japanese text whole, since no byte of a multi-byte UTF-8
    // character equals '{'.
    text += format[i];
  }
  return text;
}

}  // namespace quillmere
