// A rectangle of map cells, as a change names the cells it rewrote and a selection the cells it
// holds.
#pragma once

#include <algorithm>
#include <cstdint>

namespace quillmere {

// Columns [left, right) and rows [bottom, top), row 0 being the bottom row. A rectangle with no
// cell is empty, whatever its sides say.
struct CellRect {
  uint32_t left = 0;
  uint32_t bottom = 0;
  uint32_t right = 0;
  uint32_t top = 0;

  // The one cell (column, row). Cells lie below the largest column and row, which a map of at most
  // 2^32 - 1 cells a side keeps them.
  static CellRect Cell(uint32_t column, uint32_t row) {
    return CellRect{column, row, column + 1, row + 1};
  }
  // The cells between two cells, both included, given in any order.
  static CellRect Between(uint32_t column_a, uint32_t row_a, uint32_t column_b, uint32_t row_b) {
    return CellRect{std::min(column_a, column_b), std::min(row_a, row_b),
                    std::max(column_a, column_b) + 1, std::max(row_a, row_b) + 1};
  }

  bool empty() const { return left >= right || bottom >= top; }
  uint32_t width() const { return empty() ? 0 : right - left; }
  uint32_t height() const { return empty() ? 0 : top - bottom; }
  bool Contains(uint32_t column, uint32_t row) const {
    return column >= left && column < right && row >= bottom && row < top;
  }
  bool Meets(const CellRect& other) const {
    return !empty() && !other.empty() && left < other.right && other.left < right &&
           bottom < other.top && other.bottom < top;
  }
  // Grows to the smallest rectangle that also holds other.
  void Include(const CellRect& other) {
    if (other.empty()) return;
    if (empty()) {
      *this = other;
      return;
    }
    left = std::min(left, other.left);
    bottom = std::min(bottom, other.bottom);
    right = std::max(right, other.right);
    top = std::max(top, other.top);
  }
  void Include(uint32_t column, uint32_t row) { Include(Cell(column, row)); }

  // Two empty rectangles are equal.
  bool operator==(const CellRect& other) const {
    if (empty() || other.empty()) return empty() == other.empty();
    return left == other.left && bottom == other.bottom && right == other.right && top == other.top;
  }
};

}  // namespace quillmere
