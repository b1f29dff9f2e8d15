#include "objects/stage_settings.h"

#include "catalogue/number_text.h"

#include <cstddef>
#include <cstdint>

namespace quillmere {
namespace {

// Whether a decimal text is above the ids' range: read as the decimal rule reads it (white space,
// a sign, digits), a number that does not fit 32 bits is above it, where the rule's 32-bit
// reading would wrap it into the range ("4294967296" reads as 0).
bool AboveIdRange(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    magnitude = magnitude * 10 + static_cast<uint64_t>(text[i] - '0');
    if (magnitude > 0xFFFFFFFFull) return true;
  }
  // A negative number is taken as unsigned 32 bits, so every one but -0 is above the range.
  if (negative) return magnitude != 0;
  return magnitude > kMaxStageSettingId;
}

}  // namespace

StageSettingsCheck CheckStageSettings(std::string_view background_text,
                                      std::string_view graphic_set_text,
                                      std::u16string_view bgm_name) {
  StageSettingsCheck check;
  const uint32_t background = ReadDecimal(background_text);
  if (background > kMaxStageSettingId || AboveIdRange(background_text)) {
    check.failed = StageSettingsField::kBackgroundId;
    check.message = kInvalidBackgroundMessage;
    return check;
  }
  const uint32_t graphic_set = ReadDecimal(graphic_set_text);
  if (graphic_set > kMaxStageSettingId || AboveIdRange(graphic_set_text)) {
    check.failed = StageSettingsField::kGraphicSet;
    check.message = kInvalidGraphicSetMessage;
    return check;
  }
  for (char16_t c : bgm_name) {
    if (c < 0x20 || c > 0x7E) {
      check.failed = StageSettingsField::kBgmName;
      check.message = kInvalidBgmNameMessage;
      return check;
    }
  }
  check.background_id = static_cast<int32_t>(background);
  check.graphic_set = static_cast<int32_t>(graphic_set);
  return check;
}

std::u16string WidenBgmName(const Stage& stage) {
  std::u16string wide;
  if (!stage.bgm_name) return wide;
  wide.reserve(stage.bgm_name->size());
  for (char byte : *stage.bgm_name)
    wide.push_back(static_cast<char16_t>(static_cast<uint8_t>(byte)));
  return wide;
}

void ApplyStageSettings(Stage& stage, int32_t background_id, int32_t graphic_set,
                        std::u16string_view bgm_name) {
  stage.graphic_set = static_cast<uint32_t>(graphic_set);
  stage.background_id = static_cast<uint32_t>(background_id);
  std::string narrow;
  narrow.reserve(bgm_name.size());
  for (char16_t c : bgm_name) narrow.push_back(static_cast<char>(static_cast<uint8_t>(c & 0xFF)));
  stage.bgm_name = std::move(narrow);
}

}  // namespace quillmere
