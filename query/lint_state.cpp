/*
 * Holds the findings of a stage in separate parts and renews only the parts a change touches.
 * Follow updates the code counts, the box bands and the settings at once, but only notes which
 * records were written over. Settle then checks those records and recounts where each part begins,
 * and operator[] uses these places to find a finding by number without one merged list. So the
 * order of calls is construct, Follow for each change, Settle, then read. The banks' and layers'
 * findings are made once, in the constructor, and no change renews them.
 */
#include "query/lint_state.h"

#include "query/lint_parts.h"

#include <algorithm>
#include <tuple>
#include <utility>
#include <variant>

namespace quillmere {

namespace {

// More records written over than this between two askings are checked as a whole kind.
constexpr std::size_t kMostReplaced = 16;

// The order of the cells' findings: row by row from the bottom, then by rule.
std::tuple<uint32_t, uint32_t, int> CellKey(const Finding& f) {
  // The finding must point at a cell: std::get throws when the place holds another alternative.
  const auto& place = std::get<CellPlace>(f.place);
  return std::tuple(place.row, place.column, static_cast<int>(f.rule));
}

}  // namespace

// Settle must still run before the first read, since the places of the parts are not counted here.
// CountCodes comes before MakeCodeFindings, which reads its counts, and band_rows_ must be set
// before LintBand uses it.
LintState::LintState(const Stage& stage, uint64_t band_cells) {
  for (int kind = 0; kind < kObjectKindCount; ++kind) {
    objects_[static_cast<std::size_t>(kind)] = LintObjectKind(stage, static_cast<ObjectTab>(kind));
  }
  CountCodes(stage);
  MakeCodeFindings(stage);
  // At 4096 cells, a map 100 cells wide gets bands of 40 rows, and one wider than 4096 gets bands
  // of a single row. The inner maximum keeps a width of 0 from dividing by zero.
  band_rows_ = static_cast<uint32_t>(
      std::max<uint64_t>(1, band_cells / std::max<uint64_t>(1, stage.map_width)));
  // Rounded up, so a shorter last band counts: 90 rows in bands of 40 give (90 + 39) / 40 = 3
  // bands.
  bands_.resize((uint64_t{stage.map_height} + band_rows_ - 1) / band_rows_);
  for (std::size_t b = 0; b < bands_.size(); ++b) LintBand(stage, b);
  band_starts_.assign(bands_.size() + 1, 0);
  stale_band_ = 0;
  banks_and_layers_ = LintBanksAndLayers(stage);
  settings_ = LintStageSettings(stage);
}

// Only codes without a name are counted, as only they give findings. The counts are added to
// codes_ without clearing it, so this suits only the fresh state of the constructor.
void LintState::CountCodes(const Stage& stage) {
  const std::size_t end = MapCellCount(stage);
  const std::span<const CellCodeField> fields = CellCodeFields();
  for (std::size_t i = 0; i < end; ++i) {
    const uint32_t word = (*stage.map_cells)[i];
    for (std::size_t l = 0; l < fields.size(); ++l) {
      const auto code = static_cast<uint8_t>(word >> fields[l].shift);
      if (fields[l].named[code]) continue;
      CodeCount& c = codes_[l][code];
      // Cells are visited in rising order, so the cell that raises the count from 0 is the first
      // holder.
      if (c.count++ == 0) c.first = i;
    }
  }
}

void LintState::FollowMapWords(const Stage& stage, const std::vector<CellWord>& words,
                               bool undone) {
  // Leaves the code findings as they are when the change rewrote no map word.
  if (words.empty()) return;
  const std::size_t end = MapCellCount(stage);
  const std::span<const CellCodeField> fields = CellCodeFields();
  const uint64_t width = stage.map_width;
  // For each code whose count changed: its count before, and the least cell that came to hold it.
  struct Touched {
    bool touched = false;
    std::size_t count_before = 0;
    std::optional<std::size_t> least;
  };
  std::array<std::array<Touched, 256>, kCellCodeFieldCount> touched{};
  // Must be called before the count is altered: it keeps the count from before the whole change,
  // however often the code is met afterwards.
  const auto touch = [&](std::size_t l, uint8_t code) -> Touched& {
    Touched& t = touched[l][code];
    if (!t.touched) {
      t.touched = true;
      t.count_before = codes_[l][code].count;
    }
    return t;
  };
  for (const CellWord& word : words) {
    const uint64_t index = uint64_t{word.row} * width + word.column;
    // Words outside the cells the lint reads were never counted, so they must not alter the counts
    // either.
    if (word.column >= width || index >= end) continue;
    // Taking a change back turns it round: the cell held after and now holds before.
    const uint32_t was = undone ? word.after : word.before;
    const uint32_t now = undone ? word.before : word.after;
    for (std::size_t l = 0; l < fields.size(); ++l) {
      const auto old_code = static_cast<uint8_t>(was >> fields[l].shift);
      const auto new_code = static_cast<uint8_t>(now >> fields[l].shift);
      // The word may differ in another field only, which leaves this field's count alone.
      if (old_code == new_code) continue;
      if (!fields[l].named[old_code]) {
        touch(l, old_code);
        --codes_[l][old_code].count;
      }
      if (!fields[l].named[new_code]) {
        Touched& t = touch(l, new_code);
        ++codes_[l][new_code].count;
        if (!t.least || index < *t.least) t.least = static_cast<std::size_t>(index);
      }
    }
  }
  const std::vector<uint32_t>& cells = *stage.map_cells;
  for (std::size_t l = 0; l < fields.size(); ++l) {
    for (uint32_t code = 0; code < 256; ++code) {
      const Touched& t = touched[l][code];
      CodeCount& c = codes_[l][code];
      // A code nobody holds any more keeps an outdated first, which is not read while its count is
      // 0.
      if (!t.touched || c.count == 0) continue;
      // Every cell that came to hold the code is known; any other holder lies at the old first
      // cell or after it, so the search from there ends at the first holder or at the least new
      // one.
      std::size_t first = t.least.value_or(end);
      // With no holder before the change, c.first means nothing and the least new cell is the
      // answer. Otherwise, say the old first was cell 10, now rewritten, the next old holder is
      // cell 25 and the least new one is 18: the search runs from 10, stops at 18, and 18 is kept.
      if (t.count_before > 0) {
        std::size_t i = c.first;
        while (i < first && static_cast<uint8_t>(cells[i] >> fields[l].shift) != code) ++i;
        first = std::min(first, i);
      }
      c.first = first;
    }
  }
  MakeCodeFindings(stage);
}

// The list is rebuilt whole, so code_places_ no longer fits it until the next Settle.
void LintState::MakeCodeFindings(const Stage& stage) {
  code_findings_.clear();
  CellCodeFindings(
      stage,
      [this](std::size_t l, uint32_t code) {
        const CodeCount& c = codes_[l][code];
        return std::pair(c.count, c.first);
      },
      code_findings_);
}

// The last band may be shorter, so its top is held to the map's height. The sums are made in 64
// bits so that they cannot wrap.
void LintState::LintBand(const Stage& stage, std::size_t band) {
  const uint64_t bottom = uint64_t{band} * band_rows_;
  const uint64_t top = std::min<uint64_t>(bottom + band_rows_, stage.map_height);
  bands_[band] = LintBoxRows(stage, static_cast<uint32_t>(bottom), static_cast<uint32_t>(top));
}

void LintState::FollowBoxRows(const Stage& stage, const std::vector<CellWord>& words) {
  if (words.empty()) return;
  std::size_t first = bands_.size();
  std::size_t last = 0;
  for (const CellWord& word : words) {
    const std::size_t band = word.row / band_rows_;
    if (band >= bands_.size()) continue;
    first = std::min(first, band);
    last = std::max(last, band);
  }
  // The bands between the least and the greatest one touched are checked again as well. When no
  // word fell in a band, first is still bands_.size() and the loop does not run.
  for (std::size_t band = first; band <= last && band < bands_.size(); ++band) {
    LintBand(stage, band);
  }
  // Where a band begins depends on the sizes of the bands before it, so all starts after the first
  // changed band must be counted again.
  stale_band_ = std::min(stale_band_, first);
}

// The stage must already show the change, since the box rows, code searches and settings are read
// from it here. A change of a type not named below alters no findings.
void LintState::Follow(const Stage& stage, const StageChange& change, bool undone) {
  settled_ = false;
  std::visit(
      [&](const auto& c) {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          // Only the map's words and the box grid's are linted cell by cell.
          FollowMapWords(stage, c.words[0], undone);
          // The direction does not matter here, as the rows are linted from the stage as it
          // stands.
          FollowBoxRows(stage, c.words[4]);
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          Replaced& r = replaced_[static_cast<std::size_t>(ObjectKindOf(c.after))];
          if (r.whole_kind) return;
          // The seventeenth record written over drops the list and marks the whole kind instead.
          if (r.indexes.size() == kMostReplaced) {
            r = Replaced::WholeKind();
            return;
          }
          r.indexes.push_back(c.index);
          // What the record held before this step, which for a step taken back is the change's
          // after.
          r.former.push_back(undone ? c.after : c.before);
        } else if constexpr (std::is_same_v<C, ObjectAppended> ||
                             std::is_same_v<C, ObjectRemoved>) {
          replaced_[static_cast<std::size_t>(ObjectKindOf(c.record))] = Replaced::WholeKind();
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          // A kind that is not an object kind has no slot in replaced_.
          if (IsObjectKind(c.kind)) {
            replaced_[static_cast<std::size_t>(c.kind)] = Replaced::WholeKind();
          }
        } else if constexpr (std::is_same_v<C, SettingsChanged>) {
          settings_ = LintStageSettings(stage);
        }
      },
      change);
}

