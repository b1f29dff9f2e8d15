// find, replace and lint, run as the user runs them.
#include "cli_run.h"
#include "document/map_cell.h"
#include "document/stage_reader.h"
#include "exchange/stage_diff.h"
#include "query/lint_cases.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <rapidjson/document.h>
#include <set>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::RunCli;

// Splits at each '\n' and keeps blank lines in the middle, but a final newline adds no empty
// element: "a\nb\n" gives {a, b} and "" gives an empty vector. Tests can therefore compare its
// size directly with a count of findings or matches.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end - start));
    // A last line without a newline was pushed whole just above. Without this break, npos + 1
    // would wrap to 0 and the loop would start the text over without end.
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// Uses EXPECT because gtest's ASSERT macros return nothing and so cannot stand in a function that
// returns a value. A file that ReadStage refuses is recorded as a failure and comes back as a
// default Stage, so the caller goes on to its own comparisons.
Stage ReadBack(const std::string& path) {
  const auto bytes = fixture::SlurpFile(path);
  EXPECT_TRUE(bytes) << path;
  LoadResult result = ReadStage(*bytes);
  EXPECT_TRUE(result.stage) << path << ": " << result.error();
  return result.stage ? std::move(*result.stage) : Stage{};
}

// --- lint ----------------------------------------------------------------------------------------

// The rules whose findings are errors; the others' are warnings.
const std::set<std::string> kErrorRules = {"object-outside-map", "group-out-of-range",
                                           "group-bank-absent", "bank-entry-outside-map",
                                           "layer-size-differs"};

class CliLintRuleTest : public testing::TestWithParam<fixture::LintCase> {};

// Runs each lint case twice, as text and as JSON, and holds both to the same list of findings. A
// case with warnings alone still expects exit code 1; just an empty list expects 0.
TEST_P(CliLintRuleTest, PrintsEachFindingAndExitsWithOneWhenThereIsAny) {
  const fixture::LintCase& c = GetParam();
  fixture::TempDir dir;
  const std::string file = dir.Write("stage.dat", fixture::BuildStageFile(LintCaseStage(c)));

  const CliRun run = RunCli(dir, {"lint", file});
  EXPECT_EQ(run.exit_code, c.findings.empty() ? 0 : 1) << run.err;
  EXPECT_EQ(run.err, "");
  std::vector<std::string> expected;
  for (const fixture::ExpectedFinding& f : c.findings) {
    // The case holds no severity, so it is looked up by rule name. A new rule that reports errors
    // has to be added to kErrorRules, or this line expects "warning" for it.
    const std::string severity = kErrorRules.contains(f.rule) ? "error" : "warning";
    expected.push_back(file + ": " + f.where + ": " + severity + ": " + f.message + " [" + f.rule +
                       "]");
  }
  // Comparing whole vectors checks the order of the findings as well as their text, so the cases
  // must list them in the order lint prints them.
  EXPECT_EQ(Lines(run.out), expected);

  const CliRun json = RunCli(dir, {"lint", "--json", file});
  EXPECT_EQ(json.exit_code, run.exit_code);
  const std::vector<std::string> lines = Lines(json.out);
  // This must be an ASSERT: the loop below indexes c.findings by the line number and would run
  // past its end if lint printed more lines than the case expects.
  ASSERT_EQ(lines.size(), c.findings.size()) << json.out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    rapidjson::Document doc;
    doc.Parse(lines[i].c_str());
    // Stops before the members are read, since a document that failed to parse has none of the
    // keys looked up below.
    ASSERT_FALSE(doc.HasParseError()) << lines[i];
    EXPECT_STREQ(doc["rule"].GetString(), c.findings[i].rule);
    EXPECT_STREQ(doc["file"].GetString(), file.c_str());
    EXPECT_STREQ(doc["where"].GetString(), c.findings[i].where);
    EXPECT_STREQ(doc["message"].GetString(), c.findings[i].message);
    EXPECT_TRUE(doc["severity"].IsString());
    // Just the type of "what" is checked for every rule; its contents are checked in
    // WhatNamesTheKindAndIndexOrTheCell.
    EXPECT_TRUE(doc["what"].IsObject());
  }
}

