// What a drawing of the map depends on beyond the data that only changes together with a redraw:
// the display options, the selection, the map's size and the object markers in drawing order. A
// scroll step may show the back buffer again, without drawing it, while its key still matches.
#pragma once

#include "document/selection.h"
#include "document/stage.h"
#include "view/map_renderer.h"

#include <cstdint>
#include <vector>

namespace quillmere {

class PictureKey {
 public:
  PictureKey() = default;  // matches nothing

  // The key of a drawing made from these inputs.
  static PictureKey Of(const Stage& stage, const DisplayOptions& options,
                       const Selection& selection);

  // True when a drawing from these inputs would give the picture this key was taken of. Allocates
  // nothing.
  bool Matches(const Stage& stage, const DisplayOptions& options, const Selection& selection) const;

 private:
  std::vector<uint32_t> words_;
  bool valid_ = false;
};

}  // namespace quillmere
