// diff, set and info --json, run as the user runs them.
#include "cli_run.h"
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "objects/stage_settings.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <rapidjson/document.h>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::RunCli;

std::vector<uint8_t> Bytes(const CliRun& run) { return {run.out.begin(), run.out.end()}; }

TEST(CliDiff, ExitCodesSayEqualDifferentOrError) {
  fixture::TempDir dir;
  const Stage rich = fixture::MakeRichStage();
  fixture::StageLayout reversed;
  const auto order = fixture::CanonicalOrder(rich);
  reversed.order.assign(order.rbegin(), order.rend());
  const std::string a = dir.Write("a.dat", fixture::BuildStageFile(rich));
  const std::string same = dir.Write("same.dat", fixture::BuildStageFile(rich, reversed));
  Stage changed = rich;
  changed.background_id = 8;
  (*changed.foes)[2].x = 4000;
  const std::string b = dir.Write("b.dat", fixture::BuildStageFile(changed));

  const CliRun equal = RunCli(dir, {"diff", a, same});
  EXPECT_EQ(equal.exit_code, 0) << equal.err;
  EXPECT_EQ(equal.out, "");

  const CliRun differ = RunCli(dir, {"diff", a, b});
  EXPECT_EQ(differ.exit_code, 1) << differ.err;
  EXPECT_TRUE(differ.out.starts_with("submap_group.background_id: 7 -> 8\nfoes[2].x: "))
      << differ.out;
  EXPECT_TRUE(differ.out.ends_with(" -> 4000\n")) << differ.out;

  const CliRun json = RunCli(dir, {"diff", "--json", a, b});
  EXPECT_EQ(json.exit_code, 1);
  rapidjson::Document doc;
  doc.Parse(json.out.c_str());
  ASSERT_FALSE(doc.HasParseError()) << json.out;
  EXPECT_FALSE(doc["equal"].GetBool());
  EXPECT_EQ(doc["differences"].Size(), 2u);
  EXPECT_EQ(doc["differences"][1]["new"].GetUint(), 4000u);

  const std::string broken =
      dir.Write("broken.dat", fixture::Truncated(fixture::BuildStageFile(rich), 300));
  const CliRun error = RunCli(dir, {"diff", a, broken});
  EXPECT_EQ(error.exit_code, 2);
  EXPECT_TRUE(error.err.starts_with(broken + ": ")) << error.err;
  EXPECT_EQ(error.out, "");
  EXPECT_EQ(RunCli(dir, {"diff", a}).exit_code, 2);
}

// The stage settings dialog's checks, case by case.
struct SetCase {
  std::vector<std::string> options;
  const char* message;  // nullptr: accepted
  uint32_t background;  // what the stage holds afterwards when accepted
  uint32_t graphic_set;
  const char* bgm;
};

const SetCase kSetCases[] = {
    {{"--background", "1000"}, nullptr, 1000, 3, "stage_bgm_03"},
    {{"--background", "1001"}, "无效背景编号", 0, 0, nullptr},
    {{"--background", "0x3E8"}, nullptr, 1000, 3, "stage_bgm_03"},
    {{"--background", "4294967295"}, "无效背景编号", 0, 0, nullptr},
    {{"--background", "5", "--graphic-set", "5000"}, "无效图形库编号", 0, 0, nullptr},
    {{"--graphic-set", "0"}, nullptr, 7, 0, "stage_bgm_03"},
    {{"--bgm", "BGM_LP_CAVE1"}, nullptr, 7, 3, "BGM_LP_CAVE1"},
    {{"--bgm", ""}, nullptr, 7, 3, ""},
    {{"--bgm", "a\tb"}, "无效BGM名称", 0, 0, nullptr},
    {{"--bgm", "ＢＧＭ"}, "无效BGM名称", 0, 0, nullptr},
    {{"--background", "2", "--graphic-set", "4", "--bgm", "BGM_LP_DARK1"},
     nullptr,
     2,
     4,
     "BGM_LP_DARK1"},
};

// Exit code 1 says that the stages differ: memory running out while they are read or compared is
// an error (2), like every other failure of diff.
TEST(CliDiff, RunningOutOfMemoryIsAnErrorNotADifference) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer reserves terabytes of address space, so no limit on it leaves "
                  "the program room to start, and its operator new aborts instead of throwing; "
                  "the build without sanitizers runs this test";
