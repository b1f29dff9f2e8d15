// Reading stage files: the load log, every layout the reader accepts, and every file it refuses.
#include "document/stage_reader.h"

#include "support/stage_builder.h"

#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <functional>

namespace quillmere {
namespace {

using fixture::AbsentMark;
using fixture::BuiltStage;
using fixture::PartKind;
using fixture::StageLayout;

// The whole load log of the rich stage's canonical file, line by line.
const std::vector<std::string> kRichLog = {
    "*読み込み...\n",
    "----File Header取得...\n",
    "*Con:0x00010002\n",
    "*大きさ:1532バイト\n",
    "*xC:0xC0C0C0C0\n",
    "*x10:0x00000010\n",
    "*Section boss Offset:0x0000003C\n",
    "*Section spcobj Offset:0x00000080\n",
    "*Section Map Offset:0x000000B4\n",
    "*Section 3 Offset:0x00000100\n",
    "*Section SubMap Offset:0x000001BC\n",
    "*Section Foe Offset:0x000002E8\n",
    "*Section BGM Offset:0x00000364\n",
    "*Section EpGroup Offset:0x000003B0\n",
    "*Section Supply Offset:0x000005B2\n",
    "*x38:0x38000038\n",
    "----Section Boss取得...\n",
    "*数量:2\n",
    "----Section Spcobj取得...\n",
    "*数量:2\n",
    "----Section Map取得...\n",
    "*x0:0x0000A0A0\n",
    "*x4:0x000000BC\n",
    "*横幅:5\n",
    "*縦幅:3\n",
    "----Section 3取得...\n",
    "*bank[0]\n",
    "*bank[5]\n",
    "*bank[A]\n",
    "*bank[F]\n",
    "----Section SubMapGroup取得...\n",
    "*background_id:0x00000007\n",
    "*graphic_set:0x00000003\n",
    "*SSection SubMap0 Offset:0x000001D4\n",
    "*SSection SubMap1 Offset:0x00000218\n",
    "*SSection SubMap2 Offset:0x0000025C\n",
    "*SSection 3 Offset:0x000002A0\n",
    "--SubMap0取得...\n",
    "*横幅:5\n",
    "*縦幅:3\n",
    "--SubMap1取得...\n",
    "*横幅:5\n",
    "*縦幅:3\n",
    "--SubMap2取得...\n",
    "*横幅:5\n",
    "*縦幅:3\n",
    "----SubSection 3取得...\n",
    "*数量:1\n",
    "----Section Foe取得...\n",
    "*数量:3\n",
    "----Section Bgm取得...\n",
    "*Name Offset:0x000005E8\n",
    "*Name Length:0x12\n",
    "*BGM:\"stage_bgm_03\"\n",
    "*x4:0xB0000004\n",
    "*x8:0xB0000008\n",
    "*xC:0xB000000C\n",
    "*x10:0xB0000010\n",
    "*x14:0xB0000014\n",
    "*x18:0xB0000018\n",
    "*x1C:0xB000001C\n",
    "*x20:0xB0000020\n",
    "*x24:0xB0000024\n",
    "*x28:0xB0000028\n",
    "*x2C:0xB000002C\n",
    "*x30:0xB0000030\n",
    "*x34:0xB0000034\n",
    "*x38:0xB0000038\n",
    "*x3C:0xB000003C\n",
    "*x40:0xB0000040\n",
    "*x44:0xB0000044\n",
    "*x48:0xB0000048\n",
    "----Section EpGroup取得...\n",
    "*SSection SubMap Offset:0x000003BC\n",
    "*SSection EventPoint Offset1:0x000003E2\n",
    "*SSection Obj2 Offset2:0x00000466\n",
    "--EpMap取得...\n",
    "*横幅:5\n",
    "*縦幅:3\n",
    "--SubSection Ep取得...\n",
    "*数量:2\n",
    "--SubSection Obj2取得...\n",
    "*x0:7\n",
    "*off[0]:0x000004AA\n",
    "*data[0](count=2)(to 000004B6):0x123456 0x0000C4C4\n",
    "*off[1]:0x000004E6\n",
    "*data[1](count=0)(to 000004F2):0x01ABF1 0x40000001\n",
    "*off[2]:0x000004F2\n",
    "*data[2](count=0)(to 000004FE):0x02ABF2 0x40000002\n",
    "*off[3]:0x000004FE\n",
    "*data[3](count=1)(to 0000050A):0xFE0080 0x00000000\n",
    "*off[4]:0x00000522\n",
    "*data[4](count=0)(to 0000052E):0x04ABF4 0x40000004\n",
    "*off[5]:0x0000052E\n",
    "*data[5](count=0)(to 0000053A):0x05ABF5 0x40000005\n",
    "*off[6]:0x0000053A\n",
    "*data[6](count=0)(to 00000546):0x06ABF6 0x40000006\n",
    "*off[7]:0x00000546\n",
    "*data[7](count=0)(to 00000552):0x07ABF7 0x40000007\n",
    "*off[8]:0x00000552\n",
    "*data[8](count=0)(to 0000055E):0x08ABF8 0x40000008\n",
    "*off[9]:0x0000055E\n",
    "*data[9](count=0)(to 0000056A):0x09ABF9 0x40000009\n",
    "*off[10]:0x0000056A\n",
    "*data[10](count=0)(to 00000576):0x0AABFA 0x4000000A\n",
    "*off[11]:0x00000576\n",
    "*data[11](count=0)(to 00000582):0x0BABFB 0x4000000B\n",
    "*off[12]:0x00000582\n",
    "*data[12](count=0)(to 0000058E):0x0CABFC 0x4000000C\n",
    "*off[13]:0x0000058E\n",
    "*data[13](count=0)(to 0000059A):0x0DABFD 0x4000000D\n",
    "*off[14]:0x0000059A\n",
    "*data[14](count=0)(to 000005A6):0x0EABFE 0x4000000E\n",
    "*off[15]:0x000005A6\n",
    "*data[15](count=0)(to 000005B2):0x0FABFF 0x4000000F\n",
    "----Section Supply取得...\n",
    "*数量:2\n",
};

// Joins without a separator, because each log line carries its own newline.
std::string Join(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line;
  return text;
}

// The strictest check of the log: wording, order and offsets must all match kRichLog, so a change
// in the rich stage or in the size of a part changes the expected lines too.
TEST(StageReader, RichCanonicalFileGivesTheStageAndTheWholeLog) {
  const Stage stage = fixture::MakeRichStage();
  const LoadResult result = ReadStage(fixture::BuildStageFile(stage));
  // Stops here on a refusal, since the stage is dereferenced below.
  ASSERT_EQ(result.status(), LoadStatus::kLoaded) << result.error();
  ASSERT_TRUE(result.stage);
  EXPECT_EQ(fixture::FirstDifference(*result.stage, stage), "");
  EXPECT_EQ(Join(result.log), Join(kRichLog));
  // The joined texts could agree although the lines were split differently; comparing the vectors
  // also fixes where each entry ends.
  EXPECT_EQ(result.log, kRichLog);
  EXPECT_TRUE(result.error().empty());
}

TEST(StageReader, LoadedStageHoldsBankBytesRawAndSlideSpeedSigned) {
  const LoadResult result = ReadStage(fixture::BuildStageFile(fixture::MakeRichStage()));
  ASSERT_TRUE(result.stage);
  const Stage& s = *result.stage;
  EXPECT_EQ((*s.bank_data[0])[0], (BankEntry{0, 0, 1, 0x80}));
  // Bank 5 has a header but no entries, so its array is present and empty, while bank 1 has no
  // header and its array is absent.
  EXPECT_TRUE(s.bank_data[5] && s.bank_data[5]->empty());
  EXPECT_FALSE(s.bank_data[1]);
  // The canonical file stores the SubMapGroup's offset for bank 1. The reader turns that mark into
  // 0, so both ways of marking an absent bank load alike.
  EXPECT_EQ(s.bank_offsets[1], 0u);
  // The last head byte is the item count: the log shows this group as count=2 with 0x123456.
  EXPECT_EQ(s.obj2_groups[0].head, (std::array<uint8_t, 4>{0x12, 0x34, 0x56, 2}));
  // A group whose count is 0 gets no item array at all, unlike a bank without entries, whose array
  // is present and empty.
  EXPECT_FALSE(s.obj2_items[1]);
  EXPECT_EQ((*s.map_cells)[7], 0xFF01FE80u);
  EXPECT_EQ((*s.epmap_cells)[6], 0x0203);
  EXPECT_EQ(s.foes->at(0).group, -1);
}

struct LayoutCase {
  const char* name;
  // Receives a default layout and changes just what the case is about; a function that does
  // nothing gives the canonical file.
  std::function<void(StageLayout&)> change;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

class ReaderLayouts : public ::testing::TestWithParam<LayoutCase> {};

// A layout changes where parts lie and what their offset fields say, so the result is compared
// with the builder's loaded stage and not with the stage that went in.
TEST_P(ReaderLayouts, AnyLayoutReadsToTheSameRecords) {
  const Stage stage = fixture::MakeRichStage();
  StageLayout layout;
  GetParam().change(layout);
  const BuiltStage built = fixture::LayOutStage(stage, layout);
  const LoadResult result = ReadStage(built.bytes);
  ASSERT_EQ(result.status(), LoadStatus::kLoaded) << result.error();
  EXPECT_EQ(fixture::FirstDifference(*result.stage, built.loaded), "");
}

std::vector<fixture::PartId> Reversed() {
  auto order = fixture::CanonicalOrder(fixture::MakeRichStage());
  // Builds a new vector from the reversed range, so nothing refers to the local order after the
  // return.
  return {order.rbegin(), order.rend()};
}

// The case name becomes part of the test name, so it must be unique and made of letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(
    All, ReaderLayouts,
    ::testing::Values(
        LayoutCase{"Canonical", [](StageLayout&) {}},
        LayoutCase{"Reversed", [](StageLayout& l) { l.order = Reversed(); }},
        LayoutCase{"GapsEverywhere",
                   [](StageLayout& l) {
                     // Three bytes before each part push many of them off 4-byte boundaries, so
                     // the reader can't rely on alignment or on one part starting where the last
                     // one ended.
                     for (const auto& part : fixture::CanonicalOrder(fixture::MakeRichStage()))
                       l.gap_before[part] = 3;
                     // Bytes after the last part belong to nothing and must not cause a refusal.
                     l.trailing_gap = 7;
                   }},
        LayoutCase{
            "BankDataAwayFromHeader",
            [](StageLayout& l) {
              // Puts the entries of banks 10 and 0 in front of the parts not listed here, with the
              // supplies between them, so they are found only through the data offset in each bank
              // header.
              l.order = {{PartKind::kBankData, 10}, {PartKind::kSupply}, {PartKind::kBankData, 0}};
            }},
        LayoutCase{
            "AbsentBanksByZero",
            [](StageLayout& l) { l.absent_marks = StageLayout::MakeMarks(AbsentMark::kZero); }},
        LayoutCase{"MixedAbsentMarks",
                   [](StageLayout& l) {
                     // Only banks 1 and 14 are marked by zero; the other absent banks keep the
                     // default mark, so one table holds both kinds.
                     l.absent_marks[1] = AbsentMark::kZero;
                     l.absent_marks[14] = AbsentMark::kZero;
                   }},
        LayoutCase{"StaleFileSizeAndMapX4",
                   [](StageLayout& l) {
                     // The size field claims far more than the file has. Bounds must come from the
                     // real number of bytes, and the field is just loaded as a value.
                     l.file_size = 0xFFFFFFFF;
                     // In a canonical file this word holds the offset of the map's width, eight
                     // bytes after the map's start. Any other value must load too, so the sizes
                     // are found from the map's own position.
                     l.map_x4 = 0x12345678;
                   }},
        LayoutCase{"ItemOffsetsNotFollowed",
                   [](StageLayout& l) {
                     // The items come directly after the 12-byte group head. The offset stored in
                     // the head is kept as a value, so neither 0 nor 0xFFFFFFFF may lead to a
                     // refusal.
                     l.obj2_item_offsets[0] = 0;
                     l.obj2_item_offsets[3] = 0xFFFFFFFF;
                   }},
        LayoutCase{"NameFirstUnalignedWithoutTrailer",
                   [](StageLayout& l) {
                     // The EpMap takes 8 + 30 = 38 bytes from 60, so the name starts at 98, which
                     // is not a multiple of 4, and without a trailer the next part follows its
                     // last character directly.
                     l.order = {{PartKind::kEpMap}, {PartKind::kBgmName}};
                     l.align_bgm_name = false;
                     l.bgm_name_trailer = 0;
                   }},
        LayoutCase{"GroupsInReverse",
                   [](StageLayout& l) {
                     // Group 15 is laid out first and group 0 last, ahead of the parts not listed,
                     // so the order of the table entries says nothing about the order in the file.
                     for (int i = 15; i >= 0; --i) l.order.push_back({PartKind::kObj2Group, i});
                   }}),
    [](const auto& info) { return std::string(info.param.name); });

// The SubMapGroup's offset in the bank table means "no bank here", even for a bank whose header
// and entries are still in the file.
TEST(StageReader, BankAtTheSubMapGroupOffsetIsAbsentAndNotLogged) {
  Stage stage = fixture::MakeRichStage();
  const BuiltStage built = fixture::LayOutStage(stage);
  std::vector<uint8_t> bytes = built.bytes;
  // Bank 0's table entry now names the SubMapGroup: the bank disappears.
  fixture::PatchU32(bytes, built.OffsetOf(PartKind::kSection3) + 4,
                    built.OffsetOf(PartKind::kSubMapGroup));
  const LoadResult result = ReadStage(bytes);
  ASSERT_TRUE(result.stage);
  EXPECT_EQ(result.stage->bank_offsets[0], 0u);
  EXPECT_FALSE(result.stage->bank_data[0]);
  // Nothing of the skipped header may leak into the stage: the bank equals a default one.
  EXPECT_EQ(result.stage->banks[0], BankHeader{});
  // Counting whole lines shows that bank 0 is skipped without a log entry, while bank 5 is still
  // logged once.
  EXPECT_EQ(std::count(result.log.begin(), result.log.end(), "*bank[0]\n"), 0);
  EXPECT_EQ(std::count(result.log.begin(), result.log.end(), "*bank[5]\n"), 1);
}

// Zero entries need no bytes, so the data offset isn't checked against the file's size. It is kept
// as read, and the array is present and empty.
TEST(StageReader, BankWithoutEntriesMayPointItsDataAnywhere) {
  const BuiltStage built = fixture::LayOutStage(fixture::MakeRichStage());
  std::vector<uint8_t> bytes = built.bytes;
  fixture::PatchU32(bytes, built.OffsetOf(PartKind::kBankHeader, 5) + 20, 0xFFFFFFFF);
  const LoadResult result = ReadStage(bytes);
  ASSERT_TRUE(result.stage) << result.error();
  EXPECT_EQ(result.stage->banks[5].data_offset, 0xFFFFFFFFu);
  EXPECT_TRUE(result.stage->bank_data[5] && result.stage->bank_data[5]->empty());
}

// With a 0 x 0 map each grid and record array must be present and empty, because the sections
// exist in the file. Banks and Obj2 items are the exception: they are absent when there is nothing
// to hold.
TEST(StageReader, EmptyMapAndEmptyNameLoadWithPresentArrays) {
  const Stage stage = fixture::MakeBlankStage(0, 0);
  const LoadResult result = ReadStage(fixture::BuildStageFile(stage));
  ASSERT_EQ(result.status(), LoadStatus::kLoaded) << result.error();
  const Stage& s = *result.stage;
  EXPECT_TRUE(s.map_cells && s.map_cells->empty());
  EXPECT_TRUE(s.epmap_cells && s.epmap_cells->empty());
  for (const SubMap& submap : s.submaps) EXPECT_TRUE(submap.cells && submap.cells->empty());
  EXPECT_TRUE(s.bosses && s.spcobjs && s.subsection3 && s.foes && s.eps && s.supplies);
  EXPECT_TRUE(s.bgm_name && s.bgm_name->empty());
  for (const auto& data : s.bank_data) EXPECT_FALSE(data);
  for (const auto& items : s.obj2_items) EXPECT_FALSE(items);
  // An empty name is still logged, as an empty pair of quotes and a length of zero.
  EXPECT_NE(std::find(result.log.begin(), result.log.end(), "*BGM:\"\"\n"), result.log.end());
  EXPECT_NE(std::find(result.log.begin(), result.log.end(), "*Name Length:0x0\n"),
            result.log.end());
  EXPECT_EQ(fixture::FirstDifference(s, stage), "");
}

// The log shows each name byte as the character with the same code, so 0xE9 becomes U+00E9. The
// stage keeps the four original bytes, and the logged length counts those bytes and not the longer
// text in the log.
TEST(StageReader, HighNameBytesAreWidenedInTheLogAndKeptRawInTheStage) {
  Stage stage = fixture::MakeBlankStage(1, 1);
  stage.bgm_name = std::string("A\x80\xE9\xFF", 4);
  const LoadResult result = ReadStage(fixture::BuildStageFile(stage));
  ASSERT_TRUE(result.stage);
  EXPECT_EQ(*result.stage->bgm_name, std::string("A\x80\xE9\xFF", 4));
  EXPECT_NE(std::find(result.log.begin(), result.log.end(), "*BGM:\"A\u0080\u00E9\u00FF\"\n"),
            result.log.end());
  EXPECT_NE(std::find(result.log.begin(), result.log.end(), "*Name Length:0x4\n"),
            result.log.end());
}

TEST(StageReader, NotAStageFileIsRefusedWithoutALog) {
  std::vector<uint8_t> stage_bytes = fixture::BuildStageFile(fixture::MakeRichStage());
  std::vector<uint8_t> wrong_magic = stage_bytes;
  // Turns the fourth magic byte into another letter while the rest of the file stays intact, so
  // the magic alone decides the refusal.
  wrong_magic[3] = 'M';
  // An empty file and one of three bytes are too short to hold the magic and count as a bad magic,
  // not as a broken stage. The lower-case form shows that the comparison is case-sensitive.
  const std::vector<std::vector<uint8_t>> files = {
      {}, {'X', 'B', 'I'}, wrong_magic, {'x', 'b', 'i', 'n', 0, 0, 0, 0}};
  for (const auto& file : files) {
    const LoadResult result = ReadStage(file);
    EXPECT_EQ(result.status(), LoadStatus::kBadMagic);
    EXPECT_EQ(result.error(), kBadMagicMessage);
    // Log lines start only after the magic has matched, so even the opening line is missing here.
    EXPECT_TRUE(result.log.empty());
    EXPECT_FALSE(result.stage);
  }
}

// The attribute lets the compiler check the arguments against the format. Text beyond 511
// characters is cut, so an expected message has to stay shorter than that.
[[gnu::format(printf, 1, 2)]] std::string Printf(const char* format, ...) {
  char text[512];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  return text;
}

// A broken file: how to break the rich stage's file, and what the reader must say.
struct BrokenCase {
  // Also selects the layout: ReaderRefusals compares it with "SupplyCutShort", so renaming that
  // case changes the file it is built from.
  const char* name;
  // Breaks the bytes (laid out as `built`) and returns the expected refusal.
  std::function<std::string(const BuiltStage& built, std::vector<uint8_t>& bytes)> brk;
  // The log line just before the refusal.
  const char* line_before;
};

// The case by its name in test output, instead of its bytes.
void PrintTo(const BrokenCase& c, std::ostream* os) { *os << c.name; }

// Must be called after a case has resized the bytes, because the refusal gives the size of the
// file as read: 40 bytes print as (0x00000028 bytes).
std::string End(const std::vector<uint8_t>& bytes) {
  return Printf("(0x%08zX bytes)", bytes.size());
}

// Gives positions in the file as it was laid out. They stay right after a patch, which overwrites
// bytes in place and moves nothing.
uint32_t At(const BuiltStage& built, PartKind kind, int index = 0) {
  return built.OffsetOf(kind, index);
}

// Most cases overwrite one or two fields and leave the rest intact, so the reader gets as far as
// the damaged part. The sizes and offsets are chosen close to the end of the file or so large that
// careless arithmetic would wrap.
const BrokenCase kBrokenCases[] = {
    {"ShortHeader",
     [](const BuiltStage&, std::vector<uint8_t>& b) {
       // 40 bytes hold the magic but not the whole 60-byte header, so the file counts as broken
       // and not as a bad magic.
       b.resize(40);
       return "File Header at 0x00000000: 60 bytes run past the end of the file " + End(b);
     },
     nullptr},
    {"BossOffsetPastTheEnd",
     [](const BuiltStage&, std::vector<uint8_t>& b) {
       // 0xFFFFFFFE + 4 wraps to 2 in 32 bits and would look like a position inside the file, so
       // the bound must be checked without that wrap.
       fixture::PatchU32(b, fixture::kHeaderBossOffset, 0xFFFFFFFE);
       return "Section boss at 0xFFFFFFFE: 4 bytes run past the end of the file " + End(b);
     },
     "----Section Boss取得...\n"},
    {"BossCountTooLarge",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // 0x10000000 * 32 is 2^33, whose low 32 bits are 0: a 32-bit product would take this count
       // for an empty array.
       fixture::PatchU32(b, At(s, PartKind::kBoss), 0x10000000);
       return Printf(
                  "Section boss at 0x%08X: 268435456 records of 32 bytes run past the end of "
                  "the file ",
                  At(s, PartKind::kBoss)) +
              End(b);
     },
     "----Section Boss取得...\n"},
    {"SpcobjCountOneTooMany",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // The smallest count whose records reach past the end of the file.
       const uint32_t count =
           (static_cast<uint32_t>(b.size()) - At(s, PartKind::kSpcobj) - 4) / 24 + 1;
       // With 1532 bytes and the section at 128, 1400 bytes are left for records: 1400 / 24 + 1 =
       // 59, and 59 * 24 = 1416 no longer fits.
       fixture::PatchU32(b, At(s, PartKind::kSpcobj), count);
       return Printf(
                  "Section spcobj at 0x%08X: %u records of 24 bytes run past the end of the "
                  "file ",
                  At(s, PartKind::kSpcobj), count) +
              End(b);
     },
     "----Section Spcobj取得...\n"},
    {"MapGridOverflows32Bits",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // 65536 * 65536 is 2^32, which is 0 in 32 bits, so the cell count itself needs a wider
       // type.
       fixture::PatchU32(b, At(s, PartKind::kMap) + 8, 0x10000);
       fixture::PatchU32(b, At(s, PartKind::kMap) + 12, 0x10000);
       return Printf(
                  "Section Map at 0x%08X: 65536 x 65536 cells of 4 bytes run past the end of "
                  "the file ",
                  At(s, PartKind::kMap)) +
              End(b);
     },
     "----Section Map取得...\n"},
    {"MapGridOverflows64Bits",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // The cell count still fits in 64 bits, but four times that count does not, so a wider
       // product alone isn't enough for the check.
       fixture::PatchU32(b, At(s, PartKind::kMap) + 8, 0xFFFFFFFF);
       fixture::PatchU32(b, At(s, PartKind::kMap) + 12, 0xFFFFFFFF);
       return Printf(
                  "Section Map at 0x%08X: 4294967295 x 4294967295 cells of 4 bytes run past "
                  "the end of the file ",
                  At(s, PartKind::kMap)) +
              End(b);
     },
     "----Section Map取得...\n"},
    {"MapOffsetLeavesNoRoomForItsSizes",
     [](const BuiltStage&, std::vector<uint8_t>& b) {
       // Leaves 12 bytes where the map's head needs 16, so the refusal comes before any width or
       // height is read.
       const uint32_t at = static_cast<uint32_t>(b.size()) - 12;
       fixture::PatchU32(b, fixture::kHeaderMapOffset, at);
       return Printf("Section Map at 0x%08X: 16 bytes run past the end of the file ", at) + End(b);
     },
     "----Section Map取得...\n"},
    {"Section3PastTheEnd",
     [](const BuiltStage&, std::vector<uint8_t>& b) {
       // An offset with the top bit set has to stay a large positive number and be printed as
       // such.
       fixture::PatchU32(b, fixture::kHeaderSection3Offset, 0x80000000);
       return "Section 3 at 0x80000000: 68 bytes run past the end of the file " + End(b);
     },
     "----Section 3取得...\n"},
    {"BankHeaderPastTheEnd",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       const uint32_t at = static_cast<uint32_t>(b.size()) - 20;
       // The bank offsets follow the first word of Section 3, so entry 5 is at 4 + 4 * 5. The new
       // offset leaves 20 bytes for a header of 24.
       fixture::PatchU32(b, At(s, PartKind::kSection3) + 4 + 4 * 5, at);
       return Printf("bank[5] at 0x%08X: 24 bytes run past the end of the file ", at) + End(b);
     },
     "*bank[5]\n"},
    {"BankDataCountTooLarge",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // The entry count is the third word of the bank header. 0x40000000 * 4 is 2^32, or 0 in 32
       // bits, and the refusal names the position of the entries, not that of the header.
       fixture::PatchU32(b, At(s, PartKind::kBankHeader, 10) + 8, 0x40000000);
       return Printf(
                  "bank[A] data at 0x%08X: 1073741824 entries of 4 bytes run past the end of "
                  "the file ",
                  At(s, PartKind::kBankData, 10)) +
              End(b);
     },
     "*bank[A]\n"},
    {"BankDataOffsetPastTheEnd",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // Bank 15 has one entry, so its data offset is checked, unlike that of a bank without
       // entries. The message uses the singular for a count of 1.
       fixture::PatchU32(b, At(s, PartKind::kBankHeader, 15) + 20, 0xFFFFFFFF);
       return "bank[F] data at 0xFFFFFFFF: 1 entry of 4 bytes runs past the end of the file " +
              End(b);
     },
     "*bank[F]\n"},
    {"SubMapGroupPastTheEnd",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // Absent banks are marked by 0 here, so moving the group leaves them absent.
       for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 11, 12, 13, 14})
         fixture::PatchU32(b, At(s, PartKind::kSection3) + 4 + 4 * i, 0);
       // One byte too few: 23 are left where the group needs 24.
       const uint32_t at = static_cast<uint32_t>(b.size()) - 23;
       fixture::PatchU32(b, fixture::kHeaderSubmapOffset, at);
       return Printf("Section SubMapGroup at 0x%08X: 24 bytes run past the end of the file ", at) +
              End(b);
     },
     "----Section SubMapGroup取得...\n"},
    {"SubMap1OffsetPastTheEnd",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // The group's fourth word is SubMap1's offset. An offset equal to the file's size is the
       // first position with nothing behind it, and must be refused as well.
       fixture::PatchU32(b, At(s, PartKind::kSubMapGroup) + 12, static_cast<uint32_t>(b.size()));
       return Printf("SubMap1 at 0x%08zX: 8 bytes run past the end of the file ", b.size()) +
              End(b);
     },
     "--SubMap1取得...\n"},
    {"SubMap2GridTooLarge",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // Overwrites the width alone. The height stays 3, so the message has to show the width
       // first: 1000 x 3.
       fixture::PatchU32(b, At(s, PartKind::kSubMap, 2), 1000);
       return Printf("SubMap2 at 0x%08X: 1000 x 3 cells of 4 bytes run past the end of the file ",
                     At(s, PartKind::kSubMap, 2)) +
              End(b);
     },
     "--SubMap2取得...\n"},
    {"SubSection3CountTooLarge",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       fixture::PatchU32(b, At(s, PartKind::kSubSection3), 0xFFFFFFFF);
       return Printf(
                  "SubSection 3 at 0x%08X: 4294967295 records of 68 bytes run past the end of "
                  "the file ",
                  At(s, PartKind::kSubSection3)) +
              End(b);
     },
     "----SubSection 3取得...\n"},
    {"FoeCountTooLarge",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // 100 records of 40 bytes need 4000 bytes, more than the whole file, though nothing
       // overflows here.
       fixture::PatchU32(b, At(s, PartKind::kFoe), 100);
       return Printf(
                  "Section Foe at 0x%08X: 100 records of 40 bytes run past the end of the "
                  "file ",
                  At(s, PartKind::kFoe)) +
              End(b);
     },
     "----Section Foe取得...\n"},
    {"BgmBlockPastTheEnd",
     [](const BuiltStage&, std::vector<uint8_t>& b) {
       // Leaves 75 bytes for a block of 76, the smallest shortage that must be refused.
       const uint32_t at = static_cast<uint32_t>(b.size()) - 75;
       fixture::PatchU32(b, fixture::kHeaderBgmOffset, at);
       return Printf("Section BGM at 0x%08X: 76 bytes run past the end of the file ", at) + End(b);
     },
     "----Section Bgm取得...\n"},
    {"BgmNamePositionPastTheEnd",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // The first word of the block points at the name's length field. 0xFFFFFFFD + 4 wraps to 1
       // in 32 bits, so this check too must not wrap.
       fixture::PatchU32(b, At(s, PartKind::kBgm), 0xFFFFFFFD);
       return "BGM name at 0xFFFFFFFD: 4 bytes run past the end of the file " + End(b);
     },
     "----Section Bgm取得...\n"},
    {"BgmNameLengthAllOnes",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // The length field can be read but its value can't be right, so the message speaks of the
       // name and not of the 4 bytes. Adding the field's own 4 bytes in 32 bits would wrap to 3.
       fixture::PatchU32(b, At(s, PartKind::kBgmName), 0xFFFFFFFF);
       return Printf(
                  "BGM name at 0x%08X: a name of 4294967295 bytes runs past the end of the "
                  "file ",
                  At(s, PartKind::kBgmName)) +
              End(b);
     },
     "----Section Bgm取得...\n"},
    {"BgmNameOneByteTooLong",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // The name is 12 bytes followed by 4 zero bytes: 17 is one byte past the end.
       fixture::PatchU32(b, At(s, PartKind::kBgmName), 17);
       return Printf("BGM name at 0x%08X: a name of 17 bytes runs past the end of the file ",
                     At(s, PartKind::kBgmName)) +
              End(b);
     },
     "----Section Bgm取得...\n"},
    {"EpGroupPastTheEnd",
     [](const BuiltStage&, std::vector<uint8_t>& b) {
       // 0xFFFFFFF8 + 12 wraps to 4 in 32 bits, which would again look like the start of the file.
       fixture::PatchU32(b, fixture::kHeaderEpgroupOffset, 0xFFFFFFF8);
       return "Section EpGroup at 0xFFFFFFF8: 12 bytes run past the end of the file " + End(b);
     },
     "----Section EpGroup取得...\n"},
    {"EpMapGridTooLarge",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // Overwrites the height, the second word of the EpMap. Its cells have 2 bytes, which the
       // message must show in place of the 4 bytes of the other grids.
       fixture::PatchU32(b, At(s, PartKind::kEpMap) + 4, 0x7FFFFFFF);
       return Printf(
                  "EpMap at 0x%08X: 5 x 2147483647 cells of 2 bytes run past the end of the "
                  "file ",
                  At(s, PartKind::kEpMap)) +
              End(b);
     },
     "--EpMap取得...\n"},
    {"EventPointCountTooLarge",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // 0x04000000 * 64 is 2^32, so in 32 bits the records would seem to take no space.
       fixture::PatchU32(b, At(s, PartKind::kEventPoint), 0x04000000);
       return Printf(
                  "EventPoint at 0x%08X: 67108864 records of 64 bytes run past the end of the "
                  "file ",
                  At(s, PartKind::kEventPoint)) +
              End(b);
     },
     "--SubSection Ep取得...\n"},
    {"Obj2TablePastTheEnd",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // The third word of EpGroup is the offset of the Obj2 table. It now leaves 64 of the 68
       // bytes that the first word and the 16 group offsets need.
       fixture::PatchU32(b, At(s, PartKind::kEpGroup) + 8, static_cast<uint32_t>(b.size()) - 64);
       return Printf("Obj2 at 0x%08zX: 68 bytes run past the end of the file ", b.size() - 64) +
              End(b);
     },
     "--SubSection Obj2取得...\n"},
    {"Obj2GroupOffsetZero",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // Zero marks an absent bank in Section 3, but here it is an error, because all 16 groups
       // have to exist. The last line before the refusal belongs to group 1: the offset of group 2
       // is not logged until the group has been read.
       fixture::PatchU32(b, At(s, PartKind::kObj2Table) + 4 + 4 * 2, 0);
       return std::string(
           "Obj2 group 2 at 0x00000000: the offset points at the file header, not at a group");
     },
     "*data[1](count=0)(to 000004F2):0x01ABF1 0x40000001\n"},
    {"Obj2GroupPastTheEnd",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // Leaves 8 bytes for a group head of 12. Group 0 is the first one read, so only the table's
       // own x0 line comes before the refusal.
       const uint32_t at = static_cast<uint32_t>(b.size()) - 8;
       fixture::PatchU32(b, At(s, PartKind::kObj2Table) + 4, at);
       return Printf("Obj2 group 0 at 0x%08X: 12 bytes run past the end of the file ", at) + End(b);
     },
     "*x0:7\n"},
    {"Obj2GroupItemsPastTheEnd",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // The fourth head byte is the item count, and 255 is the most it can hold: 255 * 24 = 6120
       // bytes, far more than remain after group 15.
       fixture::PatchU8(b, At(s, PartKind::kObj2Group, 15) + 3, 255);
       return Printf(
                  "Obj2 group 15 at 0x%08X: 255 items of 24 bytes run past the end of the "
                  "file ",
                  At(s, PartKind::kObj2Group, 15)) +
              End(b);
     },
     "*data[14](count=0)(to 000005A6):0x0EABFE 0x4000000E\n"},
    {"SupplyCutShort",
     [](const BuiltStage& s, std::vector<uint8_t>& b) {
       // The name moves in front so that the supplies are the end of the file.
       const uint32_t supply = At(s, PartKind::kSupply);
       // Keeps the count of 2, the first record and 10 bytes of the second, so the section begins
       // well and ends inside a record.
       b.resize(supply + 4 + 24 + 10);
       return Printf(
                  "Section Supply at 0x%08X: 2 records of 24 bytes run past the end of the "
                  "file ",
                  supply) +
              End(b);
     },
     "----Section Supply取得...\n"},
};

