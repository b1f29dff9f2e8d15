// The window's own log lines and messages, in Japanese like every other text of the window (the
// core's errors are put into Japanese by ErrorTextJapanese). The command-line tool keeps its
// English messages for scripts.
#pragma once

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

}  // namespace quillmere
