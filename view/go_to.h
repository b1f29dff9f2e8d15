// The navigator's "go to": a text that names a cell ("30,17", column and row as the inspector
// writes them, row 0 the bottom row) or an object ("foe 5": a kind by its tab name or a short
// English word, and its index in that kind's list).
#pragma once

#include "document/selection.h"
#include "document/stage.h"

#include <optional>
#include <string_view>

namespace quillmere {

// The selection a go-to text names on this stage: a cell on the map's cells, "column,row" with
// optional brackets and spaces ("(30,17)", "30, 17"); or an object, a kind word and its index
// ("foe 5", "敵キャラ 5"). The kind words: foe (敵キャラ), gimmick and event (オブジェ), item
// (アイテム), boss (ボス敵), special (特殊アイテム), the English ones in any case. std::nullopt for
// any other text, for a cell beyond the map and for an index past the kind's records.
std::optional<Selection> ParseGoTo(const Stage& stage, std::string_view text);

}  // namespace quillmere
