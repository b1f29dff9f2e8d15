// What differs between two stages, ignoring their layout in the file: the settings and carried
// words, each record by kind and index with the fields that differ, the grids' cells by layer and
// coordinates (runs of cells along a row summarised), the banks, the Obj2 groups and the BGM name.
// Offsets, file_size, map_x4, the banks' data offsets, the groups' item offsets and bgm_name_pos
// say where parts stood in the file and are not compared.
#pragma once

#include "document/file_io.h"
#include "document/stage.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// One side of a difference.
struct DiffValue {
  enum class Kind { kAbsent, kUnsigned, kSigned, kCoded, kText, kName };
  Kind kind = Kind::kAbsent;
  uint32_t number = 0;  // kUnsigned, kCoded's code, or kSigned's bits
  std::string text;     // kText: a grid cell's hexadecimal word, "present", "3 records"; kName: the
                        // BGM name, each byte the character of the same code
  std::string name;     // kCoded: the code's catalogue name, which may be empty

  bool operator==(const DiffValue&) const = default;
};

struct StageDifference {
  std::string where;  // "foes[2].x", "submap_group.background_id", "map", "bosses[3]"
  DiffValue old_value;
  DiffValue new_value;
  // For grid cells: the row and the run of columns first..last that changed alike.
  std::optional<uint32_t> row;
  uint32_t first_column = 0;
  uint32_t last_column = 0;
  // For a grid's elements that no cell addresses (those past the map's map_width x map_height):
  // the run of indices first..last that changed alike.
  std::optional<uint64_t> first_element;
  uint64_t last_element = 0;
};

// What a diff found besides the differences themselves: how many it listed, and the cells and
// elements of the runs of cells left out after the limit.
struct DiffCounts {
  std::size_t differences = 0;
  std::size_t cells_left_out = 0;
  std::size_t elements_left_out = 0;

  bool equal() const { return differences == 0 && cells_left_out == 0 && elements_left_out == 0; }
};

struct StageDiff {
  std::vector<StageDifference> differences;
  // Runs left out after the limit, per the whole diff: their cells, and their elements that no
  // cell addresses, are still counted here.
  std::size_t cells_left_out = 0;
  std::size_t elements_left_out = 0;

  bool equal() const {
    return differences.empty() && cells_left_out == 0 && elements_left_out == 0;
  }
};

// Receives each difference as DiffStages finds it.
using DiffReceiver = std::function<void(const StageDifference&)>;

// The differences from old_stage to new_stage, in file order, each handed to each as it is found
// (none is kept). Every grid (the map, the SubMaps, the EpMap) is addressed with its stage's
// map_width and map_height, as the renderer and the cell inspector address it: cell (c, r) is
// element map_width x r + c, whatever the grid's own width and height, and an element beyond a
// shorter grid is no cell (absent). The cells both maps have are compared by coordinates; the
// elements past map_width x map_height of both stages, which no cell addresses, are compared by
// index apart. At most cell_run_limit runs of cells or elements are listed in all; the others are
// counted in cells_left_out and elements_left_out.
DiffCounts DiffStages(const Stage& old_stage, const Stage& new_stage, const DiffReceiver& each,
                      std::size_t cell_run_limit = 1000);

// The same differences gathered.
StageDiff DiffStages(const Stage& old_stage, const Stage& new_stage,
                     std::size_t cell_run_limit = 1000);

// The diff as lines of text, a coded field with its catalogue label as the object list shows it
// ("3 - [瓦多迪]", "0 - []"): "foes[2].x: 100 -> 120", "map (3,0)-(7,0): 01000000 -> 00000000",
// "submaps[1] elements [15..17]: ffff00ff -> 01020304", "bosses[2]: absent -> present".
std::string DiffText(const StageDiff& diff);

// The diff as a JSON document naming the two files; a coded field is {"code": N, "name": "..."},
// as the stage's JSON form writes it, also where the name is empty.
std::string DiffJson(const StageDiff& diff, const std::string& old_name,
                     const std::string& new_name);

// DiffText and DiffJson of the two stages written to sink as the differences are found, so
// neither the differences nor the text are held whole: the counts, or nothing when a write to
// the sink failed (the rest of the text was then dropped).
std::optional<DiffCounts> WriteDiffText(const Stage& old_stage, const Stage& new_stage,
                                        FileSink& sink);
std::optional<DiffCounts> WriteDiffJson(const Stage& old_stage, const Stage& new_stage,
                                        const std::string& old_name, const std::string& new_name,
                                        FileSink& sink);

}  // namespace quillmere
