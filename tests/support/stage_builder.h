// Stage files for tests, laid out in code: the canonical layout, any other layout a reader must
// accept, and easy ways to break a file. The builder has its own byte layout code and shares none
// with the production writer, so tests can compare the two.
#pragma once

#include "document/stage.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmere::fixture {

// The parts a stage file is made of, besides the 60-byte header at position 0.
enum class PartKind {
  kBoss,         // count + BossRecords
  kSpcobj,       // count + SpcobjRecords
  kMap,          // x0, x4, width, height, cells
  kSection3,     // x0 + 16 bank offsets
  kBankHeader,   // index: bank 0..15 (present banks only)
  kBankData,     // index: bank 0..15, the data words (present banks only)
  kSubMapGroup,  // background id, graphic set, 3 SubMap offsets, SubSection 3 offset
  kSubMap,       // index: 0..2
  kSubSection3,  // count + SubSection3Records
  kFoe,          // count + FoeRecords
  kBgm,          // the 76-byte BgmBlock
  kEpGroup,      // 3 offsets
  kEpMap,        // width, height, 16-bit cells
  kEventPoint,   // count + EventPointRecords
  kObj2Table,    // x0 + 16 group offsets
  kObj2Group,    // index: group 0..15, the 12-byte header directly followed by its items
  kSupply,       // count + SupplyRecords
  kBgmName,      // length, name bytes, then the trailer of zero bytes
};

struct PartId {
  PartKind kind;
  int index = 0;  // bank, SubMap or group index; 0 for the others

  auto operator<=>(const PartId&) const = default;
};

// How an absent bank is marked in the Section 3 table.
enum class AbsentMark { kSubMapGroup, kZero };

// Everything about a file that the Stage does not decide. The default is the canonical layout.
struct StageLayout {
  // Parts placed first, in this order; every part not named follows in canonical order. A bank's
  // parts are ignored unless the bank is present.
  std::vector<PartId> order;
  // Filler bytes (gap_byte) written directly before a part.
  std::map<PartId, uint32_t> gap_before;
  uint8_t gap_byte = 0xCC;
  // Filler bytes after the last part.
  uint32_t trailing_gap = 0;
  std::array<AbsentMark, 16> absent_marks = MakeMarks(AbsentMark::kSubMapGroup);
  // Written instead of the computed value: the header's file_size (default: the file's length),
  // map_x4 (default: map offset + 8), a group's item offset (default: group offset + 12).
  std::optional<uint32_t> file_size;
  std::optional<uint32_t> map_x4;
  std::array<std::optional<uint32_t>, 16> obj2_item_offsets{};
  // Zero bytes before the BGM name up to the next multiple of 4 (the canonical layout does this).
  bool align_bgm_name = true;
  // Zero bytes after the BGM name bytes (4 in the canonical layout).
  uint32_t bgm_name_trailer = 4;

  static std::array<AbsentMark, 16> MakeMarks(AbsentMark mark) {
    std::array<AbsentMark, 16> marks;
    marks.fill(mark);
    return marks;
  }
};

// A laid-out file with what a correct reader makes of it.
struct BuiltStage {
  std::vector<uint8_t> bytes;
  std::map<PartId, uint32_t> offsets;  // where each part begins (after its gap)
  // The Stage a correct reader hands out for these bytes: the description's records with the
  // offsets, file_size, map_x4 and item offsets of this file, absent banks with offset 0, a default
  // header and no data, every record array and grid present.
  Stage loaded;

  // The offset of a part; aborts the test program when the part is not in the file.
  uint32_t OffsetOf(PartKind kind, int index = 0) const;
};

// Lays the stage out. The description is a Stage: bank i is present when bank_offsets[i] != 0 (as
// for the writer); each bank header's count and each group's item count byte are written as held,
// the data and item arrays as held (an absent array writes nothing). Counts must match the arrays
// for `loaded` to be right. magic, con, xC, x10, x38, map_x0, section3_x0, obj2_x0, BGM block words
// 1 to 18 and every record are copied; all offsets are computed from the layout.
BuiltStage LayOutStage(const Stage& stage, const StageLayout& layout = {});

// Just the bytes of LayOutStage.
std::vector<uint8_t> BuildStageFile(const Stage& stage, const StageLayout& layout = {});

