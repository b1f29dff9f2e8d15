#include "cli/stage_input.h"

#include "document/file_io.h"
#include "document/stage_layout.h"
#include "document/stage_reader.h"
#include "document/stage_writer.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace quillmere::cli {

namespace {

Result<std::vector<uint8_t>, ReadError> ReadStdin() {
  std::vector<uint8_t> bytes;
  uint8_t chunk[65536];
  for (;;) {
    const std::size_t n = std::fread(chunk, 1, sizeof chunk, stdin);
    bytes.insert(bytes.end(), chunk, chunk + n);
    // The same limit as for a file: a stream that never ends must not take all memory.
    if (bytes.size() > kMaxStageBytes) {
      return ReadError{std::string("Cannot read the standard input: it has more than the ") +
                       kMaxStageBytesText + " a stage file may have"};
    }
    if (n < sizeof chunk) break;
  }
  if (std::ferror(stdin)) {
    return ReadError{std::string("Cannot read the standard input: ") + std::strerror(errno)};
  }
  return bytes;
}

}  // namespace

std::string InputName(const std::string& argument) {
  return argument == kStdinArgument ? std::string(kStdinName) : argument;
}

std::optional<std::vector<uint8_t>> ReadInput(const std::string& argument, FileReport& report) {
  Result<std::vector<uint8_t>, ReadError> bytes =
      argument == kStdinArgument ? ReadStdin() : ReadWholeFile(argument);
  if (!bytes) {
    const std::string name = InputName(argument);
    // As in the window: a file that opens but is no stage file (a directory, a device, a FIFO, a
    // file past the size limit) is not "in use by another program", and only the cause is said.
    if (bytes.error().failure == ReadFailure::kCannotOpen) report.Fail(name, kOpenFailedMessage);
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
    StdoutSink sink;
    (void)sink.Write(bytes);
    return;
  }
  if (const Status saved = SaveFileSafely(path, bytes); !saved) report.Fail(name, saved.message());
}

void WriteStageOutput(const std::string& path, const Stage& stage, const std::string& name,
                      FileReport& report) {
  if (const Status writable = CheckWritable(stage); !writable) {
    report.Fail(name, "Cannot save " + path + ": " + writable.message());
    return;
  }
  WriteOutputFile(path, WriteStage(stage), name, report);
}

}  // namespace quillmere::cli
