// The fixture builder itself: its canonical layout follows the table of rows, counted by hand.
#include "support/stage_builder.h"

#include <gtest/gtest.h>

namespace quillmere::fixture {
namespace {

// Walks pos from the end of the 60-byte header, adding the size of each part in file order and
// comparing the sum with the offsets the builder recorded or wrote. A part of another size moves
// the sums after it, so the first failure lies closest to the cause.
TEST(StageBuilder, RichStageCanonicalLayoutByHand) {
  const Stage stage = MakeRichStage();
  const BuiltStage built = LayOutStage(stage);
  const auto& b = built.bytes;
  // Rows 1 to 21 of the canonical layout for the rich stage, summed by hand.
  uint32_t pos = 60;
  EXPECT_EQ(built.OffsetOf(PartKind::kBoss), pos);
  pos += 4 + 32 * 2;
  EXPECT_EQ(built.OffsetOf(PartKind::kSpcobj), pos);
  pos += 4 + 24 * 2;
  EXPECT_EQ(built.OffsetOf(PartKind::kMap), pos);
  EXPECT_EQ(PeekU32(b, pos + 4), pos + 8);
  // The map has a 16-byte head and 5 x 3 cells of 4 bytes: 180 + 76 = 256, where Section 3 starts.
  pos += 16 + 4 * 15;
  const uint32_t section3 = pos;
  pos += 68;
  const uint32_t bank0 = pos;
  pos += 24 + 4 * 3;
  const uint32_t bank5 = pos;
  pos += 24;
  pos += 24 + 4 * 2;
  pos += 24 + 4 * 1;
  const uint32_t submap_group = pos;
  EXPECT_EQ(PeekU32(b, kHeaderSubmapOffset), submap_group);
  EXPECT_EQ(PeekU32(b, section3 + 4), bank0);
  // Bank 1 is absent, which the canonical layout marks by putting the SubMapGroup's offset in its
  // table entry.
  EXPECT_EQ(PeekU32(b, section3 + 4 + 4 * 1), submap_group);
  EXPECT_EQ(PeekU32(b, section3 + 4 + 4 * 5), bank5);
  EXPECT_EQ(PeekU32(b, bank0 + 20), bank0 + 24);
  EXPECT_EQ(PeekU32(b, bank5 + 20), bank5 + 24);
  // The group's own 24 bytes, three submaps of 15 cells, one SubSection 3 record and three foes:
  // 444 + 424 = 868.
  pos += 24 + 3 * (8 + 4 * 15) + (4 + 68) + (4 + 40 * 3);
  EXPECT_EQ(PeekU32(b, kHeaderBgmOffset), pos);
  const uint32_t bgm = pos;
  pos += 76 + 12 + (8 + 2 * 15) + (4 + 64 * 2);
  const uint32_t obj2 = pos;
  pos += 68;
  EXPECT_EQ(PeekU32(b, obj2 + 4), pos);
  EXPECT_EQ(PeekU32(b, pos + 8), pos + 12);
  pos += 12 + 24 * 2;
  EXPECT_EQ(PeekU32(b, obj2 + 8), pos);
  pos += 12 * 2;
  pos += 12 + 24;
  pos += 12 * 12;
  EXPECT_EQ(PeekU32(b, kHeaderSupplyOffset), pos);
  pos += 4 + 24 * 2;
  // The 15 two-byte EpMap cells take 30 bytes, so the supplies end at 1510; two zero bytes bring
  // the name to 1512.
  ASSERT_EQ(pos % 4, 2u);
  EXPECT_EQ(b[pos], 0);
  EXPECT_EQ(b[pos + 1], 0);
  pos += 2;
  EXPECT_EQ(PeekU32(b, bgm), pos);
  EXPECT_EQ(PeekU32(b, pos), 12u);
  EXPECT_EQ(std::string(b.begin() + pos + 4, b.begin() + pos + 16), "stage_bgm_03");
  pos += 8 + 12;
  EXPECT_EQ(b.size(), pos);
  EXPECT_EQ(PeekU32(b, kHeaderFileSize), pos);
  EXPECT_EQ(PeekU32(b, pos - 4), 0u);
  EXPECT_EQ(PeekU32(b, kHeaderMagic), kStageMagic);
}

TEST(StageBuilder, LoadedStageOfCanonicalFileIsTheRichStage) {
  const Stage stage = MakeRichStage();
  EXPECT_EQ(FirstDifference(LayOutStage(stage).loaded, stage), "");
  EXPECT_EQ(LayOutStage(stage).loaded, stage);
}

TEST(StageBuilder, NonCanonicalLayoutMovesPartsAndRecordsWhere) {
  const Stage stage = MakeRichStage();
  StageLayout layout;
  layout.order = {{PartKind::kSupply}, {PartKind::kBankData, 0}, {PartKind::kObj2Group, 3}};
  layout.gap_before[{PartKind::kFoe}] = 6;
  layout.absent_marks[1] = AbsentMark::kZero;
  layout.file_size = 5;
  const BuiltStage built = LayOutStage(stage, layout);
  EXPECT_EQ(built.OffsetOf(PartKind::kSupply), 60u);
  // Listed parts come first, in list order: the supplies take 4 + 2 * 24 = 52 bytes from 60, so
  // bank 0's entries start at 112.
  EXPECT_EQ(built.OffsetOf(PartKind::kBankData, 0), 60u + 4 + 48);
  EXPECT_EQ(PeekU32(built.bytes, built.OffsetOf(PartKind::kBankHeader, 0) + 20),
            built.OffsetOf(PartKind::kBankData, 0));
  EXPECT_EQ(PeekU32(built.bytes, built.OffsetOf(PartKind::kSection3) + 8), 0u);
  EXPECT_EQ(built.bytes[built.OffsetOf(PartKind::kFoe) - 1], layout.gap_byte);
  // The loaded stage mirrors the values in the file, even a false size of 5, so it must differ
  // from the stage that was laid out.
  EXPECT_EQ(built.loaded.header.file_size, 5u);
  EXPECT_EQ(built.loaded.bank_offsets[1], 0u);
  EXPECT_NE(FirstDifference(built.loaded, stage), "");
}

}  // namespace
}  // namespace quillmere::fixture
