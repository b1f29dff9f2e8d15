// Where the matches of a query are marked on the map picture: each matched cell's square, each
// matched object's square around its marker (as the selected object's outline).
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
