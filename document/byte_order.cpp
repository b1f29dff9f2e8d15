// Bulk conversions, written as plain loops over bytes so that the compiler vectorises them.
#include "document/byte_order.h"

namespace quillmere {

void LoadBig32Run(const uint8_t* src, std::size_t count, void* dst) {
  auto* out = static_cast<uint8_t*>(dst);
  if constexpr (std::endian::native == std::endian::big) {
    if (count) std::memcpy(out, src, count * 4);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    out[4 * i + 0] = src[4 * i + 3];
    out[4 * i + 1] = src[4 * i + 2];
    out[4 * i + 2] = src[4 * i + 1];
    out[4 * i + 3] = src[4 * i + 0];
  }
}

void LoadBig16Run(const uint8_t* src, std::size_t count, void* dst) {
  auto* out = static_cast<uint8_t*>(dst);
  if constexpr (std::endian::native == std::endian::big) {
    if (count) std::memcpy(out, src, count * 2);
    return;
  }
  for (std::size_t i = 0; i < count; ++i) {
    out[2 * i + 0] = src[2 * i + 1];
    out[2 * i + 1] = src[2 * i + 0];
  }
}

// The conversion is its own inverse.
void StoreBig32Run(const void* src, std::size_t count, uint8_t* dst) {
  LoadBig32Run(static_cast<const uint8_t*>(src), count, dst);
}

void StoreBig16Run(const void* src, std::size_t count, uint8_t* dst) {
  LoadBig16Run(static_cast<const uint8_t*>(src), count, dst);
}

}  // namespace quillmere
