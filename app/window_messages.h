// The window's own log lines and messages, in Japanese like every other text of the window. The
// command-line tool keeps its English messages for scripts.
#pragma once

#include <string>
#include <string_view>

namespace quillmere {

// The last line of the log after a refused open, when a stage was open before it and stays open.
inline constexpr const char* kPreviousStageStaysLine =
    "*読み込みを中止しました。前に開いたステージがそのまま開いています\n";
// The same when no stage was open.
inline constexpr const char* kNoStageLine = "*読み込みを中止しました。ステージは開いていません\n";

// The refusal of a stage that the window has no memory left to show (list, map and inspector).
inline constexpr const char* kStageNeedsMoreMemory =
    "ステージが大きすぎます: このステージを表示するためのメモリが足りません";

// The line a successful save appends to the log, followed by the file's path.
inline constexpr const char* kSavedLine = "保存しました: ";

// A message of the save layer ("Cannot save PATH: cause") in Japanese, as the file error box shows
// it: the kinds of target it refuses and the system's most common causes are translated, any other
// cause keeps its words. A message of another form is returned as it is.
std::string SaveErrorInJapanese(std::string_view message, std::string_view path);

}  // namespace quillmere
