/*
 * Keeps, for a stage known only by its sizes, a log of cell writes and a lazily built reference
 * list for each record kind, and reduces them to a net change on request. Changes enter one at a
 * time, or as a single earlier net change that must come first; both ways check everything before
 * storing anything. Net leaves the fold as it was, so more can be added afterwards. ChangesFromNet
 * goes the other way: it compares a net change with a real stage and produces ordinary edits,
 * stopping at the first mismatch.
 */
#include "journal/change_fold.h"

#include "document/text_format.h"
#include "journal/journal_error.h"
#include "objects/object_edits.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <type_traits>
#include <utility>
#include <variant>

namespace quillmere {

namespace {

// The position in this array is the grid index g used for facts_.grid_cells, cells_,
// NetChange::cells, CellsChange::words and kGridNames. FactsOf lists its sizes in the same order,
// so a reordering has to be made in all of them.
constexpr std::array<Grid, 5> kGrids = {Grid::kMap, Grid::kSubMap0, Grid::kSubMap1, Grid::kSubMap2,
                                        Grid::kEpMap};
constexpr std::array<const char*, 5> kGridNames = {"map", "SubMap 0", "SubMap 1", "SubMap 2",
                                                   "EpMap"};

template <typename Array>
std::optional<uint32_t> SizeOf(const std::optional<Array>& array) {
  // An absent array and one too long for 32 bits give the same result, so FactsOf refuses both
  // with one test.
  if (!array || array->size() > std::numeric_limits<uint32_t>::max()) return std::nullopt;
  return static_cast<uint32_t>(array->size());
}

template <typename Array>
uint64_t BytesOf(const std::optional<Array>& array) {
  // The multiplication is done in 64 bits; an absent array counts as 0 bytes.
  return array ? uint64_t{sizeof(typename Array::value_type)} * array->size() : 0;
}

}  // namespace

uint64_t DecodedBytes(const Stage& stage) {
  uint64_t bytes = BytesOf(stage.map_cells) + BytesOf(stage.epmap_cells) + BytesOf(stage.bosses) +
                   BytesOf(stage.spcobjs) + BytesOf(stage.subsection3) + BytesOf(stage.foes) +
                   BytesOf(stage.eps) + BytesOf(stage.supplies);
  for (const SubMap& submap : stage.submaps) bytes += BytesOf(submap.cells);
  for (const auto& data : stage.bank_data) bytes += BytesOf(data);
  for (const auto& items : stage.obj2_items) bytes += BytesOf(items);
  if (stage.bgm_name) bytes += stage.bgm_name->size();
  return bytes;
}

std::optional<StageFacts> FactsOf(const Stage& stage) {
  StageFacts facts;
  facts.map_width = stage.map_width;
  facts.map_height = stage.map_height;
  const std::array<std::optional<uint32_t>, 5> grids = {
      SizeOf(stage.map_cells), SizeOf(stage.submaps[0].cells), SizeOf(stage.submaps[1].cells),
      SizeOf(stage.submaps[2].cells), SizeOf(stage.epmap_cells)};
  for (std::size_t g = 0; g < grids.size(); ++g) {
    if (!grids[g]) return std::nullopt;
    facts.grid_cells[g] = *grids[g];
  }
  // A return inside the lambda would leave only the lambda, so an absent or oversized array is
  // recorded in this flag and acted on after all kinds are visited.
  bool present = true;
  ForEachObjectKind([&](auto kind) {
    const std::optional<uint32_t> count = SizeOf(decltype(kind)::ArrayOf(stage));
    if (!count) present = false;
    facts.records[static_cast<std::size_t>(kind.tab)] = count.value_or(0);
  });
  if (!present) return std::nullopt;
  facts.decoded_bytes = DecodedBytes(stage);
  return facts;
}

// Looks at the contents, not at the changes count: an edit and its undo give changes == 2 and
// still an empty net change. A kind with an engaged but empty piece list is not empty, since it
// means that all its records were removed.
bool NetChange::empty() const {
  for (const auto& grid : cells) {
    if (!grid.empty()) return false;
  }
  for (const auto& kind : records) {
    if (kind) return false;
  }
  return !settings.has_value();
}

ChangeFold::ChangeFold(const StageFacts& facts) : facts_(facts) {}

std::optional<uint32_t> ChangeFold::CellIndex(std::size_t grid, uint32_t column,
                                              uint32_t row) const {
  // The column needs its own test: with a width of 4, column 5 of row 0 would otherwise pass as
  // index 5, which is column 1 of row 1. The product is taken in 64 bits so that it cannot wrap,
  // and the index is also held to the grid's own size, which may be less than width x height.
  if (column >= facts_.map_width || row >= facts_.map_height) return std::nullopt;
  const uint64_t index = uint64_t{facts_.map_width} * row + column;
  if (index >= facts_.grid_cells[grid]) return std::nullopt;
  return static_cast<uint32_t>(index);
}

// A kind gets its list only when first changed, so an untouched kind costs nothing and Net can
// skip it. The list starts as the identity: with 3 records it is 0, 1, 2. Callers check the change
// first, because a kind touched here stays touched.
ChangeFold::KindState& ChangeFold::Touch(ObjectTab tab) {
  std::optional<KindState>& kind = kinds_[static_cast<std::size_t>(tab)];
  if (!kind) {
    kind.emplace();
    // Block by block, as the reader fills a stage's records: a record at a time costs far more.
    const uint32_t count = facts_.records[static_cast<std::size_t>(tab)];
    for (uint32_t begin = 0; begin < count;) {
      const auto n = static_cast<uint32_t>(
          std::min<std::size_t>(count - begin, RecordArray<int64_t>::kBlockCapacity));
      std::vector<int64_t> block(n);
      std::iota(block.begin(), block.end(), int64_t{begin});
      kind->refs.AppendBlock(std::move(block));
      begin += n;
    }
  }
  return *kind;
}

std::size_t ChangeFold::CountOf(ObjectTab tab) const {
  const std::optional<KindState>& kind = kinds_[static_cast<std::size_t>(tab)];
  // Reads the count without building the list, so a change that is then refused leaves no trace.
  return kind ? kind->refs.size() : facts_.records[static_cast<std::size_t>(tab)];
}

void ChangeFold::Note(int64_t time_ns) {
  // Relies on being called before changes_ is incremented; otherwise the first time would never be
  // taken.
  if (changes_ == 0) first_ns_ = time_ns;
  last_ns_ = time_ns;
}

bool ChangeFold::Add(const StageChange& change, JournalAction action, int64_t time_ns) {
  const bool undo = action == JournalAction::kUndo;
  // Each branch checks the whole change before it adds any of it.
  const bool fits = std::visit(
      [&](const auto& c) -> bool {
        using C = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<C, CellsChange>) {
          // The indexes of all grids are worked out in a first pass, so a bad cell in the last
          // grid still leaves every log untouched.
          std::array<std::vector<uint32_t>, 5> indexes;
          for (std::size_t g = 0; g < kGrids.size(); ++g) {
            indexes[g].reserve(c.words[g].size());
            for (const CellWord& word : c.words[g]) {
              const std::optional<uint32_t> index = CellIndex(g, word.column, word.row);
              if (!index) return false;
              indexes[g].push_back(*index);
            }
          }
          for (std::size_t g = 0; g < kGrids.size(); ++g) {
            const std::vector<CellWord>& words = c.words[g];
            std::vector<CellEntry>& log = cells_[g];
            log.reserve(log.size() + words.size());
            if (undo) {
              // Undo writes the words back last first.
              for (std::size_t i = words.size(); i-- > 0;) {
                // Before and after trade places as well as the order: if one change wrote a cell 1
                // to 2 and then 2 to 3, its undo logs 3 to 2 and then 2 to 1, and the chain ends
                // at 1.
                log.push_back(CellEntry{indexes[g][i], words[i].after, words[i].before});
              }
            } else {
              for (std::size_t i = 0; i < words.size(); ++i) {
                log.push_back(CellEntry{indexes[g][i], words[i].before, words[i].after});
              }
            }
          }
          return true;
        } else if constexpr (std::is_same_v<C, ObjectReplaced>) {
          const ObjectTab tab = ObjectKindOf(c.before);
          if (ObjectKindOf(c.after) != tab || c.index >= CountOf(tab)) return false;
          KindState& kind = Touch(tab);
          kind.own.push_back(undo ? c.before : c.after);
          // The size is taken after the push, so the first own record is -1, the second -2. Zero
          // is never produced here, as it means record 0 of the first stage. An own record that is
          // later replaced or removed stays in own, unreferenced, so that the other references
          // keep their meaning.
          kind.refs[c.index] = -static_cast<int64_t>(kind.own.size());
          return true;
        } else if constexpr (std::is_same_v<C, ObjectAppended> ||
                             std::is_same_v<C, ObjectRemoved>) {
          const ObjectTab tab = ObjectKindOf(c.record);
          bool inserts = std::is_same_v<C, ObjectAppended>;
          if constexpr (std::is_same_v<C, ObjectAppended>) {
            // The journal is kept for stages read from files, whose arrays are all present.
            if (c.array_was_absent) return false;
          }
          // Undoing an append removes the record and undoing a removal puts it back at the same
          // index, so one flag covers all four cases.
          if (undo) inserts = !inserts;
          const std::size_t count = CountOf(tab);
          // An insertion may go at index == count, which is the end; a removal needs an existing
          // record.
          if (inserts ? c.index > count : c.index >= count) return false;
          // Touch must come before the iterator is taken, as it may be what fills the list.
          KindState& kind = Touch(tab);
          const auto at = kind.refs.begin() + static_cast<std::ptrdiff_t>(c.index);
          if (inserts) {
            kind.own.push_back(c.record);
            kind.refs.insert(at, -static_cast<int64_t>(kind.own.size()));
          } else {
            kind.refs.erase(at);
          }
          return true;
        } else if constexpr (std::is_same_v<C, ObjectsSwapped>) {
          if (!IsObjectKind(c.kind)) return false;
          const std::size_t count = CountOf(c.kind);
          // The count < 2 test comes first because count - 2 is unsigned and would wrap to a huge
          // value for 0 or 1 records.
          if (count < 2 || c.first > count - 2) return false;
          KindState& kind = Touch(c.kind);
          std::swap(kind.refs[c.first], kind.refs[c.first + 1]);
          return true;
        } else {
          static_assert(std::is_same_v<C, SettingsChanged>);
          // Only the first settings change sets the starting values, while each one overwrites the
          // final values; what lies between is dropped.
          if (!settings_before_) settings_before_ = undo ? c.after : c.before;
          settings_after_ = undo ? c.before : c.after;
          return true;
        }
      },
      change);
  if (!fits) return false;
  Note(time_ns);
  ++changes_;
  return true;
}

