// Stages read from a file piece by piece: the same stage, log and refusal as from the file's bytes
// in memory, and a file that shrinks under the reader refused with the cause.
#include "document/file_io.h"
#include "document/stage_reader.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <functional>
#include <unistd.h>

namespace quillmere {
namespace {

struct FileCase {
  const char* name;
  std::function<std::vector<uint8_t>()> build;
};

void PrintTo(const FileCase& c, std::ostream* out) { *out << c.name; }

// A rich stage with arrays larger than the reader's pieces, and a BGM name of name_bytes bytes
// with a zero byte at zero_at (none past its end).
std::vector<uint8_t> LargeFile(std::size_t name_bytes, std::size_t zero_at) {
  Stage stage = fixture::MakeRichStage();
  stage.map_width = 700;
  stage.map_height = 500;
  auto& cells = stage.map_cells.emplace(std::size_t{700} * 500);
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint32_t>(i * 40503u);
  stage.epmap_width = 333;
  stage.epmap_height = 777;
  auto& boxes = stage.epmap_cells.emplace(std::size_t{333} * 777);
  for (std::size_t i = 0; i < boxes.size(); ++i) boxes[i] = static_cast<uint16_t>(i);
  for (uint32_t i = 0; i < 9000; ++i) stage.subsection3->push_back({.x0 = i, .x40 = ~i});
  std::string name(name_bytes, 'n');
  for (std::size_t i = 0; i < name.size(); i += 5) name[i] = static_cast<char>('a' + i % 26);
  if (zero_at < name.size()) name[zero_at] = '\0';
  stage.bgm_name = name;
  return fixture::BuildStageFile(stage);
}

std::vector<FileCase> FileCases() {
  const Stage rich = fixture::MakeRichStage();
  return {
      {"Canonical", [rich] { return fixture::BuildStageFile(rich); }},
      {"ReversedParts",
       [rich] {
         fixture::StageLayout layout;
         const auto order = fixture::CanonicalOrder(rich);
         layout.order.assign(order.rbegin(), order.rend());
         return fixture::BuildStageFile(rich, layout);
       }},
      {"LargerThanThePieces", [] { return LargeFile(12, 100); }},
      {"LongNameWithAZeroPastThePieces",
       [] { return LargeFile((std::size_t{3} << 19) + 7, 300001); }},
      {"LongNameWithoutAZero", [] { return LargeFile(std::size_t{3} << 20, std::size_t(-1)); }},
      {"BanksSharingOneRun", [] { return fixture::BanksSharingOneRun(1000); }},
      {"BanksSharingOneRunPastTheBudget",
       [] { return fixture::BanksSharingOneRun((1u << 22) + 1); }},
      {"Truncated",
       [rich] {
         const auto bytes = fixture::BuildStageFile(rich);
         return fixture::Truncated(bytes, bytes.size() - 30);
       }},
      {"HeaderOnly", [rich] { return fixture::Truncated(fixture::BuildStageFile(rich), 40); }},
      {"BadMagic", [] { return std::vector<uint8_t>{'X', 'B', 'I', 'M', 0, 0, 0, 0}; }},
      {"ShorterThanTheMagic",
       [] {
         return std::vector<uint8_t>{'X', 'B'};
       }},
      {"Empty", [] { return std::vector<uint8_t>{}; }},
  };
}

class StageFileRead : public testing::TestWithParam<FileCase> {};

TEST_P(StageFileRead, GivesWhatTheBytesInMemoryGive) {
  fixture::TempDir dir;
  const std::vector<uint8_t> bytes = GetParam().build();
  const std::string path = dir.Write("stage.dat", bytes);
  const LoadResult expected = ReadStage(bytes);

  auto file = OpenStageBytes(path);
  ASSERT_TRUE(file) << file.message();
  EXPECT_EQ((*file)->size(), bytes.size());
  EXPECT_EQ((*file)->data(), nullptr);
  const LoadResult read = ReadStage(**file);
  EXPECT_EQ(read.status(), expected.status());
  EXPECT_EQ(read.error(), expected.error());
  EXPECT_TRUE(read.stage == expected.stage);
  EXPECT_EQ(read.log, expected.log);

  // The log alone, without the stage: from the file and from memory alike.
  MemoryStageBytes memory(bytes);
  for (StageBytes* source :
       {static_cast<StageBytes*>(file->get()), static_cast<StageBytes*>(&memory)}) {
    const LoadLog log = ReadStageLog(*source);
    EXPECT_EQ(log.status.message(), expected.error());
    EXPECT_EQ(log.log, expected.log);
  }
}

INSTANTIATE_TEST_SUITE_P(Files, StageFileRead, testing::ValuesIn(FileCases()),
                         [](const testing::TestParamInfo<FileCase>& info) {
                           return std::string(info.param.name);
                         });

// A file that shrinks after it was opened (another program writes it) is refused with the cause,
// never read past its end.
TEST(StageFileRead, AFileThatShrankIsRefusedWithTheCause) {
  fixture::TempDir dir;
  const std::vector<uint8_t> bytes = LargeFile(12, 100);
  const std::string path = dir.Write("stage.dat", bytes);
  for (const off_t length : {off_t{0}, off_t{2}, off_t{500}, static_cast<off_t>(bytes.size() / 2),
                             static_cast<off_t>(bytes.size() - 5)}) {
    auto file = OpenStageBytes(path);
    ASSERT_TRUE(file);
    ASSERT_EQ(::truncate(path.c_str(), length), 0);
    const std::string cause = "Cannot read " + path + ": Input/output error";
    const LoadResult read = ReadStage(**file);
    EXPECT_EQ(read.status(), LoadStatus::kBroken) << length;
    EXPECT_EQ(read.error(), cause) << length;
    ASSERT_FALSE(read.log.empty());
    EXPECT_EQ(read.log.back(), cause + "\n");
    EXPECT_EQ(ReadStageLog(**file).status.message(), cause) << length;
    dir.Write("stage.dat", bytes);
  }
}

TEST(StageFileRead, OpeningRefusesWhatReadingWholeRefuses) {
  fixture::TempDir dir;
  for (const std::string& path : {dir.File("missing.dat"), dir.path(), std::string("/dev/zero")}) {
    const auto whole = ReadWholeFile(path);
    const auto file = OpenStageBytes(path);
    ASSERT_FALSE(whole) << path;
    ASSERT_FALSE(file) << path;
    EXPECT_EQ(file.error(), whole.error());
    EXPECT_EQ(file.message(), whole.message());
  }
}

// Arrays of many megabytes, whose pages are asked for ahead of the reader by threads of their own,
// hold each cell where the file has it, from a file and from memory alike.
TEST(StageFileRead, ArraysOfManyMegabytesHoldEveryCell) {
  Stage stage = fixture::MakeBlankStage(1600, 1400);
  uint32_t seed = 7;
  for (uint32_t& cell : *stage.map_cells) cell = seed = seed * 1664525u + 1013904223u;
  for (SubMap& submap : stage.submaps) {
    for (uint32_t& cell : *submap.cells) cell = seed = seed * 1664525u + 1013904223u;
  }
  for (uint16_t& cell : *stage.epmap_cells) cell = static_cast<uint16_t>(seed = seed * 69069u + 1);
  const std::vector<uint8_t> bytes = fixture::BuildStageFile(stage);
  fixture::TempDir dir;
  const std::string path = dir.Write("stage.dat", bytes);
  auto file = OpenStageBytes(path);
  ASSERT_TRUE(file) << file.message();
  MemoryStageBytes memory(bytes);
  for (StageBytes* source :
       {static_cast<StageBytes*>(file->get()), static_cast<StageBytes*>(&memory)}) {
    const LoadResult read = ReadStage(*source);
    ASSERT_TRUE(read.stage) << read.error();
    EXPECT_EQ(fixture::FirstDifference(*read.stage, stage), "");
  }
}

}  // namespace
}  // namespace quillmere
