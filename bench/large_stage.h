// The large stage the document benchmarks measure: 1200 x 200 cells, thousands of records, about
// 4.4 MB as a file; a larger one of 92 MB and smaller ones of the same make.
#pragma once

#include "document/stage.h"

#include <cstdint>
#include <vector>

namespace quillmere::bench {

template <typename Record>
inline std::vector<Record> Records(std::size_t count) {
  std::vector<Record> records(count);
  uint32_t seed = 1;
  for (Record& record : records) {
    auto words = RecordToWords(record);
    for (uint32_t& word : words) word = seed = seed * 1664525u + 1013904223u;
    record = RecordFromWords<Record>(words);
  }
  return records;
}

// A stage of width x height cells with pseudo-random words everywhere; records scales the record
// counts (1 gives 50 bosses, 500 special items, 2000 foes ...).
inline Stage SyntheticStage(uint32_t width, uint32_t height, double records) {
  const uint32_t cells = width * height;
  auto n = [&](double count) { return static_cast<std::size_t>(count * records); };
  Stage s;
  s.header.magic = kStageMagic;
  s.bosses = Records<BossRecord>(n(50));
  s.spcobjs = Records<SpcobjRecord>(n(500));
  s.map_width = width;
  s.map_height = height;
  s.map_cells.emplace(cells);
  for (uint32_t i = 0; i < cells; ++i) (*s.map_cells)[i] = i * 2654435761u;
  for (int i = 0; i < 16; ++i) {
    s.bank_offsets[i] = 1;
    s.banks[i] = BankHeader{1, 2, 3, 4, 64, 0, 0, 0};
    s.bank_data[i] = std::vector<BankEntry>(64, BankEntry{1, 2, 3, 4});
  }
  for (SubMap& submap : s.submaps) {
    submap.width = width;
    submap.height = height;
    submap.cells.emplace(cells);
    for (uint32_t i = 0; i < cells; ++i) (*submap.cells)[i] = i ^ 0x5A5A5A5Au;
  }
  s.subsection3 = Records<SubSection3Record>(n(500));
  s.foes = Records<FoeRecord>(n(2000));
  s.bgm_name = "large_stage_bgm";
  s.epmap_width = width;
  s.epmap_height = height;
  s.epmap_cells.emplace(cells, kNoBox);
  s.eps = Records<EventPointRecord>(n(2000));
  for (int i = 0; i < 16; ++i) {
    s.obj2_groups[i].head = {1, 2, 3, 100};
    s.obj2_items[i] = Records<Obj2Item>(100);
  }
  s.supplies = Records<SupplyRecord>(n(2000));
  return s;
}

inline Stage LargeStage() { return SyntheticStage(1200, 200, 1); }

// A stage of the demo's largest size, 4096 x 1024 cells, with 55 times the large stage's records
// (110 000 foes ...): about 92 MB as a file.
inline Stage DemoSizeStage() { return SyntheticStage(4096, 1024, 55); }

}  // namespace quillmere::bench