bool ChangeFold::Add(const NetChange& net) {
  if (changes_ != 0) return false;
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    // A usable cell must lie both in the grid and on the map, so the smaller of the two sizes is
    // the limit, as in CellIndex.
    const uint64_t cells =
        std::min<uint64_t>(facts_.grid_cells[g], uint64_t{facts_.map_width} * facts_.map_height);
    for (const NetCell& cell : net.cells[g]) {
      if (cell.index >= cells) return false;
    }
  }
  for (std::size_t t = 0; t < net.records.size(); ++t) {
    if (!net.records[t]) continue;
    uint64_t base = 0;
    for (const NetPiece& piece : *net.records[t]) {
      if (piece.literal) {
        // The alternative held by the record variant has to match the kind's position t, or a
        // record of one kind would end up in another kind's list.
        if (piece.literal->index() != t) return false;
      } else {
        if (uint64_t{piece.base_begin} + piece.base_count > facts_.records[t]) return false;
        // Records are moved and removed, never copied: a first stage's record is there once at
        // most, which also bounds what a damaged journal can make the fold hold.
        base += piece.base_count;
        if (base > facts_.records[t]) return false;
      }
    }
  }
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    for (const NetCell& cell : net.cells[g]) {
      cells_[g].push_back(CellEntry{cell.index, cell.before, cell.after});
    }
  }
  for (std::size_t t = 0; t < net.records.size(); ++t) {
    if (!net.records[t]) continue;
    // The pieces describe the kind's whole final list, so this starts from an empty list instead
    // of the identity that Touch would build.
    KindState& kind = kinds_[t].emplace();
    for (const NetPiece& piece : *net.records[t]) {
      if (piece.literal) {
        kind.own.push_back(*piece.literal);
        kind.refs.push_back(-static_cast<int64_t>(kind.own.size()));
      } else {
        for (uint32_t i = 0; i < piece.base_count; ++i) {
          kind.refs.push_back(int64_t{piece.base_begin} + i);
        }
      }
    }
  }
  if (net.settings) {
    settings_before_ = net.settings->before;
    settings_after_ = net.settings->after;
  }
  changes_ = net.changes;
  first_ns_ = net.first_ns;
  last_ns_ = net.last_ns;
  return true;
}

