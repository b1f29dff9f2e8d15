// Stages streamed into their files: the canonical bytes through a bounded buffer, and a write that
// fails part-way leaving the old file as it was.
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "support/error_of.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <set>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillmere {
namespace {

namespace fs = std::filesystem;

// Keeps every piece it is given.
class PieceSink : public FileSink {
 public:
  bool Write(std::span<const uint8_t> bytes) override {
    largest = std::max(largest, bytes.size());
    all.insert(all.end(), bytes.begin(), bytes.end());
    return true;
  }
  std::vector<uint8_t> all;
  std::size_t largest = 0;
};

// Takes the first pieces, then fails.
class FailingSink : public FileSink {
 public:
  explicit FailingSink(int pieces) : left_(pieces) {}
  bool Write(std::span<const uint8_t>) override {
    ++calls;
    return left_-- > 0;
  }
  int calls = 0;

 private:
  int left_;
};

struct BigStage {
  const char* name;
  uint32_t map_width, map_height;
  uint32_t subsection3_records;
  std::size_t name_bytes;
};

// A rich stage grown so that the buffer's edge falls inside the map, inside a 68-byte record, or
// inside the BGM name.
Stage Grown(const BigStage& big) {
  Stage stage = fixture::MakeRichStage();
  stage.map_width = big.map_width;
  stage.map_height = big.map_height;
  auto& cells = stage.map_cells.emplace(std::size_t{big.map_width} * big.map_height);
  for (std::size_t i = 0; i < cells.size(); ++i) cells[i] = static_cast<uint32_t>(i * 2654435761u);
  auto& records = *stage.subsection3;
  for (uint32_t i = 0; i < big.subsection3_records; ++i) {
    SubSection3Record record;
    record.x0 = i;
    record.x40 = ~i;
    records.push_back(record);
  }
  if (big.name_bytes) {
    std::string name(big.name_bytes, 'n');
    for (std::size_t i = 0; i < name.size(); i += 7) name[i] = static_cast<char>('a' + i % 26);
    stage.bgm_name = name;
  }
  return stage;
}

class StreamStageTest : public testing::TestWithParam<BigStage> {};

TEST_P(StreamStageTest, GivesTheCanonicalBytesInBoundedPieces) {
  const Stage stage = Grown(GetParam());
  PieceSink sink;
  ASSERT_TRUE(StreamStage(stage, sink));
  EXPECT_LE(sink.largest, kStageStreamBufferBytes);
  const std::vector<uint8_t> canonical = fixture::BuildStageFile(stage);
  ASSERT_EQ(sink.all.size(), canonical.size());
  EXPECT_TRUE(sink.all == canonical);
  EXPECT_TRUE(WriteStage(stage) == canonical);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, StreamStageTest,
    testing::Values(BigStage{"Small", 5, 3, 0, 0}, BigStage{"EdgeInTheMap", 512, 700, 0, 0},
                    BigStage{"EdgeInARecord", 300, 300, 20000, 0},
                    BigStage{"EdgeInTheName", 5, 3, 0, (std::size_t{3} << 19) + 3},
                    BigStage{"SeveralBuffers", 1024, 1500, 30001, 70001}),
    [](const testing::TestParamInfo<BigStage>& info) { return std::string(info.param.name); });

TEST(StreamStage, StopsAtTheFirstFailedWrite) {
  const Stage stage = Grown({"", 1024, 1500, 0, 0});
  FailingSink sink(2);
  EXPECT_FALSE(StreamStage(stage, sink));
  EXPECT_EQ(sink.calls, 3);
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename());
  return names;
}

TEST(SaveStageFile, NewAndReplacedFilesHoldTheCanonicalBytesAndKeepTheMode) {
  fixture::TempDir dir;
  const Stage stage = Grown({"", 700, 800, 3, 5});
  const std::vector<uint8_t> canonical = fixture::BuildStageFile(stage);
  const std::string fresh = dir.File("new.dat");
  ASSERT_TRUE(SaveStageFile(fresh, stage));
  EXPECT_TRUE(fixture::SlurpFile(fresh) == canonical);

  const std::string old = dir.Write("old.dat", std::vector<uint8_t>{'o', 'l', 'd'});
  ASSERT_EQ(::chmod(old.c_str(), 0640), 0);
  ASSERT_TRUE(SaveStageFile(old, stage));
  EXPECT_TRUE(fixture::SlurpFile(old) == canonical);
  struct stat info {};
  ASSERT_EQ(::stat(old.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"new.dat", "old.dat"}));
}

// A write that fails after several buffers went into the temporary file (the process's file size
// limit stops it, also for the super-user): the temporary file goes, the old file stays as it was,
// and the message names the file and the cause. Run in a child, whose limit ends with it.
TEST(SaveStageFile, WriteFailingMidStreamLeavesTheOldFileUntouched) {
  fixture::TempDir dir;
  const std::vector<uint8_t> old_bytes = fixture::BuildStageFile(fixture::MakeRichStage());
  const std::string target = dir.Write("stage.dat", old_bytes);
  const Stage stage = Grown({"", 1024, 1500, 0, 0});  // about 6 MiB
  const std::string expected = "Cannot save " + target + ": File too large";
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit limit {};
    ::getrlimit(RLIMIT_FSIZE, &limit);
    limit.rlim_cur = 3 * kStageStreamBufferBytes + 100;
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(3);
    const auto message = fixture::ErrorOf(SaveStageFile(target, stage));
    ::_exit(message == expected ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "the save did not fail with: " << expected;
  EXPECT_TRUE(fixture::SlurpFile(target) == old_bytes);
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{"stage.dat"}));
}

}  // namespace
}  // namespace quillmere
