/*
 * Holds what is selected on a stage as one focus, a rectangle of cells and a list of objects, and
 * moves it along when records are inserted or removed. The object list is kept sorted and without
 * duplicates by each operation that touches it, because Holds searches it by halves and equality
 * compares it in order. Following a change adjusts the list and the focus separately, so both must
 * be shifted by the same rule.
 */
#include "editing/stage_selection.h"

#include <algorithm>
#include <utility>

namespace quillmere {
namespace {

void SortUnique(std::vector<ObjectRef>& objects) {
  std::sort(objects.begin(), objects.end());
  objects.erase(std::unique(objects.begin(), objects.end()), objects.end());
}

}  // namespace

// A negative object index adds nothing to the list, though the focus keeps the object mode.
StageSelection::StageSelection(const Selection& one) : focus_(one) {
  if (one.selection_mode == kCellSelected) {
    cells_ = CellRect::Cell(one.selected_cell_x, one.selected_cell_y);
  } else if (one.selection_mode == kObjectSelected && one.selected_object_index >= 0) {
    objects_.push_back(
        ObjectRef{one.selected_object_kind, static_cast<std::size_t>(one.selected_object_index)});
  }
}

StageSelection StageSelection::OfCells(CellRect cells, uint32_t focus_column, uint32_t focus_row,
                                       std::vector<ObjectRef> objects) {
  StageSelection selection;
  selection.focus_.selection_mode = kCellSelected;
  selection.focus_.selected_cell_x = focus_column;
  selection.focus_.selected_cell_y = focus_row;
  selection.cells_ = cells;
  // Widens the rectangle when the focus lies outside it, so the focused cell is among the selected
  // ones.
  selection.cells_.Include(focus_column, focus_row);
  selection.objects_ = std::move(objects);
  SortUnique(selection.objects_);
  return selection;
}

StageSelection StageSelection::OfObjects(std::vector<ObjectRef> objects, ObjectRef focus) {
  StageSelection selection;
  selection.focus_.selection_mode = kObjectSelected;
  selection.focus_.selected_object_kind = focus.kind;
  selection.focus_.selected_object_index = static_cast<int>(focus.index);
  selection.objects_ = std::move(objects);
  // The focus may be in the list already; SortUnique then drops the second copy.
  selection.objects_.push_back(focus);
  SortUnique(selection.objects_);
  return selection;
}

bool StageSelection::Holds(ObjectRef object) const {
  return std::binary_search(objects_.begin(), objects_.end(), object);
}

void StageSelection::Clear() {
  focus_.selection_mode = kNothingSelected;
  cells_ = CellRect{};
  objects_.clear();
}

void StageSelection::FollowRemoval(ObjectTab kind, std::size_t index) {
  // Erased before the others move down: removing 4 from 2, 4, 5 leaves 2, 5 and then 2, 4, with no
  // duplicate and the order kept.
  std::erase(objects_, ObjectRef{kind, index});
  for (ObjectRef& object : objects_) {
    if (object.kind == kind && object.index > index) --object.index;
  }
  if (focus_.selection_mode == kObjectSelected && focus_.selected_object_kind == kind &&
      focus_.selected_object_index >= 0) {
    const auto focus = static_cast<std::size_t>(focus_.selected_object_index);
    // Losing the focused object clears only the mode; other selected objects stay in the list.
    if (focus == index) focus_.selection_mode = kNothingSelected;
    if (focus > index) --focus_.selected_object_index;
  }
}

void StageSelection::FollowInsertion(ObjectTab kind, std::size_t index) {
  // Raising every index from index on keeps the order.
  for (ObjectRef& object : objects_) {
    // The record that stood at index moves up too: inserting at 2 turns 1, 2, 3 into 1, 3, 4, and
    // the new record is not selected.
    if (object.kind == kind && object.index >= index) ++object.index;
  }
  if (focus_.selection_mode == kObjectSelected && focus_.selected_object_kind == kind &&
      focus_.selected_object_index >= 0 &&
      static_cast<std::size_t>(focus_.selected_object_index) >= index) {
    ++focus_.selected_object_index;
  }
}

// Focus fields count even when the mode does not use them.
bool StageSelection::operator==(const StageSelection& other) const {
  const Selection& a = focus_;
  const Selection& b = other.focus_;
  return a.selection_mode == b.selection_mode && a.selected_cell_x == b.selected_cell_x &&
         a.selected_cell_y == b.selected_cell_y &&
         a.selected_object_kind == b.selected_object_kind &&
         a.selected_object_index == b.selected_object_index && cells_ == other.cells_ &&
         objects_ == other.objects_;
}

}  // namespace quillmere
