// Writing a Stage in the canonical layout.
#pragma once

#include "document/file_io.h"
#include "document/result.h"
#include "document/stage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quillmere {

// The bytes of the whole stage file in the canonical layout, every offset computed anew. A stage
// read from a canonical file gives back the same bytes. Refuses (ErrorKind::kStageTooLarge) a
// stage whose canonical file would be longer than kMaxStageBytes (stage_layout.h), the longest
// file the reader reads and far below the 4 GiB its 32-bit offsets can reach, before anything is
// reserved for it. Every stage the reader hands out can be written.
[[nodiscard]] Result<std::vector<uint8_t>> WriteStage(const Stage& stage);

// The bytes of a stream go out in pieces of at most this many.
inline constexpr std::size_t kStageStreamBufferBytes = std::size_t{1} << 20;

// The same bytes as WriteStage, written in order to sink through a buffer of
// kStageStreamBufferBytes, so the file is never held whole. The offsets are planned first, so
// nothing is written twice. False when a write of the sink failed (the rest is not written). The
// stage must fit the size limit (CheckStageSize(ShapeOf(stage)) succeeds).
[[nodiscard]] bool StreamStage(const Stage& stage, FileSink& sink);

// Saves the stage as the file at path in the canonical layout, safely (SaveFileStreamed): where
// the save renames a new file over the old one, the bytes are streamed into it; where the file is
// written in place, they are first made whole. A stage past the size limit is refused before
// anything is written, as a save of path (ErrorKind::kStageTooLarge); every other error names the
// file and the cause, and leaves the old file as it was. guard, when given, is told of a write
// in place over the file (InPlaceWriteGuard).
[[nodiscard]] Status SaveStageFile(const std::string& path, const Stage& stage,
                                   InPlaceWriteGuard* guard = nullptr);

}  // namespace quillmere
