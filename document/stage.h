// The in-memory stage: every record of a stage file, in file order, in host byte order.
#pragma once

#include "document/record_array.h"

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// The 60-byte header at position 0 of a stage file.
struct StageHeader {
  uint32_t magic = 0;  // "XBIN", 0x5842494E
  uint32_t con = 0;
  uint32_t file_size = 0;
  uint32_t xC = 0;
  uint32_t x10 = 0;
  uint32_t boss_offset = 0;
  uint32_t spcobj_offset = 0;
  uint32_t map_offset = 0;
  uint32_t section3_offset = 0;
  uint32_t submap_offset = 0;
  uint32_t foe_offset = 0;
  uint32_t bgm_offset = 0;
  uint32_t epgroup_offset = 0;
  uint32_t supply_offset = 0;
  uint32_t x38 = 0;

  bool operator==(const StageHeader&) const = default;
};

inline constexpr uint32_t kStageMagic = 0x5842494E;

// A boss (32 bytes).
struct BossRecord {
  uint32_t kind = 0;  // BossCatalogue
  uint32_t x4 = 0;
  uint32_t x8 = 0;
  uint32_t xC = 0;
  uint32_t has_super_ability = 0;  // flag
  uint32_t x = 0;                  // pixels from the left edge
  uint32_t y = 0;                  // pixels from the bottom edge
  uint32_t x1C = 0;

  bool operator==(const BossRecord&) const = default;
};

// A special item (24 bytes).
struct SpcobjRecord {
  uint32_t kind = 0;          // SpecialItemCatalogue
  int32_t serial = 0;         // run-time serial number
  int32_t group = 0;          // related moving group: -1 none, else 0 to 15
  uint32_t can_reappear = 0;  // flag
  uint32_t x = 0;
  uint32_t y = 0;

  bool operator==(const SpcobjRecord&) const = default;
};

// A record of SubSection 3 (68 bytes), listed under the tab "Section 4D"; nothing in it is
// interpreted.
struct SubSection3Record {
  uint32_t x0 = 0, x4 = 0, x8 = 0, xC = 0, x10 = 0, x14 = 0, x18 = 0, x1C = 0, x20 = 0, x24 = 0,
           x28 = 0, x2C = 0, x30 = 0, x34 = 0, x38 = 0, x3C = 0, x40 = 0;

  bool operator==(const SubSection3Record&) const = default;
};

// An enemy (40 bytes).
struct FoeRecord {
  uint32_t kind = 0;  // EnemyCatalogue
  int32_t behaviour_set = 0;
  uint32_t x8 = 0;
  uint32_t xC = 0;
  uint32_t size = 0;               // size in the other dimension, SizeCatalogue
  uint32_t size_ex = 0;            // SizeCatalogue
  int32_t group = 0;               // related moving group: -1 none, else 0 to 15
  uint32_t has_super_ability = 0;  // flag
  uint32_t x = 0;
  uint32_t y = 0;

  bool operator==(const FoeRecord&) const = default;
};

// The 76-byte block of Section BGM.
struct BgmBlock {
  uint32_t bgm_name_pos = 0;  // position of the BGM name in the file
  uint32_t x4 = 0, x8 = 0, xC = 0, x10 = 0, x14 = 0, x18 = 0, x1C = 0, x20 = 0, x24 = 0, x28 = 0,
           x2C = 0, x30 = 0, x34 = 0, x38 = 0, x3C = 0, x40 = 0, x44 = 0, x48 = 0;

  bool operator==(const BgmBlock&) const = default;
};

// An event point: an object of the stage (64 bytes).
struct EventPointRecord {
  uint32_t kind = 0;  // GimmickCatalogue
  uint32_t x = 0;
  uint32_t y = 0;
  uint32_t xC = 0, x10 = 0, x14 = 0, x18 = 0, x1C = 0, x20 = 0, x24 = 0, x28 = 0, x2C = 0, x30 = 0,
           x34 = 0, x38 = 0, x3C = 0;

  bool operator==(const EventPointRecord&) const = default;
};

// An item (24 bytes).
struct SupplyRecord {
  uint32_t kind = 0;      // ItemKindCatalogue
  uint32_t movement = 0;  // MovementCatalogue
  uint32_t variant = 0;   // ItemVariantCatalogue, keyed by kind
  int32_t group = 0;      // related moving group: -1 none, else 0 to 15
  uint32_t x = 0;
  uint32_t y = 0;

