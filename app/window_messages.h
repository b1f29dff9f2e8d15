// The window's own log lines and messages, in Japanese like every other text of the window (the
// core's errors are put into Japanese by ErrorTextJapanese). The command-line tool keeps its
// English messages for scripts.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

// The last line of the log after a refused open, when a stage was open before it and stays open.
inline constexpr const char* kPreviousStageStaysLine =
    "*読み込みを中止しました。前に開いたステージがそのまま開いています\n";
// The same when no stage was open.
inline constexpr const char* kNoStageLine = "*読み込みを中止しました。ステージは開いていません\n";

// The message of a command that failed in the middle; the stage stays as it was. what is the
// failure's own text, empty when it has none.
std::string CommandFailedMessage(bool out_of_memory, std::string_view what);

// The refusal of a stage that the window has no memory left to show (list, map and inspector).
inline constexpr const char* kStageNeedsMoreMemory =
    "ステージが大きすぎます: このステージを表示するためのメモリが足りません";

// The line a successful save appends to the log, followed by the file's path.
inline constexpr const char* kSavedLine = "保存しました: ";

// The recovery journal's lines and its button: a journal of the file opened offers its unsaved
// changes, made from one time to another; why one offers nothing; what 復元 did; the old and
// orphaned journals removed at start.
inline constexpr const char* kRestoreButtonText = "復元";
std::string RestorableLine(uint64_t changes, const std::string& from, const std::string& to);
std::string FileChangedLine(uint64_t changes, const std::string& last);
inline constexpr const char* kJournalInUseLine =
    "このファイルの保存していない変更は、別のウィンドウが記録中のため復元できません\n";
std::string JournalUnusableLine(const std::string& problem);
std::string RestoredLine(uint64_t changes);
inline constexpr const char* kRestoreDoesNotFitLine =
    "復元できませんでした: 読み込んだ後の変更と合いません\n";
std::string JournalsRemovedLine(std::size_t journals);
// A save written in place that was interrupted at the time given, finished when the file was
// opened, or not finished for the reason given.
std::string SaveFinishedLine(const std::string& when);
std::string SaveNotFinishedLine(const std::string& when, const std::string& reason);

}  // namespace quillmere
