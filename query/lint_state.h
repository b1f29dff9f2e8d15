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
  // Lints the whole stage. The box findings are kept in bands of rows of about band_cells cells,
  // each checked again whole when a change rewrites a box in it.
  explicit LintState(const Stage& stage, uint64_t band_cells = 4096);

  // After change was made to stage (taken back when undone), which shows it now. The changes of
  // one step are told one by one, each on the stage as it left it.
  void Follow(const Stage& stage, const StageChange& change, bool undone);

  // Brings the findings up to the stage the changes were told of: the records written over since
  // last settled are checked now (the records equal to what they held or hold with them), and the
  // places of the parts are counted again. The findings are read only after it.
  void Settle(const Stage& stage);

  // The findings as settled last, in LintStage's order, by place.
  std::size_t size() const { return size_; }
  const Finding& operator[](std::size_t i) const;
  // Every finding, copied out.
  std::vector<Finding> All() const;

 private:
  struct CodeCount {
    std::size_t count = 0;
    std::size_t first = 0;  // the first cell index holding the code, while count > 0
  };
  void CountCodes(const Stage& stage);
  void FollowMapWords(const Stage& stage, const std::vector<CellWord>& words, bool undone);
  void MakeCodeFindings(const Stage& stage);
  // The findings of the records replaced since last asked, and of the records equal to what they
  // held or hold, checked again; the whole kind when many were replaced or records came or went.
  void SettleRecords(const Stage& stage, ObjectTab kind);
  void FollowBoxRows(const Stage& stage, const std::vector<CellWord>& words);
  void LintBand(const Stage& stage, std::size_t band);

  // The records written over since the findings were last asked for, by kind.
  struct Replaced {
    bool whole_kind = false;
    std::vector<std::size_t> indexes;
    std::vector<ObjectRecord> former;  // what each held before

    static Replaced WholeKind() {
      Replaced r;
      r.whole_kind = true;
      return r;
    }
  };
  std::array<std::vector<Finding>, kObjectKindCount> objects_;
  std::array<Replaced, kObjectKindCount> replaced_;
  std::array<std::array<CodeCount, 256>, 3> codes_{};
  std::vector<Finding> code_findings_;  // made from codes_
  // The box findings by bands of band_rows_ rows from the bottom, and where each band's begin
  // among them all (the last entry: their count), counted again from stale_band_ on.
  uint32_t band_rows_ = 1;
  std::vector<std::vector<Finding>> bands_;
  std::vector<std::size_t> band_starts_;
  std::size_t stale_band_ = 0;
  // Each cell-code finding's place among the cells' findings.
  std::vector<std::size_t> code_places_;
  // Where the parts begin: the kinds' findings, the cells', the banks' and layers', the settings'.
  static constexpr std::size_t kCellsPart = kObjectKindCount;
  std::array<std::size_t, kObjectKindCount + 3> part_starts_{};
  std::size_t size_ = 0;
  bool settled_ = false;  // nothing was told since the last Settle
  std::vector<Finding> banks_and_layers_;
  std::vector<Finding> settings_;
};

}  // namespace quillmere
