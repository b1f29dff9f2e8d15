// Every number given on the command line is a whole number, decimal or 0x hexadecimal, that fits
// its field; anything else ("1e3", "", "12abc", " 5") is refused with exit code 2, naming the
// option and the value, where a lenient reading would have made some other number of it.
#include "cli_run.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::RunCli;

struct NumberCase {
  std::vector<std::string> args;  // "STAGE" stands for the stage's path, "OUT" for an output's
  std::string err;                // a line standard error holds; empty: accepted
  std::string info;               // for an accepted set: a line of info on what it wrote
};

void PrintTo(const NumberCase& c, std::ostream* out) {
  for (const std::string& arg : c.args) *out << '\'' << arg << "' ";
}

class CliNumbers : public ::testing::TestWithParam<NumberCase> {};

TEST_P(CliNumbers, AreWholeNumbersThatFitTheirField) {
  const NumberCase& c = GetParam();
  fixture::TempDir dir;
  const std::vector<uint8_t> original = fixture::BuildStageFile(fixture::MakeRichStage());
  const std::string stage = dir.Write("stage.dat", original);
  const std::string out = dir.File(c.args[0] == "render" ? "out.bmp" : "out.dat");
  std::vector<std::string> args;
  for (const std::string& arg : c.args) {
    args.push_back(arg == "STAGE" ? stage : arg == "OUT" ? out : arg);
  }
  const CliRun run = RunCli(dir, args);
  EXPECT_EQ(fixture::SlurpFile(stage), original);
  if (!c.err.empty()) {
    EXPECT_EQ(run.exit_code, 2);
    EXPECT_NE(run.err.find("\n" + c.err + "\n"), std::string::npos) << run.err;
    EXPECT_FALSE(fixture::SlurpFile(out));
    return;
  }
  EXPECT_EQ(run.exit_code, 0) << run.err;
  if (!c.info.empty()) {
    const CliRun info = RunCli(dir, {"info", out});
    EXPECT_NE(info.out.find("\n" + c.info + "\n"), std::string::npos) << info.out;
  }
}

const std::string kNotWhole =
    "' is not a whole number (decimal digits, or 0x and hexadecimal "
    "digits)";
const std::string kTooLarge = "' is larger than 4294967295, the largest a 32-bit field holds";

NumberCase SetRefused(const std::string& option, const std::string& value,
                      const std::string& why = kNotWhole) {
  return {{"set", "STAGE", option, value, "-o", "OUT"},
          "quillmere-cli set: " + option + ": '" + value + why,
          ""};
}

INSTANTIATE_TEST_SUITE_P(
    Table, CliNumbers,
    ::testing::Values(
        // What the stage settings dialog's lenient reading takes as some number.
        SetRefused("--background", "1e3"), SetRefused("--background", ""),
        SetRefused("--background", "12abc"), SetRefused("--background", " 5"),
        SetRefused("--background", "5 "), SetRefused("--background", "+5"),
        SetRefused("--background", "-1"), SetRefused("--background", "1.5"),
        SetRefused("--background", "0X10"), SetRefused("--background", "0x"),
        SetRefused("--background", "１２"), SetRefused("--graphic-set", "1e3"),
        SetRefused("--graphic-set", ""),
        // Too large for the 32-bit field, where a reading modulo 2^32 would give 1.
        SetRefused("--background", "4294967297", kTooLarge),
        SetRefused("--graphic-set", "0x100000001", kTooLarge),
        // Hexadecimal and leading zeros (decimal, not octal) are whole numbers.
        NumberCase{{"set", "STAGE", "--background", "0x10", "-o", "OUT"}, "", "background id: 16"},
        NumberCase{{"set", "STAGE", "--graphic-set", "010", "-o", "OUT"}, "", "graphic set: 10"},
        // The other commands' numbers.
        NumberCase{
            {"log", "--jobs", "1e3", "STAGE"}, "quillmere-cli log: --jobs: '1e3" + kNotWhole, ""},
        NumberCase{
            {"log", "--jobs", "2 ", "STAGE"}, "quillmere-cli log: --jobs: '2 " + kNotWhole, ""},
        NumberCase{{"log", "--jobs", "5000", "STAGE"},
                   "quillmere-cli log: --jobs: '5000' is not from 1 to 4096",
                   ""},
        NumberCase{{"log", "--jobs", "0x2", "STAGE"}, "", ""},
        NumberCase{{"render", "STAGE", "OUT", "--view", "1e3x240"},
                   "quillmere-cli render: --view: '1e3" + kNotWhole,
                   ""},
        NumberCase{{"render", "STAGE", "OUT", "--select-cell", "1,+0"},
                   "quillmere-cli render: --select-cell: '+0" + kNotWhole,
                   ""},
        NumberCase{{"render", "STAGE", "OUT", "--select-cell", "4294967296,0"},
                   "quillmere-cli render: --select-cell: '4294967296" + kTooLarge,
                   ""},
        NumberCase{{"render", "STAGE", "OUT", "--select-object", "0,1.0"},
                   "quillmere-cli render: --select-object: '1.0" + kNotWhole,
                   ""},
        // Read as octal, 010 would be 8 bits per pixel.
        NumberCase{{"render", "STAGE", "OUT", "--bpp", "010"},
                   "quillmere-cli render: --bpp: '010' is not 24, 8, 4 or 1",
                   ""},
        NumberCase{{"render", "STAGE", "OUT", "--bpp", "0x8", "--select-cell", "0x4,0"}, "", ""}));

}  // namespace
}  // namespace quillmere
