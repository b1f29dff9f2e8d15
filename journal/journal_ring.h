// The bytes of the journal's records between the interface thread, which puts each record in as
// its change is made, and the journal's writer thread, which takes them out in batches to write
// them. One thread puts, one thread takes; neither takes a lock or makes a system call, so a put
// costs a copy and two atomic stores.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

namespace quillmere {

class JournalRing {
 public:
  // capacity is rounded up to a power of two (at least 64 bytes).
  explicit JournalRing(std::size_t capacity);
  JournalRing(const JournalRing&) = delete;
  JournalRing& operator=(const JournalRing&) = delete;

  std::size_t capacity() const { return mask_ + 1; }

  // The putting thread's side.
  // Copies bytes in after those put before, when there is room for all of them; false (and nothing
  // put) when there is not.
  bool TryPut(std::span<const uint8_t> bytes);
  // Room for count bytes in one piece at the put position, to be written in place and then put
  // with Commit; nullptr when there is not that much room before the ring's end (or at all).
  uint8_t* TryReserve(std::size_t count);
  // Puts the first count bytes of the room reserved (at most what was reserved).
  void Commit(std::size_t count);
  // Asks for the cache lines of the next bytes to be put, to be written: the writer thread had
  // them last, and a burst of records would otherwise wait for each line in turn.
  void PrefetchAhead() const {
    const uint64_t put = put_.load(std::memory_order_relaxed);
    for (std::size_t ahead = 0; ahead < kPrefetchBytes; ahead += kLine) {
      __builtin_prefetch(bytes_.get() + ((put + ahead) & mask_), 1);
    }
  }
  // How many bytes were ever put: the position after the last.
  uint64_t put_end() const { return put_.load(std::memory_order_relaxed); }

  // The taking thread's side.
  // The bytes put and not taken yet, from position taken() on: one span, or two when they wrap
  // around the ring's end. They may be changed in place until Take gives them back.
  struct Pending {
    std::span<uint8_t> first;
    std::span<uint8_t> second;
    std::size_t size() const { return first.size() + second.size(); }
  };
  Pending Peek();
  // The byte at a position of the pending bytes.
  uint8_t& At(uint64_t position) { return bytes_[position & mask_]; }
  // Gives the first count pending bytes back to the putting thread.
  void Take(std::size_t count);

  // Either thread: how many bytes were ever taken (every byte before it is done with).
  uint64_t taken() const { return taken_.load(std::memory_order_seq_cst); }
  // Whether bytes are pending (seen from either thread; sequentially consistent, so that the
  // writer's parking and the putting thread's wake-up never miss each other).
  bool HasPending() const {
    return put_.load(std::memory_order_seq_cst) != taken_.load(std::memory_order_seq_cst);
  }

 private:
  static constexpr std::size_t kLine = 64;
  static constexpr std::size_t kPrefetchBytes = 4 * kLine;

  std::unique_ptr<uint8_t[]> bytes_;
  std::size_t mask_;
  alignas(kLine) std::atomic<uint64_t> put_{0};
  uint64_t taken_seen_ = 0;  // the putting thread's last look at taken_
  alignas(kLine) std::atomic<uint64_t> taken_{0};
  uint64_t put_seen_ = 0;  // the taking thread's last look at put_
};

}  // namespace quillmere
