// Fuzzes the JSON form's reader on the path build takes: the document's bytes in a buffer of their
// own, exactly as long (so the sanitizers see any read past them), parsed in place. Any text is
// read without a fault, and reading a copy of it gives the same stage or the same refusal. An
// accepted document is a stage the writer writes to a file that reads back and writes again to
// the same bytes; its own document and that of the stage read back hold no raw control byte, are
// accepted and write the same bytes too. (A document's offsets and sizes are those of the file it
// was dumped from, which the writer computes anew, so documents are compared by the files they
// make.)
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "exchange/stage_json.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

using namespace quillmere;

namespace {

// Reads a document as build does: in place, in a buffer of the document's length.
Result<Stage> ReadAsBuildDoes(std::string_view document) {
  std::vector<uint8_t> bytes(document.begin(), document.end());
  return ReadStageJsonInPlace(std::span(reinterpret_cast<char*>(bytes.data()), bytes.size()));
}

// The file written from the stage that a document describes; aborts when the document holds a
// raw control byte (other than the line breaks between its lines) or is refused.
std::vector<uint8_t> FileOf(const std::string& document) {
  for (const char c : document) {
    if (static_cast<uint8_t>(c) < 0x20 && c != '\n') std::abort();
  }
  const Result<Stage> read = ReadAsBuildDoes(document);
  if (!read) std::abort();
  Result<std::vector<uint8_t>> bytes = WriteStage(*read);
  if (!bytes) std::abort();
  return std::move(*bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Result<Stage> read = ReadAsBuildDoes(input);
  const Result<Stage> copied = ReadStageJson(input);
  if (read.has_value() != copied.has_value()) std::abort();
  if (!read) {
    if (read.message().empty() || read.message() != copied.message()) std::abort();
    return 0;
  }
  if (!(*read == *copied)) std::abort();
  // A stage the writer refuses (past the size limit) is refused by build with a message.
  const Result<std::vector<uint8_t>> written = WriteStage(*read);
  if (!written) return 0;
  const std::vector<uint8_t>& bytes = *written;
  const LoadResult loaded = ReadStage(bytes);
  if (loaded.status() != LoadStatus::kLoaded || !loaded.stage) std::abort();
  if (WriteStage(*loaded.stage) != bytes) std::abort();
  if (FileOf(StageToJson(*read)) != bytes) std::abort();
  if (FileOf(StageToJson(*loaded.stage)) != bytes) std::abort();
  return 0;
}
