// The document subcommands of quillmere-cli, run as the user runs them: output and exit codes.
#include "cli_run.h"
#include "document/stage_reader.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::RunCli;

std::string Join(const std::vector<std::string>& lines, std::size_t count) {
  std::string text;
  for (std::size_t i = 0; i < count; ++i) text += lines[i];
  return text;
}

TEST(CliDocument, LogPrintsExactlyTheLoadLog) {
  fixture::TempDir dir;
  const std::vector<uint8_t> bytes = fixture::BuildStageFile(fixture::MakeRichStage());
  const CliRun run = RunCli(dir, {"log", dir.Write("rich.dat", bytes)});
  EXPECT_EQ(run.exit_code, 0);
  const LoadResult expected = ReadStage(bytes);
  EXPECT_EQ(run.out, Join(expected.log, expected.log.size()));
  EXPECT_EQ(run.err, "");
}

TEST(CliDocument, LogOfARefusedFileShowsTheLogSoFarAndTheRefusal) {
  fixture::TempDir dir;
  const std::vector<uint8_t> bytes =
      fixture::Truncated(fixture::BuildStageFile(fixture::MakeRichStage()), 700);
  const std::string broken = dir.Write("broken.dat", bytes);
  const CliRun run = RunCli(dir, {"log", broken});
  EXPECT_EQ(run.exit_code, 1);
  const LoadResult expected = ReadStage(bytes);
  ASSERT_EQ(expected.status(), LoadStatus::kBroken);
  EXPECT_EQ(run.out, Join(expected.log, expected.log.size() - 1));
  EXPECT_EQ(run.err, broken + ": " + expected.error() + "\n");

  std::vector<uint8_t> not_stage = bytes;
  not_stage[0] = 'Y';
  const std::string magic_path = dir.Write("magic.dat", not_stage);
  const CliRun magic = RunCli(dir, {"log", magic_path});
  EXPECT_EQ(magic.exit_code, 1);
  EXPECT_EQ(magic.out, "");
  EXPECT_EQ(magic.err, magic_path + ": " + kBadMagicMessage + "\n");
}

// 16 MiB whose sections share their bytes, so the stage would take more than 256 MiB: refused
// with exit 1 before anything is reserved, which the tool's peak resident size shows.
TEST(CliDocument, AStagePastTheMemoryBudgetIsRefusedWithinLittleMemory) {
  fixture::TempDir dir;
  const std::vector<uint8_t> bytes = fixture::BanksSharingOneRun((1u << 22) + 1);
  const std::string hostile = dir.Write("hostile.dat", bytes);
  long peak_kib = 0;
  for (const char* command : {"log", "info", "roundtrip"}) {
    std::vector<std::string> args = {command, hostile};
    if (std::string(command) == "roundtrip") args.push_back(dir.File("out.dat"));
    const CliRun run = RunCli(dir, args);
    EXPECT_EQ(run.exit_code, 1) << command;
    EXPECT_EQ(run.err, hostile + ": " + ReadStage(bytes).error() + "\n") << command;
    EXPECT_TRUE(run.err.find("more than the 256 MiB a stage file may have") != std::string::npos);
    peak_kib = std::max(peak_kib, run.peak_kib);
  }
  EXPECT_FALSE(std::filesystem::exists(dir.File("out.dat")));
  // The largest of the tool's runs (of this test's own, whatever ran before it in this process):
  // its 16 MiB of file and the program itself, not the 256 MiB the stage would take.
  EXPECT_GT(peak_kib, 0);
  EXPECT_LT(peak_kib, 160 * 1024) << "KiB";
}

TEST(CliDocument, UnreadablePathsAreRefusedWithTheirCause) {
  fixture::TempDir dir;
  struct Case {
    std::string path;
    bool cannot_open;  // then the window's open message comes first, as the window shows it
  };
  const std::vector<Case> cases = {{dir.File("missing.dat"), true}, {dir.path(), false}};
  for (const Case& c : cases) {
    for (const char* command : {"log", "info"}) {
      const CliRun run = RunCli(dir, {command, c.path});
      EXPECT_EQ(run.exit_code, 1) << command << " " << c.path;
      EXPECT_EQ(run.out, "");
      const std::string open = c.cannot_open ? c.path + ": " + kOpenFailedMessage + "\n" : "";
      EXPECT_TRUE(run.err.starts_with(open + c.path + ": Cannot read " + c.path + ": ")) << run.err;
      EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), c.cannot_open ? 2 : 1) << run.err;
    }
  }
}

