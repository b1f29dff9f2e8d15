/*
 * Carries bytes from one putting thread to one taking thread through a buffer whose size is a
 * power of two. The put and taken counts only grow and are masked into an index on use, so their
 * difference is the number of pending bytes. The putting side calls TryPut, or TryReserve and then
 * Commit; the taking side calls Peek and then Take.
 */
#include "journal/journal_ring.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace quillmere {

// A capacity of 100 gives 128 bytes and a mask of 127.
JournalRing::JournalRing(std::size_t capacity)
    : bytes_(new uint8_t[std::bit_ceil(std::max<std::size_t>(capacity, 64))]),
      mask_(std::bit_ceil(std::max<std::size_t>(capacity, 64)) - 1) {}

bool JournalRing::TryPut(std::span<const uint8_t> bytes) {
  const uint64_t put = put_.load(std::memory_order_relaxed);
  // taken_seen_ can only lag behind taken_, so an old value understates the room; the shared count
  // is loaded again only then.
  if (bytes.size() > capacity() - (put - taken_seen_)) {
    taken_seen_ = taken_.load(std::memory_order_acquire);
    if (bytes.size() > capacity() - (put - taken_seen_)) return false;
  }
  const std::size_t at = static_cast<std::size_t>(put & mask_);
  // With 128 bytes and index 120, 20 bytes split into 8 at the end and 12 at the start.
  const std::size_t before_end = std::min(bytes.size(), capacity() - at);
  std::memcpy(bytes_.get() + at, bytes.data(), before_end);
  std::memcpy(bytes_.get(), bytes.data() + before_end, bytes.size() - before_end);
  // Sequentially consistent: the writer thread either sees these bytes before it parks, or the
  // putting thread sees it parked afterwards and wakes it.
  put_.store(put + bytes.size(), std::memory_order_seq_cst);
  return true;
}

uint8_t* JournalRing::TryReserve(std::size_t count) {
  const uint64_t put = put_.load(std::memory_order_relaxed);
  const std::size_t at = static_cast<std::size_t>(put & mask_);
  if (count > capacity() - at) return nullptr;
  if (count > capacity() - (put - taken_seen_)) {
    taken_seen_ = taken_.load(std::memory_order_acquire);
    if (count > capacity() - (put - taken_seen_)) return nullptr;
  }
  return bytes_.get() + at;
}

void JournalRing::Commit(std::size_t count) {
  put_.store(put_.load(std::memory_order_relaxed) + count, std::memory_order_seq_cst);
}

JournalRing::Pending JournalRing::Peek() {
  put_seen_ = put_.load(std::memory_order_acquire);
  const uint64_t taken = taken_.load(std::memory_order_relaxed);
  const auto count = static_cast<std::size_t>(put_seen_ - taken);
  const std::size_t at = static_cast<std::size_t>(taken & mask_);
  const std::size_t before_end = std::min(count, capacity() - at);
  return Pending{std::span<uint8_t>(bytes_.get() + at, before_end),
                 std::span<uint8_t>(bytes_.get(), count - before_end)};
}

void JournalRing::Take(std::size_t count) {
  // After this store the putting thread may overwrite the bytes, so spans from Peek must no longer
  // be used for them.
  taken_.store(taken_.load(std::memory_order_relaxed) + count, std::memory_order_seq_cst);
}

}  // namespace quillmere
