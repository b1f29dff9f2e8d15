// The picture key: what a scroll step checks before it shows the back buffer again.
#include "view/picture_key.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace quillmere {
namespace {

// Takes a PictureKey of one small stage and matches it against inputs that differ from it in a
// single respect. The stage built here has a 4 x 3 map of zero cells, two foes at different places
// and a supply list that is present but empty. Both tests that take a key start from it, and their
// changes write straight through map_cells, foes and supplies, so all three must stay engaged
// here.
Stage TwoFoes() {
  Stage stage;
  stage.map_width = 4;
  stage.map_height = 3;
  stage.map_cells = std::vector<uint32_t>(12, 0);
  FoeRecord a;
  a.x = 8;
  a.y = 8;
  FoeRecord b;
  b.x = 40;
  b.y = 24;
  stage.foes = std::vector<FoeRecord>{a, b};
  stage.supplies.emplace();
  return stage;
}

// Even all-default inputs must not match a default-constructed key, so a key that was never taken
// cannot pass for one of a blank stage.
TEST(PictureKey, AnEmptyKeyMatchesNothing) {
  EXPECT_FALSE(PictureKey().Matches(Stage{}, DisplayOptions{}, Selection{}));
}

TEST(PictureKey, MatchesTheInputsItWasTakenOf) {
  const Stage stage = TwoFoes();
  const PictureKey key = PictureKey::Of(stage, DisplayOptions{}, Selection{});
  EXPECT_TRUE(key.Matches(stage, DisplayOptions{}, Selection{}));
  // Data that changes only together with a redraw is not part of the key.
  Stage other_cells = stage;
  (*other_cells.map_cells)[0] = 0x01000000;
  EXPECT_TRUE(key.Matches(other_cells, DisplayOptions{}, Selection{}));
}

TEST(PictureKey, EveryInputThatMayChangeWithoutARedrawBreaksTheMatch) {
  const Stage stage = TwoFoes();
  const PictureKey key = PictureKey::Of(stage, DisplayOptions{}, Selection{});
  struct Case {
    std::string name;
    std::function<void(Stage&, DisplayOptions&, Selection&)> change;
  };
  const std::vector<Case> cases = {
      {"appearance", [](Stage&, DisplayOptions& o, Selection&) { o.appearance = true; }},
      {"boxes", [](Stage&, DisplayOptions& o, Selection&) { o.boxes = false; }},
      {"markers", [](Stage&, DisplayOptions& o, Selection&) { o.markers = false; }},
      {"moving terrain", [](Stage&, DisplayOptions& o, Selection&) { o.moving_terrain = false; }},
      {"cell selected",
       [](Stage&, DisplayOptions&, Selection& s) { s.selection_mode = kCellSelected; }},
      {"other cell", [](Stage&, DisplayOptions&, Selection& s) { s.selected_cell_y = 2; }},
      {"object index", [](Stage&, DisplayOptions&, Selection& s) { s.selected_object_index = 1; }},
      {"map size", [](Stage& st, DisplayOptions&, Selection&) { st.map_height = 4; }},
      {"foe moved", [](Stage& st, DisplayOptions&, Selection&) { (*st.foes)[1].x = 41; }},
      {"foes reordered",
       [](Stage& st, DisplayOptions&, Selection&) { std::swap((*st.foes)[0], (*st.foes)[1]); }},
      {"foe deleted", [](Stage& st, DisplayOptions&, Selection&) { st.foes->pop_back(); }},
      // The same positions under another kind draw another marker colour.
      {"kind changed",
       [](Stage& st, DisplayOptions&, Selection&) {
         // The supply takes over the place of the removed foe, so positions and total count stay
         // (8, 8), (40, 24) and two; only the list holding the second one differs.
         SupplyRecord s;
         s.x = 40;
         s.y = 24;
         st.foes->pop_back();
         st.supplies->push_back(s);
       }},
  };
  for (const Case& c : cases) {
    // Fresh copies for each case keep a mismatch down to that one change. A change must therefore
    // set something other than the default value.
    Stage changed = stage;
    DisplayOptions options;
    Selection selection;
    c.change(changed, options, selection);
    EXPECT_FALSE(key.Matches(changed, options, selection)) << c.name;
  }
}

}  // namespace
}  // namespace quillmere