// The case names become part of the gtest test names, so each must be unique and made of letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(Rules, CliLintRuleTest, testing::ValuesIn(fixture::LintCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// One stage is given a finding for each shape that "what" can take here: an object, an object's
// field, a cell, a bank entry, a layer and a setting. Each JSON object is flattened to "key=value"
// words, so that a single vector comparison covers them all.
TEST(CliLint, WhatNamesTheKindAndIndexOrTheCell) {
  fixture::TempDir dir;
  Stage stage = fixture::LintBase();
  // The first record has nothing to report and is there so that the findings carry index 1, not 0.
  // The second gives two: its x of 4000 is far outside the map, and its group is 9.
  stage.supplies = std::vector<SupplyRecord>{{.group = -1}, {.group = 9, .x = 4000}};
  (*stage.epmap_cells)[9] = 7;  // (1,1)
  // Entry 0 stays in the map at (7,0). Entry 1 adds its (3,1) to the bank's (7,0) and lands on
  // (10,1), past the last of the map's 8 columns, which is the cell expected below.
  fixture::SetBank(stage, 2, BankHeader{7, 0, 1, 1}, {{0, 0, 1, 0}, {3, 1, 1, 0}});
  stage.submaps[2].height = 3;
  // 24 cells are 8 columns by the new 3 rows, so the layer agrees with its own height and differs
  // from the map's size alone.
  stage.submaps[2].cells->resize(24);
  stage.bgm_name = std::string("\x01");
  const std::string file = dir.Write("what.dat", fixture::BuildStageFile(stage));
  const CliRun run = RunCli(dir, {"lint", "--json", file});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  std::vector<std::string> whats;
  for (const std::string& line : Lines(run.out)) {
    rapidjson::Document doc;
    doc.Parse(line.c_str());
    ASSERT_FALSE(doc.HasParseError()) << line;
    const auto& what = doc["what"];
    std::string text;
    // Members are taken in the order they were written, so the expected strings pin the order of
    // the keys too.
    for (auto member = what.MemberBegin(); member != what.MemberEnd(); ++member) {
      text += std::string(text.empty() ? "" : " ") + member->name.GetString() + "=";
      if (member->value.IsString()) {
        text += member->value.GetString();
      } else if (member->value.IsArray()) {
        // An array is a cell as [column, row], joined with a comma: [10, 1] becomes "10,1".
        text += std::to_string(member->value[0].GetUint()) + "," +
                std::to_string(member->value[1].GetUint());
      } else {
        // What remains must be a whole number, since GetInt64 may not be called on a value of
        // another type.
        text += std::to_string(member->value.GetInt64());
      }
    }
    whats.push_back(text);
  }
  EXPECT_EQ(whats, (std::vector<std::string>{
                       "kind=supplies index=1",
                       "kind=supplies index=1 field=group",
                       "cell=1,1",
                       "bank=2 entry=1 cell=10,1",
                       "layer=submaps[2]",
                       "setting=bgm_name",
                   }));
}

// The exit code is the worst outcome among the files: 0 with no finding, 1 with a finding, 2 as
// soon as one file cannot be read.
TEST(CliLint, AnUnreadableFileIsAnErrorWhateverTheOthersFind) {
  fixture::TempDir dir;
  const std::string clean = dir.Write("clean.dat", fixture::BuildStageFile(fixture::LintBase()));
  Stage found = fixture::LintBase();
  found.background_id = 5000;
  const std::string finds = dir.Write("finds.dat", fixture::BuildStageFile(found));
  const std::string broken =
      dir.Write("broken.dat", fixture::Truncated(fixture::BuildStageFile(found), 100));

  EXPECT_EQ(RunCli(dir, {"lint", clean}).exit_code, 0);
  EXPECT_EQ(RunCli(dir, {"lint", clean, finds}).exit_code, 1);
  // The unreadable file stands between the two others and three jobs run at once, yet the finding
  // of the first file must still be printed and the exit code must be 2, not 1.
  const CliRun run = RunCli(dir, {"lint", "--jobs", "3", finds, broken, clean});
  EXPECT_EQ(run.exit_code, 2);
  EXPECT_EQ(run.out, finds +
                         ": submap_group.background_id: warning: the id 5000 is above 1000, which "
                         "the stage settings refuse [setting-above-1000]\n");
  // Only the start of the message is checked, so the reader's wording can change without breaking
  // this test.
  EXPECT_TRUE(run.err.starts_with(broken + ": ")) << run.err;
  EXPECT_EQ(RunCli(dir, {"lint", dir.File("missing.dat")}).exit_code, 2);
  // The output folder belongs to --fix.
  EXPECT_EQ(RunCli(dir, {"lint", "-o", dir.path(), clean}).exit_code, 2);
}

