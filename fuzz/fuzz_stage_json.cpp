// Fuzzes the JSON form's reader on the path build takes: the document's bytes in a file, read as
// it streams past through the reader's buffer. Any text is read without a fault; read whole, and
// through a buffer of 16 bytes from a source that hands out 3 bytes at a time (every token cut at
// an edge somewhere), it gives the same stage or the same refusal; a fault of the text as JSON is
// named as RapidJSON's own reader names it. An accepted document is a stage the writer writes to a
// file that reads back and writes again to the same bytes; its own document and that of the stage
// read back hold no raw control byte, are accepted and write the same bytes too. (A document's
// offsets and sizes are those of the file it was dumped from, which the writer computes anew, so
// documents are compared by the files they make.)
#include "document/file_io.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "exchange/stage_json.h"
#include "support/json_reference.h"

#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

using namespace quillmere;

namespace {

// Reads a document as build does: from a file, opened by its path.
Result<Stage> ReadAsBuildDoes(std::string_view document) {
  const int fd = ::memfd_create("document.json", MFD_CLOEXEC);
  if (fd < 0) std::abort();
  if (::write(fd, document.data(), document.size()) != static_cast<ssize_t>(document.size())) {
    std::abort();
  }
  auto source = OpenFileSource("/proc/self/fd/" + std::to_string(fd));
  if (!source) std::abort();
  Result<Stage> read = ReadStageJson(**source);
  ::close(fd);
  return read;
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

bool IsJsonFault(const std::string& error) {
  return error.starts_with("not a JSON document: ") || error.starts_with("the document: nested");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  const Result<Stage> read = ReadAsBuildDoes(input);
  const Result<Stage> whole = ReadStageJson(input);
  MemorySource pieces_source(input, 3);
  const Result<Stage> pieces = ReadStageJson(pieces_source, 16);
  for (const Result<Stage>* other : {&whole, &pieces}) {
    if (!(read == *other)) std::abort();
  }
  const std::string error = read.message();
  const std::optional<std::string> fault = fixture::ReferenceJsonFault(input);
  if (fault ? error != *fault : IsJsonFault(error)) std::abort();
  if (!read) {
    if (read.error().kind != ErrorKind::kDocumentRefused || error.empty()) std::abort();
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
