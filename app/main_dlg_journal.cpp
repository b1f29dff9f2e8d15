// The main window's recovery journal: the journal folder opened and cleaned up at start, a journal
// kept for each stage opened (every step appended before the window shows it), a save marking it
// clean, and the 復元 button that restores what a journal of the file opened kept.
#include "app/control_ids.h"
#include "app/dialog_templates.h"
#include "app/main_dlg.h"
#include "app/window_journal.h"
#include "app/window_messages.h"
#include "document/file_io.h"
#include "document/stage_writer.h"
#include "journal/content_id_task.h"
#include "journal/hashes.h"
#include "platform/dialog_units.h"
#include "platform/services.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleOptionButton>

#include <algorithm>
#include <array>
#include <vector>

namespace quillmere {
namespace {

using platform::Utf8;

// The button's size in dialog units, as the window's other buttons have it, and the gap between it
// and the shortened log above it.
constexpr int kRestoreWidthDlu = 40;
constexpr int kRestoreHeightDlu = 14;
constexpr int kRestoreGapDlu = 2;

// Hashes what a sink is given: the bytes of a save, as StreamStage writes them.
class HashingSink final : public FileSink {
 public:
  bool Write(std::span<const uint8_t> bytes) override {
    hasher_.Update(bytes);
    return true;
  }
  ContentId id() const { return ContentId{hasher_.Finish(), hasher_.size()}; }

