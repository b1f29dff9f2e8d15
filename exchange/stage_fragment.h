// A fragment of a stage, as the clipboard holds it between windows and stages: a rectangle of cells
// on every grid and the objects that lie in it, their positions counted from the rectangle's lower
// left corner. Its text is a JSON document (docs/stage-json.md, "Fragments") that scripts can read
// and write.
#pragma once

#include "document/object_kinds.h"
#include "document/result.h"
#include "document/stage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

inline constexpr const char* kFragmentJsonFormat = "quillmere-fragment";
inline constexpr unsigned kFragmentJsonVersion = 1;
// The clipboard's private type for a fragment's text (beside text/plain).
inline constexpr const char* kFragmentMimeType = "application/x-quillmere-fragment";

struct StageFragment {
  uint32_t width = 0;
  uint32_t height = 0;
  // Whether the fragment holds cells; one of objects alone has none.
  bool has_cells = false;
  // By grid in Grid order (map, SubMap0..2, EpMap): width x height words, row 0 (the bottom row)
  // first; an EpMap word is a 16-bit box code.
  std::array<std::vector<uint32_t>, 5> cells;
  // Records of the editable kinds, in kind order; x and y count from the rectangle's lower left
  // corner (16 pixels a cell).
  std::vector<ObjectRecord> objects;

  bool operator==(const StageFragment&) const = default;
};

// The fragment's text: UTF-8, two-space indents, ending in a line break.
std::string FragmentToJson(const StageFragment& fragment);

// Reads a fragment's text; a refusal is ErrorKind::kDocumentRefused, whose detail names the field
// ("objects.foes[0].x: ..."). Refuses anything that is not exactly the form: malformed JSON, a
// missing, unknown or repeated field, a number outside its field's range, a grid of the wrong
// number of rows or a row of the wrong length or with a character that is no hexadecimal digit, an
// object outside the rectangle, a rectangle of more than 2^24 cells, values nested more than 8
// deep.
[[nodiscard]] Result<StageFragment> ReadFragmentJson(std::string_view text);

}  // namespace quillmere