#endif
  fixture::TempDir dir;
  // Two stages of 18 MiB each, different in one setting.
  Stage stage = fixture::MakeBlankStage(1024, 1024);
  const std::string a = dir.Write("a.dat", fixture::BuildStageFile(stage));
  stage.background_id = 8;
  const std::string b = dir.Write("b.dat", fixture::BuildStageFile(stage));
  ASSERT_GT(std::filesystem::file_size(a), 16u << 20);

  const CliRun differ = RunCli(dir, {"diff", a, b});
  EXPECT_EQ(differ.exit_code, 1) << differ.err;
  EXPECT_EQ(differ.out, "submap_group.background_id: 0 -> 8\n");

  // Address spaces (ulimit -v, in KiB) that hold the program (it starts in 8 MiB) but not the
  // first file, and the program and the first file but not the stage read from it.
  for (const char* limit : {"20000", "32000"}) {
    const CliRun starved =
        RunCli(dir, {"diff", a, b},
               {.in = "", .out = "", .shell = std::string("ulimit -v ") + limit + ";"});
    EXPECT_EQ(starved.exit_code, 2) << limit << ": " << starved.err;
    EXPECT_EQ(starved.err, "quillmere-cli diff: out of memory; the stages were not compared\n")
        << limit;
    EXPECT_EQ(starved.out, "") << limit;
  }
}

TEST(CliSet, AppliesTheDialogsChecksAndSavesTheStage) {
  fixture::TempDir dir;
  const Stage rich = fixture::MakeRichStage();
  const std::vector<uint8_t> original = fixture::BuildStageFile(rich);
  for (const SetCase& c : kSetCases) {
    const std::string stage = dir.Write("stage.dat", original);
    std::vector<std::string> args = {"set", stage};
    args.insert(args.end(), c.options.begin(), c.options.end());
    const CliRun run = RunCli(dir, args);
    const std::string what = c.options[0] + " " + c.options[1];
    if (c.message) {
      EXPECT_EQ(run.exit_code, 1) << what;
      EXPECT_TRUE(run.err.starts_with(stage + ": " + c.message)) << what << ": " << run.err;
      EXPECT_EQ(fixture::SlurpFile(stage), original) << what;
      continue;
    }
    EXPECT_EQ(run.exit_code, 0) << what << ": " << run.err;
    Stage expected = rich;
    expected.background_id = c.background;
    expected.graphic_set = c.graphic_set;
    expected.bgm_name = c.bgm;
    EXPECT_EQ(fixture::SlurpFile(stage), fixture::BuildStageFile(expected)) << what;
  }
}

TEST(CliSet, AValueTheStageHoldsIsCheckedTooAndOutputMayGoElsewhere) {
  fixture::TempDir dir;
  Stage odd = fixture::MakeRichStage();
  odd.background_id = 5000;
  const std::vector<uint8_t> original = fixture::BuildStageFile(odd);
  const std::string stage = dir.Write("odd.dat", original);
  // As the dialog refuses OK until the background is from 0 to 1000.
  const CliRun refused = RunCli(dir, {"set", stage, "--bgm", "BGM_LP_CAVE1"});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_EQ(refused.err,
            stage +
                ": 无效背景编号 (the stage's background id 5000 is not from 0 to 1000; "
                "give one with --background)\n");
  const CliRun fixed =
      RunCli(dir, {"set", stage, "--background", "9", "-o", dir.File("fixed.dat")});
  EXPECT_EQ(fixed.exit_code, 0) << fixed.err;
  EXPECT_EQ(fixture::SlurpFile(stage), original);
  odd.background_id = 9;
  EXPECT_EQ(fixture::SlurpFile(dir.File("fixed.dat")), fixture::BuildStageFile(odd));
  const CliRun to_stdout = RunCli(dir, {"set", stage, "--background", "9", "-o", "-"});
  EXPECT_EQ(Bytes(to_stdout), fixture::BuildStageFile(odd));
  EXPECT_EQ(RunCli(dir, {"set", stage}).exit_code, 2);
}

