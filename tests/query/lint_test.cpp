// The lint: one fixture stage per rule with the findings it must give, the rules' table and its
// messages in both languages, and the repairs as changes that can be undone.
#include "query/lint.h"

#include "document/map_cell.h"
#include "exchange/stage_diff.h"
#include "lint_cases.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::ExpectedFinding;
using fixture::LintCase;

// Turns the findings into one text with a line for each, so a failed comparison shows readable
// lines and the struct needs no comparison of its own.
std::string Describe(const std::vector<ExpectedFinding>& findings) {
  std::string text;
  for (const ExpectedFinding& f : findings) {
    text += std::string(f.rule) + " " + f.where + ": " + f.message + "\n";
  }
  return text;
}

// Brings real findings into the form of the table. The returned entries point into the storage, so
// the caller has to keep it alive and unchanged while using them.
std::vector<ExpectedFinding> Seen(const std::vector<Finding>& findings,
                                  std::vector<std::string>& storage) {
  storage.clear();
  // Two strings are stored per finding. The reservation is required: if the vector grew, its
  // strings would move, and the pointers already handed out to short strings kept inside the
  // string object would dangle.
  storage.reserve(findings.size() * 2);
  std::vector<ExpectedFinding> seen;
  for (const Finding& finding : findings) {
    storage.push_back(PlaceText(finding.place));
    // Taken before the message is pushed, which is only valid because the capacity was reserved
    // above.
    const char* where = storage.back().c_str();
    storage.push_back(FindingMessage(finding, LintLanguage::kEnglish));
    // data() carries no length, so this relies on the rule names being views of null-terminated
    // text.
    seen.push_back({RuleOf(finding.rule).name.data(), where, storage.back().c_str()});
  }
  return seen;
}

// Each entry of the shared table becomes a test of its own.
class LintRuleTest : public testing::TestWithParam<LintCase> {};

TEST_P(LintRuleTest, FindsExactlyWhatTheStageHolds) {
  const Stage stage = fixture::LintCaseStage(GetParam());
  std::vector<std::string> storage;
  // The whole text is compared, so order, place and wording all count, as does any finding too
  // many.
  EXPECT_EQ(Describe(Seen(LintStage(stage), storage)), Describe(GetParam().findings));
}

