// The subcommands of quillmere-cli. Each takes its own arguments (after the subcommand's name) and
// returns the exit code: 0 success, 1 a refused or unreadable file, 2 wrong usage.
#pragma once

#include "document/stage_reader.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace quillmere::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

// Reads and parses a stage file. On refusal, prints what the load logged so far to stdout (when
// print_log), the refusal to stderr, and returns nothing; a file that cannot be read is refused
// with the open-failure message and the cause.
std::optional<LoadResult> LoadStageFile(std::string_view path, bool print_log);

// Writes the one output file of a command: "-" is standard output, any other path is saved with
// SaveFileSafely. On failure prints the cause to stderr and returns false.
bool WriteOutputFile(std::string_view path, std::span<const uint8_t> bytes);

int RunLog(std::span<const std::string_view> args);
int RunRoundtrip(std::span<const std::string_view> args);
int RunInfo(std::span<const std::string_view> args);
int RunRender(std::span<const std::string_view> args);

}  // namespace quillmere::cli
