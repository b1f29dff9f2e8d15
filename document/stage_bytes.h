// The bytes the stage reader reads: a file in memory, or an open file read piece by piece, so a
// file read from disk is never held whole beside the stage made from it.
#pragma once

#include "document/error.h"

#include <cstdint>
#include <span>

namespace quillmere {

class StageBytes {
 public:
  virtual ~StageBytes() = default;

  // The file's length.
  virtual uint64_t size() const = 0;
  // Copies the bytes from at, which with into's length lie inside size(), into into; false when
  // they could not be read (the file shrank, or the system failed). Two threads may read at once
  // (the journal hashes a file beside the reader decoding it).
  [[nodiscard]] virtual bool Read(uint64_t at, std::span<uint8_t> into) = 0;
  // The bytes themselves when they are in memory, else nullptr.
  virtual const uint8_t* data() const { return nullptr; }
  // Why the last failed Read failed, as an error of reading the file.
  virtual Error ReadError() const = 0;
};

// A file in memory.
class MemoryStageBytes final : public StageBytes {
 public:
  explicit MemoryStageBytes(std::span<const uint8_t> bytes) : bytes_(bytes) {}
  uint64_t size() const override { return bytes_.size(); }
  bool Read(uint64_t at, std::span<uint8_t> into) override;
  const uint8_t* data() const override { return bytes_.data(); }
  Error ReadError() const override { return Error{}; }

 private:
  std::span<const uint8_t> bytes_;
};

}  // namespace quillmere
