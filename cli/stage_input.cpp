#include "cli/stage_input.h"

#include "document/file_io.h"
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"

#include <cerrno>
#include <cstdio>

namespace quillmere::cli {

namespace {

Result<std::vector<uint8_t>> ReadStdin() {
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, stdin);
    bytes.insert(bytes.end(), chunk, chunk + n);
    // The same limit as for a file: a stream that never ends must not take all memory.
    if (bytes.size() > kMaxStageBytes) {
      return Error{.kind = ErrorKind::kInputTooLarge,
                   .action = FileAction::kReadStandardInput,
                   .limit = kMaxStageBytes};
    }
    if (n < sizeof chunk) break;
  }
  if (std::ferror(stdin)) {
    return Error{.kind = ErrorKind::kSystem,
                 .action = FileAction::kReadStandardInput,
                 .error_number = errno};
  }
  return bytes;
}

}  // namespace

std::string InputName(const std::string& argument) {
  return argument == kStdinArgument ? std::string(kStdinName) : argument;
}

std::optional<std::vector<uint8_t>> ReadInput(const std::string& argument, FileReport& report) {
  Result<std::vector<uint8_t>> bytes =
      argument == kStdinArgument ? ReadStdin() : ReadWholeFile(argument);
  if (!bytes) {
    const std::string name = InputName(argument);
    // As in the window: a file that opens but is no stage file (a directory, a device, a FIFO, a
    // file past the size limit) is not "in use by another program", and only the cause is said.
    if (bytes.error().kind == ErrorKind::kCannotOpen) report.Fail(name, kOpenFailedMessage);
    report.Fail(name, bytes.message());
    return std::nullopt;
  }
  return std::move(*bytes);
}

std::optional<Stage> LoadStageInput(const std::string& argument, FileReport& report,
                                    std::vector<std::string>* shown_log) {
  const auto bytes = ReadInput(argument, report);
  if (!bytes) return std::nullopt;
  LoadResult result = ReadStage(*bytes);
  if (shown_log) {
    // The refusal ends the log; it is reported as a message instead.
    if (!result.stage && !result.log.empty()) result.log.pop_back();
    *shown_log = std::move(result.log);
  }
  if (!result.stage) {
    report.Fail(InputName(argument), result.error());
    return std::nullopt;
  }
  return std::move(*result.stage);
}

void WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes,
                     const std::string& name, FileReport& report) {
  if (path == "-") {
    report.out.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return;
  }
  if (const Status saved = SaveFileSafely(path, bytes); !saved) report.Fail(name, saved.message());
}

void WriteStageOutput(const std::string& path, const Stage& stage, const std::string& name,
                      FileReport& report) {
  if (path != "-") {
    // Streamed into the file, never held whole.
    if (const Status saved = SaveStageFile(path, stage); !saved) report.Fail(name, saved.message());
    return;
  }
  const Result<std::vector<uint8_t>> bytes = WriteStage(stage);
  if (!bytes) {
    report.Fail(name, ErrorText(OnFile(bytes.error(), FileAction::kSave, path)));
    return;
  }
  WriteOutputFile(path, *bytes, name, report);
}

}  // namespace quillmere::cli
