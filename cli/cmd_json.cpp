// The JSON commands: dump a stage as its JSON form, build a stage file from one.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "document/file_io.h"
#include "document/stage_writer.h"
#include "exchange/stage_json.h"

#include <string>

namespace quillmere::cli {

int RunDump(const DumpCommand& command) {
  return RunBatch({command.stage}, 1, [&](const std::string& file) {
    FileReport report;
    const auto stage = LoadStageInput(file, report);
    if (!stage) return report;
    // Into a file the document is written as it is made, never held whole.
    const std::string out = command.out.empty() ? "-" : command.out;
    if (out == "-") {
      report.out = StageToJson(*stage);
    } else if (const Status saved = SaveFileStreamed(
                   out, [&](FileSink& sink) { return WriteStageJson(*stage, sink); });
               !saved) {
      report.Fail(InputName(file), saved.message());
    }
    return report;
  });
}

int RunBuild(const BuildCommand& command) {
  return RunBatch({command.json}, 1, [&](const std::string& file) {
    FileReport report;
    auto bytes = ReadInput(file, report);
    if (!bytes) return report;
    const StageFromJson read =
        ReadStageJsonInPlace(std::span(reinterpret_cast<char*>(bytes->data()), bytes->size()));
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
