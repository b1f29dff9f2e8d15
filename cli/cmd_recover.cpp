// The recover command: restores a stage from its recovery journal, or finishes a save written in
// place that a crash interrupted; --list shows what the journal folder holds.
#include "cli/commands.h"
#include "cli/stage_input.h"
#include "document/stage_reader.h"
#include "document/text_format.h"
#include "journal/in_place_save.h"
#include "journal/journal_folder.h"
#include "journal/recovery.h"

#include <cstdio>
#include <string>

namespace quillmere::cli {

namespace {

// Checks the arguments, opens the default journal folder, then either lists what it holds or works
// on the one stage given. For a stage, a save cut short is dealt with before the journal is
// consulted, because the journal is looked up with the bytes the file holds. The journal's changes
// are made to the stage in memory, and the journal is removed only after the stage has been
// written over its own file.
std::string Changes(uint64_t count) {
  return Format("%llu change%s", static_cast<unsigned long long>(count), count == 1 ? "" : "s");
}

// One line per journal and per interrupted save: the stage file, what it holds, from when, and
// the journal's own file.
int ListJournalFolder(const JournalFolder& folder) {
  std::string out;
  for (const JournalInfo& journal : ListJournals(folder)) {
    out += journal.header.stage_path + ": " + Changes(journal.changes) + " from " +
           LocalTimeText(journal.first_change_ns) + " to " + LocalTimeText(journal.last_change_ns) +
           ", opened " + LocalTimeText(journal.header.opened_ns);
    if (journal.in_use) out += ", in use by a running editor";
    if (journal.end == JournalEnd::kDamaged) out += ", damaged at " + journal.problem;
    out += " (" + journal.file + ")\n";
  }
  for (const SaveCopy& copy : ListSaveCopies(folder)) {
    // Incomplete copies and copies in use are passed over, so the text can stay empty although the
    // folder holds save copies.
    if (!copy.complete || copy.in_use) continue;
    out += copy.stage_path +
           Format(": a save of %llu bytes written in place from ",
                  static_cast<unsigned long long>(copy.new_size)) +
           LocalTimeText(copy.time_ns) + " (" + folder.File(copy.name) + ")\n";
  }
  if (out.empty()) out = "no journals in " + folder.path() + "\n";
  WriteStdout(out);
  return FinishStdout() ? kExitOk : kExitRefused;
}

}  // namespace

int RunRecover(const RecoverCommand& command) {
  // With --list alone both sides are true and with STAGE alone both are false, so they differ
  // exactly when both or neither were given.
  if (command.list != command.stage.empty()) {
    return UsageError("recover", "give either STAGE or --list");
  }
  if (command.list && !command.out.empty()) {
    return UsageError("recover", "--output is for a STAGE, not for --list");
  }
  if (command.stage == kStdinArgument) {
    return UsageError("recover", "a journal belongs to a file: STAGE cannot be standard input");
  }
  Result<JournalFolder, JournalError> folder = JournalFolder::OpenDefault();
  if (!folder) {
    std::fprintf(stderr, "quillmere-cli recover: %s\n", folder.message().c_str());
    return kExitRefused;
  }
  if (command.list) return ListJournalFolder(*folder);

  return RunBatch({command.stage}, 1, [&](const std::string& file) {
    FileReport report;
    std::optional<std::vector<uint8_t>> bytes = ReadInput(file, report);
    if (!bytes) return report;
    bool finished_save = false;
    // This comes before the stage is read: after a crash in mid-write the file's own bytes may be
    // neither the old stage nor the new one.
    if (const std::optional<SaveCopy> copy = FindInterruptedSave(*folder, file, *bytes)) {
      const std::string when = LocalTimeText(copy->time_ns);
      // With an output name the saved bytes go there and the stage file is not touched; the
      // journal is not looked up in this run.
      if (!command.out.empty()) {
        Result<std::vector<uint8_t>> saved = ReadSaveCopy(*folder, *copy);
        if (!saved) {
          report.Fail(file, saved.message());
          return report;
        }
        WriteOutputFile(command.out, *saved, file, report);
        // For "-" the stage itself is the standard output, so no message is added to it.
        if (report.exit_code == kExitOk && command.out != "-") {
          report.out += file + ": wrote the save of " + when + " that was interrupted to " +
                        command.out + "\n";
        }
        return report;
      }
      if (const Status finished = FinishInterruptedSave(*folder, *copy); !finished) {
        report.Fail(file, finished.message());
        return report;
      }
      report.out += file + ": finished the save of " + when + " that was interrupted" +
                    Format(" (%llu bytes)\n", static_cast<unsigned long long>(copy->new_size));
      finished_save = true;
      // The bytes read earlier are those of the interrupted file; the stage and the journal lookup
      // below need the finished one.
      bytes = ReadInput(file, report);
      if (!bytes) return report;
    }

    LoadResult loaded = ReadStage(*bytes);
    if (!loaded.stage) {
      report.Fail(file, loaded.error());
      return report;
    }
    Stage& stage = *loaded.stage;
    const RecoveryLookup lookup = FindRecovery(*folder, file, *bytes, stage);
    if (!lookup.offered()) {
      // Finding no journal is a failure unless this run has already finished a save, which counts
      // as a success by itself.
      if (!finished_save) report.Fail(file, "nothing to recover: " + NoRecoveryText(lookup));
      return report;
    }
    MakeChanges(stage, lookup.replay->changes);
    const std::string out = command.out.empty() ? file : command.out;
    WriteStageOutput(out, stage, file, report);
    // Returning here keeps the journal when the stage could not be written, so the changes can
    // still be restored by another run.
    if (report.exit_code != kExitOk) return report;
    const JournalInfo& journal = *lookup.journal;
    if (out != "-") {
      report.out += file + ": restored " + Changes(lookup.replay->restored) + " made from " +
                    LocalTimeText(journal.first_change_ns) + " to " +
                    LocalTimeText(journal.last_change_ns) +
                    (command.out.empty() ? std::string() : " into " + command.out) + "\n";
    }
    if (!lookup.replay->problem.empty()) {
      report.err += file + ": warning: " + lookup.replay->problem + "\n";
    }
    // Written over the stage file, the journal has done its work; with -o the file and its
    // journal stay as they were.
    if (command.out.empty()) {
      // The stage is already saved at this point, so a journal that cannot be removed gives a
      // warning and not a failure.
      if (const Status removed = RemoveJournal(*folder, journal); !removed) {
        report.err += file + ": warning: " + removed.message() + "\n";
      }
    }
    return report;
  });
}

}  // namespace quillmere::cli
