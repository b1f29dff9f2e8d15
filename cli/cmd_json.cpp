// The JSON commands: dump a stage as its JSON form, build a stage file from one.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "document/file_io.h"
#include "exchange/stage_json.h"

#include <memory>
#include <string>

namespace quillmere::cli {

int RunDump(const DumpCommand& command) {
  return RunBatch({command.stage}, 1, [&](const std::string& file) {
    FileReport report;
    const auto stage = LoadStageInput(file, report);
    if (!stage) return report;
    // The document is written as it is made, never held whole.
    const std::string out = command.out.empty() ? "-" : command.out;
    if (out == "-") {
      StdoutSink sink;
      (void)WriteStageJson(*stage, sink);  // a failing standard output is reported as such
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
    // The document is read as it streams past, so it may be of any length: only the stage it
    // describes is held.
    std::unique_ptr<FileSource> source;
    if (file == kStdinArgument) {
      source = StandardInputSource();
    } else {
      Result<std::unique_ptr<FileSource>> opened = OpenFileSource(file);
      if (!opened) {
        ReportUnreadable(file, opened.error(), report);
        return report;
      }
      source = std::move(*opened);
    }
    const Result<Stage> read = ReadStageJson(*source);
    source.reset();
    if (!read) {
      report.Fail(InputName(file), read.message());
      return report;
    }
    WriteStageOutput(command.out, *read, InputName(file), report);
    return report;
  });
}

}  // namespace quillmere::cli