NetChange ChangeFold::Net() const {
  NetChange net;
  net.changes = changes_;
  net.first_ns = first_ns_;
  net.last_ns = last_ns_;
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    std::vector<CellEntry> entries = cells_[g];
    // The sort must be stable: entries of one cell have to stay in the order they were made,
    // because the first one's before and the last one's after are taken as the net result.
    std::stable_sort(entries.begin(), entries.end(),
                     [](const CellEntry& a, const CellEntry& b) { return a.index < b.index; });
    for (std::size_t i = 0; i < entries.size();) {
      std::size_t last = i;
      while (last + 1 < entries.size() && entries[last + 1].index == entries[i].index) ++last;
      // A cell that ends on its first word is left out: entries 5 to 8 and 8 to 5 for one index
      // cancel.
      if (entries[i].before != entries[last].after) {
        net.cells[g].push_back(NetCell{entries[i].index, entries[i].before, entries[last].after});
      }
      i = last + 1;
    }
  }
  for (std::size_t t = 0; t < kinds_.size(); ++t) {
    if (!kinds_[t]) continue;
    const KindState& kind = *kinds_[t];
    // A first stage's record that follows the one before it in the first stage lengthens the
    // run; read block by block, the references' own order.
    std::vector<NetPiece> pieces;
    for (std::size_t b = 0; b < kind.refs.block_count(); ++b) {
      for (const int64_t ref : kind.refs.block(b)) {
        if (ref < 0) {
          // Turns the reference back into a position in own: -1 gives 0, -2 gives 1.
          pieces.push_back(NetPiece{0, 0, kind.own[static_cast<std::size_t>(-ref - 1)]});
        } else if (!pieces.empty() && !pieces.back().literal &&
                   int64_t{pieces.back().base_begin} + pieces.back().base_count == ref) {
          // References 0, 1, 2, -1, 4, 5 become three pieces: a run of 3 from 0, a literal, and a
          // run of 2 from 4.
          ++pieces.back().base_count;
        } else {
          pieces.push_back(NetPiece{static_cast<uint32_t>(ref), 1, std::nullopt});
        }
      }
    }
    // A kind that was touched may still be back where it began, for example after a swap and its
    // undo. That shows as a single run over all the base records, or as no pieces when there were
    // none.
    const bool unchanged = (pieces.empty() && facts_.records[t] == 0) ||
                           (pieces.size() == 1 && !pieces[0].literal && pieces[0].base_begin == 0 &&
                            pieces[0].base_count == facts_.records[t]);
    if (!unchanged) net.records[t] = std::move(pieces);
  }
  if (settings_before_ && *settings_before_ != settings_after_) {
    net.settings = SettingsChanged{*settings_before_, settings_after_};
  }
  return net;
}

