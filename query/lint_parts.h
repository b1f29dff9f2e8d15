// The lint in parts, as LintStage runs them, for a lint kept in step with a stage's changes
// (lint_state.h): each part gives the findings of one part of the stage in the stage's order, the
// same findings LintStage gives there.
#pragma once

#include "document/object_kinds.h"
#include "document/stage.h"
#include "query/lint.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace quillmere {

// The fields of a map word whose codes the lint looks up: shape, terrain kind and material.
struct CellCodeField {
  const char* name;             // the cell field's name, as a finding points at it
  int shift;                    // where its 8 bits lie in the map word
  std::array<bool, 256> named;  // whether each code has a name
};
inline constexpr std::size_t kCellCodeFieldCount = 3;
std::span<const CellCodeField> CellCodeFields();

// The map's cells the lint reads: map_width x map_height, or fewer where the grid is shorter.
std::size_t MapCellCount(const Stage& stage);

// The findings of the records of one kind (none for another tab).
std::vector<Finding> LintObjectKind(const Stage& stage, ObjectTab kind);

// The findings of record index of a kind, as LintStage gives them: its own, and when first_equal
// names an earlier record equal to it, its duplicate's.
std::vector<Finding> LintObjectRecord(const Stage& stage, ObjectTab kind, std::size_t index,
                                      std::optional<std::size_t> first_equal);

// The box findings of the map's rows [bottom, top), row by row from the bottom.
std::vector<Finding> LintBoxRows(const Stage& stage, uint32_t bottom, uint32_t top);

// The cell-code findings from the count of the cells holding each code of each field and the
// first of them (a cell index), which seen gives for (field, code): one finding for each code
// some cell holds, in the order of their first cells, then of the fields; added to findings.
void CellCodeFindings(
    const Stage& stage,
    const std::function<std::pair<std::size_t, std::size_t>(std::size_t, uint32_t)>& seen,
    std::vector<Finding>& findings);

// The findings of the banks and the layers, and those of the settings.
std::vector<Finding> LintBanksAndLayers(const Stage& stage);
std::vector<Finding> LintStageSettings(const Stage& stage);

}  // namespace quillmere
