// quillmere-cli render to PNG when the compressor fails: the export stops with a message and exit
// 1, and leaves no part of a picture behind, whatever call of the compressor fails.
#include "cli_run.h"
#include "document/map_cell.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace quillmere {
namespace {

using fixture::CliRun;
using fixture::CliStreams;
using fixture::RunCli;

#ifdef QUILLMERE_FAILING_DEFLATE

// 2048 x 8 cells: a picture of 32768 x 128 pixels, drawn in several bands side by side, with walls
// and ladders so that every row has something to compress.
std::vector<uint8_t> WideStage() {
  Stage stage = fixture::MakeBlankStage(2048, 8);
  for (uint32_t row = 0; row < 8; ++row) {
    for (uint32_t column = row % 3; column < 2048; column += 3) {
      EXPECT_TRUE(WriteCell(
          stage, Grid::kMap, column, row,
          MapCell::Of(static_cast<uint8_t>(1 + (column + row) % 20), row % 2 ? 0x02 : 0x00, 0, 0)
              .word));
    }
  }
  return fixture::BuildStageFile(stage);
}

// The program's streams with the failing deflate preloaded; fail_at 0 fails no call. The
// sanitizers' runtime would refuse a library loaded before it, which is harmless here.
CliStreams Preload(unsigned long fail_at, const std::string& count_file = "") {
  // An export that hangs is killed, and fails the test by its exit code; the library is preloaded
  // into the program only, not into timeout.
  std::string shell =
      "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0\";";
  shell += "timeout -s KILL 120 env LD_PRELOAD='" QUILLMERE_FAILING_DEFLATE "'";
  shell += " QUILLMERE_DEFLATE_FAIL_AT=" + std::to_string(fail_at);
  if (!count_file.empty()) shell += " QUILLMERE_DEFLATE_COUNT='" + count_file + "'";
  CliStreams streams;
  streams.shell = shell + " ";
  return streams;
}

// The number of deflate calls of a successful export of the stage to a PNG file.
unsigned long DeflateCalls(const fixture::TempDir& dir, const std::string& in) {
  const std::string count = dir.File("count");
  const CliRun run = RunCli(dir, {"render", in, dir.File("whole.png")}, Preload(0, count));
  EXPECT_EQ(run.exit_code, 0) << run.err;
  std::ifstream file(count);
  unsigned long calls = 0;
  file >> calls;
  std::filesystem::remove(dir.File("whole.png"));
  return calls;
}

// Where the failing call falls: the first, one in the middle of the picture, the last.
enum class FailingCall { kFirst, kMiddle, kLast };

class PngCompressorFails : public testing::TestWithParam<FailingCall> {
 protected:
  unsigned long FailAt(unsigned long calls) const {
    switch (GetParam()) {
      case FailingCall::kFirst:
        return 1;
      case FailingCall::kMiddle:
        return calls / 2 + 1;
      case FailingCall::kLast:
        return calls;
    }
    return 1;
  }
};

// The folder's entries besides the ones named.
std::vector<std::string> OtherEntries(const fixture::TempDir& dir,
                                      const std::vector<std::string>& known) {
  std::vector<std::string> others;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (std::find(known.begin(), known.end(), name) == known.end()) others.push_back(name);
  }
  return others;
}

TEST_P(PngCompressorFails, TheExportFailsWithAMessageAndLeavesNoPicture) {
  fixture::TempDir dir;
  const std::string in = dir.Write("wide.dat", WideStage());
  const unsigned long calls = DeflateCalls(dir, in);
  ASSERT_GE(calls, 3u) << "the export calls deflate too seldom to fail in the middle";
  const unsigned long fail_at = FailAt(calls);
  const std::vector<std::string> known = {"wide.dat", "count", "stdout", "stderr", "old.png"};

  // A new file: none is made.
  CliRun run = RunCli(dir, {"render", in, dir.File("new.png")}, Preload(fail_at));
  EXPECT_EQ(run.exit_code, 1) << "deflate call " << fail_at << " of " << calls << ": " << run.err;
  EXPECT_NE(run.err.find(in + ": the PNG picture could not be encoded"), std::string::npos)
      << run.err;
  EXPECT_FALSE(std::filesystem::exists(dir.File("new.png")));
  EXPECT_EQ(OtherEntries(dir, known), std::vector<std::string>{});

  // An existing file: it keeps its bytes.
  const std::vector<uint8_t> old = {'o', 'l', 'd', '\n'};
  dir.Write("old.png", old);
  run = RunCli(dir, {"render", in, dir.File("old.png")}, Preload(fail_at));
  EXPECT_EQ(run.exit_code, 1) << run.err;
  EXPECT_EQ(fixture::SlurpFile(dir.File("old.png")), old);
  EXPECT_EQ(OtherEntries(dir, known), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Calls, PngCompressorFails,
                         testing::Values(FailingCall::kFirst, FailingCall::kMiddle,
                                         FailingCall::kLast),
                         [](const testing::TestParamInfo<FailingCall>& info) {
                           switch (info.param) {
                             case FailingCall::kFirst:
                               return std::string("First");
                             case FailingCall::kMiddle:
                               return std::string("Middle");
                             case FailingCall::kLast:
                               return std::string("Last");
                           }
                           return std::string();
                         });

#endif

}  // namespace
}  // namespace quillmere
