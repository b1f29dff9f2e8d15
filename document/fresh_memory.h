// Fresh memory for the big arrays of a stage being read: the system's pages under an array asked
// for ahead of the reader that fills it.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <thread>
#include <vector>

namespace quillmere {

// While it lives, a few threads have the system put pages under [data, data + bytes), a couple of
// megabytes at a time from the start on, ahead of the caller, who fills the bytes from the start
// in the meantime. Each first touch of a fresh page is a page fault, and the faults of one thread
// come one at a time: shared by several threads, they keep ahead of the filling, which then runs
// at the speed of memory. Nothing is written: the pages are faulted in as the system does for a
// write (MADV_POPULATE_WRITE), so the caller's writes stand whatever the order. Where the system
// cannot be asked so (before Linux 5.14), or for a few megabytes, nothing is done and the pages
// fault as they are filled. Small pages are kept: in a virtual machine, large pages come mostly
// from memory its free pages were handed back to the host in, and each costs far more than its 512
// small pages.
class PagesAhead {
 public:
  PagesAhead(void* data, std::size_t bytes);
  // The same with at most helpers threads, for tests.
  PagesAhead(void* data, std::size_t bytes, unsigned helpers);
  // Stops the threads (what they did not reach faults as it is filled) and waits for them.
  ~PagesAhead();
  PagesAhead(const PagesAhead&) = delete;
  PagesAhead& operator=(const PagesAhead&) = delete;

  // How many threads were started.
  std::size_t threads() const { return threads_.size(); }

 private:
  void Run();

  uint8_t* first_ = nullptr;  // the first whole page
  std::size_t pieces_ = 0;    // of kPieceBytes, the last one maybe shorter
  std::size_t last_bytes_ = 0;
  std::atomic<std::size_t> next_{0};
  std::atomic<bool> stop_{false};
  std::vector<std::thread> threads_;
};

}  // namespace quillmere