TEST(CliDocument, WrongUsageExitsWithTwo) {
  fixture::TempDir dir;
  const std::vector<std::vector<std::string>> cases = {{"log"},
                                                       {"log", "--jobs", "0", "a"},
                                                       {"log", "--bogus", "a"},
                                                       {"roundtrip", "a"},
                                                       {"roundtrip", "a", "b", "c"},
                                                       {"info"}};
  for (const auto& args : cases) {
    const CliRun run = RunCli(dir, args);
    EXPECT_EQ(run.exit_code, 2) << args[0];
    // The usage line first, or for an unknown option the command and the option.
    EXPECT_TRUE(run.err.starts_with("usage: quillmere-cli " + args[0]) ||
                run.err.starts_with("quillmere-cli " + args[0] + ": '--bogus' is not an option"))
        << run.err;
    EXPECT_EQ(run.out, "");
  }
}

TEST(CliDocument, RoundtripWritesTheCanonicalLayout) {
  fixture::TempDir dir;
  const Stage rich = fixture::MakeRichStage();
  fixture::StageLayout layout;
  const auto order = fixture::CanonicalOrder(rich);
  layout.order.assign(order.rbegin(), order.rend());
  const std::string in = dir.Write("in.dat", fixture::BuildStageFile(rich, layout));
  const CliRun run = RunCli(dir, {"roundtrip", in, dir.File("out.dat")});
  EXPECT_EQ(run.exit_code, 0) << run.err;
  EXPECT_EQ(fixture::SlurpFile(dir.File("out.dat")), fixture::BuildStageFile(rich));

  // A broken input writes nothing; a target that cannot be saved is reported.
  const std::string broken =
      dir.Write("broken.dat", fixture::Truncated(*fixture::SlurpFile(in), 200));
  const CliRun refused = RunCli(dir, {"roundtrip", broken, dir.File("never.dat")});
  EXPECT_EQ(refused.exit_code, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.File("never.dat")));
  std::filesystem::create_directory(dir.File("folder"));
  const CliRun unsaved = RunCli(dir, {"roundtrip", in, dir.File("folder")});
  EXPECT_EQ(unsaved.exit_code, 1);
  EXPECT_EQ(unsaved.err, in + ": Cannot save " + dir.File("folder") +
                             ": it is a directory, not a regular file\n");
}

// "-" as the output writes the one output file to standard output; targets that are not regular
// files are refused (exit 1) without being replaced or waited on.
TEST(CliDocument, OutputGoesToStandardOutputOrIsRefusedWhenNoRegularFile) {
  fixture::TempDir dir;
  const std::vector<uint8_t> canonical = fixture::BuildStageFile(fixture::MakeRichStage());
  const std::string in = dir.Write("in.dat", canonical);
  const CliRun roundtrip = RunCli(dir, {"roundtrip", in, "-"});
  EXPECT_EQ(roundtrip.exit_code, 0) << roundtrip.err;
  EXPECT_EQ(roundtrip.out, std::string(canonical.begin(), canonical.end()));
  const CliRun render = RunCli(dir, {"render", in, "-"});
  EXPECT_EQ(render.exit_code, 0) << render.err;
  EXPECT_TRUE(render.out.starts_with("BM")) << render.out.substr(0, 16);
  EXPECT_FALSE(std::filesystem::exists(dir.File("-")));

  // Named as a picture, so that render takes its format from the name.
  ASSERT_EQ(::mkfifo(dir.File("pipe.bmp").c_str(), 0666), 0);
  for (const char* command : {"roundtrip", "render"}) {
    const CliRun refused = RunCli(dir, {command, in, dir.File("pipe.bmp")});
    EXPECT_EQ(refused.exit_code, 1) << command;
    EXPECT_TRUE(refused.err.ends_with(in + ": Cannot save " + dir.File("pipe.bmp") +
                                      ": it is a FIFO (named pipe), not a regular file\n"))
        << refused.err;
    EXPECT_TRUE(std::filesystem::is_fifo(dir.File("pipe.bmp")));
  }
}

TEST(CliDocument, InfoSummarisesTheStage) {
  fixture::TempDir dir;
  Stage rich = fixture::MakeRichStage();
  rich.bgm_name = std::string("bgm\xE9", 4);
  const CliRun run = RunCli(dir, {"info", dir.Write("rich.dat", fixture::BuildStageFile(rich))});
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_EQ(run.out,
            "map: 5 x 3\n"
            "foes: 3\n"
            "event points: 2\n"
            "supplies: 2\n"
            "bosses: 2\n"
            "special items: 2\n"
            "SubSection 3 records: 1\n"
            "banks: 0 (3 entries) 5 (0 entries) A (2 entries) F (1 entries)\n"
            "Obj2 items: 3 in 2 groups\n"
            "background id: 7\n"
            "graphic set: 3\n"
            "BGM name: \"bgm\u00E9\"\n");
}

}  // namespace
}  // namespace quillmere
