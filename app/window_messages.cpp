#include "app/window_messages.h"

#include <array>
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

std::string_view KindInJapanese(std::string_view kind) {
  for (const auto& [english, japanese] : kKinds) {
    if (kind == english) return japanese;
  }
  return kind;
}

}  // namespace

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