// A stage just inside the size limit that a longer BGM name takes past it is refused, and the file
// is left as it was (not replaced by an empty one).
TEST(CliSet, ANameThatTakesTheStagePastTheSizeLimitIsRefused) {
  fixture::TempDir dir;
  // Sixteen banks that share one run: 64 bytes of the canonical file per entry, so the stage ends
  // less than 64 bytes below the limit.
  const LoadResult one = ReadStage(fixture::BanksSharingOneRun(1));
  ASSERT_TRUE(one.stage);
  const uint64_t fixed = PlanCanonicalLayout(ShapeOf(*one.stage)).end - 64;
  const auto entries = static_cast<uint32_t>((kMaxStageBytes - fixed) / 64);
  const std::vector<uint8_t> original = fixture::BanksSharingOneRun(entries);
  const std::string stage = dir.Write("near.dat", original);
  const std::string longer(100, 'B');
  for (const std::string& out : {stage, dir.File("out.dat")}) {
    std::vector<std::string> args = {"set", stage, "--bgm", longer};
    if (out != stage) args.insert(args.end(), {"-o", out});
    const CliRun run = RunCli(dir, args);
    EXPECT_EQ(run.exit_code, 1) << out;
    EXPECT_TRUE(run.err.starts_with(stage + ": Cannot save " + out +
                                    ": the stage is too large: it needs a file of 268435"))
        << run.err;
    EXPECT_EQ(fixture::SlurpFile(stage), original);
  }
  EXPECT_FALSE(fixture::SlurpFile(dir.File("out.dat")));
  // A setting that keeps its size is saved.
  const CliRun fits = RunCli(dir, {"set", stage, "--background", "5", "-o", dir.File("out.dat")});
  EXPECT_EQ(fits.exit_code, 0) << fits.err;
  EXPECT_LE(std::filesystem::file_size(dir.File("out.dat")), kMaxStageBytes);
  EXPECT_EQ(RunCli(dir, {"info", dir.File("out.dat")}).exit_code, 0);
}

TEST(CliSet, AFailedSaveLeavesTheStageAsItWas) {
  fixture::TempDir dir;
  const std::vector<uint8_t> original = fixture::BuildStageFile(fixture::MakeRichStage());
  ASSERT_GT(original.size(), 512u);
  const std::string stage = dir.Write("stage.dat", original);
  // A file size limit of 512 bytes, which binds the super-user too: the new file cannot be
  // written whole.
  const CliRun run = RunCli(dir, {"set", stage, "--background", "9"},
                            {.in = "", .out = "", .shell = "ulimit -f 1;"});
  EXPECT_EQ(run.exit_code, 1);
  EXPECT_TRUE(run.err.starts_with(stage + ": Cannot save " + stage + ": ")) << run.err;
  EXPECT_EQ(fixture::SlurpFile(stage), original);
  // No temporary file is left beside it.
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"stage.dat", "stderr", "stdout"}));
}

TEST(CliInfo, JsonGivesOneLinePerFile) {
  fixture::TempDir dir;
  const std::string a = dir.Write("a.dat", fixture::BuildStageFile(fixture::MakeRichStage()));
  Stage blank = fixture::MakeBlankStage(3, 2);
  blank.bgm_name = "BGM_LP_CAVE1";
  const std::string b = dir.Write("b.dat", fixture::BuildStageFile(blank));
  const CliRun run = RunCli(dir, {"info", "--json", a, b});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  const std::size_t newline = run.out.find('\n');
  ASSERT_NE(newline, std::string::npos);
  rapidjson::Document first, second;
  first.Parse(run.out.substr(0, newline).c_str());
  second.Parse(run.out.substr(newline + 1).c_str());
  ASSERT_FALSE(first.HasParseError() || second.HasParseError()) << run.out;
  EXPECT_STREQ(first["file"].GetString(), a.c_str());
  EXPECT_EQ(first["map"]["width"].GetUint(), 5u);
  EXPECT_EQ(first["foes"].GetUint(), 3u);
  EXPECT_EQ(first["banks"].Size(), 4u);
  EXPECT_EQ(first["banks"][2]["index"].GetUint(), 10u);
  EXPECT_EQ(first["banks"][2]["entries"].GetUint(), 2u);
  EXPECT_EQ(first["background_id"].GetUint(), 7u);
  EXPECT_STREQ(second["file"].GetString(), b.c_str());
  EXPECT_STREQ(second["bgm_name"].GetString(), "BGM_LP_CAVE1");
}

}  // namespace
}  // namespace quillmere
