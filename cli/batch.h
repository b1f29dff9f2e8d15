// Running one command over many files: each file's output is gathered apart, files are handled in
// parallel, and what they print reaches the streams in the order of the arguments.
#pragma once

#include "document/file_io.h"
#include "view/thread_budget.h"

#include <cstdint>
#include <cstdio>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// What handling one file gives: its standard output, its messages and its exit code. A command of
// one input writes an output of "-" straight to standard output instead (StdoutSink), as it makes
// it, so it is never held whole.
struct FileReport {
  int exit_code = kExitOk;
  std::string out;
  std::string err;

  // Adds the message "NAME: text" on a line of its own and makes the exit code at least code.
  void Fail(std::string_view name, std::string_view text, int code = kExitRefused);
};

// How the files of a batch share the machine.
struct BatchShares {
  // The threads the batch's workers take theirs from, and its pictures' band drawers theirs
  // (nullptr: a budget of the processor's cores of the batch's own).
  ThreadBudget* threads = nullptr;
  // The memory the work of a file of so many bytes needs (nothing for standard input, whose length
  // is not known), which is reserved before the work begins; empty: none is reserved.
  std::function<uint64_t(std::optional<uint64_t> file_bytes)> memory;
};

// Handles every name with work, up to jobs at a time (0: one per core), never on more threads
// than the budget has (the processor's cores) besides the calling thread, which prints. Each
// report is written as soon as it and every report before it are complete: its output to stdout,
// then its messages to stderr. With a memory need, the files share one budget of memory (three
// quarters of what the system has available, or the address space left under a limit): a file's
// work begins once its need fits beside those of the files at work, in the files' order, and a
// file that needs more than the whole budget is handled alone. An exception that escapes work
// (memory exhausted) becomes that file's message and exit code 1. Returns the worst exit code; a
// failing write to stdout also counts as 1.
int RunBatch(const std::vector<std::string>& names, unsigned jobs, const BatchShares& shares,
             const std::function<FileReport(const std::string&)>& work);
inline int RunBatch(const std::vector<std::string>& names, unsigned jobs,
                    const std::function<FileReport(const std::string&)>& work) {
  return RunBatch(names, jobs, BatchShares{}, work);
}

// The memory a batch's files share: three quarters of what the system has available, and of the
// address space (less the stacks of so many threads) and data segment left under a limit
// (ulimit -v, -d).
uint64_t BatchMemory(unsigned threads);

// Writes text to stdout; false, with a message on stderr the first time, when the stream fails.
bool WriteStdout(std::string_view text);

// Flushes stdout; false, with a message on stderr, when anything written to it was lost.
bool FinishStdout();

// Standard output as a sink (WriteStdout): a write fails once the stream has failed, which has
// been reported then.
class StdoutSink : public FileSink {
 public:
  bool Write(std::span<const uint8_t> bytes) override {
    return WriteStdout(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
  }
};

// The number of files handled at once for a --jobs value (0 means one per core).
unsigned JobCount(unsigned jobs);

}  // namespace quillmere::cli
