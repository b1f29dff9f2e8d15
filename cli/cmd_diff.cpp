// The diff command: what differs between two stages, as lines or as JSON.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "exchange/stage_diff.h"

#include <cstdio>
#include <exception>
#include <new>

namespace quillmere::cli {

namespace {

int CompareStages(const DiffCommand& command) {
  if (command.old_file == kStdinArgument && command.new_file == kStdinArgument) {
    UsageError("diff", "standard input (-) can be read only once");
    return kExitDiffError;
  }
  FileReport report;
  const std::optional<Stage> old_stage = LoadStageInput(command.old_file, report);
  const std::optional<Stage> new_stage = LoadStageInput(command.new_file, report);
  if (!old_stage || !new_stage) {
    std::fputs(report.err.c_str(), stderr);
    return kExitDiffError;
  }
  // Each difference is written as it is found: the memory is the two stages' and a chunk's.
  StdoutSink sink;
  const std::optional<DiffCounts> counts =
      command.json ? WriteDiffJson(*old_stage, *new_stage, InputName(command.old_file),
                                   InputName(command.new_file), sink)
                   : WriteDiffText(*old_stage, *new_stage, sink);
  if (!FinishStdout() || !counts) return kExitDiffError;
  return counts->equal() ? kExitOk : kExitDiffers;
}

}  // namespace

int RunDiff(const DiffCommand& command) {
  // Exit code 1 says that the stages differ, so a failure of any kind, memory running out while
  // the stages are read or compared among them, is an error of diff's own (2), never the 1 that
  // the program's outer boundary gives.
  try {
    return CompareStages(command);
  } catch (const std::bad_alloc&) {
    std::fputs("quillmere-cli diff: out of memory; the stages were not compared\n", stderr);
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "quillmere-cli diff: %s; the stages were not compared\n", failure.what());
  } catch (...) {
    std::fputs("quillmere-cli diff: an unexpected failure; the stages were not compared\n", stderr);
  }
  return kExitDiffError;
}

}  // namespace quillmere::cli