void LintState::SettleRecords(const Stage& stage, ObjectTab kind) {
  Replaced& r = replaced_[static_cast<std::size_t>(kind)];
  std::vector<Finding>& found = objects_[static_cast<std::size_t>(kind)];
  if (r.whole_kind) {
    found = LintObjectKind(stage, kind);
    r = Replaced{};
    return;
  }
  if (r.indexes.empty()) return;
  VisitObjectKind(kind, 0, [&](auto k) {
    using Record = typename decltype(k)::Record;
    const RecordArray<Record>& records = *k.ArrayOf(stage);
    // What the records replaced held and hold: the records equal to one of them are the only ones
    // whose duplicate's finding can have changed.
    std::vector<Record> values;
    // Values are kept distinct, so a record equals at most one of them and the search below can
    // stop at its first hit.
    const auto add = [&](const Record& value) {
      if (std::find(values.begin(), values.end(), value) == values.end()) values.push_back(value);
    };
    for (const ObjectRecord& former : r.former) add(std::get<Record>(former));
    for (const std::size_t i : r.indexes) {
      if (i < records.size()) add(records[i]);
    }
    // For each value, the indexes of the records holding it now, in rising order; the front one is
    // the first of its duplicates.
    std::vector<std::vector<std::size_t>> equal(values.size());
    for (std::size_t j = 0; j < records.size(); ++j) {
      const Record& record = records[j];
      for (std::size_t v = 0; v < values.size(); ++v) {
        // The position first: most records differ there.
        if (record.x == values[v].x && record.y == values[v].y && record == values[v]) {
          equal[v].push_back(j);
          break;
        }
      }
    }
    std::vector<std::size_t> again(r.indexes.begin(), r.indexes.end());
    for (const std::vector<std::size_t>& indexes : equal) {
      again.insert(again.end(), indexes.begin(), indexes.end());
    }
    // Sorted and without repeats, as the merge and the binary search below need.
    std::sort(again.begin(), again.end());
    again.erase(std::unique(again.begin(), again.end()), again.end());
    std::vector<Finding> fresh;
    for (const std::size_t i : again) {
      std::optional<std::size_t> first;
      if (i < records.size()) {
        const auto v = std::find(values.begin(), values.end(), records[i]) - values.begin();
        // Say records 2, 5 and 9 were equal and 2 was rewritten: its former value now has 5 and 9,
        // so 5 is checked as the first and 9 as a duplicate of 5. The first record is given its
        // own index, which is not an earlier one.
        first = equal[static_cast<std::size_t>(v)].front();
      }
      const std::vector<Finding> own = LintObjectRecord(stage, kind, i, first);
      fresh.insert(fresh.end(), own.begin(), own.end());
    }
    // The findings of the records checked again in place of their old ones, in record order.
    const auto index_of = [](const Finding& f) { return std::get<ObjectPlace>(f.place).index; };
    std::vector<Finding> merged;
    merged.reserve(found.size() + fresh.size());
    auto next = fresh.begin();
    for (const Finding& f : found) {
      const std::size_t i = index_of(f);
      while (next != fresh.end() && index_of(*next) < i) merged.push_back(*next++);
      // Old findings of a record checked again are dropped, even when the new check found nothing
      // for it.
      if (!std::binary_search(again.begin(), again.end(), i)) merged.push_back(f);
    }
    merged.insert(merged.end(), next, fresh.end());
    found = std::move(merged);
    return 0;
  });
  r = Replaced{};
}

