/*
 * Joins fixed Japanese phrases with the caller's counts, times and reasons, which go in unchanged.
 * The log lines bring their own line break; the command failure message has none.
 */
#include "app/window_messages.h"

#include <string>

namespace quillmere {

std::string CommandFailedMessage(bool out_of_memory, std::string_view what) {
  std::string text = out_of_memory ? "メモリが足りず、コマンドを最後まで実行できませんでした"
                                   : "コマンドを最後まで実行できませんでした";
  // The 。 added below closes this sentence with or without what, so what needs no full stop of its
  // own.
  if (!what.empty()) text += ": " + std::string(what);
  return text + "。読み込んでいたステージはそのまま開いていて、保存できます。";
}

std::string RestorableLine(uint64_t changes, const std::string& from, const std::string& to) {
  // 復元 repeats the button's label by hand: change it together with kRestoreButtonText.
  return "保存していない変更が " + std::to_string(changes) + " 件あります (" + from + " から " +
         to + " まで)。復元 で元に戻せます\n";
}

std::string FileChangedLine(uint64_t changes, const std::string& last) {
  return "このファイルの保存していない変更 " + std::to_string(changes) + " 件 (最後は " + last +
         ") は、その後ファイルが変わったため復元できません\n";
}

std::string JournalUnusableLine(const std::string& problem) {
  return "このファイルの保存していない変更の記録は使えません: " + problem + "\n";
}

std::string RestoredLine(uint64_t changes) {
  return "保存していない変更を " + std::to_string(changes) +
         " 件復元しました (Ctrl+Z で取り消せます)\n";
}

std::string JournalsRemovedLine(std::size_t journals) {
  // The 30 days are fixed text, so another age limit needs new wording here.
  return "30 日より古い、またはファイルがなくなった復元用の記録を " + std::to_string(journals) +
         " 件削除しました\n";
}

std::string SaveFinishedLine(const std::string& when) {
  return when + " に中断された保存を、控えから最後まで書き込みました\n";
}

std::string SaveNotFinishedLine(const std::string& when, const std::string& reason) {
  // A reason ending in a line break would leave an empty line after it.
  return when + " に中断された保存を書き終えられません: " + reason + "\n";
}

}  // namespace quillmere
