// The window's own log lines and messages, in Japanese like every other text of the window. The
// command-line tool keeps its English messages for scripts.
#pragma once

#include "document/file_io.h"

#include <string>
#include <string_view>

namespace quillmere {

// The last line of the log after a refused open, when a stage was open before it and stays open.
inline constexpr const char* kPreviousStageStaysLine =
    "*読み込みを中止しました。前に開いたステージがそのまま開いています\n";
// The same when no stage was open.
inline constexpr const char* kNoStageLine = "*読み込みを中止しました。ステージは開いていません\n";

// Why the file at path could not be read, in Japanese: "PATH を読み込めません: " and the cause,
// worded from the error's facts (a path that cannot be opened at all shows kOpenFailedMessage
// instead).
std::string ReadErrorInJapanese(const ReadError& error, std::string_view path);

// The message of a command that failed in the middle; the stage stays as it was. what is the
// failure's own text, empty when it has none.
std::string CommandFailedMessage(bool out_of_memory, std::string_view what);

// A message of the save layer ("Cannot save PATH: cause") in Japanese, as the file error box shows
// it: the kinds of target it refuses and the system's most common causes are translated, any other
// cause keeps its words. A message of another form is returned as it is.
std::string SaveErrorInJapanese(std::string_view message, std::string_view path);

}  // namespace quillmere
