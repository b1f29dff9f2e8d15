// The lint: checks of a stage that a modder wants before the game meets it, one table of rules
// (lint_rules.h), findings as data that point at an object, a cell, a bank, a layer or a setting,
// and repairs as the changes the window applies (a position clamped into the map, an exact
// duplicate deleted), or applied at once for the command line.
#pragma once

#include "document/object_kinds.h"
#include "document/stage.h"
#include "objects/stage_change.h"
#include "query/lint_rules.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace quillmere {

// Where a finding points.
struct ObjectPlace {
  ObjectTab kind = kTabFoe;  // 0..4
  std::size_t index = 0;
  const char* field = nullptr;  // the record field at fault (its JSON name), or none for the whole

  bool operator==(const ObjectPlace&) const = default;
};
struct CellPlace {
  uint32_t column = 0;
  uint32_t row = 0;             // from the bottom
  const char* field = nullptr;  // the cell field at fault ("material"), or none

  bool operator==(const CellPlace&) const = default;
};
struct BankPlace {
  int bank = 0;                   // 0..15
  std::optional<uint32_t> entry;  // a data entry of the bank, or the bank's block
  uint32_t column = 0;            // the entry's cell
  uint32_t row = 0;

  bool operator==(const BankPlace&) const = default;
};
struct LayerPlace {
  Grid grid = Grid::kSubMap0;

  bool operator==(const LayerPlace&) const = default;
};
enum class StageSetting { kBackgroundId, kGraphicSet, kBgmName };
struct SettingPlace {
  StageSetting setting = StageSetting::kBackgroundId;

  bool operator==(const SettingPlace&) const = default;
};
using FindingPlace = std::variant<ObjectPlace, CellPlace, BankPlace, LayerPlace, SettingPlace>;

// One finding: the rule, where it points, and the numbers its message names ({0} to {3}).
struct Finding {
  LintRuleId rule = LintRuleId::kObjectOutsideMap;
  FindingPlace place;
  std::array<int64_t, 4> facts{};

  bool operator==(const Finding&) const = default;
};

// Every finding of the stage, in the stage's order: the objects kind by kind in tab order and
// record by record, the map's cells row by row from the bottom, the banks with their entries, the
// layers, the settings; the findings of one object or cell in the order of the rules. Cells whose
// code has no name are one finding per cell field and code, at the first such cell (the facts
// count them); every other finding is one object, cell, bank entry, bank, layer or setting.
std::vector<Finding> LintStage(const Stage& stage);

// Where a finding points, as the JSON form and the diff name it: "foes[3]", "foes[3].kind",
// "cells(4,0).material", "section3.banks[2].entries[5]", "section3.banks[2]", "submaps[1]",
// "epmap", "submap_group.background_id", "submap_group.graphic_set", "bgm_name".
std::string PlaceText(const FindingPlace& place);

// The finding's message in a language, from its rule's format (lint_rules.h).
std::string FindingMessage(const Finding& finding, LintLanguage language);

// Whether the finding has a repair: its rule has one and, for a position, the map has a cell.
bool IsRepairable(const Stage& stage, const Finding& finding);

// The changes that repair the given findings (those that have a repair; the others are passed
// over) on the stage they were found on, to be applied in order as one step: each position outside
// the map clamped to the nearest pixel inside it (an ObjectReplaced), then each exact duplicate
// deleted (an ObjectRemoved), the highest index first so that every index still names its record.
// Findings that no longer fit the stage (a record changed or gone since) are passed over.
std::vector<StageChange> RepairChanges(const Stage& stage, std::span<const Finding> findings);

// Repairs every repairable finding of the stage and lints it again until none is left (a clamp can
// make two records the same); the number of changes made. The findings repaired, as they were
// found, are added to repaired when it is given.
std::size_t RepairStage(Stage& stage, std::vector<Finding>* repaired = nullptr);

}  // namespace quillmere
