// Reading a stage file into a new Stage, with the load log.
#pragma once

#include "document/result.h"
#include "document/stage.h"
#include "document/stage_bytes.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// How a read ended.
enum class LoadStatus {
  kLoaded,    // stage holds the complete new stage
  kBadMagic,  // the file does not begin with "XBIN"; nothing was logged
  kBroken,    // a count, size or offset does not fit the file; log ends with the refusal
};

struct LoadResult {
  // The complete new stage, or the refusal: ErrorKind::kBadMagic, or what did not fit and where
  // (the section, its offset, the count and size that did not fit, the file's length).
  Result<Stage> stage;
  // The load log, one entry per line, each ending in "\n" (UTF-8); after a refusal its last line
  // is the refusal in English.
  std::vector<std::string> log;

  LoadStatus status() const {
    if (stage) return LoadStatus::kLoaded;
    return stage.error().kind == ErrorKind::kBadMagic ? LoadStatus::kBadMagic : LoadStatus::kBroken;
  }
  // The refusal in English; empty when the stage was loaded.
  std::string error() const { return stage.message(); }
};

// The message of a file that does not begin with "XBIN".
inline constexpr const char* kBadMagicMessage = "*未找到标识符，文件读取失败";
// The message of a path that cannot be opened.
inline constexpr const char* kOpenFailedMessage = "*未能打开文件！此文件可能正在被其它程序使用！";

// Reads a whole stage file. Every count, size and offset is checked against the bytes that are
// really there before anything is read or reserved; a file that does not fit is refused and no
// stage is handed out. So is a stage larger than kMaxStageBytes (stage_layout.h) counted as its
// canonical file: sections may share bytes, and the budget is checked before any array is reserved.
// Fields the reader does not follow (file_size, map_x4, item offsets) are carried as they are.
[[nodiscard]] LoadResult ReadStage(std::span<const uint8_t> bytes);
// The same from a file read piece by piece (OpenStageBytes, file_io.h), so the file is never held
// whole beside the stage; a read that fails refuses the file with bytes.ReadError().
[[nodiscard]] LoadResult ReadStage(StageBytes& bytes);

// The load log of a file and how its read ended, without the stage.
struct LoadLog {
  Status status;                 // success, or the refusal of ReadStage
  std::vector<std::string> log;  // as ReadStage's log
};

// The log and the outcome of ReadStage without decoding the stage's arrays: every check, the same
// log and the same refusal, at the cost of the fixed parts alone.
[[nodiscard]] LoadLog ReadStageLog(StageBytes& bytes);

// The longest BGM name the load log shows whole, in bytes. Names are a few dozen bytes; a longer
// one is shown by its first kMaxLoggedNameBytes bytes and its length, so that the log (and the
// window that shows it) never holds a second, larger copy of a name of many megabytes.
inline constexpr std::size_t kMaxLoggedNameBytes = 65536;

// The load log's line of the BGM name, "*BGM:\"NAME\"\n", with the name up to its first zero byte
// (NameToUtf8). A longer name shows its first kMaxLoggedNameBytes bytes and its length:
// "*BGM:\"FIRST\" (the first 65536 of N bytes)\n".
std::string BgmLogLine(std::string_view bytes);
// The same line from the bytes it shows, the name's first bytes up to its first zero byte and at
// most kMaxLoggedNameBytes of them, and the name's length up to that zero byte.
std::string BgmLogLineOf(std::string_view shown, std::size_t length);

// The BGM name's 8-bit bytes as text up to the first zero byte (the name's end), each byte widened
// to the character of the same code (0x80 to 0xFF become U+0080 to U+00FF), in UTF-8: the form in
// which the load log shows the name. The stored bytes keep everything.
std::string NameToUtf8(std::string_view bytes);

}  // namespace quillmere
