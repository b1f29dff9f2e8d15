// Reading a file into fresh memory: the baseline a stage's opening is measured against. From
// malloc, as a plain program gets it (a block this size is mapped fresh from the system; with
// transparent huge pages on "madvise", its pages are small), or mapped with large pages asked for.
#pragma once

#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

namespace quillmere::bench {

// The file's first bytes bytes in memory taken fresh, freed when it goes.
class FreshRead {
 public:
  FreshRead(const std::string& path, std::size_t bytes, bool large_pages)
      : bytes_(bytes), large_pages_(large_pages) {
    const int in = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) std::abort();
    if (large_pages) {
      memory_ = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
      if (memory_ == MAP_FAILED) std::abort();
      ::madvise(memory_, bytes, MADV_HUGEPAGE);
    } else {
      memory_ = std::malloc(bytes);
      if (memory_ == nullptr) std::abort();
    }
    auto* into = static_cast<uint8_t*>(memory_);
    std::size_t done = 0;
    while (done < bytes) {
      const ssize_t n = ::read(in, into + done, bytes - done);
      if (n <= 0) std::abort();
      done += static_cast<std::size_t>(n);
    }
    benchmark::DoNotOptimize(into);
    ::close(in);
  }
  FreshRead(const FreshRead&) = delete;
  FreshRead& operator=(const FreshRead&) = delete;
  ~FreshRead() {
    if (large_pages_) {
      ::munmap(memory_, bytes_);
    } else {
      std::free(memory_);
    }
  }

 private:
  std::size_t bytes_;
  bool large_pages_;
  void* memory_ = nullptr;
};

}  // namespace quillmere::bench