// A stage with two objects outside the map and a duplicate of each, laid out in an order of its
// own, so that a file written again is told apart from one left alone.
Stage FixStage() {
  // The two outside foes are the same record, so they are still equal once both are clamped, and
  // the later one can go as a duplicate. The foe between them differs and must survive at index 1.
  Stage stage = fixture::LintBase();
  const FoeRecord outside{.kind = 3, .group = -1, .x = 500, .y = 10};
  stage.foes = std::vector<FoeRecord>{outside, {.kind = 1, .group = -1, .x = 8, .y = 8}, outside};
  stage.bosses = std::vector<BossRecord>{{.kind = 2, .x = 3, .y = 99}};
  (*stage.epmap_cells)[0] = 7;  // no sprite, and no repair
  return stage;
}

// Takes the canonical order of the stage's parts and turns it round. The stage reads the same, but
// its bytes differ from those of a file laid out in canonical order.
fixture::StageLayout Reversed(const Stage& stage) {
  fixture::StageLayout layout;
  const auto order = fixture::CanonicalOrder(stage);
  layout.order.assign(order.rbegin(), order.rend());
  return layout;
}

TEST(CliLint, FixClampsAndDeletesThenSavesAndListsWhatIsLeft) {
  fixture::TempDir dir;
  const Stage stage = FixStage();
  const std::string file = dir.Write("fix.dat", fixture::BuildStageFile(stage, Reversed(stage)));

  const CliRun run = RunCli(dir, {"lint", "--fix", file});
  EXPECT_EQ(run.exit_code, 1) << run.err;  // the box is left
  // foes[2] appears twice: it is first clamped like foes[0], then deleted as a duplicate of it.
  // The box finding comes last as a plain warning, because --fix has no repair for it.
  EXPECT_EQ(Lines(run.out),
            (std::vector<std::string>{
                file + ": foes[0]: fixed: the position (500, 10) lies outside the map, which is "
                       "128 x 64 pixels [object-outside-map]",
                file + ": foes[2]: fixed: the position (500, 10) lies outside the map, which is "
                       "128 x 64 pixels [object-outside-map]",
                file + ": foes[2]: fixed: an exact duplicate of record 0 of its kind: the same "
                       "position and fields [duplicate-object]",
                file + ": bosses[0]: fixed: the position (3, 99) lies outside the map, which is "
                       "128 x 64 pixels [object-outside-map]",
                file + ": cells(0,0): warning: box kind 7 has no sprite: the map shows the number "
                       "07 instead [box-without-sprite]",
            }));
  // Clamping goes to the last pixel inside the 128 x 64 map: x 500 becomes 127 and y 99 becomes
  // 63. foes[2] is shown just as absent, since its clamped position went with it.
  EXPECT_EQ(DiffText(DiffStages(stage, ReadBack(file))),
            "bosses[0].y: 99 -> 63\n"
            "foes[0].x: 500 -> 127\n"
            "foes[2]: present -> absent\n");

  // Nothing is left to repair: the file is not written again.
  const auto repaired = fixture::SlurpFile(file);
  // The second run still exits with 1 because of the box, but prints that one line and no "fixed"
  // lines.
  const CliRun again = RunCli(dir, {"lint", "--fix", file});
  EXPECT_EQ(again.exit_code, 1);
  EXPECT_EQ(Lines(again.out).size(), 1u) << again.out;
  EXPECT_EQ(fixture::SlurpFile(file), repaired);
}

// With -o, each stage goes to the folder under its own file name. The clean stage is written too,
// although nothing in it was repaired, so the folder holds the complete set.
TEST(CliLint, FixIntoAFolderLeavesTheInputsAndWritesEveryStage) {
  fixture::TempDir dir;
  const std::string fix = dir.Write("fix.dat", fixture::BuildStageFile(FixStage()));
  const std::string clean = dir.Write("clean.dat", fixture::BuildStageFile(fixture::LintBase()));
  const auto before = fixture::SlurpFile(fix);
  std::filesystem::create_directory(dir.File("out"));
  const CliRun run = RunCli(dir, {"lint", "--fix", "-o", dir.File("out"), fix, clean});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(fixture::SlurpFile(fix), before);
  // Two of the three foes remain, the duplicate having been dropped.
  EXPECT_EQ(ReadBack(dir.File("out/fix.dat")).foes->size(), 2u);
  EXPECT_EQ(fixture::FirstDifference(ReadBack(dir.File("out/clean.dat")), fixture::LintBase()), "");
  // The repaired stage is clean but for the box without a sprite.
  const CliRun after = RunCli(dir, {"lint", dir.File("out/fix.dat"), dir.File("out/clean.dat")});
  EXPECT_EQ(Lines(after.out).size(), 1u) << after.out;
}

