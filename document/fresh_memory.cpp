// Pages under a fresh array, faulted in by a few threads ahead of the reader filling it.
#include "document/fresh_memory.h"

#include <algorithm>
#include <sys/mman.h>
#include <system_error>
#include <unistd.h>

namespace quillmere {
namespace {

// Below this, the threads cost more than the faults they would share.
constexpr std::size_t kSmallestAhead = std::size_t{8} << 20;
// What a thread faults in at a time, and at least how much there is for each thread.
constexpr std::size_t kPieceBytes = std::size_t{2} << 20;
constexpr std::size_t kBytesPerThread = std::size_t{4} << 20;
// More threads contend in the system's page allocator.
constexpr unsigned kMostThreads = 4;

std::size_t PageBytes() {
  const long page = ::sysconf(_SC_PAGESIZE);
  return page > 0 ? static_cast<std::size_t>(page) : 4096;
}

unsigned HelpersFor(std::size_t bytes) {
  if (bytes < kSmallestAhead) return 0;
  // The caller's own thread fills.
  const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
  return static_cast<unsigned>(
      std::min<std::size_t>({kMostThreads, cores - 1, bytes / kBytesPerThread}));
}

}  // namespace

PagesAhead::PagesAhead(void* data, std::size_t bytes)
    : PagesAhead(data, bytes, HelpersFor(bytes)) {}

PagesAhead::PagesAhead(void* data, std::size_t bytes, unsigned helpers) {
#if defined(MADV_POPULATE_WRITE)
  if (data == nullptr || helpers == 0) return;
  const std::size_t page = PageBytes();
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  // Only the whole pages inside the bytes: the pages at either end may hold other data.
  const std::uintptr_t first = (start + page - 1) & ~(std::uintptr_t{page} - 1);
  const std::uintptr_t end = (start + bytes) & ~(std::uintptr_t{page} - 1);
  if (end <= first) return;
  first_ = reinterpret_cast<uint8_t*>(first);
  pieces_ = (end - first + kPieceBytes - 1) / kPieceBytes;
  last_bytes_ = (end - first) - (pieces_ - 1) * kPieceBytes;
  for (unsigned t = 0; t < helpers && t < pieces_; ++t) {
    try {
      threads_.emplace_back([this] { Run(); });
    } catch (const std::system_error&) {
      break;  // the threads started do the work
    }
  }
#else
  static_cast<void>(data);
  static_cast<void>(bytes);
  static_cast<void>(helpers);
#endif
}

PagesAhead::~PagesAhead() {
  stop_ = true;
  for (std::thread& thread : threads_) thread.join();
}

void PagesAhead::Run() {
#if defined(MADV_POPULATE_WRITE)
  while (!stop_.load(std::memory_order_relaxed)) {
    const std::size_t piece = next_.fetch_add(1, std::memory_order_relaxed);
    if (piece >= pieces_) return;
    const std::size_t length = piece + 1 == pieces_ ? last_bytes_ : kPieceBytes;
    if (::madvise(first_ + piece * kPieceBytes, length, MADV_POPULATE_WRITE) != 0) {
      // A system that cannot be asked so: the caller faults its pages as it fills them.
      stop_ = true;
      return;
    }
  }
#endif
}

}  // namespace quillmere
