// The threads that work running side by side shares: whoever starts a thread for the work takes
// one from the budget first and gives it back when the thread ends, so the work's threads never
// outnumber the budget. A batch's workers each hold one; each picture's band drawers take what is
// free, and more as others give theirs back.
#pragma once

#include <algorithm>
#include <mutex>
#include <thread>

namespace quillmere {

class ThreadBudget {
 public:
  explicit ThreadBudget(unsigned threads) : free_(threads) {}
  ThreadBudget(const ThreadBudget&) = delete;
  ThreadBudget& operator=(const ThreadBudget&) = delete;

  // Takes as many of wanted threads as are free (maybe none); returns how many.
  unsigned Take(unsigned wanted) {
    const std::lock_guard lock(mutex_);
    const unsigned taken = std::min(wanted, free_);
    free_ -= taken;
    return taken;
  }
  void Give(unsigned count) {
    const std::lock_guard lock(mutex_);
    free_ += count;
  }

  // The processor's cores, at least one: the budget of a batch.
  static unsigned Cores() { return std::max(1u, std::thread::hardware_concurrency()); }

 private:
  std::mutex mutex_;
  unsigned free_;
};

}  // namespace quillmere
