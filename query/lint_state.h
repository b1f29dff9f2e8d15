// The lint kept in step with a stage's changes: made once from a stage, then told of each change
// made to it (or taken back), after which it checks again only what the change can have altered:
// the rows of the box grid it rewrote, the counts of the map codes it rewrote, the kind of the
// records it changed, the settings. Its findings are always those LintStage gives for the stage
// as it stands.
#pragma once

#include "document/stage.h"
#include "objects/stage_change.h"
#include "query/lint.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace quillmere {

class LintState {
 public:
  // Lints the whole stage.
  explicit LintState(const Stage& stage);

  // After change was made to stage (taken back when undone), which shows it now. The changes of
  // one step are told one by one, each on the stage as it left it.
  void Follow(const Stage& stage, const StageChange& change, bool undone);

  // Every finding, in LintStage's order; gathered from the parts when first asked for after a
  // change.
  const std::vector<Finding>& findings() const;

 private:
  struct CodeCount {
    std::size_t count = 0;
    std::size_t first = 0;  // the first cell index holding the code, while count > 0
  };
  void CountCodes(const Stage& stage);
  void FollowMapWords(const Stage& stage, const std::vector<CellWord>& words, bool undone);
  void MakeCodeFindings(const Stage& stage);
  void FollowBoxRows(const Stage& stage, const std::vector<CellWord>& words);

  std::array<std::vector<Finding>, kObjectKindCount> objects_;
  std::array<std::array<CodeCount, 256>, 3> codes_{};
  std::vector<Finding> code_findings_;  // made from codes_
  std::vector<Finding> boxes_;          // by row, then column
  std::vector<Finding> banks_and_layers_;
  std::vector<Finding> settings_;
  mutable std::optional<std::vector<Finding>> all_;
};

}  // namespace quillmere
