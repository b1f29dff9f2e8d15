// Writing stages: the canonical layout byte for byte, and stages from any layout written
// canonically.
#include "document/stage_writer.h"

#include "document/stage_reader.h"
#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <functional>

namespace quillmere {
namespace {

using fixture::PartKind;
using fixture::StageLayout;

// The reader and writer are checked against bytes laid out by the fixture builder, so a mistake
// the two share still shows up. WriteStage gives an optional, and comparing it directly with the
// vector also fails when it holds nothing.
TEST(StageWriter, CanonicalFileRoundTripsByteForByte) {
  const std::vector<uint8_t> file = fixture::BuildStageFile(fixture::MakeRichStage());
  const LoadResult loaded = ReadStage(file);
  ASSERT_TRUE(loaded.stage) << loaded.error();
  EXPECT_EQ(WriteStage(*loaded.stage), file);
}

// Each layout places or fills the same records differently. After one read and write the bytes
// must equal the builder's default layout, so nothing of the source layout may survive in the
// loaded stage and reach the output.
TEST(StageWriter, OtherLayoutsAreWrittenCanonicallyWithTheSameRecords) {
  const Stage rich = fixture::MakeRichStage();
  std::vector<StageLayout> layouts(4);
  auto order = fixture::CanonicalOrder(rich);
  // Every part in reverse order, so a reader that relied on parts following each other in
  // canonical order would fail here.
  layouts[0].order.assign(order.rbegin(), order.rend());
  layouts[0].absent_marks = StageLayout::MakeMarks(fixture::AbsentMark::kZero);
  layouts[1].order = {{PartKind::kBankData, 0}, {PartKind::kObj2Group, 3}, {PartKind::kSupply}};
  // The loop runs over the full canonical order, not over the three parts named above, so every
  // part gets a two-byte gap in front.
  for (const auto& part : order) layouts[1].gap_before[part] = 2;
  // A size of 1 cannot be true of this file, yet the read below must succeed. The filler words set
  // next must likewise be gone from the written bytes.
  layouts[2].file_size = 1;
  layouts[2].map_x4 = 0xDEADBEEF;
  layouts[2].obj2_item_offsets.fill(0x11111111);
  layouts[2].trailing_gap = 100;
  layouts[3].order = {{PartKind::kBgmName}, {PartKind::kEpMap}};
  layouts[3].bgm_name_trailer = 0;
  for (const StageLayout& layout : layouts) {
    const LoadResult first = ReadStage(fixture::BuildStageFile(rich, layout));
    ASSERT_TRUE(first.stage) << first.error();
    const std::vector<uint8_t> written = *WriteStage(*first.stage);
    EXPECT_EQ(written, fixture::BuildStageFile(rich));
    const LoadResult again = ReadStage(written);
    ASSERT_TRUE(again.stage) << again.error();
    // FirstDifference gives an empty string when the stages match, so a failure prints what
    // differs.
    EXPECT_EQ(fixture::FirstDifference(*again.stage, rich), "");
  }
}

// Edits the rich stage the way the editor does.
struct EditCase {
  const char* name;
  std::function<void(Stage&)> edit;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const EditCase& c, std::ostream* os) { *os << c.name; }

// Each case edits its own fresh rich stage, so cases do not depend on each other or on their
// order.
class WriterEdits : public ::testing::TestWithParam<EditCase> {};

// The builder lays the edited stage out independently; both must agree byte for byte, and the
// written file must read back to the edited records.
TEST_P(WriterEdits, EditedStageIsWrittenWithEveryOffsetRecomputed) {
  Stage stage = fixture::MakeRichStage();
  GetParam().edit(stage);
  const std::vector<uint8_t> written = *WriteStage(stage);
  EXPECT_EQ(written, fixture::BuildStageFile(stage));
  const LoadResult back = ReadStage(written);
  ASSERT_TRUE(back.stage) << back.error();
  // The edited stage is put through Canonicalised first, because the comparison is with the form a
  // written file reads back to, not with the stage as edited in memory.
  EXPECT_EQ(fixture::FirstDifference(*back.stage, fixture::Canonicalised(stage)), "");
  EXPECT_EQ(fixture::PeekU32(written, fixture::kHeaderFileSize), written.size());
}

// The case names become part of the test names, so each must be unique and made of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(
    All, WriterEdits,
    ::testing::Values(
        EditCase{"AddBoss",
                 [](Stage& s) {
                   s.bosses->push_back(BossRecord{1, 2, 3, 4, 0, 5, 6, 7});
                 }},
        EditCase{"DeleteAllSpecialItems", [](Stage& s) { s.spcobjs->clear(); }},
        EditCase{"LongerName", [](Stage& s) { *s.bgm_name = "a much longer stage music name"; }},
        EditCase{"EmptyName", [](Stage& s) { s.bgm_name->clear(); }},
        EditCase{"EvenEpMap",
                 [](Stage& s) {
                   // Height and cell count change together: 2 rows of 5 make 10 cells. At two
                   // bytes each that is 20 bytes, a multiple of 4.
                   s.epmap_height = 2;
                   s.epmap_cells->resize(10);
                 }},
        EditCase{"EveryBankPresent",
                 [](Stage& s) {
                   // Only absent banks are filled; those the rich stage already has keep their
                   // data.
                   for (int i = 0; i < 16; ++i)
                     if (!s.bank_data[i])
                       fixture::SetBank(s, i, BankHeader{1, 1, 1, 1}, {{1, 2, 3, 4}});
                 }},
        EditCase{"NoBankPresent",
                 [](Stage& s) {
                   for (int i = 0; i < 16; ++i) {
                     // Offset and data are separate fields, so both are cleared to make a bank
                     // absent.
                     s.bank_offsets[i] = 0;
                     s.bank_data[i].reset();
                   }
                 }},
        EditCase{"FullGroup",
                 [](Stage& s) {
                   fixture::SetObj2Group(s, 15, {1, 2, 3}, 4, std::vector<Obj2Item>(255));
                 }},
        EditCase{"CellsEditedInPlace",
                 [](Stage& s) {
                   // The results are checked so that a refused edit fails the case instead of
                   // letting it pass on an unchanged stage.
                   EXPECT_TRUE(WriteCell(s, Grid::kMap, 4, 2, 0x01020304));
                   EXPECT_TRUE(WriteCell(s, Grid::kEpMap, 0, 0, kNoBox));
                   EXPECT_TRUE(WriteCell(s, Grid::kSubMap2, 1, 1, 0));
                 }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(StageWriter, OddEpMapGetsTwoZeroBytesBeforeTheName) {
  // With one row, width 1 gives one two-byte cell and needs two bytes of padding, while width 2
  // gives four bytes and needs none.
  for (uint32_t width : {1u, 2u}) {
    Stage stage = fixture::MakeBlankStage(width, 1);
    stage.bgm_name = "x";
    const std::vector<uint8_t> written = *WriteStage(stage);
    // Word 0 of the BGM block is the name's position.
    const uint32_t name_at =
        fixture::PeekU32(written, fixture::PeekU32(written, fixture::kHeaderBgmOffset));
    // Section Supply with no record is 4 bytes; the name follows it, after the padding.
    const uint32_t supply_end = fixture::PeekU32(written, fixture::kHeaderSupplyOffset) + 4;
    EXPECT_EQ(name_at, supply_end + (width % 2 ? 2 : 0));
    EXPECT_EQ(name_at % 4, 0u);
    if (width % 2) {
      // Checked for the odd width only: with the even one, supply_end is already where the name
      // starts.
      EXPECT_EQ(written[supply_end], 0);
      EXPECT_EQ(written[supply_end + 1], 0);
    }
    // The file ends nine bytes after name_at, and the 1 is the length of "x": another name above
    // needs another number here.
    EXPECT_EQ(written.size(), name_at + 4 + 1 + 4);
  }
}

TEST(StageWriter, NeverLoadedStageWritesEmptySectionsThatReadBack) {
  Stage stage;
  stage.header.magic = kStageMagic;
  const std::vector<uint8_t> written = *WriteStage(stage);
  EXPECT_EQ(written, fixture::BuildStageFile(stage));
  const LoadResult back = ReadStage(written);
  ASSERT_TRUE(back.stage) << back.error();
  // The map must come back present but empty, not absent; testing presence first keeps an absent
  // one from being dereferenced.
  EXPECT_TRUE(back.stage->map_cells && back.stage->map_cells->empty());
}

}  // namespace
}  // namespace quillmere
