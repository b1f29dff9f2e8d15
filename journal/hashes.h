// The two checks of the journal's files: CRC-32 over each record, and a 64-bit hash of a stage
// file's bytes that names the bytes a journal was kept for.
#pragma once

#include <cstdint>
#include <span>

namespace quillmere {

// CRC-32 as zlib and PNG compute it (polynomial 0xEDB88320 reflected, initial value and final
// exclusive or 0xFFFFFFFF): "123456789" gives 0xCBF43926. crc continues an earlier call's result.
// Where the processor can (x86-64 with carry-less multiplication), the bytes are folded 64 at a
// time; the result is the same.
uint32_t Crc32(std::span<const uint8_t> bytes, uint32_t crc = 0);
// The same by tables alone, eight bytes a step: what the folding is checked against.
uint32_t Crc32ByTables(std::span<const uint8_t> bytes, uint32_t crc = 0);

// XXH64 with seed 0 of the bytes: the empty input gives 0xEF46DB3751D8E999, "abc"
// 0x44BC2CF5AD770999. Fast enough (several GB/s) to hash a whole stage file when it is opened.
uint64_t ContentHash(std::span<const uint8_t> bytes);

}  // namespace quillmere