// --- find ----------------------------------------------------------------------------------------

Stage CliFindStage() {
  // The map is 6 cells wide, so a cell's index is row * 6 + column: 8 is (2,1) and 23 is (5,3).
  // The expected output of the find and replace tests depends on these values, so a change here
  // has to be carried through to them.
  Stage s = fixture::MakeBlankStage(6, 4);
  // foes[2] leaves behaviour_set at its default of 0, while foes[0] sets -1. The query
  // behaviour_set<0 thus matches one of them and <=0 matches both.
  s.foes = std::vector<FoeRecord>{
      {.kind = 2, .behaviour_set = -1, .group = -1, .x = 24, .y = 40},
      {.kind = 5, .behaviour_set = 3, .group = 3, .x = 320, .y = 8},
      {.kind = 2, .group = -1, .x = 330, .y = 8},
  };
  s.supplies = std::vector<SupplyRecord>{{.kind = 9, .variant = 1, .group = -1, .x = 16}};
  (*s.map_cells)[1] = MapCell::Of(1, 0, 3, 0).word;     // (1,0)
  (*s.map_cells)[8] = MapCell::Of(1, 0, 3, 0xFE).word;  // (2,1)
  (*s.epmap_cells)[23] = 0;                             // (5,3)
  return s;
}

struct CliFindCase {
  std::vector<std::string> args;  // before the file
  int exit_code;
  // An empty string stands for no output at all, which goes with exit code 1 in the table.
  const char* out;  // each line after "FILE: "
};

// Conditions separated by a space in one argument must all hold: foes[1] also has x=320 but is of
// kind 5, so only foes[2] matches. Fields are printed in the order the query names them, a bare
// collection prints none, and "items" is answered as supplies. The slide byte 0xFE reads as
// signed, hence -2.
const CliFindCase kCliFindCases[] = {
    {{"foes.kind=2"}, 0, "foes[0]: kind=2 - [瓦多迪]\nfoes[2]: kind=2 - [瓦多迪]\n"},
    {{"foes.x>=320 foes.kind=瓦多迪"}, 0, "foes[2]: x=330, kind=2 - [瓦多迪]\n"},
    {{"foes.behaviour_set<0"}, 0, "foes[0]: behaviour_set=-1\n"},
    {{"foes.kind=99"}, 1, ""},
    {{"bosses"}, 1, ""},
    {{"foes"}, 0, "foes[0]\nfoes[1]\nfoes[2]\n"},
    {{"items.variant=金貨"}, 0, "supplies[0]: variant=1 - [金貨]\n"},
    {{"cells.material=3"}, 0, "cells(1,0): material=3 - [?]\ncells(2,1): material=3 - [?]\n"},
    {{"cells.material=3 cells.slide<0"}, 0, "cells(2,1): material=3 - [?], slide=-2\n"},
    {{"cells.box!=無"}, 0, "cells(5,3): box=0 - [星箱]\n"},
    {{"cells.decoration!=0xFFFF00FF"}, 1, ""},
    {{"cells.row=3 cells.column>4"}, 0, "cells(5,3): row=3, column=5\n"},
};

class CliFindTest : public testing::TestWithParam<CliFindCase> {};

