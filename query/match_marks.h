// Where the matches of a query are marked on the map picture: a frame drawn inside each mark's
// rectangle, which for a matched cell lies 2 pixels inside the cell (inside the selected cell's
// outline) and for a matched object 9 pixels around its point (around the selected object's
// outline), so that the selection shows among the marks.
#pragma once

#include "document/stage.h"
#include "query/query.h"
#include "view/surface.h"

#include <vector>

namespace quillmere {

// The marks of the matches that meet area (picture pixels, the map's top row at y = 0), in the
// order of the matches. The SubSection 3 records, which lie nowhere on the map, have none.
std::vector<PictureRect> MatchMarks(const Stage& stage, const QueryMatches& matches,
                                    const PictureRect& area);

}  // namespace quillmere
