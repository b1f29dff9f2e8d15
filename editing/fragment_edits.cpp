/*
 * Turns a selection into a fragment, and a fragment or selection into changes of a stage document.
 * Copying and planning read a const Stage and return plain values; pasting, cutting and deleting
 * apply such values between BeginGesture and EndGesture. The tables of grids, empty words and
 * cleared words are indexed by the same g as the word lists of fragments and changes, so their
 * order must agree. Planned changes hold the words read beforehand, so a plan belongs to the stage
 * state it was made from and should be applied before anything else alters it.
 */
#include "editing/fragment_edits.h"

#include "editing/masked_cells.h"
#include "objects/object_edits.h"
#include "view/viewport.h"

#include <algorithm>
#include <array>
#include <optional>

namespace quillmere {
namespace {

constexpr std::array<Grid, 5> kGrids = {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2,
                                        Grid::kEpMap};
// What a cell a grid does not hold is copied as.
constexpr std::array<uint32_t, 5> kEmptyWords = {0, kEmptyAppearance, kEmptyAppearance,
                                                 kEmptyAppearance, kNoBox};
// What a cut leaves in a cell.
constexpr std::array<uint32_t, 5> kClearedWords = {0, 0, 0, 0, kNoBox};

// The selected objects (that exist) with their positions.
struct Placed {
  ObjectRecord record;
  ObjectPoint point;
};
// References whose record or position can't be found are dropped, so the result may be shorter
// than the selection; the rest keep the selection's order.
std::vector<Placed> SelectedObjects(const Stage& stage, const StageSelection& selection) {
  std::vector<Placed> placed;
  for (const ObjectRef& object : selection.objects()) {
    std::optional<ObjectRecord> record = GetObject(stage, object.kind, object.index);
    const std::optional<ObjectPoint> point = ObjectPositionOf(stage, object.kind, object.index);
    if (record && point) placed.push_back(Placed{std::move(*record), *point});
  }
  return placed;
}

// A coordinate with a whole number of cells added; std::nullopt beyond 32 bits.
std::optional<uint32_t> Shifted(uint32_t relative, uint32_t cells) {
  // Added in 64 bits so that an overflow is seen instead of wrapping: 4294967290 plus one cell
  // (16) is 4294967306, which is refused.
  const uint64_t moved = uint64_t{relative} + uint64_t{16} * cells;
  if (moved > UINT32_MAX) return std::nullopt;
  return static_cast<uint32_t>(moved);
}

}  // namespace

// Cells take precedence: objects shape the rectangle when no selected cell lies in the map. Then
// each position is turned into its cell by dividing by 16, so objects at x 35 and x 70 span
// columns 2 to 4.
CellRect FragmentRect(const Stage& stage, const StageSelection& selection) {
  const CellRect cells = ClipToMap(stage, selection.cells());
  if (!cells.empty()) return cells;
  CellRect around;
  for (const Placed& object : SelectedObjects(stage, selection)) {
    around.Include(object.point.x >> 4, object.point.y >> 4);
  }
  return around;
}

StageFragment CopyFragment(const Stage& stage, const StageSelection& selection) {
  StageFragment fragment;
  const CellRect cells = ClipToMap(stage, selection.cells());
  const CellRect rect = FragmentRect(stage, selection);
  fragment.width = rect.width();
  fragment.height = rect.height();
  fragment.has_cells = !cells.empty();
  if (fragment.has_cells) {
    for (std::size_t g = 0; g < kGrids.size(); ++g) {
      std::vector<uint32_t>& words = fragment.cells[g];
      words.reserve(std::size_t{rect.width()} * rect.height());
      for (uint32_t row = rect.bottom; row < rect.top; ++row) {
        for (uint32_t column = rect.left; column < rect.right; ++column) {
          // Words are stored row by row from the bottom, left to right, with a word for every cell
          // even where the grid holds none. PlanPaste computes its index from this layout, so the
          // two must change together.
          words.push_back(ReadCell(stage, kGrids[g], column, row).value_or(kEmptyWords[g]));
        }
      }
    }
  }
  for (Placed& object : SelectedObjects(stage, selection)) {
    // Besides leaving out objects outside the copied cells, this keeps the subtraction below from
    // wrapping: an object inside has x of at least 16 * left. With left 2, x 53 becomes 21.
    if (!rect.Contains(object.point.x >> 4, object.point.y >> 4)) continue;
    std::visit(
        [&](auto& record) {
          record.x -= 16 * rect.left;
          record.y -= 16 * rect.bottom;
        },
        object.record);
    fragment.objects.push_back(std::move(object.record));
  }
  // Groups the objects by kind, in the order of the record variant's alternatives; being stable,
  // the sort keeps the selection's order within a kind.
  std::stable_sort(
      fragment.objects.begin(), fragment.objects.end(),
      [](const ObjectRecord& a, const ObjectRecord& b) { return a.index() < b.index(); });
  return fragment;
}

CellsChange ClearCellsChange(const Stage& stage, const CellRect& rect, uint32_t focus_column,
                             uint32_t focus_row) {
  CellsChange change;
  change.focus_column = focus_column;
  change.focus_row = focus_row;
  const CellRect cells = ClipToMap(stage, rect);
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    for (uint32_t row = cells.bottom; row < cells.top; ++row) {
      for (uint32_t column = cells.left; column < cells.right; ++column) {
        const std::optional<uint32_t> before = ReadCell(stage, kGrids[g], column, row);
        // Cells the grid lacks and cells that already hold the cleared word are skipped, so
        // clearing an area that is already clear gives a change without words.
        if (before && *before != kClearedWords[g]) {
          change.words[g].push_back(CellWord{column, row, *before, kClearedWords[g]});
        }
      }
    }
  }
  return change;
}

