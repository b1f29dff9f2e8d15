// The JSON commands: dump a stage as its JSON form, build a stage file from one.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "document/stage_writer.h"
#include "exchange/stage_json.h"

#include <string>

namespace quillmere::cli {

int RunDump(const DumpCommand& command) {
  return RunBatch({command.stage}, 1, [&](const std::string& file) {
    FileReport report;
    const auto stage = LoadStageInput(file, report);
    if (!stage) return report;
    const std::string json = StageToJson(*stage);
    WriteOutputFile(command.out.empty() ? "-" : command.out,
                    std::span(reinterpret_cast<const uint8_t*>(json.data()), json.size()),
                    InputName(file), report);
    return report;
  });
}

int RunBuild(const BuildCommand& command) {
  return RunBatch({command.json}, 1, [&](const std::string& file) {
    FileReport report;
    const auto bytes = ReadInput(file, report);
    if (!bytes) return report;
    const StageFromJson read = ReadStageJson(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!read.stage) {
      report.Fail(InputName(file), read.error);
      return report;
    }
    if (const Status writable = CheckWritable(*read.stage); !writable) {
      report.Fail(InputName(file), "Cannot save " + command.out + ": " + writable.message());
      return report;
    }
    WriteOutputFile(command.out, WriteStage(*read.stage), InputName(file), report);
    return report;
  });
}

}  // namespace quillmere::cli