void LintState::Settle(const Stage& stage) {
  if (settled_) return;
  settled_ = true;
  for (int kind = 0; kind < kObjectKindCount; ++kind) {
    SettleRecords(stage, static_cast<ObjectTab>(kind));
  }
  // The start of the first stale band is still right, so counting goes on from it. Bands with 3, 0
  // and 2 findings get the starts 0, 3, 3 and 5.
  if (stale_band_ < bands_.size()) {
    for (std::size_t b = stale_band_; b < bands_.size(); ++b) {
      band_starts_[b + 1] = band_starts_[b] + bands_[b].size();
    }
    stale_band_ = bands_.size();
  }
  // Where each cell-code finding falls among the box findings: before those of a later key.
  code_places_.resize(code_findings_.size());
  for (std::size_t j = 0; j < code_findings_.size(); ++j) {
    const auto key = CellKey(code_findings_[j]);
    // A row above the last band maps to the closing entry of band_starts_, which puts the finding
    // after all box findings.
    const std::size_t band = std::min<std::size_t>(
        std::get<CellPlace>(code_findings_[j].place).row / band_rows_, bands_.size());
    std::size_t place = band_starts_[band];
    if (band < bands_.size()) {
      const std::vector<Finding>& in = bands_[band];
      place += static_cast<std::size_t>(
          std::lower_bound(in.begin(), in.end(), key,
                           [](const Finding& f, const auto& k) { return CellKey(f) < k; }) -
          in.begin());
    }
    // The j code findings before this one also take places: after 4 box findings, the third code
    // finding (j = 2) lies at place 6. The places therefore rise strictly, and operator[] can
    // search them.
    code_places_[j] = place + j;  // its place among all the cells' findings
  }
  std::size_t total = 0;
  for (std::size_t k = 0; k < objects_.size(); ++k) {
    part_starts_[k] = total;
    total += objects_[k].size();
  }
  part_starts_[kCellsPart] = total;
  total += code_findings_.size() + band_starts_.back();
  part_starts_[kCellsPart + 1] = total;
  total += banks_and_layers_.size();
  part_starts_[kCellsPart + 2] = total;
  total += settings_.size();
  size_ = total;
}

