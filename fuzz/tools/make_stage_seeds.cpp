// Writes a small seed corpus for the stage harnesses: canonical and other layouts of a few stages.
#include "support/stage_builder.h"

#include <cstdio>
#include <fstream>
#include <string>

using namespace quillmere;
using namespace quillmere::fixture;

// Builds five seed files in the directory named by its one argument: one filled-in stage in three
// layouts, and two blank ones. A lambda writes each file and counts those whose stream is still
// good, so the exit code is 0 only if that count reaches 5, and 2 for a wrong argument count.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: make_stage_seeds DIR\n");
    return 2;
  }
  const std::string dir = argv[1];
  int written = 0;
  auto put = [&](const std::string& name, const std::vector<uint8_t>& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    if (out) ++written;
  };
  const Stage rich = MakeRichStage();
  put("rich_canonical.dat", BuildStageFile(rich));
  StageLayout reversed;
  const auto order = CanonicalOrder(rich);
  reversed.order.assign(order.rbegin(), order.rend());
  reversed.absent_marks = StageLayout::MakeMarks(AbsentMark::kZero);
  put("rich_reversed.dat", BuildStageFile(rich, reversed));
  StageLayout gaps;
  for (const auto& part : order) gaps.gap_before[part] = 1;
  gaps.bgm_name_trailer = 0;
  put("rich_gaps.dat", BuildStageFile(rich, gaps));
  put("blank_0x0.dat", BuildStageFile(MakeBlankStage(0, 0)));
  Stage small = MakeBlankStage(3, 2);
  // The length 7 is the bytes 0x80 and 0xFF plus the five of " name"; the space ends the hex
  // escape.
  small.bgm_name = std::string("\x80\xFF name", 7);
  put("blank_3x2.dat", BuildStageFile(small));
  std::printf("%d seed files in %s\n", written, dir.c_str());
  return written == 5 ? 0 : 1;
}
