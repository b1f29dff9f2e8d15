// A zlib deflate that fails from its N-th call, preloaded (LD_PRELOAD) into a program under test
// to see how it meets a compressor that fails. QUILLMERE_DEFLATE_FAIL_AT=N makes call N and every
// later one return Z_MEM_ERROR (0 or unset: none fails); QUILLMERE_DEFLATE_COUNT=FILE writes the
// number of calls to FILE when the program ends.
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <zlib.h>

namespace {

using DeflateFunction = int (*)(z_streamp, int);

std::atomic<unsigned long> calls{0};

unsigned long FailAt() {
  static const unsigned long at = [] {
    const char* text = std::getenv("QUILLMERE_DEFLATE_FAIL_AT");
    return text ? std::strtoul(text, nullptr, 10) : 0ul;
  }();
  return at;
}

struct CountWriter {
  ~CountWriter() {
    const char* path = std::getenv("QUILLMERE_DEFLATE_COUNT");
    if (path == nullptr) return;
    if (FILE* file = std::fopen(path, "w")) {
      std::fprintf(file, "%lu\n", calls.load());
      std::fclose(file);
    }
  }
} count_writer;

}  // namespace

extern "C" int deflate(z_streamp stream, int flush) {
  static const auto real = reinterpret_cast<DeflateFunction>(dlsym(RTLD_NEXT, "deflate"));
  const unsigned long call = ++calls;
  if (FailAt() != 0 && call >= FailAt()) return Z_MEM_ERROR;
  return real(stream, flush);
}
