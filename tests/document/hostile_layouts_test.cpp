// Files laid out to make a small file describe a large stage: sections that share their bytes, and
// layouts whose canonical file would pass 4 GiB. One table of layouts and what the reader makes of
// them, the shared size limit, and a peak-memory check of a refused file.
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "support/error_of.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace quillmere {
namespace {

using fixture::BanksSharingOneRun;
using fixture::ErrorOf;
using fixture::PartKind;

// Every counted record section at the offset of Section Supply, which holds count supplies.
std::vector<uint8_t> RecordSectionsSharingOneCount(uint32_t count) {
  Stage stage = fixture::MakeBlankStage(2, 2);
  // 68 bytes per record covers the longest record kind that reads these bytes.
  stage.supplies = std::vector<SupplyRecord>(count * 68 / 24 + 1, SupplyRecord{});
  const fixture::BuiltStage built = fixture::LayOutStage(stage);
  std::vector<uint8_t> bytes = built.bytes;
  const uint32_t at = built.OffsetOf(PartKind::kSupply);
  fixture::PatchU32(bytes, at, count);
  for (uint32_t header :
       {fixture::kHeaderBossOffset, fixture::kHeaderSpcobjOffset, fixture::kHeaderFoeOffset})
    fixture::PatchU32(bytes, header, at);
  fixture::PatchU32(bytes, built.OffsetOf(PartKind::kSubMapGroup) + 20, at);  // SubSection 3
  fixture::PatchU32(bytes, built.OffsetOf(PartKind::kEpGroup) + 4, at);       // EventPoint
  return bytes;
}

// The three SubMaps read the map's width, height and cells.
std::vector<uint8_t> SubMapsSharingTheMap(uint32_t width, uint32_t height) {
  const fixture::BuiltStage built = fixture::LayOutStage(fixture::MakeBlankStage(width, height));
  std::vector<uint8_t> bytes = built.bytes;
  const uint32_t group = built.OffsetOf(PartKind::kSubMapGroup);
  for (int k = 0; k < 3; ++k)
    fixture::PatchU32(bytes, group + 8 + 4 * k, built.OffsetOf(PartKind::kMap) + 8);
  return bytes;
}

// Every array of the stage reads one run of bytes at the end of the file: the sixteen banks read it
// as entries; the map, the three SubMaps and the EpMap as 17 x rows cells (the SubMaps and the
// EpMap read the map's width and height words as theirs); the six counted sections as rows records
// (the map's height word is their count). 68 bytes of the file per row describe 1646 bytes of the
// canonical file.
std::vector<uint8_t> EveryArrayReadsOneRun(uint32_t rows) {
  constexpr uint32_t kWidth = 17;  // 68 bytes a row: room for a row's record of the longest kind
  const fixture::BuiltStage built = fixture::LayOutStage(fixture::MakeBlankStage(2, 2));
  std::vector<uint8_t> bytes = built.bytes;
  bytes.resize((bytes.size() + 3) / 4 * 4);
  const auto bank = static_cast<uint32_t>(bytes.size());
  const uint32_t map = bank + kRecordBytes<BankHeader>;
  const uint32_t run = map + 16;
  bytes.resize(run + std::size_t{kWidth} * 4 * rows);
  fixture::PatchU16(bytes, bank + 4, 1);
  fixture::PatchU16(bytes, bank + 6, 1);
  fixture::PatchU32(bytes, bank + 8, kWidth * rows);
  fixture::PatchU32(bytes, bank + 20, run);
  const uint32_t section3 = built.OffsetOf(PartKind::kSection3);
  for (int i = 0; i < 16; ++i) fixture::PatchU32(bytes, section3 + 4 + 4 * i, bank);
  fixture::PatchU32(bytes, fixture::kHeaderMapOffset, map);
  fixture::PatchU32(bytes, map + 8, kWidth);
  fixture::PatchU32(bytes, map + 12, rows);
  const uint32_t group = built.OffsetOf(PartKind::kSubMapGroup);
  for (int k = 0; k < 3; ++k) fixture::PatchU32(bytes, group + 8 + 4 * k, map + 8);
  fixture::PatchU32(bytes, group + 20, map + 12);  // SubSection 3
  const uint32_t epgroup = built.OffsetOf(PartKind::kEpGroup);
  fixture::PatchU32(bytes, epgroup, map + 8);       // EpMap
  fixture::PatchU32(bytes, epgroup + 4, map + 12);  // EventPoint
  for (uint32_t header : {fixture::kHeaderBossOffset, fixture::kHeaderSpcobjOffset,
                          fixture::kHeaderFoeOffset, fixture::kHeaderSupplyOffset})
    fixture::PatchU32(bytes, header, map + 12);
  return bytes;
}

// A 4 x 3 map whose SubMap k or EpMap declares its own shape, cells numbered from 1 in file order.
std::vector<uint8_t> GridDeclared(Grid grid, uint32_t width, uint32_t height) {
  Stage stage = fixture::MakeBlankStage(4, 3);
  const uint32_t cells = width * height;
  if (grid == Grid::kEpMap) {
    stage.epmap_width = width;
    stage.epmap_height = height;
    stage.epmap_cells = std::vector<uint16_t>(cells);
    for (uint32_t i = 0; i < cells; ++i) (*stage.epmap_cells)[i] = static_cast<uint16_t>(i + 1);
  } else {
    SubMap& submap = stage.submaps[static_cast<int>(grid) - static_cast<int>(Grid::kSubMap0)];
    submap.width = width;
    submap.height = height;
    submap.cells = std::vector<uint32_t>(cells);
    for (uint32_t i = 0; i < cells; ++i) (*submap.cells)[i] = i + 1;
  }
  return fixture::BuildStageFile(stage);
}

struct LayoutCase {
  const char* name;
  std::function<std::vector<uint8_t>()> build;
  // nullopt: loaded, and check holds; else the refusal's beginning.
  std::optional<std::string> refusal;
  std::function<void(const Stage&)> check;
};

void PrintTo(const LayoutCase& c, std::ostream* out) { *out << c.name; }

// 4 Mi + 1 entries of 4 bytes, read sixteen times: just over 256 MiB from a 16 MiB file.
constexpr uint32_t kPastBudgetEntries = (1u << 22) + 1;
// A canonical file of 4 GiB and about 100 MiB from a file of 182 MB: planned in 32 bits, its size
// would wrap to about 100 MiB and pass the limit.
constexpr uint32_t kPastFourGibibytesRows = 2673040;

std::vector<LayoutCase> LayoutCases() {
  return {
      {"SixteenBanksShareOneRunWithinTheBudget", [] { return BanksSharingOneRun(1000); },
       std::nullopt,
       [](const Stage& s) {
         for (int i = 0; i < 16; ++i) {
           ASSERT_TRUE(s.bank_data[i]) << i;
           EXPECT_EQ(s.bank_data[i]->size(), 1000u);
           EXPECT_EQ((*s.bank_data[i])[999], (BankEntry{1, 2, 3, 4}));
         }
       }},
      {"SixteenBanksShareOneRunPastTheBudget",
       [] { return BanksSharingOneRun(kPastBudgetEntries); },
       "The stage is too large: it needs a file of 2684", nullptr},
      {"EveryArrayReadsOneRunPastFourGibibytes",
       [] { return EveryArrayReadsOneRun(kPastFourGibibytesRows); },
       "The stage is too large: it needs a file of 4399", nullptr},
      {"EveryArrayReadsOneRunWithinTheBudget", [] { return EveryArrayReadsOneRun(1000); },
       std::nullopt,
       [](const Stage& s) {
         EXPECT_EQ(s.map_width, 17u);
         EXPECT_EQ(s.map_height, 1000u);
         for (const SubMap& submap : s.submaps) EXPECT_EQ(submap.cells, s.map_cells);
         EXPECT_EQ(s.epmap_cells->size(), 17000u);
         EXPECT_EQ(s.bank_data[15]->size(), 17000u);
         EXPECT_EQ(s.boss_count(), 1000u);
         EXPECT_EQ(s.subsection3_count(), 1000u);
         EXPECT_EQ(s.supply_count(), 1000u);
         EXPECT_EQ(PlanCanonicalLayout(ShapeOf(s)).end,
                   PlanCanonicalLayout(ShapeOf(fixture::MakeBlankStage(0, 0))).end +
                       16 * kRecordBytes<BankHeader> + 1646 * 1000);
       }},
      {"RecordSectionsShareOneCount", [] { return RecordSectionsSharingOneCount(50); },
       std::nullopt,
       [](const Stage& s) {
         EXPECT_EQ(s.boss_count(), 50u);
         EXPECT_EQ(s.spcobj_count(), 50u);
         EXPECT_EQ(s.foe_count(), 50u);
         EXPECT_EQ(s.subsection3_count(), 50u);
         EXPECT_EQ(s.ep_count(), 50u);
         EXPECT_EQ(s.supply_count(), 50u);
       }},
      {"SubMapsShareTheMapsCells", [] { return SubMapsSharingTheMap(7, 5); }, std::nullopt,
       [](const Stage& s) {
         for (const SubMap& submap : s.submaps) {
           EXPECT_EQ(submap.width, 7u);
           EXPECT_EQ(submap.height, 5u);
           EXPECT_EQ(submap.cells, s.map_cells);
         }
       }},
      {"SubMapOfAnotherShapeIsAddressedWithTheMapsWidth",
       [] { return GridDeclared(Grid::kSubMap2, 3, 4); }, std::nullopt,
       [](const Stage& s) {
         EXPECT_EQ(s.submaps[2].width, 3u);  // kept as read
         // Cell (c, r) is entry 4 r + c: column 3 has cells, row 1 starts at entry 4.
         EXPECT_EQ(ReadCell(s, Grid::kSubMap2, 3, 0), 4u);
         EXPECT_EQ(ReadCell(s, Grid::kSubMap2, 0, 1), 5u);
         EXPECT_EQ(ReadCell(s, Grid::kSubMap2, 3, 2), 12u);
         EXPECT_EQ(ReadCell(s, Grid::kSubMap2, 4, 0), std::nullopt);  // outside the map
       }},
      {"EpMapOfAnotherShapeIsAddressedWithTheMapsWidth",
       [] { return GridDeclared(Grid::kEpMap, 2, 6); }, std::nullopt,
       [](const Stage& s) {
         EXPECT_EQ(ReadCell(s, Grid::kEpMap, 1, 1), 6u);  // entry 5
         EXPECT_EQ(ReadCell(s, Grid::kEpMap, 3, 2), 12u);
       }},
      {"ShorterGridReadsAsAbsentAndStoresNothing",
       [] { return GridDeclared(Grid::kSubMap0, 2, 2); }, std::nullopt,
       [](const Stage& s) {
         EXPECT_EQ(ReadCell(s, Grid::kSubMap0, 3, 0), 4u);
         EXPECT_EQ(ReadCell(s, Grid::kSubMap0, 0, 1), std::nullopt);  // entry 4 of 4
         Stage edited = s;
         EXPECT_FALSE(WriteCell(edited, Grid::kSubMap0, 0, 1, 77));
         EXPECT_EQ(edited.submaps[0].cells, s.submaps[0].cells);
         EXPECT_TRUE(WriteCell(edited, Grid::kSubMap0, 1, 0, 77));
         EXPECT_EQ((*edited.submaps[0].cells)[1], 77u);
       }},
      {"LongerGridKeepsTheCellsBeyondTheMap", [] { return GridDeclared(Grid::kEpMap, 5, 5); },
       std::nullopt,
       [](const Stage& s) {
         EXPECT_EQ(ReadCell(s, Grid::kEpMap, 0, 2), 9u);  // entry 8
         Stage edited = s;
         EXPECT_TRUE(WriteCell(edited, Grid::kEpMap, 3, 2, 0x1234));
         EXPECT_EQ((*edited.epmap_cells)[11], 0x1234u);
         EXPECT_EQ((*edited.epmap_cells)[24], 25u);  // unreachable, carried
       }},
  };
}

class HostileLayout : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(HostileLayout, IsReadWithinTheBudgetOrRefusedBeforeAnythingIsReserved) {
  const LayoutCase& c = GetParam();
  const std::vector<uint8_t> bytes = c.build();
  const LoadResult result = ReadStage(bytes);
  if (!c.refusal) {
    ASSERT_EQ(result.status(), LoadStatus::kLoaded) << result.error();
    c.check(*result.stage);
    // What was read can be written, and reads back the same.
    const Result<std::vector<uint8_t>> written = WriteStage(*result.stage);
    ASSERT_TRUE(written) << written.message();
    const LoadResult again = ReadStage(*written);
    ASSERT_EQ(again.status(), LoadStatus::kLoaded);
    EXPECT_EQ(WriteStage(*again.stage), *written);
    return;
  }
  EXPECT_EQ(result.status(), LoadStatus::kBroken);
  EXPECT_FALSE(result.stage.has_value());
  EXPECT_TRUE(result.error().starts_with(*c.refusal)) << result.error();
  EXPECT_TRUE(result.error().ends_with("more than the 256 MiB a stage file may have"))
      << result.error();
  // The whole file was checked before the size: the log goes to the last section, then the
  // refusal.
  ASSERT_GE(result.log.size(), 3u);
  EXPECT_EQ(result.log[result.log.size() - 3], "----Section Supply取得...\n");
  EXPECT_EQ(result.log.back(), result.error() + "\n");
}

INSTANTIATE_TEST_SUITE_P(Layouts, HostileLayout, ::testing::ValuesIn(LayoutCases()),
                         [](const auto& info) { return std::string(info.param.name); });

// The peak memory of a refused file: reading 16 MiB that would decode to 256 MiB takes about
// nothing beyond the file's bytes, measured as the growth of the peak resident size of a child
// process that does only the read.
TEST(HostileLayoutMemory, ARefusedFileReservesNoArrays) {
  const std::vector<uint8_t> bytes = BanksSharingOneRun(kPastBudgetEntries);
  int pipe_fds[2];
  ASSERT_EQ(::pipe(pipe_fds), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rusage before {};
    ::getrusage(RUSAGE_SELF, &before);
    const LoadResult result = ReadStage(bytes);
    struct rusage after {};
    ::getrusage(RUSAGE_SELF, &after);
    const long growth_kib =
        result.status() == LoadStatus::kBroken ? after.ru_maxrss - before.ru_maxrss : -1;
    if (::write(pipe_fds[1], &growth_kib, sizeof growth_kib) != sizeof growth_kib) _exit(1);
    _exit(0);
  }
  ::close(pipe_fds[1]);
  long growth_kib = -2;
  ASSERT_EQ(::read(pipe_fds[0], &growth_kib, sizeof growth_kib),
            static_cast<ssize_t>(sizeof growth_kib));
  ::close(pipe_fds[0]);
  int status = 0;
  ::waitpid(child, &status, 0);
  ASSERT_GE(growth_kib, 0) << "the file was not refused";
  // Decoding the sixteen banks would take 256 MiB; the log and the checks take a few KiB.
  EXPECT_LT(growth_kib, 16 * 1024) << "KiB";
}

// The BGM name is text up to its first zero byte: the log shows that much, the stage keeps every
// byte and writes them back.
TEST(BgmName, IsLoggedUpToItsFirstZeroByteAndKeptWhole) {
  Stage stage = fixture::MakeBlankStage(2, 2);
  stage.bgm_name = std::string("bgm\0tail\xE9", 9);
  const std::vector<uint8_t> bytes = fixture::BuildStageFile(stage);
  const LoadResult result = ReadStage(bytes);
  ASSERT_EQ(result.status(), LoadStatus::kLoaded);
  EXPECT_NE(std::find(result.log.begin(), result.log.end(), "*BGM:\"bgm\"\n"), result.log.end());
  EXPECT_NE(std::find(result.log.begin(), result.log.end(), "*Name Length:0x9\n"),
            result.log.end());
  EXPECT_EQ(result.stage->bgm_name, std::string("bgm\0tail\xE9", 9));
  EXPECT_EQ(WriteStage(*result.stage), bytes);
  EXPECT_EQ(NameToUtf8(std::string("\0x", 2)), "");
  EXPECT_EQ(NameToUtf8("caf\xE9"), "caf\u00E9");
}

// A name of many megabytes is logged by its first 64 KiB and its length, so the log holds no second
// copy of it; the stage keeps it whole.
TEST(BgmName, ALongNameIsLoggedByItsBeginningAndItsLength) {
  const std::string longest(kMaxLoggedNameBytes, '\xE9');
  EXPECT_EQ(BgmLogLine(longest), "*BGM:\"" + NameToUtf8(longest) + "\"\n");
  EXPECT_EQ(BgmLogLine(longest + "tail\0more"),
            "*BGM:\"" + NameToUtf8(longest) + "\" (the first 65536 of 65540 bytes)\n");

  Stage stage = fixture::MakeBlankStage(2, 2);
  stage.bgm_name = std::string(std::size_t{3} << 20, 'n');
  const std::vector<uint8_t> bytes = fixture::BuildStageFile(stage);
  const LoadResult result = ReadStage(bytes);
  ASSERT_EQ(result.status(), LoadStatus::kLoaded);
  const std::string line =
      "*BGM:\"" + std::string(kMaxLoggedNameBytes, 'n') + "\" (the first 65536 of 3145728 bytes)\n";
  EXPECT_NE(std::find(result.log.begin(), result.log.end(), line), result.log.end());
  std::size_t logged = 0;
  for (const std::string& entry : result.log) logged += entry.size();
  EXPECT_LT(logged, std::size_t{80} << 10);
  EXPECT_EQ(result.stage->bgm_name, stage.bgm_name);
  EXPECT_EQ(WriteStage(*result.stage), bytes);
}

TEST(StageSizeLimit, TheLayoutIsPlannedIn64BitsAndRefusedPastTheLimit) {
  StageShape shape;
  // 2^30 map cells: a 4 GiB layout, planned without a byte of it.
  shape.map_cells = uint64_t{1} << 30;
  const CanonicalLayout layout = PlanCanonicalLayout(shape);
  EXPECT_GT(layout.end, uint64_t{0xFFFFFFFF});
  EXPECT_GT(layout.supply, uint64_t{1} << 32);
  EXPECT_EQ(ErrorOf(CheckStageSize(shape)),
            "The stage is too large: it needs a file of 4294967876 bytes (4096.0 MiB), more than "
            "the 256 MiB a stage file may have");

  // The limit is inclusive: the empty shape's file plus a name that brings it to the limit.
  StageShape empty;
  const uint64_t fixed = PlanCanonicalLayout(empty).end;
  StageShape at_limit;
  at_limit.bgm_name_bytes = kMaxStageBytes - fixed;
  EXPECT_EQ(PlanCanonicalLayout(at_limit).end, kMaxStageBytes);
  EXPECT_TRUE(CheckStageSize(at_limit));
  at_limit.bgm_name_bytes += 1;
  EXPECT_FALSE(CheckStageSize(at_limit));

  // Counts no memory could hold are refused without overflowing the plan.
  StageShape absurd;
  absurd.foes = UINT64_MAX / 2;
  EXPECT_EQ(ErrorOf(CheckStageSize(absurd)),
            "The stage is too large: it needs a file of more than 1 TiB, more than the 256 MiB a "
            "stage file may have");
}

// The writer's layout is the planned one: one fact for the reader's budget and the writer.
TEST(StageSizeLimit, TheWriterWritesThePlannedLayout) {
  const Stage rich = fixture::MakeRichStage();
  const std::vector<uint8_t> bytes = *WriteStage(rich);
  const CanonicalLayout layout = PlanCanonicalLayout(ShapeOf(rich));
  EXPECT_EQ(bytes.size(), layout.end);
  EXPECT_EQ(fixture::PeekU32(bytes, fixture::kHeaderSupplyOffset), layout.supply);
  EXPECT_EQ(fixture::PeekU32(bytes, fixture::kHeaderFileSize), layout.end);
}

// A stage grown past the limit after loading (here by its music name) is not written at all.
TEST(StageSizeLimit, TheWriterRefusesAStageThatItsReaderWouldRefuse) {
  Stage stage = fixture::MakeBlankStage(1, 1);
  stage.bgm_name = std::string(kMaxStageBytes, 'n');
  // 256 MiB of name and the 600 bytes of a 1 x 1 stage.
  EXPECT_EQ(ErrorOf(WriteStage(stage)),
            "The stage is too large: it needs a file of 268436056 bytes (256.0 MiB), more than the "
            "256 MiB a stage file may have");
}

}  // namespace
}  // namespace quillmere
