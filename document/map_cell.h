// A word of the map grid, and the size of a cell in the map's pixel coordinates.
#pragma once

#include <cstdint>

namespace quillmere {

// Every cell is a square of kCellPixels pixels: in object positions, in the back buffer and in the
// atlases alike.
inline constexpr int kCellPixels = 16;

// A MapCell word: the collision shape in its top byte, then the terrain kind, the material and, in
// its low byte, the slide speed (a signed byte). The collision view shows the material and slide
// speed bytes as flag dots.
struct MapCell {
  uint32_t word = 0;

  constexpr MapCell() = default;
  // The cell of a grid word (implicit: a grid holds MapCell words).
  constexpr MapCell(uint32_t cell_word) : word(cell_word) {}
  // The word of the four fields.
  static constexpr MapCell Of(uint8_t shape, uint8_t terrain, uint8_t material,
                              uint8_t slide_speed_byte) {
    return MapCell(uint32_t{shape} << 24 | uint32_t{terrain} << 16 | uint32_t{material} << 8 |
                   slide_speed_byte);
  }

  constexpr uint8_t shape() const { return static_cast<uint8_t>(word >> 24); }
  constexpr uint8_t terrain() const { return static_cast<uint8_t>(word >> 16); }
  constexpr uint8_t material() const { return static_cast<uint8_t>(word >> 8); }
  constexpr int8_t slide_speed() const { return static_cast<int8_t>(word & 0xFFu); }
  // The slide speed's byte as stored.
  constexpr uint8_t slide_speed_byte() const { return static_cast<uint8_t>(word); }
};

}  // namespace quillmere