  bool operator==(const SupplyRecord&) const = default;
};

// A further record of an Obj2 group (24 bytes); nothing in it is interpreted.
struct Obj2Item {
  uint32_t x0 = 0, x4 = 0, x8 = 0, xC = 0, x10 = 0, x14 = 0;

  bool operator==(const Obj2Item&) const = default;
};

// The header of a moving-terrain bank (24 bytes).
struct BankHeader {
  uint16_t x = 0;       // column of the bank's lower-left cell
  uint16_t y = 0;       // row of the bank's lower-left cell, counted from the bottom
  uint16_t width = 0;   // in cells
  uint16_t height = 0;  // in cells
  uint32_t count = 0;   // count of data entries
  uint32_t xC = 0;
  uint32_t x10 = 0;
  uint32_t data_offset = 0;  // position of the first data entry

  bool operator==(const BankHeader&) const = default;
};

// A bank data entry, held as its four file bytes: column offset, row offset, shape, flag bits.
using BankEntry = std::array<uint8_t, 4>;

// The 12-byte header of an Obj2 group.
struct Obj2Group {
  std::array<uint8_t, 4> head{};  // three opaque bytes and the item count, in file order
  uint32_t x4 = 0;
  uint32_t item_offset = 0;  // position of the group's first item

  uint8_t item_count() const { return head[3]; }

  bool operator==(const Obj2Group&) const = default;
};

// An appearance layer.
struct SubMap {
  uint32_t width = 0;
  uint32_t height = 0;
  std::optional<std::vector<uint32_t>> cells;

  bool operator==(const SubMap&) const = default;
};

// A SubMap cell value that draws nothing.
inline constexpr uint32_t kEmptyAppearance = 0xFFFF00FF;
// An EpMap cell value that holds no box.
inline constexpr uint16_t kNoBox = 0xFFFF;

// One loaded stage. An absent array (std::nullopt) and a present empty one are different states:
// before the first load every array is absent; the reader makes every record array and grid
// present. Counts are the arrays' lengths and are never stored separately. The object records are
// held in RecordArrays, so that inserting or removing one in the middle costs what a block does.
struct Stage {
  StageHeader header;

  std::optional<RecordArray<BossRecord>> bosses;
  std::optional<RecordArray<SpcobjRecord>> spcobjs;

  uint32_t map_x0 = 0;
  uint32_t map_x4 = 0;
  uint32_t map_width = 0;
  uint32_t map_height = 0;
  std::optional<std::vector<uint32_t>> map_cells;  // MapCell words, row 0 is the bottom row

  uint32_t section3_x0 = 0;
  std::array<uint32_t, 16> bank_offsets{};  // 0 marks an absent bank
  std::array<BankHeader, 16> banks{};
  std::array<std::optional<std::vector<BankEntry>>, 16> bank_data;

  uint32_t background_id = 0;
  uint32_t graphic_set = 0;
  std::array<uint32_t, 3> submap_offsets{};
  uint32_t subsection3_offset = 0;
  std::array<SubMap, 3> submaps;  // 0 decoration, 1 foreground, 2 background

  std::optional<RecordArray<SubSection3Record>> subsection3;
  std::optional<RecordArray<FoeRecord>> foes;

  BgmBlock bgm_block;
  std::optional<std::string> bgm_name;  // the name's 8-bit bytes, without a terminator

  uint32_t epmap_offset = 0;
  uint32_t ep_offset = 0;
  uint32_t obj2_offset = 0;

  uint32_t epmap_width = 0;
  uint32_t epmap_height = 0;
  std::optional<std::vector<uint16_t>> epmap_cells;  // box kinds, kNoBox for none

  std::optional<RecordArray<EventPointRecord>> eps;

  uint32_t obj2_x0 = 0;
  std::array<uint32_t, 16> obj2_offsets{};
  std::array<Obj2Group, 16> obj2_groups{};
  std::array<std::optional<std::vector<Obj2Item>>, 16> obj2_items;

  std::optional<RecordArray<SupplyRecord>> supplies;

  uint32_t boss_count() const { return CountOf(bosses); }
  uint32_t spcobj_count() const { return CountOf(spcobjs); }
  uint32_t subsection3_count() const { return CountOf(subsection3); }
  uint32_t foe_count() const { return CountOf(foes); }
  uint32_t ep_count() const { return CountOf(eps); }
  uint32_t supply_count() const { return CountOf(supplies); }

