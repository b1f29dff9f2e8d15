// Reading whole files and saving them safely.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmere {

// Reads a whole file. On failure returns std::nullopt and sets error to a message that names the
// file and the cause.
std::optional<std::vector<uint8_t>> ReadWholeFile(const std::string& path, std::string& error);

// Writes bytes to a temporary file beside path, flushes it and renames it over path. On failure the
// old file is untouched, no temporary file is left, and the result is a message naming the file and
// the cause; on success std::nullopt.
std::optional<std::string> SaveFileSafely(const std::string& path, std::span<const uint8_t> bytes);

}  // namespace quillmere
