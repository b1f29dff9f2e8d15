// Fuzzes the JSON form's reader: any text is read without a fault. An accepted document is a stage
// the writer writes to a file that reads back and writes again to the same bytes; its own document
// and that of the stage read back are accepted and write the same bytes too. (A document's offsets
// and sizes are those of the file it was dumped from, which the writer computes anew, so documents
// are compared by the files they make.)
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "exchange/stage_json.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <utility>

using namespace quillmere;

namespace {

// The file written from the stage that a document describes; aborts when the document is refused.
std::vector<uint8_t> FileOf(const std::string& document) {
  const Result<Stage> read = ReadStageJson(document);
  if (!read) std::abort();
  Result<std::vector<uint8_t>> bytes = WriteStage(*read);
  if (!bytes) std::abort();
  return std::move(*bytes);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const Result<Stage> read =
      ReadStageJson(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!read) {
    if (read.message().empty()) std::abort();
    return 0;
  }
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
