// diff, set and info --json, run as the user runs them.
#include "cli_run.h"
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "document/text_format.h"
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

// Two stages whose SubMaps and EpMap hold the same elements in shapes of their own draw the same
// picture, and diff lists no cell of them; a change the picture shows at cell (1,1) is listed
// there.
TEST(CliDiff, SubMapsAndTheEpMapAreAddressedAsTheMapIs) {
  fixture::TempDir dir;
  Stage old_stage = fixture::MakeBlankStage(3, 2);
  for (int k = 0; k < 3; ++k) {
    old_stage.submaps[k].width = 2;
    old_stage.submaps[k].height = 3;
    for (uint32_t i = 0; i < 6; ++i) (*old_stage.submaps[k].cells)[i] = 0x01000000u * (k + 1) + i;
  }
  old_stage.epmap_width = 6;
  old_stage.epmap_height = 1;
  *old_stage.epmap_cells = {kNoBox, 0x19, kNoBox, 0x01, kNoBox, 0x19};
  Stage new_stage = old_stage;
  for (int k = 0; k < 3; ++k) {
    new_stage.submaps[k].width = 3;
    new_stage.submaps[k].height = 2;
  }
  new_stage.epmap_width = 3;
  new_stage.epmap_height = 2;
  const std::string a = dir.Write("a.dat", fixture::BuildStageFile(old_stage));
  const std::string b = dir.Write("b.dat", fixture::BuildStageFile(new_stage));
  for (const char* view : {"--appearance", "--no-sprites"}) {
    ASSERT_EQ(RunCli(dir, {"render", view, a, dir.File("a.bmp")}).exit_code, 0);
    ASSERT_EQ(RunCli(dir, {"render", view, b, dir.File("b.bmp")}).exit_code, 0);
    EXPECT_EQ(fixture::SlurpFile(dir.File("a.bmp")), fixture::SlurpFile(dir.File("b.bmp")));
  }
  const CliRun reshaped = RunCli(dir, {"diff", a, b});
  EXPECT_EQ(reshaped.exit_code, 1) << reshaped.err;
  EXPECT_EQ(reshaped.out,
            "submaps[0].width: 2 -> 3\nsubmaps[0].height: 3 -> 2\n"
            "submaps[1].width: 2 -> 3\nsubmaps[1].height: 3 -> 2\n"
            "submaps[2].width: 2 -> 3\nsubmaps[2].height: 3 -> 2\n"
            "epmap.width: 6 -> 3\nepmap.height: 1 -> 2\n");

  ASSERT_TRUE(WriteCell(new_stage, Grid::kSubMap1, 1, 1, 0x0A0B0C0D));
  ASSERT_TRUE(WriteCell(new_stage, Grid::kEpMap, 1, 1, 0x22));
  const std::string c = dir.Write("c.dat", fixture::BuildStageFile(new_stage));
  const CliRun changed = RunCli(dir, {"diff", b, c});
  EXPECT_EQ(changed.exit_code, 1) << changed.err;
  EXPECT_EQ(changed.out,
            "submaps[1] (1,1): 02000004 -> 0a0b0c0d\n"
            "epmap (1,1): ffff -> 0022\n");
  const CliRun json = RunCli(dir, {"diff", "--json", b, c});
  rapidjson::Document doc;
  doc.Parse(json.out.c_str());
  ASSERT_FALSE(doc.HasParseError()) << json.out;
  ASSERT_EQ(doc["differences"].Size(), 2u);
  EXPECT_EQ(doc["differences"][0]["row"].GetUint(), 1u);
  EXPECT_EQ(doc["differences"][0]["columns"][0].GetUint(), 1u);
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

// Where a JSON text holds a raw byte below 0x20 other than the line breaks between its lines;
// std::string::npos when nowhere. A reader accepts no such byte.
std::size_t RawControlByte(std::string_view json) {
  for (std::size_t i = 0; i < json.size(); ++i) {
    if (static_cast<uint8_t>(json[i]) < 0x20 && json[i] != '\n') return i;
  }
  return std::string::npos;
}

std::string TextOf(const rapidjson::Value& value) {
  return std::string(value.GetString(), value.GetStringLength());
}

// Every byte below 0x20 is written escaped wherever it stands in a long BGM name (one file for
// each byte at each offset of a 40-byte name, in one call) or in a file's name: each line holds no
// raw control byte and reads back as the name (shown up to its first zero byte, as info shows it).
TEST(CliInfo, JsonEscapesEveryControlByteAtEveryOffset) {
  fixture::TempDir dir;
  std::vector<std::string> args = {"info", "--json"};
  std::vector<std::string> names;
  for (int b = 0; b < 0x20; ++b) {
    for (std::size_t at = 0; at < 40; ++at) {
      Stage stage = fixture::MakeBlankStage(1, 1);
      stage.bgm_name = std::string(40, 'a');
      (*stage.bgm_name)[at] = static_cast<char>(b);
      names.push_back(stage.bgm_name->substr(0, stage.bgm_name->find('\0')));
      args.push_back(dir.Write(Format("s%02x_%02zu.dat", b, at), fixture::BuildStageFile(stage)));
    }
  }
  // Files whose names hold a control byte (any but zero) in a run of 40 characters.
  std::vector<std::string> files;
  for (int b = 1; b < 0x20; ++b) {
    const std::string file =
        dir.Write(std::string(20, 'f') + static_cast<char>(b) + std::string(19, 'f') + ".dat",
                  fixture::BuildStageFile(fixture::MakeBlankStage(1, 1)));
    files.push_back(file);
    args.push_back(file);
  }
  const CliRun run = RunCli(dir, args);
  ASSERT_EQ(run.exit_code, 0) << run.err;
  std::size_t line_start = 0;
  for (std::size_t i = 0; i < names.size() + files.size(); ++i) {
    const std::size_t end = run.out.find('\n', line_start);
    ASSERT_NE(end, std::string::npos) << "line " << i;
    const std::string line = run.out.substr(line_start, end - line_start);
    line_start = end + 1;
    ASSERT_EQ(RawControlByte(line), std::string::npos) << "line " << i << ": " << line;
    rapidjson::Document doc;
    doc.Parse(line.data(), line.size());
    ASSERT_FALSE(doc.HasParseError()) << "line " << i << ": " << line;
    if (i < names.size()) {
      EXPECT_EQ(TextOf(doc["bgm_name"]), names[i]) << "line " << i;
    } else {
      EXPECT_EQ(TextOf(doc["file"]), files[i - names.size()]);
    }
  }
  EXPECT_EQ(line_start, run.out.size());
}

TEST(CliDiff, JsonEscapesControlBytesOfNamesAndFiles) {
  fixture::TempDir dir;
  const Stage old_stage = fixture::MakeBlankStage(1, 1);
  Stage new_stage = old_stage;
  new_stage.bgm_name = std::string(16, 'a') + "\x1a\x1b\x1c\x1d\x1e\x1f" + std::string(10, 'a');
  const std::string old_file =
      dir.Write(std::string(16, 'o') + "\x1f\x1a" + "o.dat", fixture::BuildStageFile(old_stage));
  const std::string new_file = dir.Write("new.dat", fixture::BuildStageFile(new_stage));
  const CliRun run = RunCli(dir, {"diff", "--json", old_file, new_file});
  EXPECT_EQ(run.exit_code, 1) << run.err;
  ASSERT_EQ(RawControlByte(run.out), std::string::npos) << run.out;
  rapidjson::Document doc;
  doc.Parse(run.out.data(), run.out.size());
  ASSERT_FALSE(doc.HasParseError()) << run.out;
  EXPECT_EQ(TextOf(doc["old"]), old_file);
  EXPECT_EQ(TextOf(doc["differences"][0]["new"]), *new_stage.bgm_name);
}

}  // namespace
}  // namespace quillmere