// Requires a settled state and i below size(); neither is checked.
const Finding& LintState::operator[](std::size_t i) const {
  for (std::size_t k = 0; k < objects_.size(); ++k) {
    // Kinds without findings are passed over, since their end equals their start.
    if (i < part_starts_[k] + objects_[k].size()) return objects_[k][i - part_starts_[k]];
  }
  if (i < part_starts_[kCellsPart + 1]) {
    const std::size_t n = i - part_starts_[kCellsPart];
    // The cell-code findings before place n, and whether one lies at it.
    const auto code = std::lower_bound(code_places_.begin(), code_places_.end(), n);
    const auto codes_before = static_cast<std::size_t>(code - code_places_.begin());
    if (code != code_places_.end() && *code == n) return code_findings_[codes_before];
    // Leaving out the code findings gives the place among the box findings: with code findings at
    // places 1 and 4, place 3 is box finding 2.
    const std::size_t box = n - codes_before;
    // The last band starting at or before box is taken, which skips empty bands: with the starts
    // 0, 3, 3 and 5, box 3 falls in band 2, at offset 0.
    const auto band = std::upper_bound(band_starts_.begin(), band_starts_.end(), box) - 1;
    const auto b = static_cast<std::size_t>(band - band_starts_.begin());
    return bands_[b][box - *band];
  }
  if (i < part_starts_[kCellsPart + 2]) return banks_and_layers_[i - part_starts_[kCellsPart + 1]];
  return settings_[i - part_starts_[kCellsPart + 2]];
}

std::vector<Finding> LintState::All() const {
  std::vector<Finding> all;
  all.reserve(size_);
  for (std::size_t i = 0; i < size_; ++i) all.push_back((*this)[i]);
  return all;
}

}  // namespace quillmere
