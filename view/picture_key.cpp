#include "view/picture_key.h"

#include <cstddef>
#include <optional>

namespace quillmere {

namespace {

template <typename Record, typename Visit>
void VisitPositions(const std::optional<std::vector<Record>>& records, Visit& visit) {
  visit(0xFFFFFFFFu);  // between the kinds
  if (!records) return;
  for (const Record& record : *records) {
    visit(record.x);
    visit(record.y);
  }
}

// Calls visit with every word of the key. The markers are visited in the renderer's drawing order,
// so moving an object in the list (which does not redraw) changes the key.
template <typename Visit>
void VisitPictureInputs(const Stage& stage, const DisplayOptions& options,
                        const Selection& selection, Visit visit) {
  visit(uint32_t{options.appearance} | uint32_t{options.boxes} << 1 |
        uint32_t{options.markers} << 2 | uint32_t{options.moving_terrain} << 3);
  visit(static_cast<uint32_t>(selection.selection_mode));
  visit(selection.selected_cell_x);
  visit(selection.selected_cell_y);
  visit(static_cast<uint32_t>(selection.selected_object_kind));
  visit(static_cast<uint32_t>(selection.selected_object_index));
  visit(stage.map_width);
  visit(stage.map_height);
  ForEachObjectKind([&](auto kind) { VisitPositions(kind.ArrayOf(stage), visit); });
}

}  // namespace

PictureKey PictureKey::Of(const Stage& stage, const DisplayOptions& options,
                          const Selection& selection) {
  PictureKey key;
  key.valid_ = true;
  VisitPictureInputs(stage, options, selection,
                     [&key](uint32_t word) { key.words_.push_back(word); });
  return key;
}

bool PictureKey::Matches(const Stage& stage, const DisplayOptions& options,
                         const Selection& selection) const {
  if (!valid_) return false;
  std::size_t next = 0;
  bool same = true;
  VisitPictureInputs(stage, options, selection, [&](uint32_t word) {
    same = same && next < words_.size() && words_[next] == word;
    ++next;
  });
  return same && next == words_.size();
}

}  // namespace quillmere
