// What the main window keeps of the recovery journal: the journal folder, the journal of the stage
// open (with the recorder its document tells of each step), the changes a journal of the file
// offers to restore, and the 復元 button beside the load log (main_dlg_journal.cpp).
#pragma once

#include "journal/in_place_save.h"
#include "journal/journal.h"
#include "journal/journal_folder.h"
#include "journal/journal_recorder.h"
#include "journal/recovery.h"

#include <QRect>

#include <memory>
#include <optional>
#include <string>

class QPushButton;

namespace quillmere {

struct WindowJournal {
  // std::nullopt when the folder cannot be used; the log said why once.
  std::optional<JournalFolder> folder;
  std::unique_ptr<Journal> journal;
  std::unique_ptr<JournalRecorder> recorder;
  // Covers a save written in place with a copy in the folder.
  std::unique_ptr<InPlaceSaveGuard> save_guard;
  // What 復元 restores, while it is shown.
  std::optional<RecoveryLookup> offer;
  QPushButton* restore = nullptr;
  // What the log says after the load log of the file being opened: an interrupted save finished.
  std::string pending_line;
  // While the button shows, the log is shorter by shortened_by pixels than its place full_log.
  bool log_shortened = false;
  QRect full_log;
  int shortened_by = 0;
};

}  // namespace quillmere
