// The stage's JSON form: every field of every record by name, the grids row by row as
// hexadecimal words, the banks, the Obj2 groups and the BGM name's bytes, with absent arrays as
// null and present empty ones as []. Reading the form back gives the same Stage, so writing that
// stage gives the same bytes as writing the stage the form was made from. docs/stage-json.md
// describes the form.
#pragma once

#include "document/file_io.h"
#include "document/result.h"
#include "document/stage.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace quillmere {

// The form's name and version, the first two fields of every document.
inline constexpr const char* kStageJsonFormat = "quillmere-stage";
inline constexpr unsigned kStageJsonVersion = 1;

// The stage as a JSON document (UTF-8, two-space indents, ending in a line break).
std::string StageToJson(const Stage& stage);

// The same text written piece by piece to sink, so it is never held whole; false when a write to
// the sink failed.
[[nodiscard]] bool WriteStageJson(const Stage& stage, FileSink& sink);

// Reads a document of the form; a refusal is ErrorKind::kDocumentRefused, whose detail says why,
// naming the field ("foes[2].x: ..."). Refuses anything that is not exactly the form: malformed
// JSON (a raw control character too, named with its offset), a missing, unknown or repeated field,
// a number outside its field's range, a grid row of the wrong length, a count that does not match
// its array, a BGM name whose text and bytes differ, or a stage the writer could not write as read
// (a magic other than "XBIN", arrays past the size of a stage file). A document is refused for the
// first of these in this order: a control byte anywhere, a fault of its JSON anywhere, then the
// first value in the document's order that the form does not take (within a grid, the number of
// rows before their lengths before their cells).
[[nodiscard]] Result<Stage> ReadStageJson(std::string_view text);

// ReadStageJson for a document read piece by piece from source through a buffer of buffer_bytes,
// so a document of any length takes that buffer's memory beyond the stage it builds (and one key,
// number or short text at a time). A failed read is refused with the source's error.
[[nodiscard]] Result<Stage> ReadStageJson(FileSource& source,
                                          std::size_t buffer_bytes = std::size_t{1} << 20);

}  // namespace quillmere
