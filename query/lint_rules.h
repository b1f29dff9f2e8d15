// The lint's rules, in one table: each rule's id, its severity, what its findings point at, its
// repair, and its message in English and in Japanese. A message is a format whose {0} to {3} stand
// for the finding's facts in decimal, {N:x} in upper-case hexadecimal of at least two digits; the
// two languages may name the facts in any order.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace quillmere {

// The rules, in the order of the table and of the findings.
enum class LintRuleId {
  kObjectOutsideMap,
  kDuplicateObject,
  kObjectCodeUnnamed,
  kVariantWithoutList,
  kFlagNotBoolean,
  kGroupOutOfRange,
  kGroupBankAbsent,
  kCellCodeUnnamed,
  kBoxWithoutSprite,
  kBoxSpriteOutsideMap,
  kBankEntryOutsideMap,
  kBankShapeUnnamed,
  kBankBlockOutsideMap,
  kLayerSizeDiffers,
  kSettingAbove1000,
  kBgmNameNotAscii,
};
inline constexpr int kLintRuleCount = 16;

enum class LintSeverity { kError, kWarning };

// What a rule's findings point at.
enum class LintTarget {
  kObject,
  kObjectField,
  kCellField,
  kCell,
  kBankEntry,
  kBank,
  kLayer,
  kSetting
};

enum class LintRepair { kNone, kClampPosition, kDeleteDuplicate };

enum class LintLanguage { kEnglish, kJapanese };

struct LintRule {
  LintRuleId id;
  std::string_view name;  // "object-outside-map"
  LintSeverity severity;
  LintTarget target;
  LintRepair repair;
  const char* english;
  const char* japanese;
};

// Every rule, in LintRuleId order.
std::span<const LintRule> LintRules();
const LintRule& RuleOf(LintRuleId id);
// The rule of an id's name, or std::nullopt.
std::optional<LintRuleId> RuleNamed(std::string_view name);

// "error" or "warning".
std::string_view SeverityName(LintSeverity severity);

// A rule's format filled in with the facts; a placeholder of no fact is kept as it stands.
std::string FillFormat(std::string_view format, std::span<const int64_t> facts);

}  // namespace quillmere
