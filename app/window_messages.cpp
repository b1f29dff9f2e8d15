#include "app/window_messages.h"

namespace quillmere {

std::string CommandFailedMessage(bool out_of_memory, std::string_view what) {
  std::string text = out_of_memory ? "メモリが足りず、コマンドを最後まで実行できませんでした"
                                   : "コマンドを最後まで実行できませんでした";
  if (!what.empty()) text += ": " + std::string(what);
  return text + "。読み込んでいたステージはそのまま開いていて、保存できます。";
}

}  // namespace quillmere
