/*
 * Builds and words the parts that both languages' error texts share. OnFile puts the action and
 * path on a finished error and leaves its kind and facts alone. The error_words functions turn
 * numbers and lists into text without language-specific words, so the English and Japanese tables
 * both call them.
 */
#include "document/error.h"

#include "document/error_table.h"
#include "document/text_format.h"

#include <utility>

namespace quillmere {

Error OnFile(Error error, FileAction action, std::string path) {
  error.action = action;
  error.path = std::move(path);
  return error;
}

namespace error_words {

std::string BytesLimitText(uint64_t bytes) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  // Zero is a whole multiple too and gives "0 MiB".
  if (bytes % kMiB == 0) return Format("%llu MiB", static_cast<unsigned long long>(bytes / kMiB));
  return Format("%llu bytes", static_cast<unsigned long long>(bytes));
}

std::string MebibytesText(uint64_t bytes) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  uint64_t tenths = bytes * 10 / kMiB;
  // For 1310720 bytes (1.25 MiB) tenths is 12 and rest is exactly half, so the even 12 stays:
  // "1.2".
  const uint64_t rest = bytes * 10 % kMiB;
  // The exact value is rounded to the nearest tenth, a tie to the even one.
  if (rest > kMiB / 2 || (rest == kMiB / 2 && tenths % 2 == 1)) ++tenths;
  return Format("%llu.%llu", static_cast<unsigned long long>(tenths / 10),
                static_cast<unsigned long long>(tenths % 10));
}

std::string NameList(const std::vector<std::string>& names) {
  std::string text;
  for (const std::string& name : names) {
    if (!text.empty()) text += ", ";
    text += name;
  }
  return text;
}

std::string CodeList(const std::vector<std::string>& codes) {
  constexpr std::size_t kShown = 8;
  std::string text;
  for (std::size_t i = 0; i < codes.size() && i < kShown; ++i) {
    text += (i == 0 ? "" : ", ") + codes[i];
  }
  if (codes.size() > kShown) text += ", ...";
  return text;
}

}  // namespace error_words
}  // namespace quillmere