namespace {

// The places in order (indexes of origins) of a longest run, not necessarily contiguous, of
// origins that increase; negative origins take no part.
std::vector<std::size_t> LongestIncreasing(const std::vector<int64_t>& origins) {
  constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();
  std::vector<std::size_t> tails;  // tails[k]: the place ending the best run of length k + 1
  std::vector<std::size_t> previous(origins.size(), kNone);
  for (std::size_t j = 0; j < origins.size(); ++j) {
    if (origins[j] < 0) continue;
    // The origins at the places in tails increase strictly, which is what makes the binary search
    // valid. For origins 0, 2, 1, 3 the place of 1 takes over from that of 2 at length 2, and the
    // run found is places 0, 2, 3.
    const auto at = std::lower_bound(
        tails.begin(), tails.end(), origins[j],
        [&](std::size_t place, int64_t origin) { return origins[place] < origin; });
    const auto k = static_cast<std::size_t>(at - tails.begin());
    if (k > 0) previous[j] = tails[k - 1];
    if (k == tails.size()) {
      tails.push_back(j);
    } else {
      // A smaller ending origin leaves more room for later ones. Chains built on the old place
      // still hold, since they go through previous and not through tails.
      tails[k] = j;
    }
  }
  std::vector<std::size_t> run;
  for (std::size_t j = tails.empty() ? kNone : tails.back(); j != kNone; j = previous[j]) {
    run.push_back(j);
  }
  std::reverse(run.begin(), run.end());
  return run;
}

// The changes that turn a kind's records into the pieces: the first stage's records that stay in
// order are kept, and between two kept records the others are replaced, removed or inserted. The
// gaps are handled from the last to the first, so each gap's places are still those of the first
// stage when its changes are made.
template <typename Record>
Status RecordChanges(const RecordArray<Record>& base, const std::vector<NetPiece>& pieces,
                     const char* kind_name, std::vector<StageChange>& changes) {
  // origins and records run in parallel, one entry per record of the final list; -1 marks a
  // literal, which can never be kept in place. The pointers refer into base and pieces, so neither
  // may change while they are in use.
  std::vector<int64_t> origins;
  std::vector<const Record*> records;
  uint64_t from_base = 0;
  for (const NetPiece& piece : pieces) {
    if (piece.literal) {
      const Record* record = std::get_if<Record>(&*piece.literal);
      if (record == nullptr)
        return JournalRefused(Format("a record of another kind among the %s", kind_name));
      origins.push_back(-1);
      records.push_back(record);
      continue;
    }
    from_base += piece.base_count;
    if (uint64_t{piece.base_begin} + piece.base_count > base.size() || from_base > base.size()) {
      return JournalRefused(Format("the %s have no records %u to %u", kind_name, piece.base_begin,
                                   piece.base_begin + piece.base_count - 1));
    }
    for (uint32_t i = 0; i < piece.base_count; ++i) {
      origins.push_back(int64_t{piece.base_begin} + i);
      records.push_back(&base[piece.base_begin + i]);
    }
  }
  std::vector<std::pair<int64_t, int64_t>> kept;  // (place at the end, place in the first stage)
  // The two sentinels, one before the first record and one past the last, make the head and tail
  // of the list ordinary gaps. With nothing kept, the whole list is a single gap.
  kept.emplace_back(-1, -1);
  for (std::size_t j : LongestIncreasing(origins)) kept.emplace_back(j, origins[j]);
  kept.emplace_back(static_cast<int64_t>(records.size()), static_cast<int64_t>(base.size()));
  // With 4 base records and origins 0, 2, 1, 3, the kept pairs are (0,0), (2,1) and (3,3). The
  // later gap removes record 2 at index 2, then the earlier one inserts it at index 1, giving 0,
  // 2, 1, 3. A moved record thus becomes a removal and an insertion.
  for (std::size_t k = kept.size() - 1; k > 0; --k) {
    const auto [end_after, base_after] = kept[k];
    const auto [end_before, base_before] = kept[k - 1];
    const auto start = static_cast<std::size_t>(base_before + 1);
    const auto removed = static_cast<std::size_t>(base_after - base_before - 1);
    const auto inserted = static_cast<std::size_t>(end_after - end_before - 1);
    const auto first_new = static_cast<std::size_t>(end_before + 1);
    // Old and new records are paired off as far as both last, so only the surplus on one side
    // shifts later records.
    const std::size_t common = std::min(removed, inserted);
    for (std::size_t i = 0; i < common; ++i) {
      const Record& before = base[start + i];
      const Record& after = *records[first_new + i];
      if (!(before == after)) changes.push_back(ObjectReplaced{start + i, before, after});
    }
    for (std::size_t i = common; i < removed; ++i) {
      // The index stays put while the record read advances, because each removal pulls the next
      // record down. With start 4, common 1 and removed 3, both removals are at index 5, for base
      // records 5 and 6.
      changes.push_back(ObjectRemoved{start + common, base[start + i]});
    }
    for (std::size_t i = common; i < inserted; ++i) {
      // Here the index does advance, as each inserted record pushes the insertion point on by one.
      changes.push_back(ObjectAppended{start + i, *records[first_new + i], false});
    }
  }
  return {};
}

constexpr std::array<const char*, 5> kKindNames = {"foes", "event points", "supplies", "bosses",
                                                   "special items"};

}  // namespace