PastePlan PlanPaste(const Stage& stage, const StageFragment& fragment, uint32_t column,
                    uint32_t row) {
  PastePlan plan;
  plan.has_cells = fragment.has_cells;
  plan.cells.focus_column = column;
  plan.cells.focus_row = row;
  // The fragment's cells that land in the map.
  const uint64_t right = std::min<uint64_t>(uint64_t{column} + fragment.width, stage.map_width);
  const uint64_t top = std::min<uint64_t>(uint64_t{row} + fragment.height, stage.map_height);
  if (column < right && row < top) {
    plan.pasted = CellRect{column, row, static_cast<uint32_t>(right), static_cast<uint32_t>(top)};
  }
  if (fragment.has_cells) {
    // All cells of the fragment less those that land: a 4 by 3 fragment with two columns inside
    // the map leaves out 12 - 6 = 6.
    plan.cells_left_out = uint64_t{fragment.width} * fragment.height -
                          uint64_t{plan.pasted.width()} * plan.pasted.height();
    for (std::size_t g = 0; g < kGrids.size(); ++g) {
      for (uint32_t y = plan.pasted.bottom; y < plan.pasted.top; ++y) {
        for (uint32_t x = plan.pasted.left; x < plan.pasted.right; ++x) {
          // The rows step by the fragment's full width, not the clipped one. In a fragment 4 wide,
          // the cell two columns right and one row up from its corner is word 1 * 4 + 2 = 6.
          const std::size_t at = std::size_t{y - row} * fragment.width + (x - column);
          const std::optional<uint32_t> before = ReadCell(stage, kGrids[g], x, y);
          const uint32_t after = fragment.cells[g][at];
          if (before && *before != after) {
            plan.cells.words[g].push_back(CellWord{x, y, *before, after});
          }
        }
      }
    }
  }
  // Each record is copied because its position is rewritten for the map. Objects are tested one by
  // one against the map's edges, whether or not the fragment has cells.
  for (ObjectRecord object : fragment.objects) {
    bool inside = false;
    std::visit(
        [&](auto& record) {
          const std::optional<uint32_t> x = Shifted(record.x, column);
          const std::optional<uint32_t> y = Shifted(record.y, row);
          // The map's size in pixels is computed in 64 bits, as 16 times a 32-bit width may not
          // fit in 32. The position is written once both coordinates are known to be inside, so x
          // and y change together or not at all.
          inside =
              x && y && *x < uint64_t{16} * stage.map_width && *y < uint64_t{16} * stage.map_height;
          if (inside) {
            record.x = *x;
            record.y = *y;
          }
        },
        object);
    if (inside) {
      plan.objects.push_back(std::move(object));
    } else {
      ++plan.objects_left_out;
    }
  }
  return plan;
}

bool ApplyPaste(StageDocument& document, const PastePlan& plan) {
  document.BeginGesture();
  document.Apply(plan.cells);
  std::vector<ObjectRef> pasted;
  for (const ObjectRecord& record : plan.objects) {
    // Built anew from the current stage for each record, because every append that succeeds moves
    // the index at which the next record of that kind goes.
    const ObjectAppended append = AppendChange(document.stage(), record);
    // An append that the document doesn't accept is left out of the new selection, which would
    // otherwise name a record that isn't there.
    if (document.Apply(append)) pasted.push_back(ObjectRef{ObjectKindOf(record), append.index});
  }
  const bool changed = document.EndGesture();
  if (plan.has_cells && !plan.pasted.empty()) {
    document.Select(StageSelection::OfCells(plan.pasted, plan.pasted.left, plan.pasted.bottom,
                                            std::move(pasted)));
  } else if (!pasted.empty()) {
    // Copied before the list is moved from: in a single call the move could be evaluated first,
    // leaving front() to read an emptied list.
    const ObjectRef focus = pasted.front();
    document.Select(StageSelection::OfObjects(std::move(pasted), focus));
  }
  return changed;
}

bool CutSelection(StageDocument& document) {
  // Held as a copy because DeleteSelectedObjects replaces the document's selection, while the
  // cells and focus are still needed at the end to select the cut area again.
  const StageSelection selection = document.selection();
  document.BeginGesture();
  const CellRect cells = ClipToMap(document.stage(), selection.cells());
  if (!cells.empty()) {
    document.Apply(ClearCellsChange(document.stage(), cells, selection.focus().selected_cell_x,
                                    selection.focus().selected_cell_y));
  }
  DeleteSelectedObjects(document);
  const bool changed = document.EndGesture();
  if (!cells.empty()) {
    document.Select(StageSelection::OfCells(cells, selection.focus().selected_cell_x,
                                            selection.focus().selected_cell_y));
  }
  return changed;
}

bool DeleteSelectedObjects(StageDocument& document) {
  std::vector<ObjectRef> objects = document.selection().objects();
  // Returns before a gesture is opened or the selection touched, so selected cells stay selected.
  if (objects.empty()) return false;
  // From the last record to the first, so that each index still names its record.
  std::sort(objects.begin(), objects.end());
  document.BeginGesture();
  for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
    // The removal is taken from the stage as it stands after the earlier ones; a reference that
    // yields no removal is passed over and the rest still go.
    if (const std::optional<ObjectRemoved> removal =
            RemoveChange(document.stage(), it->kind, it->index)) {
      document.Apply(*removal);
    }
  }
  const bool changed = document.EndGesture();
  document.Select(StageSelection());
  return changed;
}

}  // namespace quillmere
