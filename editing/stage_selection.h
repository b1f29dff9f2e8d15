// What is selected in a stage document: the one cell or one object the window shows (the
// selection of selection_mode 0, 1 or 2), and room for more, a rectangle of cells and a set of
// objects.
#pragma once

#include "document/object_kinds.h"
#include "document/selection.h"
#include "editing/cell_rect.h"

#include <compare>
#include <cstddef>
#include <vector>

namespace quillmere {

// One record of an editable kind.
struct ObjectRef {
  ObjectTab kind = kTabFoe;
  std::size_t index = 0;

  auto operator<=>(const ObjectRef&) const = default;
};

class StageSelection {
 public:
  // Nothing selected.
  StageSelection() = default;
  // Exactly what the one selection names: nothing, its one cell (mode 1) or its one object
  // (mode 2, an index below 0 names none); focus() is that selection as given.
  explicit StageSelection(const Selection& one);
  // A rectangle of cells, and objects besides (sorted, repeats dropped); the focus is the cell
  // (focus_column, focus_row) in mode 1, which the rectangle is grown to hold.
  static StageSelection OfCells(CellRect cells, uint32_t focus_column, uint32_t focus_row,
                                std::vector<ObjectRef> objects = {});
  // Objects (sorted, repeats dropped); the focus is the object focus in mode 2, which is added to
  // them when missing.
  static StageSelection OfObjects(std::vector<ObjectRef> objects, ObjectRef focus);

  // The one cell or object the inspector and the list show, as the window's drawing and picking
  // take it.
  const Selection& focus() const { return focus_; }
  // The selected cells; empty when none is.
  const CellRect& cells() const { return cells_; }
  // The selected objects in kind and index order.
  const std::vector<ObjectRef>& objects() const { return objects_; }
  bool Holds(ObjectRef object) const;
  // Nothing selected: no cell, no object (the focus may keep its members in mode 0).
  bool empty() const { return cells_.empty() && objects_.empty(); }

  // The focus becomes mode 0 (its other members kept, as the window leaves them) and nothing is
  // selected.
  void Clear();

  // Keeps naming the same records after record index of kind was removed: that record leaves the
  // selection (a focus on it becomes mode 0), those after it are named one index lower.
  void FollowRemoval(ObjectTab kind, std::size_t index);
  // The same after a record was inserted at index: the records from index on are named one index
  // higher.
  void FollowInsertion(ObjectTab kind, std::size_t index);

  bool operator==(const StageSelection& other) const;

 private:
  Selection focus_;
  CellRect cells_;
  std::vector<ObjectRef> objects_;
};

}  // namespace quillmere
