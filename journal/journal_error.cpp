#include "journal/journal_error.h"

#include "document/text_format.h"

#include <array>
#include <cerrno>
#include <utility>

namespace quillmere {

namespace {

struct CauseWords {
  int error_number;
  const char* english;
  const char* japanese;
};

constexpr std::array<CauseWords, 14> kCauses = {{
    {ENOSPC, "the disk is full", "ディスクがいっぱいです"},
    {EDQUOT, "the disk quota is used up", "ディスクの割り当てを使い切りました"},
    {EACCES, "permission denied", "アクセスが拒否されました"},
    {EPERM, "the operation is not permitted", "その操作は許可されていません"},
    {EROFS, "the file system is read-only", "読み取り専用のファイルシステムです"},
    {EIO, "an input/output error", "入出力エラーです"},
    {ENOENT, "no such file or folder", "ファイルまたはフォルダーがありません"},
    {ENOTDIR, "a part of the path is not a folder", "パスの一部がフォルダーではありません"},
    {ELOOP, "too many symbolic links", "シンボリックリンクが多すぎます"},
    {ENAMETOOLONG, "the name is too long", "名前が長すぎます"},
    {EMFILE, "too many open files", "開いているファイルが多すぎます"},
    {ENFILE, "too many open files", "開いているファイルが多すぎます"},
    {ENOMEM, "out of memory", "メモリが足りません"},
    {EFBIG, "the file is too large", "ファイルが大きすぎます"},
}};

const CauseWords* FindCause(int error_number) {
  for (const CauseWords& cause : kCauses) {
    if (cause.error_number == error_number) return &cause;
  }
  return nullptr;
}

}  // namespace

std::string SystemCauseText(int error_number) {
  if (const CauseWords* cause = FindCause(error_number)) return cause->english;
  return Format("system error %d", error_number);
}

std::string SystemCauseTextJapanese(int error_number) {
  if (const CauseWords* cause = FindCause(error_number)) return cause->japanese;
  return Format("システムエラー %d", error_number);
}

std::string JournalErrorText(const JournalError& e) {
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
  return cause;
}

std::string JournalErrorTextJapanese(const JournalError& e) {
  const std::string cause = SystemCauseTextJapanese(e.error_number);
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
  JournalError error{kind, std::move(path), error_number, owner, {}};
  error.message = JournalErrorText(error);
  return error;
}

}  // namespace quillmere
