// The JSON commands: dump a stage as its JSON form, build a stage file from one.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "document/file_io.h"
#include "document/stage_layout.h"
#include "exchange/stage_json.h"

#include <filesystem>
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
    // A document is read as every file is, up to the length of the longest stage file; said in
    // the document's terms rather than as a stage file's refusal.
    std::error_code error;
    const bool regular = file != kStdinArgument && std::filesystem::is_regular_file(file, error);
    const std::uintmax_t length = regular ? std::filesystem::file_size(file, error) : 0;
    if (regular && !error && length > kMaxStageBytes) {
      report.Fail(file, ErrorText(Error{.kind = ErrorKind::kDocumentTooLarge,
                                        .action = FileAction::kRead,
                                        .path = file,
                                        .size = length,
                                        .limit = kMaxStageBytes}));
      return report;
    }
    auto bytes = ReadInput(file, report);
    if (!bytes) return report;
    const Result<Stage> read =
        ReadStageJsonInPlace(std::span(reinterpret_cast<char*>(bytes->data()), bytes->size()));
    if (!read) {
      report.Fail(InputName(file), read.message());
      return report;
    }
    WriteStageOutput(command.out, *read, InputName(file), report);
    return report;
  });
}

}  // namespace quillmere::cli
