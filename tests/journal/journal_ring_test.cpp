// The ring between the caller and the journal's writer thread, against a plain queue of bytes:
// puts that wrap around the ring's end, a ring that is full, room reserved in one piece, and two
// threads putting and taking bursts at once.
#include "journal/journal_ring.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <random>
#include <thread>
#include <vector>

namespace quillmere {
namespace {

std::vector<uint8_t> Bytes(std::size_t count, uint8_t first) {
  std::vector<uint8_t> bytes(count);
  for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<uint8_t>(first + i * 13);
  return bytes;
}

std::vector<uint8_t> PendingOf(JournalRing& ring) {
  const JournalRing::Pending pending = ring.Peek();
  std::vector<uint8_t> bytes(pending.first.begin(), pending.first.end());
  bytes.insert(bytes.end(), pending.second.begin(), pending.second.end());
  return bytes;
}

struct RingCase {
  const char* name;
  std::size_t capacity;
  std::size_t largest_put;  // puts of 1 to this many bytes
  uint32_t seed;
};

class RingAgainstAQueue : public ::testing::TestWithParam<RingCase> {};

// One thread: every put, reservation and take checked against a deque of the same bytes.
TEST_P(RingAgainstAQueue, HoldsWhatTheQueueHolds) {
  const RingCase& c = GetParam();
  JournalRing ring(c.capacity);
  ASSERT_EQ(ring.capacity(), c.capacity);
  std::deque<uint8_t> queue;
  std::mt19937 random(c.seed);
  uint64_t put = 0;
  int full = 0;
  int wrapped = 0;
  for (int step = 0; step < 4000; ++step) {
    const uint32_t roll = random() % 10;
    if (roll < 5) {
      const std::size_t count = 1 + random() % c.largest_put;
      const std::vector<uint8_t> bytes = Bytes(count, static_cast<uint8_t>(step));
      const bool room = count <= c.capacity - queue.size();
      wrapped += room && (put % c.capacity) + count > c.capacity;
      full += !room;
      ASSERT_EQ(ring.TryPut(bytes), room) << step;
      if (room) {
        queue.insert(queue.end(), bytes.begin(), bytes.end());
        put += count;
      }
    } else if (roll < 7) {
      // Room in one piece: only before the ring's end.
      const std::size_t count = 1 + random() % c.largest_put;
      const std::size_t at = put % c.capacity;
      const bool room = count <= c.capacity - queue.size() && count <= c.capacity - at;
      uint8_t* reserved = ring.TryReserve(count);
      ASSERT_EQ(reserved != nullptr, room) << step;
      if (room) {
        const std::size_t used = 1 + random() % count;
        const std::vector<uint8_t> bytes = Bytes(used, static_cast<uint8_t>(step + 7));
        std::copy(bytes.begin(), bytes.end(), reserved);
        ring.Commit(used);
        queue.insert(queue.end(), bytes.begin(), bytes.end());
        put += used;
      }
    } else {
      ASSERT_EQ(PendingOf(ring), std::vector<uint8_t>(queue.begin(), queue.end())) << step;
      // Takes smaller than the puts, now and then all: the ring fills, and empties.
      const std::size_t most =
          random() % 8 == 0 ? queue.size() : std::min(queue.size(), c.largest_put);
      const std::size_t count = random() % (most + 1);
      ring.Take(count);
      queue.erase(queue.begin(), queue.begin() + static_cast<std::ptrdiff_t>(count));
    }
    ASSERT_EQ(ring.put_end(), put);
    ASSERT_EQ(ring.taken(), put - queue.size());
    ASSERT_EQ(ring.HasPending(), !queue.empty());
  }
  EXPECT_GT(full, 0);
  EXPECT_GT(wrapped, 0);
}

INSTANTIATE_TEST_SUITE_P(Cases, RingAgainstAQueue,
                         ::testing::Values(RingCase{"Tiny", 64, 64, 1},
                                           RingCase{"SmallPuts", 256, 40, 2},
                                           RingCase{"PutsAsLargeAsTheRing", 1024, 1024, 3},
                                           RingCase{"ManySmallPuts", 4096, 300, 4}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(JournalRing, RoundsItsCapacityUpToAPowerOfTwo) {
  EXPECT_EQ(JournalRing(1).capacity(), 64u);
  EXPECT_EQ(JournalRing(100).capacity(), 128u);
  EXPECT_EQ(JournalRing(4096).capacity(), 4096u);
}

// Two threads: bursts of puts of a seeded sequence of sizes, waiting while the ring is full, and
// a taker that takes what is pending in pieces; the bytes taken are the bytes put, in order.
TEST(JournalRing, TwoThreadsPassEveryByteInOrder) {
  JournalRing ring(512);
  constexpr uint64_t kTotal = 4 << 20;
  uint64_t mismatches = 0;
  std::thread taker([&] {
    std::mt19937 random(9);
    uint64_t seen = 0;
    while (seen < kTotal) {
      const JournalRing::Pending pending = ring.Peek();
      if (pending.size() == 0) {
        std::this_thread::yield();
        continue;
      }
      const std::size_t count = 1 + random() % pending.size();
      for (std::size_t i = 0; i < count; ++i) {
        const uint8_t byte =
            i < pending.first.size() ? pending.first[i] : pending.second[i - pending.first.size()];
        mismatches += byte != static_cast<uint8_t>((seen + i) * 7 + (seen + i) / 251);
      }
      seen += count;
      ring.Take(count);
    }
  });
  std::mt19937 random(5);
  uint64_t put = 0;
  while (put < kTotal) {
    // A burst of puts, then a pause.
    const int burst = 1 + static_cast<int>(random() % 64);
    for (int i = 0; i < burst && put < kTotal; ++i) {
      std::vector<uint8_t> bytes(
          static_cast<std::size_t>(std::min<uint64_t>(1 + random() % 300, kTotal - put)));
      for (std::size_t b = 0; b < bytes.size(); ++b) {
        bytes[b] = static_cast<uint8_t>((put + b) * 7 + (put + b) / 251);
      }
      while (!ring.TryPut(bytes)) std::this_thread::yield();
      put += bytes.size();
    }
    if (random() % 4 == 0) std::this_thread::yield();
  }
  taker.join();
  EXPECT_EQ(mismatches, 0u);
  EXPECT_EQ(ring.taken(), kTotal);
  EXPECT_FALSE(ring.HasPending());
}

}  // namespace
}  // namespace quillmere