  bool operator==(const Stage&) const = default;

  // True once a stage has been loaded (the save and screenshot commands need a map).
  bool loaded() const { return map_cells.has_value(); }

 private:
  template <typename Array>
  static uint32_t CountOf(const std::optional<Array>& array) {
    return array ? static_cast<uint32_t>(array->size()) : 0;
  }
};

// The grids of a stage. Every cell access of the program goes through ReadCell and WriteCell.
enum class Grid { kMap, kSubMap0, kSubMap1, kSubMap2, kEpMap };

// The value of cell (column, row) of a grid, row 0 being the bottom row. Every grid is addressed
// with the map's map_width and map_height, also a SubMap or the EpMap whose own width and height
// differ: the cell is entry map_width x row + column. std::nullopt when the cell lies outside the
// map, the grid is absent, or the grid has fewer entries (a shorter grid has no such cell).
std::optional<uint32_t> ReadCell(const Stage& stage, Grid grid, uint32_t column, uint32_t row);

// Stores a value into cell (column, row) of a grid (the EpMap keeps the low 16 bits), addressed as
// ReadCell does. A cell that ReadCell reads as absent is not written, and false is returned.
[[nodiscard]] bool WriteCell(Stage& stage, Grid grid, uint32_t column, uint32_t row,
                             uint32_t value);

// Record words: every record is a run of 32-bit words in file order. These view a record as its
// words and build one from them (bit for bit, signed fields in two's complement).
template <typename Record>
inline constexpr std::size_t kRecordWords = sizeof(Record) / 4;

template <typename Record>
std::array<uint32_t, kRecordWords<Record>> RecordToWords(const Record& record) {
  return std::bit_cast<std::array<uint32_t, kRecordWords<Record>>>(record);
}

template <typename Record>
Record RecordFromWords(const std::array<uint32_t, kRecordWords<Record>>& words) {
  return std::bit_cast<Record>(words);
}

// The sizes in bytes of the file's parts, shared by the reader (which checks that they fit) and the
// writer (which lays them out). A record's size is the size of its struct, fixed below.
inline constexpr uint32_t kHeaderBytes = 60;
inline constexpr uint32_t kCountBytes = 4;     // the count word before a record array
inline constexpr uint32_t kMapHeadBytes = 16;  // x0, x4, width, height
inline constexpr uint32_t kMapCellBytes = 4;
inline constexpr uint32_t kSection3Bytes = 68;  // x0 and the 16 bank offsets
inline constexpr uint32_t kBankEntryBytes = 4;
inline constexpr uint32_t kSubMapGroupBytes = 24;
inline constexpr uint32_t kSubMapHeadBytes = 8;  // width, height
inline constexpr uint32_t kEpGroupBytes = 12;
inline constexpr uint32_t kEpMapHeadBytes = 8;  // width, height
inline constexpr uint32_t kEpMapCellBytes = 2;
inline constexpr uint32_t kObj2Bytes = 68;       // x0 and the 16 group offsets
inline constexpr uint32_t kNameLengthBytes = 4;  // the length word before the BGM name
template <typename Record>
inline constexpr uint32_t kRecordBytes = static_cast<uint32_t>(sizeof(Record));

static_assert(sizeof(StageHeader) == kHeaderBytes);
static_assert(kSection3Bytes == 4 + 16 * 4 && kObj2Bytes == 4 + 16 * 4);
static_assert(kSubMapGroupBytes == 8 + 3 * 4 + 4);
static_assert(kRecordBytes<BossRecord> == 32);
static_assert(kRecordBytes<SpcobjRecord> == 24);
static_assert(kRecordBytes<SubSection3Record> == 68);
static_assert(kRecordBytes<FoeRecord> == 40);
static_assert(kRecordBytes<BgmBlock> == 76);
static_assert(kRecordBytes<EventPointRecord> == 64);
static_assert(kRecordBytes<SupplyRecord> == 24);
static_assert(kRecordBytes<Obj2Item> == 24);
static_assert(kRecordBytes<BankHeader> == 24);
static_assert(kRecordBytes<Obj2Group> == 12);
static_assert(sizeof(BankEntry) == kBankEntryBytes);

}  // namespace quillmere
