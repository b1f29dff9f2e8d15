// The set command: the stage settings (background, graphic set, BGM name) from the command line,
// with the stage settings dialog's checks and messages. The ids arrive as whole numbers, read
// strictly by the parser; the dialog's lenient reading of its fields is not the command line's.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "document/text_format.h"
#include "objects/stage_settings.h"

namespace quillmere::cli {

int RunSet(const SetCommand& command) {
  if (!command.background && !command.graphic_set && !command.bgm) {
    return UsageError("set", "give at least one of --background, --graphic-set and --bgm");
  }
  return RunBatch({command.stage}, 1, [&](const std::string& file) {
    FileReport report;
    std::optional<Stage> stage = LoadStageInput(file, report);
    if (!stage) return report;
    // As in the dialog, all three values are checked, those not given as the stage holds them:
    // a stage whose background id is above 1000 cannot keep it.
    // The ids as the dialog's fields would hold them: the decimal texts of the values.
    const std::string background = Format("%u", command.background.value_or(stage->background_id));
    const std::string graphic_set = Format("%u", command.graphic_set.value_or(stage->graphic_set));
    std::u16string bgm_name;
    if (command.bgm) {
      // Each byte of the argument is one character: any byte of a character beyond ASCII is
      // above 0x7E and refused, as the dialog refuses the character.
      for (const char c : *command.bgm) bgm_name.push_back(static_cast<uint8_t>(c));
    } else {
      bgm_name = WidenBgmName(*stage);
    }
    const StageSettingsCheck check = CheckStageSettings(background, graphic_set, bgm_name);
    if (check.failed != StageSettingsField::kNone) {
      std::string detail;
      switch (check.failed) {
        case StageSettingsField::kBackgroundId:
          detail = command.background ? "the background id " + background + " is not from 0 to 1000"
                                      : "the stage's background id " + background +
                                            " is not from 0 to 1000; give one with --background";
          break;
        case StageSettingsField::kGraphicSet:
          detail = command.graphic_set ? "the graphic set " + graphic_set + " is not from 0 to 1000"
                                       : "the stage's graphic set " + graphic_set +
                                             " is not from 0 to 1000; give one with --graphic-set";
          break;
        default:
          detail = command.bgm ? "a BGM name holds printable ASCII characters only"
                               : "the stage's BGM name holds a character that is not printable "
                                 "ASCII; give one with --bgm";
          break;
      }
      report.Fail(InputName(file), std::string(check.message) + " (" + detail + ")");
      return report;
    }
    ApplyStageSettings(*stage, check.background_id, check.graphic_set, bgm_name);
    const std::string out = command.out.empty() ? file : command.out;
    // A longer name can take a stage at the size limit past it: then nothing is written.
    WriteStageOutput(out, *stage, InputName(file), report);
    return report;
  });
}

}  // namespace quillmere::cli