 private:
  ContentHasher hasher_;
};

}  // namespace

QPushButton* CMainDlg::restore_button() const { return journal_->restore; }

void CMainDlg::WaitForJournal() const {
  if (journal_->journal) journal_->journal->WaitWritten();
}

void CMainDlg::StartJournal() {
  journal_ = std::make_unique<WindowJournal>();
  journal_->restore = new QPushButton(Utf8(kRestoreButtonText), this);
  journal_->restore->setObjectName(QStringLiteral("restore"));
  journal_->restore->hide();
  connect(journal_->restore, &QPushButton::clicked, this, Command([this] { OnRestore(); }));

  Result<JournalFolder, JournalError> folder = JournalFolder::OpenDefault();
  if (!folder) {
    AppendLogQuietly(Utf8(ErrorTextJapanese(folder.error())) + QLatin1Char('\n'));
    return;
  }
  journal_->folder = std::move(*folder);
  journal_->save_guard = std::make_unique<InPlaceSaveGuard>(journal_->folder);
  const std::vector<RemovedJournal> removed = CleanUpJournals(*journal_->folder, SystemNowNs());
  if (!removed.empty()) AppendLogQuietly(Utf8(JournalsRemovedLine(removed.size())));
}

void CMainDlg::StopJournal() {
  document_.SetRecorder(nullptr);
  journal_.reset();
}

std::unique_ptr<ContentIdTask> CMainDlg::HashOpenedFile(StageBytes& bytes) {
  if (!journal_->folder) return nullptr;
  return std::make_unique<ContentIdTask>(bytes);
}

void CMainDlg::KeepJournalFor(const QString& path, ContentIdTask* id_task) {
  document_.SetRecorder(nullptr);
  journal_->recorder.reset();
  journal_->journal.reset();
  journal_->offer.reset();
  ShowRestoreButton(false);
  if (!journal_->pending_line.empty()) {
    AppendLogQuietly(Utf8(journal_->pending_line));
    journal_->pending_line.clear();
  }
  if (!journal_->folder || id_task == nullptr) return;
  const std::optional<ContentId> id = id_task->Get();
  if (!id) return;
  const std::string local_path = platform::LocalPath(path);
  // Looked up before this window's journal of the file begins, which then keeps what comes next.
  RecoveryLookup lookup = FindRecovery(*journal_->folder, local_path, *id, stage());
  Result<std::unique_ptr<Journal>, JournalError> journal =
      Journal::Start(*journal_->folder, local_path, *id, stage());
  if (journal) {
    journal_->journal = std::move(*journal);
    journal_->journal->SetErrorNotifier([this] {
      // On one of the journal's threads, under its lock: the window takes the error in its own
      // thread.
      QMetaObject::invokeMethod(
          this, [this] { ShowJournalErrors(); }, Qt::QueuedConnection);
    });
    journal_->recorder = std::make_unique<JournalRecorder>(*journal_->journal);
    document_.SetRecorder(journal_->recorder.get());
  } else {
    AppendLogQuietly(Utf8(ErrorTextJapanese(journal.error())) + QLatin1Char('\n'));
  }
  if (lookup.offered()) {
    const JournalInfo& kept = *lookup.journal;
    const std::string line =
        RestorableLine(lookup.replay->restored, LocalTimeText(kept.first_change_ns),
                       LocalTimeText(kept.last_change_ns));
    journal_->offer = std::move(lookup);
    // The log made shorter first, so that its last line is brought into the view it then has.
    ShowRestoreButton(true);
    AppendLogQuietly(Utf8(line));
    return;
  }
  if (const std::optional<std::string> why = NotRestorableLine(lookup)) {
    AppendLogQuietly(Utf8(*why));
  }
}

void CMainDlg::FinishInterruptedSaveOf(const QString& path,
                                       Result<std::unique_ptr<StageBytes>>& bytes) {
  journal_->pending_line.clear();
  if (!journal_->folder) return;
  const std::string local_path = platform::LocalPath(path);
  // The file is hashed only when the folder holds a copy of a save of it.
  StageBytes& opened = **bytes;
  const std::optional<SaveCopy> copy = FindInterruptedSave(
      *journal_->folder, local_path, [&opened] { return ContentIdOfBytes(opened); });
  if (!copy) return;
  const std::string when = LocalTimeText(copy->time_ns);
  if (const Status finished = FinishInterruptedSave(*journal_->folder, *copy); !finished) {
    journal_->pending_line = SaveNotFinishedLine(when, ErrorTextJapanese(finished.error()));
    return;
  }
  journal_->pending_line = SaveFinishedLine(when);
  bytes = OpenStageBytes(local_path);
}

InPlaceWriteGuard* CMainDlg::SaveGuard() const { return journal_->save_guard.get(); }

void CMainDlg::JournalSaved(const std::string& local_path) {
  if (!journal_->journal) return;
  // The saved bytes are the ones StreamStage gives for the stage as it stands.
  HashingSink hashed;
  static_cast<void>(StreamStage(stage(), hashed));
  journal_->journal->MarkSaved(local_path, hashed.id(), stage());
}

void CMainDlg::ShowJournalErrors() {
  if (!journal_ || !journal_->journal) return;
  while (const std::optional<JournalError> error = journal_->journal->TakeError()) {
    AppendLogQuietly(Utf8(ErrorTextJapanese(*error)) + QLatin1Char('\n'));
  }
}

void CMainDlg::OnRestore() {
  if (!journal_->offer) return;
  // A gesture going on ends as its release would have ended it.
  paint_.reset();
  drag_.reset();
  const RecoveryLookup offer = std::move(*journal_->offer);
  journal_->offer.reset();
  ShowRestoreButton(false);
  if (!document_.ApplyAll(offer.replay->changes)) {
    AppendLogQuietly(Utf8(kRestoreDoesNotFitLine));
    return;
  }
  // The changes are this window's now, in its own journal: the old one has done its work.
  if (journal_->folder) static_cast<void>(RemoveJournal(*journal_->folder, *offer.journal));
  FillObjectList();
  RedrawMap();
  ShowCell();
  AppendLogQuietly(Utf8(RestoredLine(offer.replay->restored)));
}

void CMainDlg::ShowRestoreButton(bool shown) {
  if (!shown && journal_->log_shortened) {
    load_log_->setGeometry(journal_->full_log);
    journal_->log_shortened = false;
  }
  journal_->restore->setVisible(shown);
  PlaceRestoreButton();
}

void CMainDlg::PlaceRestoreButton() {
  // The log's layout put it back at its whole size, or it is shortened already.
  if (!journal_ || journal_->restore->isHidden()) return;
  if (journal_->log_shortened &&
      load_log_->geometry() != journal_->full_log.adjusted(0, 0, 0, -journal_->shortened_by)) {
    journal_->log_shortened = false;
  }
  if (journal_->log_shortened) return;
  // Beside the log: in its lower right corner, the log made shorter by the button's height.
  const platform::BaseUnits units = platform::TemplateBaseUnits(MainDialogTemplate());
  const QRect log = load_log_->geometry();
  QSize size(platform::DluToPixelsX(kRestoreWidthDlu, units),
             platform::DluToPixelsY(kRestoreHeightDlu, units));
  // Never narrower than its text needs.
  QStyleOptionButton option;
  option.initFrom(journal_->restore);
  option.text = journal_->restore->text();
  const QSize needed = style()->sizeFromContents(
      QStyle::CT_PushButton, &option,
      journal_->restore->fontMetrics().size(Qt::TextShowMnemonic, option.text), journal_->restore);
  size = size.expandedTo(needed).boundedTo(log.size());
  const int gap = platform::DluToPixelsY(kRestoreGapDlu, units);
  journal_->restore->setGeometry(log.right() + 1 - size.width(), log.bottom() + 1 - size.height(),
                                 size.width(), size.height());
  journal_->full_log = log;
  journal_->shortened_by = size.height() + gap;
  journal_->log_shortened = true;
  load_log_->setGeometry(log.adjusted(0, 0, 0, -journal_->shortened_by));
}

std::optional<std::string> CMainDlg::NotRestorableLine(const RecoveryLookup& lookup) {
  const uint64_t count = lookup.journal ? lookup.journal->changes : 0;
  switch (lookup.reason) {
    case NoRecovery::kFileChanged:
      return FileChangedLine(count, LocalTimeText(lookup.journal->last_change_ns));
    case NoRecovery::kInUse:
      return std::string(kJournalInUseLine);
    case NoRecovery::kUnusable:
      return JournalUnusableLine(lookup.problem);
    case NoRecovery::kNone:
    case NoRecovery::kNoJournal:
    case NoRecovery::kNothingLeft:
      break;
  }
  return std::nullopt;
}

}  // namespace quillmere
