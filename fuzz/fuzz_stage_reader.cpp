// Fuzzes the stage reader: any bytes are read without a fault; a loaded stage writes, reads back
// and writes again to the same bytes.
#include "document/stage_reader.h"
#include "document/stage_writer.h"

#include <cstdint>
#include <cstdlib>

using namespace quillmere;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const LoadResult result = ReadStage(std::span<const uint8_t>(data, size));
  switch (result.status()) {
    case LoadStatus::kBadMagic:
      if (result.stage || !result.log.empty() || result.error() != kBadMagicMessage) std::abort();
      return 0;
    case LoadStatus::kBroken:
      if (result.stage || result.error().empty() || result.log.empty() ||
          result.log.back() != result.error() + "\n")
        std::abort();
      return 0;
    case LoadStatus::kLoaded:
      break;
  }
  if (!result.stage || !result.error().empty()) std::abort();
  for (const std::string& line : result.log)
    if (line.empty() || line.back() != '\n') std::abort();
  const Result<std::vector<uint8_t>> written = WriteStage(*result.stage);
  if (!written) std::abort();
  const std::vector<uint8_t>& first = *written;
  const LoadResult again = ReadStage(first);
  if (again.status() != LoadStatus::kLoaded || !again.stage) std::abort();
  if (WriteStage(*again.stage) != first) std::abort();
  return 0;
}
