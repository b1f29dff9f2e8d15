/*
 * Folds a word's top byte into its second-lowest, then scrambles the result into red, green and
 * blue.
 */
#include "view/appearance_colour.h"

namespace quillmere {

Rgb AppearanceColour(uint32_t value) {
  uint32_t t = (value >> 8) ^ (value >> 24);
  t *= 123u;
  t ^= 0x12345678u;
  return MakeRgb(static_cast<uint8_t>(t), static_cast<uint8_t>(t >> 8),
                 static_cast<uint8_t>(t >> 16));
}

}  // namespace quillmere
