// The diff command: what differs between two stages, as lines or as JSON.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "exchange/stage_diff.h"

#include <cstdio>

namespace quillmere::cli {

int RunDiff(const DiffCommand& command) {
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
  const StageDiff diff = DiffStages(*old_stage, *new_stage);
  WriteStdout(command.json
                  ? DiffJson(diff, InputName(command.old_file), InputName(command.new_file))
                  : DiffText(diff));
  if (!FinishStdout()) return kExitDiffError;
  return diff.equal() ? kExitOk : kExitDiffers;
}

}  // namespace quillmere::cli