// The canonical part order for a stage (banks only where present).
std::vector<PartId> CanonicalOrder(const Stage& stage);

// A stage as read from its canonical file, with a few records of every kind: a 5 x 3 map (odd EpMap
// cell count, so two padding bytes before the name), 2 bosses, 2 special items, present banks 0
// (3 entries), 5 (no entry), A (2 entries) and F (1 entry), SubMaps 5 x 3 with some empty cells, 1
// SubSection 3 record, 3 foes, 2 event points, Obj2 groups 0 (2 items) and 3 (1 item) and the
// others empty, 2 supplies, and the BGM name "stage_bgm_03". ReadStage(BuildStageFile(s)) equals s.
Stage MakeRichStage();

// A stage as read from the canonical file of a width x height map with no records, no banks, empty
// groups, cells 0, SubMap cells kEmptyAppearance, EpMap cells kNoBox and an empty BGM name.
Stage MakeBlankStage(uint32_t width, uint32_t height);

// Makes bank i present with this header and data (the header's count is set to the data's length).
void SetBank(Stage& stage, int i, BankHeader header, std::vector<BankEntry> data);
// Gives group i these three head bytes, x4 and items (the count byte is set to the items' number,
// at most 255; no items leaves the item array absent).
void SetObj2Group(Stage& stage, int i, std::array<uint8_t, 3> head, uint32_t x4,
                  std::vector<Obj2Item> items);
// Replaces a stage's description by what a reader makes of its canonical file.
Stage Canonicalised(const Stage& stage);

// A hostile file: a 2 x 2 stage whose sixteen banks all read the one data run of bank 0, entries
// entries long, so the file is small and the stage it describes sixteen times as large.
std::vector<uint8_t> BanksSharingOneRun(uint32_t entries);

// Positions of the header words.
inline constexpr uint32_t kHeaderMagic = 0x00;
inline constexpr uint32_t kHeaderCon = 0x04;
inline constexpr uint32_t kHeaderFileSize = 0x08;
inline constexpr uint32_t kHeaderBossOffset = 0x14;
inline constexpr uint32_t kHeaderSpcobjOffset = 0x18;
inline constexpr uint32_t kHeaderMapOffset = 0x1C;
inline constexpr uint32_t kHeaderSection3Offset = 0x20;
inline constexpr uint32_t kHeaderSubmapOffset = 0x24;
inline constexpr uint32_t kHeaderFoeOffset = 0x28;
inline constexpr uint32_t kHeaderBgmOffset = 0x2C;
inline constexpr uint32_t kHeaderEpgroupOffset = 0x30;
inline constexpr uint32_t kHeaderSupplyOffset = 0x34;

// Breaking files. Writes outside the bytes abort the test program.
void PatchU32(std::vector<uint8_t>& bytes, uint32_t offset, uint32_t value);  // big-endian
void PatchU16(std::vector<uint8_t>& bytes, uint32_t offset, uint16_t value);  // big-endian
void PatchU8(std::vector<uint8_t>& bytes, uint32_t offset, uint8_t value);
uint32_t PeekU32(std::span<const uint8_t> bytes, uint32_t offset);  // big-endian
std::vector<uint8_t> Truncated(std::vector<uint8_t> bytes, std::size_t length);

// The first field in which two stages differ, as "foes[2].x: 5 != 6"; empty when they are equal.
std::string FirstDifference(const Stage& a, const Stage& b);

// A fresh folder under the system's temporary folder, removed with everything in it at the end.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::string& path() const { return path_; }
  // path()/name.
  std::string File(const std::string& name) const;
  // Writes bytes to path()/name and returns that path; aborts the test program on failure.
  std::string Write(const std::string& name, std::span<const uint8_t> bytes) const;

 private:
  std::string path_;
};

// The bytes of a file, or nothing when it cannot be read.
std::optional<std::vector<uint8_t>> SlurpFile(const std::string& path);

// The length of the stage's BGM name; 0 when it has none.
inline uint32_t BgmNameLength(const Stage& stage) {
  return stage.bgm_name ? static_cast<uint32_t>(stage.bgm_name->size()) : 0;
}

}  // namespace quillmere::fixture