class ReaderRefusals : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(ReaderRefusals, BrokenFileIsRefusedNamingSectionAndOffset) {
  StageLayout layout;
  // SupplyCutShort cuts the file inside Section Supply, so the name must come earlier.
  layout.order = {{PartKind::kBgmName}};
  // This layout is built for each case but used for SupplyCutShort alone. The others take the
  // default one, on which the fixed addresses in their expected log lines depend.
  layout.align_bgm_name = false;
  const BuiltStage built = fixture::LayOutStage(
      fixture::MakeRichStage(),
      GetParam().name == std::string("SupplyCutShort") ? layout : StageLayout{});
  std::vector<uint8_t> bytes = built.bytes;
  // Has to run before the reader: it breaks the bytes and also returns the message that fits the
  // broken file.
  const std::string expected = GetParam().brk(built, bytes);
  const LoadResult result = ReadStage(bytes);
  EXPECT_EQ(result.status(), LoadStatus::kBroken);
  EXPECT_FALSE(result.stage);
  EXPECT_EQ(result.error(), expected);
  // The window's Japanese form names the same section and offset.
  const std::size_t at = expected.find(" at 0x");
  ASSERT_NE(at, std::string::npos);
  // Takes the part name before " at " and the ten characters of the offset after it, so "Section
  // boss at 0xFFFFFFFE: ..." gives "Section boss (0xFFFFFFFE): ".
  const std::string japanese_start =
      expected.substr(0, at) + " (" + expected.substr(at + 4, 10) + "): ";
  const std::string japanese = ErrorTextJapanese(result.stage.error());
  EXPECT_EQ(japanese.substr(0, japanese_start.size()), japanese_start) << japanese;
  EXPECT_NE(japanese.find("ファイル"), std::string::npos) << japanese;
  ASSERT_FALSE(result.log.empty());
  // The refusal is also the last log line, with a newline added, and nothing may be logged after
  // it.
  EXPECT_EQ(result.log.back(), expected + "\n");
  if (GetParam().line_before) {
    ASSERT_GE(result.log.size(), 2u);
    // The line before it shows how far the reader got, so a refusal raised in the wrong section
    // fails here.
    EXPECT_EQ(result.log[result.log.size() - 2], GetParam().line_before);
  } else {
    // Without a whole header not even the opening lines are logged, and the refusal stands alone.
    EXPECT_EQ(result.log.size(), 1u);
  }
}

INSTANTIATE_TEST_SUITE_P(All, ReaderRefusals, ::testing::ValuesIn(kBrokenCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(StageReader, EveryTruncationBeforeTheNameTrailerIsRefused) {
  const std::vector<uint8_t> bytes = fixture::BuildStageFile(fixture::MakeRichStage());
  // Tries each length from 0 up to one byte less than the full file, so no single missing byte can
  // slip through between sections.
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    const LoadResult result = ReadStage(fixture::Truncated(bytes, length));
    // The four zero bytes after the name are never read.
    const LoadStatus expected = length < 4                  ? LoadStatus::kBadMagic
                                : length < bytes.size() - 4 ? LoadStatus::kBroken
                                                            : LoadStatus::kLoaded;
    // For the 1532-byte file, lengths 0 to 3 lack the magic, 4 to 1527 are broken and 1528 to 1531
    // load. The name must stay the last part for these limits to hold.
    ASSERT_EQ(result.status(), expected) << length;
    ASSERT_EQ(result.stage.has_value(), expected == LoadStatus::kLoaded) << length;
  }
}

}  // namespace
}  // namespace quillmere
