// The copy and paste commands: a fragment of a stage written as the window's Ctrl+C puts it on the
// clipboard, and a fragment applied as its Ctrl+V applies it, byte for byte the same.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "document/text_format.h"
#include "editing/fragment_edits.h"
#include "editing/selection_edits.h"
#include "exchange/stage_fragment.h"

#include <string>

namespace quillmere::cli {

int RunCopy(const CopyCommand& command) {
  // A batch of one name still gives the command RunBatch's printing of the report and its turning
  // of an escaped exception into a message and exit code 1.
  return RunBatch({command.stage}, 1, [&](const std::string& file) {
    FileReport report;
    std::optional<Stage> stage = LoadStageInput(file, report);
    if (!stage) return report;
    // The sums are made in 64 bits because they could wrap in 32: column 4294967295 with width 2
    // would come to 1 and pass the check below.
    const uint64_t right = uint64_t{command.column} + command.width;
    const uint64_t top = uint64_t{command.row} + command.height;
    // Both ends are exclusive: in a map 20 cells wide, column 18 with width 2 ends at 20 and is
    // accepted, while width 3 ends at 21 and is refused. An empty rectangle is refused too.
    if (command.width == 0 || command.height == 0 || right > stage->map_width ||
        top > stage->map_height) {
      report.Fail(InputName(file),
                  Format("the rectangle %u,%u,%u,%u does not lie in the map of %u x %u cells",
                         command.column, command.row, command.width, command.height,
                         stage->map_width, stage->map_height));
      return report;
    }
    // The casts lose nothing, since both ends were just found to be within the map's size.
    const CellRect rect{command.column, command.row, static_cast<uint32_t>(right),
                        static_cast<uint32_t>(top)};
    // The stage is moved from here, so everything after reads it through document.
    const StageDocument document(std::move(*stage));
    // As the window's rectangle selects them: the cells and the objects whose markers lie in them.
    const std::string text = FragmentToJson(CopyFragment(
        document.stage(), StageSelection::OfCells(rect, rect.left, rect.bottom,
                                                  ObjectsInCells(document.stage(), rect))));
    const std::string out = command.out.empty() ? "-" : command.out;
    WriteOutputFile(out, std::span(reinterpret_cast<const uint8_t*>(text.data()), text.size()),
                    InputName(file), report);
    return report;
  });
}

int RunPaste(const PasteCommand& command) {
  return RunBatch({command.stage}, 1, [&](const std::string& file) {
    FileReport report;
    const std::optional<std::vector<uint8_t>> bytes = ReadInput(command.fragment, report);
    if (!bytes) return report;
    // The fragment is read and parsed before the stage is loaded, so a bad one ends the command
    // with nothing written.
    const Result<StageFragment> fragment = ReadFragmentJson(
        std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
    if (!fragment) {
      report.Fail(InputName(command.fragment), fragment.message());
      return report;
    }
    std::optional<Stage> stage = LoadStageInput(file, report);
    if (!stage) return report;
    StageDocument document(std::move(*stage));
    // The plan is worked out against the stage as it was loaded and only then applied; its counts
    // of what was left out serve the message below.
    const PastePlan plan = PlanPaste(document.stage(), *fragment, command.column, command.row);
    ApplyPaste(document, plan);
    if (plan.cells_left_out > 0 || plan.objects_left_out > 0) {
      // Parts beyond the map are only reported: the text is added without Fail, so the exit code
      // stays as it was and the stage is still written.
      report.err +=
          Format("%s: left out beyond the map: %llu cells and %llu objects\n",
                 InputName(file).c_str(), static_cast<unsigned long long>(plan.cells_left_out),
                 static_cast<unsigned long long>(plan.objects_left_out));
    }
    // Without an output name the result goes over the stage that was read.
    const std::string out = command.out.empty() ? file : command.out;
    WriteStageOutput(out, document.stage(), InputName(file), report);
    return report;
  });
}

}  // namespace quillmere::cli
