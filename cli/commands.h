// The subcommands of quillmere-cli. Each takes its own arguments (after the subcommand's name) and
// returns the exit code: 0 success, 1 a refused or unreadable file, 2 wrong usage.
#pragma once

#include <span>
#include <string_view>

namespace quillmere::cli {

inline constexpr int kExitOk = 0;
inline constexpr int kExitRefused = 1;
inline constexpr int kExitUsage = 2;

int RunLog(std::span<const std::string_view> args);
int RunRoundtrip(std::span<const std::string_view> args);
int RunInfo(std::span<const std::string_view> args);
int RunRender(std::span<const std::string_view> args);

}  // namespace quillmere::cli
