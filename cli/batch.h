// Running one command over many files: each file's output is gathered apart, files are handled in
// parallel, and what they print reaches the streams in the order of the arguments.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// What handling one file gives: its standard output, its messages and its exit code.
struct FileReport {
  int exit_code = kExitOk;
  std::string out;
  std::string err;

  // Adds the message "NAME: text" on a line of its own and makes the exit code at least code.
  void Fail(std::string_view name, std::string_view text, int code = kExitRefused);
};

// Handles every name with work, up to jobs at a time (0: one per core). Each report is written as
// soon as it and every report before it are complete: its output to stdout, then its messages to
// stderr. An exception that escapes work (memory exhausted) becomes that file's message and exit
// code 1. Returns the worst exit code; a failing write to stdout also counts as 1.
int RunBatch(const std::vector<std::string>& names, unsigned jobs,
             const std::function<FileReport(const std::string&)>& work);

// Writes text to stdout; false, with a message on stderr the first time, when the stream fails.
bool WriteStdout(std::string_view text);

// Flushes stdout; false, with a message on stderr, when anything written to it was lost.
bool FinishStdout();

// The number of files handled at once for a --jobs value (0 means one per core).
unsigned JobCount(unsigned jobs);

}  // namespace quillmere::cli
