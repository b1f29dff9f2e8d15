#include "cli/stage_input.h"

#include "document/file_io.h"
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"
#include "journal/in_place_save.h"

#include <cerrno>
#include <cstdio>
#include <memory>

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

void ReportUnreadable(const std::string& argument, const Error& error, FileReport& report) {
  const std::string name = InputName(argument);
  // As in the window: a file that opens but is no stage file (a directory, a device, a FIFO, a
  // file past the size limit) is not "in use by another program", and only the cause is said.
  if (error.kind == ErrorKind::kCannotOpen) report.Fail(name, kOpenFailedMessage);
  report.Fail(name, ErrorText(error));
}

namespace {

// The bytes of an input for the reader: standard input read whole, a file opened to be read
// piece by piece.
std::unique_ptr<StageBytes> OpenInput(const std::string& argument, FileReport& report,
                                      std::vector<uint8_t>& held) {
  if (argument == kStdinArgument) {
    auto bytes = ReadInput(argument, report);
    if (!bytes) return nullptr;
    held = std::move(*bytes);
    return std::make_unique<MemoryStageBytes>(held);
  }
  Result<std::unique_ptr<StageBytes>> file = OpenStageBytes(argument);
  if (!file) {
    ReportUnreadable(argument, file.error(), report);
    return nullptr;
  }
  return std::move(*file);
}

// The log as the window shows it: the refusal ends the log, and is reported as a message instead.
void ShowLog(std::vector<std::string>&& log, bool refused, std::vector<std::string>& shown_log) {
  if (refused && !log.empty()) log.pop_back();
  shown_log = std::move(log);
}

}  // namespace

std::optional<std::vector<uint8_t>> ReadInput(const std::string& argument, FileReport& report) {
  Result<std::vector<uint8_t>> bytes =
      argument == kStdinArgument ? ReadStdin() : ReadWholeFile(argument);
  if (!bytes) {
    ReportUnreadable(argument, bytes.error(), report);
    return std::nullopt;
  }
  return std::move(*bytes);
}

std::optional<Stage> LoadStageInput(const std::string& argument, FileReport& report,
                                    std::vector<std::string>* shown_log) {
  std::vector<uint8_t> held;
  const std::unique_ptr<StageBytes> bytes = OpenInput(argument, report, held);
  if (!bytes) return std::nullopt;
  LoadResult result = ReadStage(*bytes);
  if (shown_log) ShowLog(std::move(result.log), !result.stage, *shown_log);
  if (!result.stage) {
    report.Fail(InputName(argument), result.error());
    return std::nullopt;
  }
  return std::move(*result.stage);
}

bool LoadLogInput(const std::string& argument, FileReport& report,
                  std::vector<std::string>& shown_log) {
  std::vector<uint8_t> held;
  const std::unique_ptr<StageBytes> bytes = OpenInput(argument, report, held);
  if (!bytes) return false;
  LoadLog result = ReadStageLog(*bytes);
  ShowLog(std::move(result.log), !result.status, shown_log);
  if (!result.status) {
    report.Fail(InputName(argument), result.status.message());
    return false;
  }
  return true;
}

void WriteOutputFile(const std::string& path, std::span<const uint8_t> bytes,
                     const std::string& name, FileReport& report) {
  if (path == "-") {
    StdoutSink sink;
    (void)sink.Write(bytes);
    return;
  }
  if (const Status saved = SaveFileSafely(path, bytes); !saved) report.Fail(name, saved.message());
}

void WriteStageOutput(const std::string& path, const Stage& stage, const std::string& name,
                      FileReport& report) {
  if (path != "-") {
    // Streamed into the file, never held whole. A stage file written in place (hard links, another
    // owner) is covered by a copy in the journal folder until every byte is written.
    InPlaceSaveGuard guard;
    if (const Status saved = SaveStageFile(path, stage, &guard); !saved) {
      report.Fail(name, saved.message());
    }
    if (guard.error()) report.err += name + ": warning: " + ErrorText(*guard.error()) + "\n";
    return;
  }
  // Standard output too is written as the stage is streamed, never held whole.
  if (const Status fits = CheckStageSize(ShapeOf(stage)); !fits) {
    report.Fail(name, ErrorText(OnFile(fits.error(), FileAction::kSave, path)));
    return;
  }
  StdoutSink sink;
  (void)StreamStage(stage, sink);  // a failing standard output is reported as such
}

}  // namespace quillmere::cli
