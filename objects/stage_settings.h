// The stage settings dialog's checks and its apply step, without the dialog: plain C++.
#pragma once

#include "document/stage.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace quillmere {

// The BGM names the combo box offers, in the program's order (the sorted combo box shows them
// alphabetically).
inline constexpr std::array<const char*, 42> kBgmNames = {
    "BGM_LP_PLANTS1",   "BGM_LP_IWA1",     "BGM_LP_CONGA1",       "BGM_LP_MORI1",
    "BGM_LP_COMICHAL2", "BGM_LP_WADO2",    "BGM_LP_CANYON1",      "BGM_LP_GB1",
    "BGM_LP_BOSSMAE1",  "BGM_LP_DESERT1",  "BGM_LP_MINE1",        "BGM_LP_SAWAYAKA1",
    "BGM_LP_REGG1",     "BGM_LP_BUKIMI1",  "BGM_LP_UMI1",         "BGM_LP_WATER1",
    "BGM_LP_WATER2",    "BGM_LP_CAVE1",    "BGM_LP_RAIN1",        "BGM_LP_COLD2",
    "BGM_LP_SLOW1",     "BGM_LP_COMIC1",   "BGM_LP_HEN1",         "BGM_LP_CACTUS1",
    "BGM_LP_TOUT1",     "BGM_LP_KUMO1",    "BGM_LP_CASTLE1",      "BGM_LP_YUMEKUMO1",
    "BGM_LP_COLDWIND1", "BGM_LP_DEDEDE2",  "BGM_LP_YUMEKUMOHAL1", "BGM_LP_MACHINE1",
    "BGM_LP_MACHINE2",  "BGM_LP_TECH1",    "BGM_LP_TECHNO1",      "BGM_LP_FUNK1",
    "BGM_LP_DB1",       "BGM_LP_BOSSTYU2", "BGM_LP_MAGMA1",       "BGM_LP_DARK1",
    "BGM_LP_HALBERD1",  "BGM_LP_ROCK1"};

inline constexpr const char* kInvalidBackgroundMessage = "无效背景编号";
inline constexpr const char* kInvalidGraphicSetMessage = "无效图形库编号";
inline constexpr const char* kInvalidBgmNameMessage = "无效BGM名称";

// The highest background and graphic set id the dialog accepts.
inline constexpr uint32_t kMaxStageSettingId = 1000;

// The field the first failing check names.
enum class StageSettingsField { kNone, kBackgroundId, kGraphicSet, kBgmName };

struct StageSettingsCheck {
  StageSettingsField failed = StageSettingsField::kNone;
  const char* message = nullptr;  // UTF-8, set when a check failed
  int32_t background_id = 0;      // the values read, valid when nothing failed
  int32_t graphic_set = 0;
};

// The dialog's three checks in order: each id read with the decimal rule (ReadDecimal) and refused
// when above 1000 as an unsigned number (so "-1" is refused and "12abc" reads as 12); the name
// refused when any character is below 0x20 or above 0x7E (an empty name passes). The first failure
// ends the checks.
StageSettingsCheck CheckStageSettings(std::string_view background_text,
                                      std::string_view graphic_set_text,
                                      std::u16string_view bgm_name);

// The stage's 8-bit BGM name widened character by character (each byte the character of the same
// code); empty when the stage has none.
std::u16string WidenBgmName(const Stage& stage);

// Stores the dialog's values: graphic set, background id, and the name with each character's low
// 8 bits (its length is the name's length).
void ApplyStageSettings(Stage& stage, int32_t background_id, int32_t graphic_set,
                        std::u16string_view bgm_name);

}  // namespace quillmere
