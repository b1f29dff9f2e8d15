/*
 * Turns a journal failure held as data into a sentence, in English or in Japanese, and builds such
 * failures with the English sentence already stored. MakeJournalError fills the fields first and
 * then runs ErrorText over them, so the stored message goes stale if a field is changed
 * afterwards. Both texts choose their wording by the kind. JournalRefused stands apart: it puts a
 * complaint about content into the core's Error type.
 */
#include "journal/journal_error.h"

#include "document/text_format.h"

#include <utility>

namespace quillmere {

std::string ErrorText(const JournalError& e) {
  // Worked out before the kind is known, so a kind made with error number 0, such as
  // kFolderIsLink, passes through here too and leaves the result unused.
  const std::string cause = SystemCauseText(e.error_number);
  switch (e.kind) {
    case JournalErrorKind::kNoStateFolder:
      return "Cannot keep a recovery journal: neither XDG_STATE_HOME nor HOME names a folder";
    case JournalErrorKind::kFolderNotMade:
      return "Cannot keep a recovery journal in " + e.path + ": " + cause;
    case JournalErrorKind::kFolderIsLink:
      return "Cannot keep a recovery journal in " + e.path + ": it is a symbolic link";
    case JournalErrorKind::kFolderNotFolder:
      return "Cannot keep a recovery journal in " + e.path + ": it is not a folder";
    case JournalErrorKind::kFolderForeign:
      return "Cannot keep a recovery journal in " + e.path +
             Format(": it belongs to another user (uid %u)", e.owner);
    case JournalErrorKind::kCannotWrite:
      return "Cannot write the recovery journal " + e.path + ": " + cause +
             "; changes are not kept until the next save";
    case JournalErrorKind::kCannotCompact:
      return "Cannot compact the recovery journal " + e.path + ": " + cause + "; it keeps growing";
    case JournalErrorKind::kCannotRead:
      return "Cannot read the recovery journal " + e.path + ": " + cause;
    case JournalErrorKind::kSaveNotCovered:
      return "Cannot keep a copy of the save of " + e.path +
             " before writing it in place: " + cause + "; it is written without one";
    case JournalErrorKind::kNoStage:
      return "Cannot keep a recovery journal for " + e.path +
             ": the stage was not read from a file";
  }
  // Reached only when kind holds a value outside the enumerators, as each case returns.
  return cause;
}

std::string ErrorTextJapanese(const JournalError& e) {
  const std::string cause = SystemCauseTextJapanese(e.error_number);
  // A new kind needs a case here as well as in ErrorText; without one the window shows the bare
  // cause and no path.
  switch (e.kind) {
    case JournalErrorKind::kNoStateFolder:
      return "復元用の記録を残せません: XDG_STATE_HOME も HOME もフォルダーを指していません";
    case JournalErrorKind::kFolderNotMade:
      return "復元用の記録を " + e.path + " に残せません: " + cause;
    case JournalErrorKind::kFolderIsLink:
      return "復元用の記録を " + e.path + " に残せません: シンボリックリンクです";
    case JournalErrorKind::kFolderNotFolder:
      return "復元用の記録を " + e.path + " に残せません: フォルダーではありません";
    case JournalErrorKind::kFolderForeign:
      return "復元用の記録を " + e.path +
             " に残せません: " + Format("別のユーザー (uid %u) のフォルダーです", e.owner);
    case JournalErrorKind::kCannotWrite:
      return "復元用の記録 " + e.path + " に書き込めません: " + cause +
             "。次の保存までの変更は記録されません";
    case JournalErrorKind::kCannotCompact:
      return "復元用の記録 " + e.path + " を縮められません: " + cause;
    case JournalErrorKind::kCannotRead:
      return "復元用の記録 " + e.path + " を読めません: " + cause;
    case JournalErrorKind::kSaveNotCovered:
      return e.path + " をその場で書き換える前の控えを残せません: " + cause +
             "。控えなしで書き込みます";
    case JournalErrorKind::kNoStage:
      return e.path + " の復元用の記録を残せません: ファイルから読んだステージではありません";
  }
  return cause;
}

JournalError MakeJournalError(JournalErrorKind kind, std::string path, int error_number,
                              uint32_t owner) {
  // message starts empty, which is harmless because ErrorText does not read it. The path has been
  // moved from by now, so the text must be built from error and not from the parameters.
  JournalError error{kind, std::move(path), error_number, owner, {}};
  error.message = ErrorText(error);
  return error;
}

Error JournalRefused(std::string detail) {
  return Error{.kind = ErrorKind::kJournalRefused, .detail = std::move(detail)};
}

}  // namespace quillmere
