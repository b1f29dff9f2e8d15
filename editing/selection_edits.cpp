/*
 * Computes new selections, and the limits of a drag, as plain values: the stage and the old
 * selection are read and never altered, so the caller decides what to do with the result. Objects
 * are named by kind and index, which hold only as long as the arrays they were read from keep
 * their order. A rectangle of more than one cell is treated as an area in its own right, while a
 * single cell gives way to the objects.
 */
#include "editing/selection_edits.h"

#include "document/object_kinds.h"

#include <algorithm>
#include <utility>

namespace quillmere {

std::vector<ObjectRef> ObjectsInCells(const Stage& stage, const CellRect& rect) {
  std::vector<ObjectRef> objects;
  if (rect.empty()) return objects;
  ForEachObjectKind([&](auto kind) {
    const auto& records = kind.ArrayOf(stage);
    // A kind whose array is absent from the stage contributes nothing.
    if (!records) return;
    for (std::size_t i = 0; i < records->size(); ++i) {
      const auto& record = (*records)[i];
      if (rect.Contains(record.x >> 4, record.y >> 4)) objects.push_back(ObjectRef{kind.tab, i});
    }
  });
  return objects;
}

StageSelection CellsBetween(const Stage& stage, uint32_t column_a, uint32_t row_a,
                            uint32_t column_b, uint32_t row_b) {
  const CellRect rect = CellRect::Between(column_a, row_a, column_b, row_b);
  return StageSelection::OfCells(rect, column_a, row_a, ObjectsInCells(stage, rect));
}

StageSelection ToggledObject(const StageSelection& selection, ObjectRef object) {
  std::vector<ObjectRef> objects = selection.objects();
  const bool held = selection.Holds(object);
  if (held) {
    std::erase(objects, object);
  } else {
    objects.push_back(object);
  }
  const CellRect& cells = selection.cells();
  // Multiplied in 64 bits so that a huge rectangle can't wrap to a small count.
  if (cells.width() * uint64_t{cells.height()} > 1) {
    return StageSelection::OfCells(cells, selection.focus().selected_cell_x,
                                   selection.focus().selected_cell_y, std::move(objects));
  }
  if (!held) return StageSelection::OfObjects(std::move(objects), object);
  if (objects.empty()) return StageSelection();
  const Selection& focus = selection.focus();
  // The index is signed and may be negative; raising it to 0 keeps the conversion to size_t in
  // range, and the test below rejects such a focus anyway.
  const ObjectRef old_focus{focus.selected_object_kind,
                            static_cast<std::size_t>(std::max(focus.selected_object_index, 0))};
  // The binary search needs the objects in sorted order. Erasing one keeps the order of the
  // selection's list, and the path that appended an object has already returned.
  const bool focus_kept = focus.selection_mode == kObjectSelected &&
                          focus.selected_object_index >= 0 &&
                          std::binary_search(objects.begin(), objects.end(), old_focus);
  const ObjectRef new_focus = focus_kept ? old_focus : objects.front();
  return StageSelection::OfObjects(std::move(objects), new_focus);
}

StageSelection ObjectRun(ObjectTab kind, std::size_t first, std::size_t last, ObjectRef focus) {
  // Ordered first, so that the subtraction in reserve can't wrap; equal ends give a run of one.
  if (first > last) std::swap(first, last);
  std::vector<ObjectRef> objects;
  objects.reserve(last - first + 1);
  for (std::size_t i = first; i <= last; ++i) objects.push_back(ObjectRef{kind, i});
  return StageSelection::OfObjects(std::move(objects), focus);
}

uint32_t MoveByPixels(uint32_t coordinate, int64_t pixels, uint32_t map_cells) {
  const int64_t start = coordinate;
  const int64_t map_end = int64_t{16} * map_cells;
  // With 20 cells the map ends at 320: a coordinate of 310 moved by 50 stops at 319, while one of
  // 400 moved by 10 stays at 400 and moved by -100 becomes 300.
  const int64_t highest = start < map_end ? map_end - 1 : start;
  // Bounding the distance before it is added keeps the signed sum from overflowing. The bound
  // exceeds any 32-bit coordinate, so a move towards 0 can still reach it.
  const int64_t limit = int64_t{1} << 33;
  return static_cast<uint32_t>(
      std::clamp<int64_t>(start + std::clamp<int64_t>(pixels, -limit, limit), 0, highest));
}

bool SelectsMany(const StageSelection& selection) {
  const CellRect& cells = selection.cells();
  if (cells.width() * uint64_t{cells.height()} > 1) return true;
  if (selection.objects().size() > 1) return true;
  // Objects besides a cell's focus.
  return selection.focus().selection_mode != kObjectSelected && !selection.objects().empty();
}

}  // namespace quillmere