INSTANTIATE_TEST_SUITE_P(Rules, LintRuleTest, testing::ValuesIn(fixture::LintCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// Collects the rules from the expected findings without running the lint; that the lint really
// gives those findings is what LintRuleTest shows. A new rule without a case in the table fails
// here.
TEST(LintRules, EveryRuleHasAFixtureThatFindsIt) {
  std::set<std::string> found;
  for (const LintCase& c : fixture::LintCases()) {
    for (const ExpectedFinding& f : c.findings) found.insert(f.rule);
  }
  for (const LintRule& rule : LintRules()) {
    EXPECT_TRUE(found.contains(std::string(rule.name))) << rule.name << " has no fixture";
  }
}

TEST(LintRules, IdsAreUniqueLowerCaseWordsAndReadBack) {
  std::set<std::string_view> names;
  for (const LintRule& rule : LintRules()) {
    // At least two words are required, joined by single hyphens: "group" alone would not match.
    EXPECT_TRUE(std::regex_match(std::string(rule.name), std::regex("[a-z0-9]+(-[a-z0-9]+)+")))
        << rule.name;
    // insert reports false in second when the name was already in the set.
    EXPECT_TRUE(names.insert(rule.name).second) << rule.name;
    EXPECT_EQ(RuleNamed(rule.name), rule.id);
  }
  EXPECT_EQ(RuleNamed("no-such-rule"), std::nullopt);
}

// The placeholders of a format, as a set: {0}, {1:x} ...
std::multiset<std::string> Placeholders(const char* format) {
  static const std::regex placeholder(R"(\{[0-9](:x)?\})");
  // A multiset, so a fact used twice in one language must be used twice in the other too.
  std::multiset<std::string> found;
  // The iterator and its matches refer to this string, so it needs a name and must outlive the
  // loop; iterating over a temporary would read freed memory.
  const std::string text = format;
  for (auto it = std::sregex_iterator(text.begin(), text.end(), placeholder);
       it != std::sregex_iterator(); ++it) {
    found.insert(it->str());
  }
  return found;
}

TEST(LintRules, BothLanguagesNameTheSameFactsAndTheJapaneseIsJapanese) {
  for (const LintRule& rule : LintRules()) {
    // Only which facts occur is compared, not where they stand, since word order differs between
    // the languages.
    EXPECT_EQ(Placeholders(rule.japanese), Placeholders(rule.english)) << rule.name;
    EXPECT_NE(std::string_view(rule.japanese), std::string_view(rule.english)) << rule.name;
    // Every Japanese message holds characters beyond ASCII, in UTF-8.
    const std::string_view japanese = rule.japanese;
    // In UTF-8, kana and the common kanji start with a byte of 0xE3 or above, while accented Latin
    // letters start lower. The cast matters because char may be signed, and such bytes would then
    // compare as negative.
    EXPECT_TRUE(std::any_of(japanese.begin(), japanese.end(), [](char c) {
      return static_cast<unsigned char>(c) >= 0xE3;
    })) << rule.name;
  }
}

TEST(LintRules, FormatsFillTheirFacts) {
  const int64_t facts[] = {7, -2, 4000, 0x123};
  // The number in braces is an index into the facts. With :x the value is written in hexadecimal
  // with at least two digits, so 0x123 gives 123 and 7 gives 07.
  EXPECT_EQ(FillFormat("{0} and {1}, {3:x} and {0:x}", facts), "7 and -2, 123 and 07");
  EXPECT_EQ(FillFormat("{2}{2}", facts), "40004000");
  // A placeholder without its fact, or not a placeholder at all, stays.
  EXPECT_EQ(FillFormat("{4} {9} {a} {0", std::span<const int64_t>(facts, 4)), "{4} {9} {a} {0");
  // Fact 0 exists, but y is not a known form, so the placeholder is left as written.
  EXPECT_EQ(FillFormat("{0:y}", facts), "{0:y}");
}

TEST(Lint, TheJapaneseMessageFillsTheSameFacts) {
  Stage stage = fixture::LintBase();
  // Only x is out of range, and group -1 asks for no bank, so exactly one finding results.
  stage.foes = std::vector<FoeRecord>{{.group = -1, .x = 200, .y = 10}};
  const std::vector<Finding> findings = LintStage(stage);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_EQ(FindingMessage(findings[0], LintLanguage::kJapanese),
            "位置 (200, 10) がマップ (128 x 64 ピクセル) の外にあります");
}

TEST(Lint, FindingsComeInTheStagesOrderAndAPlacesFindingsInTheRulesOrder) {
  Stage stage = fixture::LintBase();
  // Used for records 0 and 2, so the second one is outside the map, a duplicate and of an unnamed
  // kind at once, which shows the order within one place.
  const FoeRecord outside{.kind = 200, .group = -1, .x = 900};
  stage.foes = std::vector<FoeRecord>{outside, {.group = 3}, outside};
  stage.bosses = std::vector<BossRecord>{{.kind = 17}};
  (*stage.map_cells)[9] = MapCell::Of(0, 0, 99, 0).word;  // (1,1)
  (*stage.epmap_cells)[2] = 7;                            // (2,0)
  (*stage.epmap_cells)[8] = 7;                            // (0,1)
  stage.background_id = 2000;
  // The block at (7, 0) is two cells wide and reaches column 8, and its entry lies at 7 + 3 = 10,
  // so both bank rules apply.
  fixture::SetBank(stage, 0, BankHeader{7, 0, 2, 1}, {{3, 0, 1, 0}});
  std::vector<std::string> places;
  for (const Finding& finding : LintStage(stage)) {
    places.push_back(PlaceText(finding.place) + " " + std::string(RuleOf(finding.rule).name));
  }
  // Records come first, then boxes, map codes, banks and settings. Cells run row by row, which
  // puts (2,0) before (0,1), and a bank's entries come before the finding on its block.
  EXPECT_EQ(places, (std::vector<std::string>{
                        "foes[0] object-outside-map",
                        "foes[0].kind object-code-unnamed",
                        "foes[1].group group-bank-absent",
                        "foes[2] object-outside-map",
                        "foes[2] duplicate-object",
                        "foes[2].kind object-code-unnamed",
                        "bosses[0].kind object-code-unnamed",
                        "cells(2,0) box-without-sprite",
                        "cells(0,1) box-without-sprite",
                        "cells(1,1).material cell-code-unnamed",
                        "section3.banks[0].entries[0] bank-entry-outside-map",
                        "section3.banks[0] bank-block-outside-map",
                        "submap_group.background_id setting-above-1000",
                    }));
}

// The arrays of such a stage are absent, not empty, and the lint has to pass over them.
TEST(Lint, AStageNeverLoadedHasNoFinding) { EXPECT_TRUE(LintStage(Stage{}).empty()); }

// --- Repairs -------------------------------------------------------------------------------------

TEST(LintRepair, ClampsPositionsIntoTheMapAndDeletesExactDuplicates) {
  Stage stage = fixture::LintBase();
  const FoeRecord inside{.kind = 3, .group = -1, .x = 20, .y = 20};
  // Record 1 is too far right and record 3 exactly one pixel too low; records 2 and 4 repeat
  // record 0.
  stage.foes = std::vector<FoeRecord>{inside,
                                      {.kind = 1, .group = -1, .x = 500, .y = 10},
                                      inside,
                                      {.kind = 2, .group = -1, .x = 10, .y = 64},
                                      inside};
  const Stage before = stage;
  const std::vector<Finding> findings = LintStage(stage);
  ASSERT_EQ(findings.size(), 4u);  // two positions, two duplicates
  for (const Finding& finding : findings) EXPECT_TRUE(IsRepairable(stage, finding));

  const std::vector<StageChange> changes = RepairChanges(stage, findings);
  ASSERT_EQ(changes.size(), 4u);
  // The changes are applied one after another in the order given, so each index must be right for
  // the stage as the earlier changes left it.
  for (const StageChange& change : changes) Redo(stage, change);
  // The diff compares by index. Deleting records 2 and 4 moves the old record 3 to index 2, so it
  // shows up as changed fields there and as two records missing at the end.
  EXPECT_EQ(DiffText(DiffStages(before, stage)),
            "foes[1].x: 500 -> 127\n"
            "foes[2].kind: 3 - [ソード] -> 2 - [瓦多迪]\n"
            "foes[2].x: 20 -> 10\n"
            "foes[2].y: 20 -> 63\n"
            "foes[3]: present -> absent\n"
            "foes[4]: present -> absent\n");
  ASSERT_EQ(stage.foes->size(), 3u);
  EXPECT_EQ((*stage.foes)[1].x, 127u);
  EXPECT_EQ((*stage.foes)[2].y, 63u);
  EXPECT_TRUE(LintStage(stage).empty());

  // Taken back in reverse, the stage is as it was.
  for (auto change = changes.rbegin(); change != changes.rend(); ++change) Undo(stage, *change);
  EXPECT_EQ(fixture::FirstDifference(stage, before), "");
}

TEST(LintRepair, ARepairOfOneFindingChangesOnlyItsRecord) {
  Stage stage = fixture::LintBase();
  stage.eps = std::vector<EventPointRecord>{{.kind = 5, .x = 900}, {.kind = 5, .x = 901}};
  const std::vector<Finding> findings = LintStage(stage);
  ASSERT_EQ(findings.size(), 2u);
  // Only the second finding is handed over, so record 0 must stay at 900 although it could be
  // repaired too.
  const std::vector<StageChange> changes =
      RepairChanges(stage, std::span<const Finding>(&findings[1], 1));
  ASSERT_EQ(changes.size(), 1u);
  const auto& replaced = std::get<ObjectReplaced>(changes[0]);
  EXPECT_EQ(replaced.index, 1u);
  EXPECT_EQ(std::get<EventPointRecord>(replaced.after).x, 127u);
}

TEST(LintRepair, AClampThatMakesTwoRecordsTheSameIsFollowedByTheirDeletion) {
  Stage stage = fixture::LintBase();
  // The two records differ in x alone, and both 300 and 400 are clamped to 127, which makes them
  // equal.
  stage.supplies = std::vector<SupplyRecord>{{.kind = 1, .group = -1, .x = 300, .y = 5},
                                             {.kind = 1, .group = -1, .x = 400, .y = 5}};
  std::vector<Finding> repaired;
  // The duplicate does not exist until the clamps are made, so one lint is not enough: the stage
  // has to be linted again after the first repairs.
  EXPECT_EQ(RepairStage(stage, &repaired), 3u);  // two clamps, then one deletion
  ASSERT_EQ(stage.supplies->size(), 1u);
  EXPECT_EQ((*stage.supplies)[0].x, 127u);
  EXPECT_TRUE(LintStage(stage).empty());
  ASSERT_EQ(repaired.size(), 3u);
  EXPECT_EQ(repaired[2].rule, LintRuleId::kDuplicateObject);
}

TEST(LintRepair, NothingIsClampedIntoAMapWithoutCells) {
  // A map of no cells has no last pixel to clamp to, so each position is outside and none can be
  // mended.
  Stage stage = fixture::MakeBlankStage(0, 0);
  stage.bosses = std::vector<BossRecord>{{.kind = 1, .x = 3, .y = 3}};
  const std::vector<Finding> findings = LintStage(stage);
  ASSERT_EQ(findings.size(), 1u);
  EXPECT_FALSE(IsRepairable(stage, findings[0]));
  EXPECT_TRUE(RepairChanges(stage, findings).empty());
  // With nothing repairable left the repair ends at once, even though a finding remains. The list
  // of repaired findings may be omitted.
  EXPECT_EQ(RepairStage(stage), 0u);
}

TEST(LintRepair, FindingsThatNoLongerFitTheStageArePassedOver) {
  Stage stage = fixture::LintBase();
  const BossRecord boss{.kind = 1, .x = 3, .y = 3};
  // The lint reports record 1 as a duplicate and record 2 as outside the map.
  stage.bosses = std::vector<BossRecord>{boss, boss, {.kind = 2, .x = 999}};
  const std::vector<Finding> findings = LintStage(stage);
  ASSERT_EQ(findings.size(), 2u);
  // The duplicate changed and the record outside the map is gone since the lint.
  (*stage.bosses)[1].x = 4;
  // The second finding now names index 2 in an array of two, so the index has to be checked before
  // the record is read.
  stage.bosses->pop_back();
  EXPECT_TRUE(RepairChanges(stage, findings).empty());
}

TEST(LintRepair, RulesWithoutARepairAreNotRepairable) {
  for (const LintCase& c : fixture::LintCases()) {
    const Stage stage = fixture::LintCaseStage(c);
    for (const Finding& finding : LintStage(stage)) {
      // Checked both ways: rules with a repair must offer it here and the others must not. This
      // holds because the fixture maps have cells; on an empty map a clamp is not repairable.
      EXPECT_EQ(IsRepairable(stage, finding), RuleOf(finding.rule).repair != LintRepair::kNone)
          << c.name << " " << RuleOf(finding.rule).name;
    }
  }
}

}  // namespace
}  // namespace quillmere