TEST_P(CliFindTest, PrintsEachMatchWithTheFieldsOfTheQuery) {
  const CliFindCase& c = GetParam();
  fixture::TempDir dir;
  const std::string file = dir.Write("find.dat", fixture::BuildStageFile(CliFindStage()));
  std::vector<std::string> args = {"find"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  args.push_back(file);
  const CliRun run = RunCli(dir, args);
  EXPECT_EQ(run.exit_code, c.exit_code) << run.err;
  EXPECT_EQ(run.err, "");
  std::string expected;
  // The file's path is put before each line here because it lies in a temporary folder and is not
  // known when the table is written.
  for (const std::string& line : Lines(c.out)) expected += file + ": " + line + "\n";
  EXPECT_EQ(run.out, expected);
}

// No name function is given, so gtest numbers these cases by their place in the table.
INSTANTIATE_TEST_SUITE_P(Queries, CliFindTest, testing::ValuesIn(kCliFindCases));

// A field with named codes is written as an object with code and name, any other field here as a
// bare number.
TEST(CliFind, JsonGivesOneLinePerMatchWithItsValues) {
  fixture::TempDir dir;
  const std::string file = dir.Write("find.dat", fixture::BuildStageFile(CliFindStage()));
  const CliRun run = RunCli(dir, {"find", "--json", "foes.kind=2 foes.behaviour_set<=0", file});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "{\"file\":\"" + file +
                         "\",\"collection\":\"foes\",\"index\":0,\"fields\":{\"kind\":{\"code\":2,"
                         "\"name\":\"瓦多迪\"},\"behaviour_set\":-1}}\n"
                         "{\"file\":\"" +
                         file +
                         "\",\"collection\":\"foes\",\"index\":2,\"fields\":{\"kind\":{\"code\":2,"
                         "\"name\":\"瓦多迪\"},\"behaviour_set\":0}}\n");
  // A cell match carries "cell" with [column, row] where an object match carries "index".
  const CliRun cells = RunCli(dir, {"find", "--json", "cells.slide<0", file});
  EXPECT_EQ(cells.out,
            "{\"file\":\"" + file +
                "\",\"collection\":\"cells\",\"cell\":[2,1],\"fields\":{\"slide\":-2}}\n");
}

TEST(CliFind, ManyFilesInTheirOrderAndAnyErrorExitsWithTwo) {
  fixture::TempDir dir;
  const std::string a = dir.Write("a.dat", fixture::BuildStageFile(CliFindStage()));
  const std::string blank = dir.Write("b.dat", fixture::BuildStageFile(fixture::LintBase()));
  const std::string broken =
      dir.Write("c.dat", fixture::Truncated(fixture::BuildStageFile(CliFindStage()), 200));

  // The file without a match comes first and prints nothing, and the file given twice is searched
  // and printed twice. One match in any file is enough for exit code 0, even with two jobs.
  const CliRun both = RunCli(dir, {"find", "--jobs", "2", "foes.x>300", blank, a, a});
  EXPECT_EQ(both.exit_code, 0) << both.err;
  EXPECT_EQ(both.out, a + ": foes[1]: x=320\n" + a + ": foes[2]: x=330\n" + a +
                          ": foes[1]: x=320\n" + a + ": foes[2]: x=330\n");
  EXPECT_EQ(RunCli(dir, {"find", "foes.x>300", blank}).exit_code, 1);

  const CliRun error = RunCli(dir, {"find", "foes.x>300", a, broken});
  EXPECT_EQ(error.exit_code, 2);
  // The two matches of the readable file are still printed, although the other file makes the exit
  // code 2.
  EXPECT_EQ(Lines(error.out).size(), 2u) << error.out;
  EXPECT_TRUE(error.err.starts_with(broken + ": ")) << error.err;

  // A query that names an unknown field stops the command before any match is printed, so standard
  // output stays empty.
  const CliRun bad = RunCli(dir, {"find", "foes.colour=2", a});
  EXPECT_EQ(bad.exit_code, 2);
  EXPECT_EQ(bad.out, "");
  EXPECT_NE(bad.err.find("quillmere-cli find: unknown field \"foes.colour\"; the fields of foes "
                         "are kind, "),
            std::string::npos)
      << bad.err;
  EXPECT_EQ(RunCli(dir, {"find", "foes"}).exit_code, 2);  // no file
}

TEST(CliFind, ReadsStandardInput) {
  fixture::TempDir dir;
  const std::string a = dir.Write("a.dat", fixture::BuildStageFile(CliFindStage()));
  fixture::CliStreams streams;
  // The fixture takes the path of a file to feed to standard input, not the text itself.
  streams.in = a;
  const CliRun run = RunCli(dir, {"find", "items", "-"}, streams);
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, "(standard input): supplies[0]\n");
}

// --- replace -------------------------------------------------------------------------------------

TEST(CliReplace, SetsTheFieldInEveryMatchInPlace) {
  fixture::TempDir dir;
  const Stage stage = CliFindStage();
  const std::string file = dir.Write("r.dat", fixture::BuildStageFile(stage));
  // A --set field without a collection belongs to the collection of the query, so "x" means foes.x
  // here; both spellings are tried in one command.
  const CliRun run =
      RunCli(dir, {"replace", "foes.kind=2", "--set", "foes.kind=火炎", "--set", "x=96", file});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // The second number counts fields, not records: 2 foes with 2 fields each give 4.
  EXPECT_EQ(run.out, file + ": 2 matches, 4 values changed\n");
  EXPECT_EQ(DiffText(DiffStages(stage, ReadBack(file))),
            "foes[0].kind: 2 - [瓦多迪] -> 5 - [火炎]\n"
            "foes[0].x: 24 -> 96\n"
            "foes[2].kind: 2 - [瓦多迪] -> 5 - [火炎]\n"
            "foes[2].x: 330 -> 96\n");
}

