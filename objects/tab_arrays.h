// The record array behind each object tab, for the object list and its edits.
#pragma once

#include "document/selection.h"
#include "document/stage.h"

namespace quillmere {

// Calls f with the record array of a tab (Stage or const Stage) and returns its result; returns
// fallback for any other tab. With kListedOnly false the "Section 4D" tab, which is listed but not
// edited, gives fallback too, and f is never called with its array.
template <bool kListedOnly = true, typename StageRef, typename R, typename F>
R WithTabArray(StageRef& stage, int tab, R fallback, F f) {
  switch (tab) {
    case kTabFoe:
      return f(stage.foes);
    case kTabEventPoint:
      return f(stage.eps);
    case kTabSupply:
      return f(stage.supplies);
    case kTabBoss:
      return f(stage.bosses);
    case kTabSpcobj:
      return f(stage.spcobjs);
    case kTabSubSection3:
      if constexpr (kListedOnly) return f(stage.subsection3);
      return fallback;
    default:
      return fallback;
  }
}

}  // namespace quillmere
