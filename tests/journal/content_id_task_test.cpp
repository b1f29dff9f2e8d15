// The hash of a stage file made on a thread of its own beside the reader: the ContentId of the
// file's bytes whatever their length against the pieces, nothing for a file that shrank, and a
// task dropped unasked stops.
#include "journal/content_id_task.h"

#include "document/file_io.h"
#include "document/stage_reader.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <unistd.h>
#include <vector>

namespace quillmere {
namespace {

std::vector<uint8_t> Bytes(std::size_t size) {
  std::vector<uint8_t> bytes(size);
  uint32_t seed = 3;
  for (uint8_t& byte : bytes)
    byte = static_cast<uint8_t>((seed = seed * 1664525u + 1013904223u) >> 24);
  return bytes;
}

class ContentIdTaskSizes : public testing::TestWithParam<std::size_t> {};

TEST_P(ContentIdTaskSizes, IsTheHashOfTheFilesBytes) {
  const std::vector<uint8_t> bytes = Bytes(GetParam());
  fixture::TempDir dir;
  auto file = OpenStageBytes(dir.Write("stage.dat", bytes));
  ASSERT_TRUE(file) << file.message();
  const ContentId expected{ContentHash(bytes), bytes.size()};
  ContentIdTask task(**file);
  EXPECT_EQ(task.Get(), expected);
  EXPECT_EQ(task.Get(), expected);  // asked again, the same
  MemoryStageBytes memory(bytes);
  EXPECT_EQ(ContentIdTask(memory).Get(), expected);
  EXPECT_EQ(ContentIdOfBytes(**file), expected);
}

// Around the 1 MiB pieces the file is read in.
INSTANTIATE_TEST_SUITE_P(Lengths, ContentIdTaskSizes,
                         testing::Values(0, 1, 31, 33, (1u << 20) - 1, 1u << 20, (1u << 20) + 1,
                                         (3u << 20) + 5));

// The reader and the hash read the one open file side by side; each gets what it would alone.
TEST(ContentIdTask, RunsBesideTheReader) {
  Stage stage = fixture::MakeBlankStage(1024, 700);
  for (std::size_t i = 0; i < stage.map_cells->size(); ++i)
    (*stage.map_cells)[i] = static_cast<uint32_t>(i * 2654435761u);
  const std::vector<uint8_t> bytes = fixture::BuildStageFile(stage);
  fixture::TempDir dir;
  auto file = OpenStageBytes(dir.Write("stage.dat", bytes));
  ASSERT_TRUE(file);
  ContentIdTask task(**file);
  const LoadResult read = ReadStage(**file);
  ASSERT_TRUE(read.stage) << read.error();
  EXPECT_EQ(fixture::FirstDifference(*read.stage, stage), "");
  EXPECT_EQ(task.Get(), (ContentId{ContentHash(bytes), bytes.size()}));
}

TEST(ContentIdTask, AFileThatShrankHasNoId) {
  const std::vector<uint8_t> bytes = Bytes((3u << 20) + 5);
  fixture::TempDir dir;
  const std::string path = dir.Write("stage.dat", bytes);
  auto file = OpenStageBytes(path);
  ASSERT_TRUE(file);
  ASSERT_EQ(::truncate(path.c_str(), 1000), 0);
  EXPECT_EQ(ContentIdTask(**file).Get(), std::nullopt);
  EXPECT_EQ(ContentIdOfBytes(**file), std::nullopt);
}

// A task never asked (the file was refused) is stopped and waited for as it goes.
TEST(ContentIdTask, ADroppedTaskStops) {
  const std::vector<uint8_t> bytes = Bytes(std::size_t{8} << 20);
  fixture::TempDir dir;
  auto file = OpenStageBytes(dir.Write("stage.dat", bytes));
  ASSERT_TRUE(file);
  for (int i = 0; i < 20; ++i) ContentIdTask task(**file);
  std::atomic<bool> stop{true};
  EXPECT_EQ(ContentIdOfBytes(**file, &stop), std::nullopt);
}

}  // namespace
}  // namespace quillmere
