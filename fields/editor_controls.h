// The controls of the object editor's kind panels. Each editable kind has its own panel, and the
// panels reuse ids (1079 is the foe's size and the supply's movement state): the dialog finds a
// control by its id inside the one panel it shows. A PanelControl names a control by its panel and
// its id, so two panels' controls never compare equal.
#pragma once

#include "document/object_kinds.h"

#include <array>
#include <cstddef>

namespace quillmere {

struct PanelControl {
  int panel = 0;  // the panel's template and id; 0 for no control
  int id = 0;     // the control's id inside its panel

  // The id by which the dialog and its state find the control inside the panel it shows.
  constexpr operator int() const { return id; }
  constexpr bool operator==(const PanelControl&) const = default;
};

// The kind panels; a panel's id is its template number.
inline constexpr int kFoePanel = 103;
inline constexpr int kEventPointPanel = 146;
inline constexpr int kSupplyPanel = 147;
inline constexpr int kBossPanel = 148;
inline constexpr int kSpcobjPanel = 149;

// The panel of each editable kind, by its tab.
inline constexpr std::array<int, kObjectKindCount> kKindPanels = {
    kFoePanel, kEventPointPanel, kSupplyPanel, kBossPanel, kSpcobjPanel};

// The panel of an editable kind, which the caller has checked with IsObjectKind.
constexpr int PanelOf(ObjectTab kind) { return kKindPanels[static_cast<std::size_t>(kind)]; }

// Foe panel 103 (editable combo boxes and one check box).
inline constexpr PanelControl kFoeBehaviourSet{kFoePanel, 1068};  // "%u" of 0x04
inline constexpr PanelControl kFoeSuperAbility{kFoePanel, 1070};  // check box, 0x1C
inline constexpr PanelControl kFoeX8{kFoePanel, 1077};            // "%u" of 0x08
inline constexpr PanelControl kFoeXC{kFoePanel, 1078};            // "%u" of 0x0C
inline constexpr PanelControl kFoeSize{kFoePanel, 1079};          // size label of 0x10, sizes 0..4
inline constexpr PanelControl kFoeSizeEx{kFoePanel, 1080};        // size label of 0x14, sizes 0..4
// Event point panel 146: the combo boxes of the words 0x0C, 0x10, ..., 0x3C ("0x%08X").
inline constexpr std::array<PanelControl, 13> kEventPointWords = {{
    {kEventPointPanel, 1092},
    {kEventPointPanel, 1094},
    {kEventPointPanel, 1096},
    {kEventPointPanel, 1098},
    {kEventPointPanel, 1106},
    {kEventPointPanel, 1108},
    {kEventPointPanel, 1110},
    {kEventPointPanel, 1112},
    {kEventPointPanel, 1114},
    {kEventPointPanel, 1116},
    {kEventPointPanel, 1118},
    {kEventPointPanel, 1120},
    {kEventPointPanel, 1122},
}};
// Supply panel 147.
inline constexpr PanelControl kSupplyMovement{kSupplyPanel, 1079};  // movement label of 0x04
inline constexpr PanelControl kSupplyVariant{kSupplyPanel, 1081};   // variant label of 0x08
// Boss panel 148 ("0x%08X" combo boxes and one check box).
inline constexpr PanelControl kBossX4{kBossPanel, 1088};
inline constexpr PanelControl kBossX8{kBossPanel, 1082};
inline constexpr PanelControl kBossXC{kBossPanel, 1084};
inline constexpr PanelControl kBossSuperAbility{kBossPanel, 1093};  // check box, 0x10
inline constexpr PanelControl kBossX1C{kBossPanel, 1090};
// Special item panel 149.
inline constexpr PanelControl kSpcobjSerial{kSpcobjPanel, 1089};       // edit: "%u" of 0x04
inline constexpr PanelControl kSpcobjCanReappear{kSpcobjPanel, 1090};  // check box, 0x0C

}  // namespace quillmere
