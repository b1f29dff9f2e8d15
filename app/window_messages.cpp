#include "app/window_messages.h"

#include "document/stage_layout.h"
#include "document/text_format.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <utility>

namespace quillmere {
namespace {

using Pair = std::pair<std::string_view, std::string_view>;

// What the save layer says about a target, in the order it is tried (longer texts first).
constexpr std::array kCauses = {
    Pair{"the symbolic link leads to a file that does not exist",
         "シンボリックリンクの先のファイルがありません"},
    Pair{"the symbolic links form a loop", "シンボリックリンクが循環しています"},
    Pair{"cancelled", "中止しました"},
    // The system's causes met most often.
    Pair{"Permission denied", "アクセスが許可されていません"},
    Pair{"No space left on device", "デバイスに空き領域がありません"},
    Pair{"Read-only file system", "読み込み専用のファイルシステムです"},
    Pair{"No such file or directory", "ファイルまたはフォルダーがありません"},
    Pair{"Disk quota exceeded", "ディスク使用量の上限を超えました"},
    Pair{"File too large", "ファイルが大きすぎます"},
    Pair{"Input/output error", "入出力エラーです"},
    Pair{"Is a directory", "フォルダーです"},
    Pair{"Not a directory", "パスの途中がフォルダーではありません"},
    Pair{"Operation not permitted", "操作が許可されていません"},
    Pair{"File name too long", "ファイル名が長すぎます"},
    Pair{"Text file busy", "ファイルが使用中です"},
};

// The kinds of file that are not regular files.
constexpr std::array kKinds = {
    Pair{"a directory", "フォルダー"},
    Pair{"a character device", "キャラクターデバイス"},
    Pair{"a block device", "ブロックデバイス"},
    Pair{"a FIFO (named pipe)", "FIFO (名前付きパイプ)"},
    Pair{"a socket", "ソケット"},
    Pair{"not a regular file", "通常のファイル以外のもの"},
};

// The system's causes met most often when a stage is read, by their error numbers.
constexpr std::array<std::pair<int, std::string_view>, 8> kSystemCauses = {{
    {EACCES, "アクセスが許可されていません"},
    {ENOENT, "ファイルまたはフォルダーがありません"},
    {EIO, "入出力エラーです"},
    {EISDIR, "フォルダーです"},
    {ENOTDIR, "パスの途中がフォルダーではありません"},
    {EPERM, "操作が許可されていません"},
    {ENAMETOOLONG, "ファイル名が長すぎます"},
    {ENOMEM, "メモリが足りません"},
}};

// The type of a file that is no regular file (S_IFMT bits) in Japanese.
std::string_view FileTypeInJapanese(unsigned type) {
  switch (type) {
    case S_IFDIR:
      return "フォルダー";
    case S_IFCHR:
      return "キャラクターデバイス";
    case S_IFBLK:
      return "ブロックデバイス";
    case S_IFIFO:
      return "FIFO (名前付きパイプ)";
    case S_IFSOCK:
      return "ソケット";
    default:
      return "通常のファイル以外のもの";
  }
}

std::string_view KindInJapanese(std::string_view kind) {
  for (const auto& [english, japanese] : kKinds) {
    if (kind == english) return japanese;
  }
  return kind;
}

}  // namespace

std::string ReadErrorInJapanese(const ReadError& error, std::string_view path) {
  std::string text = std::string(path) + " を読み込めません: ";
  if (error.error_number != 0) {
    for (const auto& [number, japanese] : kSystemCauses) {
      if (number == error.error_number) return text + std::string(japanese);
    }
    // A cause without a Japanese form keeps the system's words.
    const char* english = ::strerrordesc_np(error.error_number);
    return text + (english ? english : Format("エラー %d", error.error_number));
  }
  if (error.file_type != 0)
    return text + std::string(FileTypeInJapanese(error.file_type)) +
           "で、通常のファイルではありません";
  return text + Format("ファイルは %llu バイトあり、ステージファイルの上限 %s を超えています",
                       static_cast<unsigned long long>(error.size), kMaxStageBytesText);
}

std::string CommandFailedMessage(bool out_of_memory, std::string_view what) {
  std::string text = out_of_memory ? "メモリが足りず、コマンドを最後まで実行できませんでした"
                                   : "コマンドを最後まで実行できませんでした";
  if (!what.empty()) text += ": " + std::string(what);
  return text + "。読み込んでいたステージはそのまま開いていて、保存できます。";
}

std::string SaveErrorInJapanese(std::string_view message, std::string_view path) {
  const std::string prefix = "Cannot save " + std::string(path) + ": ";
  if (message.substr(0, prefix.size()) != prefix) return std::string(message);
  std::string_view cause = message.substr(prefix.size());
  const std::string head = std::string(path) + " を保存できません: ";
  for (const auto& [english, japanese] : kCauses) {
    if (cause == english) return head + std::string(japanese);
  }
  constexpr std::string_view kNotRegular = ", not a regular file";
  if (cause.size() > kNotRegular.size() &&
      cause.substr(cause.size() - kNotRegular.size()) == kNotRegular) {
    std::string_view kind = cause.substr(0, cause.size() - kNotRegular.size());
    std::string lead;
    constexpr std::string_view kLink = "the symbolic link leads to ";
    constexpr std::string_view kItIs = "it is ";
    if (kind.substr(0, kLink.size()) == kLink) {
      kind.remove_prefix(kLink.size());
      lead = "シンボリックリンクの先が";
    } else if (kind.substr(0, kItIs.size()) == kItIs) {
      kind.remove_prefix(kItIs.size());
    }
    return head + lead + std::string(KindInJapanese(kind)) + "で、通常のファイルではありません";
  }
  // A cause without a Japanese form keeps its words.
  return head + std::string(cause);
}

}  // namespace quillmere