Result<std::vector<StageChange>> ChangesFromNet(const Stage& stage, const NetChange& net) {
  std::vector<StageChange> changes;
  CellsChange cells;
  bool focused = false;
  for (std::size_t g = 0; g < kGrids.size(); ++g) {
    for (const NetCell& cell : net.cells[g]) {
      // A zero width would divide by zero, so it is given column and row 0 here and refused by the
      // test below.
      const uint32_t column = stage.map_width == 0 ? 0 : cell.index % stage.map_width;
      const uint32_t row = stage.map_width == 0 ? 0 : cell.index / stage.map_width;
      const std::optional<uint32_t> word = ReadCell(stage, kGrids[g], column, row);
      // Finding the expected first word shows that the stage agrees with the net change at this
      // cell; cells not listed are not compared.
      if (stage.map_width == 0 || !word || *word != cell.before) {
        return JournalRefused(
            Format("cell (%u, %u) of the %s does not hold what the journal began from", column, row,
                   kGridNames[g]));
      }
      // The focus is the first changed cell, in grid order and then in index order.
      if (!focused) {
        cells.focus_column = column;
        cells.focus_row = row;
        focused = true;
      }
      cells.words[g].push_back(CellWord{column, row, cell.before, cell.after});
    }
  }
  if (!cells.empty()) changes.push_back(std::move(cells));
  for (std::size_t t = 0; t < net.records.size(); ++t) {
    if (!net.records[t]) continue;
    // The run-time index t is turned into a compile-time kind so that RecordChanges works on the
    // typed array; the second argument is the result for an index that matches no kind.
    const Status status = VisitObjectKind(
        static_cast<int>(t), Status(JournalRefused("no such kind")), [&](auto kind) {
          const auto& array = decltype(kind)::ArrayOf(stage);
          if (!array) return Status(JournalRefused(Format("the stage has no %s", kKindNames[t])));
          return RecordChanges(*array, *net.records[t], kKindNames[t], changes);
        });
    if (!status) return JournalRefused(status.message());
  }
  if (net.settings) {
    // All the settings are compared, not just those that differ at the end, because the change
    // carries the full set of values.
    if (SettingsOf(stage) != net.settings->before) {
      return JournalRefused("the stage settings are not those the journal began from");
    }
    changes.push_back(*net.settings);
  }
  return changes;
}

}  // namespace quillmere