TEST(CliReplace, ChangesOnlyTheCellFieldsBits) {
  fixture::TempDir dir;
  const Stage stage = CliFindStage();
  const std::string file = dir.Write("r.dat", fixture::BuildStageFile(stage));
  const CliRun run =
      RunCli(dir, {"replace", "cells.material=3", "--set", "cells.material=砂", file});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  // Material takes one byte of the cell's word: 03 becomes 20, the code of 砂. The leading 01 and
  // the slide byte fe must come through unchanged.
  EXPECT_EQ(DiffText(DiffStages(stage, ReadBack(file))),
            "map (1,0): 01000300 -> 01002000\n"
            "map (2,1): 010003fe -> 010020fe\n");
}

TEST(CliReplace, IntoAFolderLeavesTheInputs) {
  fixture::TempDir dir;
  const Stage stage = CliFindStage();
  const std::string file = dir.Write("r.dat", fixture::BuildStageFile(stage));
  const auto before = fixture::SlurpFile(file);
  std::filesystem::create_directory(dir.File("out"));
  const CliRun run =
      RunCli(dir, {"replace", "bosses", "--set", "x=1", "-o", dir.File("out"), file});
  // No match is a success for replace, unlike find, which exits with 1. The stage is still written
  // to the folder, unchanged.
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(run.out, file + ": 0 matches, 0 values changed\n");
  EXPECT_EQ(fixture::SlurpFile(file), before);
  EXPECT_EQ(DiffText(DiffStages(stage, ReadBack(dir.File("out/r.dat")))), "");
}

TEST(CliReplace, AStageWithNothingToChangeIsNotWrittenAgain) {
  fixture::TempDir dir;
  const Stage stage = CliFindStage();
  const std::string file = dir.Write("r.dat", fixture::BuildStageFile(stage, Reversed(stage)));
  const auto before = fixture::SlurpFile(file);
  // The first query matches nothing; the second matches foes[0], whose x is 24 already. The
  // reversed layout would show a needless save in the bytes, even with every value the same.
  for (const char* query : {"foes.kind=99", "foes.x=24"}) {
    const CliRun run = RunCli(dir, {"replace", query, "--set", "x=24", file});
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(fixture::SlurpFile(file), before) << query;
  }
}

TEST(CliReplace, RefusalsLeaveTheFileAsItWas) {
  fixture::TempDir dir;
  const std::string file = dir.Write("r.dat", fixture::BuildStageFile(CliFindStage()));
  const auto before = fixture::SlurpFile(file);
  struct Refusal {
    std::vector<std::string> args;
    int exit_code;
    const char* message;
  };
  // A command that is wrong for any stage exits with 2. The last one exits with 1, because the
  // names a variant may take depend on the kind of the record found, here 9, and so the refusal
  // comes from the stage's data.
  const Refusal refusals[] = {
      {{"replace", "foes", "--set", "colour=1", file}, 2, "unknown field \"foes.colour\""},
      {{"replace", "foes", "--set", "x=-1", file}, 2, "bad value \"-1\" for foes.x"},
      {{"replace", "cells", "--set", "row=1", file}, 2, "cells.row cannot be set"},
      {{"replace", "foes.kind=", "--set", "x=1", file}, 2, "has no value"},
      {{"replace", "foes", file}, 2, "--set is required"},
      {{"replace", "items", "--set", "variant=樱桃", file},
       1,
       ": supplies[0]: no code of supplies.variant is named \"樱桃\" for its kind 9; nothing was "
       "written"},
  };
  for (const Refusal& r : refusals) {
    const CliRun run = RunCli(dir, r.args);
    EXPECT_EQ(run.exit_code, r.exit_code) << r.args[1];
    EXPECT_NE(run.err.find(r.message), std::string::npos) << run.err;
    // The same file serves all the refusals, so it is checked after each one to show which command
    // touched it.
    EXPECT_EQ(fixture::SlurpFile(file), before) << r.args[1];
  }
}

}  // namespace
}  // namespace quillmere
