// One fixture stage per lint rule, with the findings it must give: the lint's own tests and those
// of the command-line tool read the same table.
#pragma once

#include "document/map_cell.h"
#include "support/stage_builder.h"

#include <functional>
#include <string>
#include <vector>

namespace quillmere::fixture {

// Holds bare pointers and owns no text. The table below points at string literals; whoever builds
// one from other strings must keep those alive for as long as it is used.
struct ExpectedFinding {
  const char* rule;
  // The place as the lint prints it, such as foes[1] for a record, foes[0].kind for one field of
  // it or cells(3,0) for a cell.
  const char* where;
  const char* message;  // in English
};

// The findings are the complete list in the order the lint gives them, so an extra, a missing or a
// misplaced one fails the case. A new case must therefore avoid setting off other rules by
// accident.
struct LintCase {
  // Also used as the name of the parameterized test, so it has to be unique and made of letters
  // and digits.
  const char* name;
  // Made on a clean 8 x 4 stage (128 x 64 pixels) with no record, bank or box.
  std::function<void(Stage&)> make;
  std::vector<ExpectedFinding> findings;
};

inline Stage LintBase() { return MakeBlankStage(8, 4); }

// Builds a new stage on each call, so a test may change what it gets without affecting another
// case.
inline Stage LintCaseStage(const LintCase& c) {
  Stage stage = LintBase();
  c.make(stage);
  return stage;
}

// The table is a local static: it is built on the first call, which may come from a test suite
// registering itself before main, and the returned reference stays valid afterwards.
inline const std::vector<LintCase>& LintCases() {
  static const std::vector<LintCase> cases = {
      {"Clean", [](Stage&) {}, {}},
      {"ObjectOutsideMap",
       [](Stage& s) {
         // The last pixel of the map is (127, 63), so the first foe is just inside and the second
         // one pixel too far right.
         s.foes = std::vector<FoeRecord>{{.group = -1, .x = 127, .y = 63},
                                         {.group = -1, .x = 128, .y = 10}};
         // One pixel below the last row, with x well inside: each axis is checked by itself.
         s.supplies = std::vector<SupplyRecord>{{.group = -1, .x = 5, .y = 64}};
         s.bosses = std::vector<BossRecord>{{.x = 99999, .y = 99999}};
       },
       {{"object-outside-map", "foes[1]",
         "the position (128, 10) lies outside the map, which is 128 x 64 pixels"},
        {"object-outside-map", "supplies[0]",
         "the position (5, 64) lies outside the map, which is 128 x 64 pixels"},
        {"object-outside-map", "bosses[0]",
         "the position (99999, 99999) lies outside the map, which is 128 x 64 pixels"}}},
      {"DuplicateObject",
       [](Stage& s) {
         // The two records differ in x20 alone, which is enough to keep them from being duplicates
         // of each other.
         const EventPointRecord a{.kind = 5, .x = 8, .y = 8, .x20 = 3};
         const EventPointRecord b{.kind = 5, .x = 8, .y = 8, .x20 = 4};
         // A duplicate names the first equal record, not the nearest one: record 4 refers to 0
         // although record 2 is equal as well.
         s.eps = std::vector<EventPointRecord>{a, b, a, b, a};
         // The same fields in records of two kinds are no duplicate.
         s.bosses = std::vector<BossRecord>{{.kind = 5, .x = 8, .y = 8}};
         s.spcobjs = std::vector<SpcobjRecord>{{.kind = 5, .group = -1, .x = 8, .y = 8}};
       },
       {{"duplicate-object", "eps[2]",
         "an exact duplicate of record 0 of its kind: the same position and fields"},
        {"duplicate-object", "eps[3]",
         "an exact duplicate of record 1 of its kind: the same position and fields"},
        {"duplicate-object", "eps[4]",
         "an exact duplicate of record 0 of its kind: the same position and fields"}}},
      {"ObjectCodeUnnamed",
       [](Stage& s) {
         // The bosses are set first here, but their finding comes last: the order follows the
         // stage's arrays, not the order of assignment.
         s.bosses = std::vector<BossRecord>{{.kind = 17, .x = 8, .y = 8}};
         s.foes = std::vector<FoeRecord>{{.kind = 4000, .size = 6, .group = -1}};
         // One record can give several findings, one per field. Kind 9 itself has a name, so only
         // movement 5 and variant 6 are reported.
         s.supplies =
             std::vector<SupplyRecord>{{.kind = 9, .movement = 5, .variant = 6, .group = -1}};
       },
       {{"object-code-unnamed", "foes[0].kind",
         "code 4000 has no name in its catalogue (shown \"?\")"},
        {"object-code-unnamed", "foes[0].size",
         "code 6 has no name in its catalogue (shown \"?\")"},
        {"object-code-unnamed", "supplies[0].movement",
         "code 5 has no name in its catalogue (shown \"?\")"},
        {"object-code-unnamed", "supplies[0].variant",
         "code 6 has no name in its catalogue (shown \"?\")"},
        {"object-code-unnamed", "bosses[0].kind",
         "code 17 has no name in its catalogue (shown \"?\")"}}},
      {"VariantWithoutList",
       [](Stage& s) {
         // Variant 0 is the one value accepted for an item kind without variants, so only the
         // first of the two records is reported.
         s.supplies = std::vector<SupplyRecord>{{.kind = 0, .variant = 3, .group = -1},
                                                {.kind = 0, .variant = 0, .group = -1}};
       },
       {{"variant-without-list", "supplies[0].variant",
         "variant 3 is set, but item kind 0 has no variants (the editor offers only 0)"}}},
      {"FlagNotBoolean",
       [](Stage& s) {
         s.spcobjs = std::vector<SpcobjRecord>{{.kind = 1, .group = -1, .can_reappear = 2}};
         // The value 1 passes. A flag with all bits set is reported as the unsigned 4294967295 and
         // not as -1.
         s.foes = std::vector<FoeRecord>{{.group = -1, .has_super_ability = 1},
                                         {.group = -1, .has_super_ability = 0xFFFFFFFF}};
       },
       {{"flag-not-boolean", "foes[1].has_super_ability", "the flag holds 4294967295, not 0 or 1"},
        {"flag-not-boolean", "spcobjs[0].can_reappear", "the flag holds 2, not 0 or 1"}}},
      {"GroupOutOfRange",
       [](Stage& s) {
         // 16 and -2 lie just beyond the two ends of the allowed range. This stage has no banks,
         // yet a group out of range gives no second finding about an absent bank.
         s.foes = std::vector<FoeRecord>{{.group = 16}, {.group = -2}, {.group = -1}};
       },
       {{"group-out-of-range", "foes[0].group",
         "related moving group 16 is neither -1 (none) nor one of 0 to 15"},
        {"group-out-of-range", "foes[1].group",
         "related moving group -2 is neither -1 (none) nor one of 0 to 15"}}},
      {"GroupBankAbsent",
       [](Stage& s) {
         // Bank 4 is the only one present, so group 4 passes. Groups 3 and 15 are both within
         // range but name banks that are absent. The block of one cell at (0, 0) fits the map and
         // stays silent.
         SetBank(s, 4, BankHeader{0, 0, 1, 1}, {});
         s.supplies = std::vector<SupplyRecord>{{.group = 3}, {.group = 4}};
         s.spcobjs = std::vector<SpcobjRecord>{{.kind = 1, .group = 15}};
       },
       {{"group-bank-absent", "supplies[0].group",
         "related moving group 3 names a bank the stage does not have (section3.banks[3])"},
        {"group-bank-absent", "spcobjs[0].group",
         "related moving group 15 names a bank the stage does not have (section3.banks[15])"}}},
      {"CellCodeUnnamed",
       [](Stage& s) {
         // Cells are stored row by row, eight to a row, so index 13 is column 5 of row 1.
         auto& map = *s.map_cells;
         map[3] = MapCell::Of(1, 6, 0, 0).word;     // (3,0): terrain 6
         // Each unnamed code gives one finding, placed at the first cell that holds it and
         // counting the rest. The next cell has another slide value but the same material, so the
         // two are counted together.
         map[10] = MapCell::Of(0, 0, 248, 0).word;  // (2,1): material 248
         map[13] = MapCell::Of(0, 0, 248, 5).word;  // (5,1): material 248 again
         map[20] = MapCell::Of(52, 0, 0, 0).word;   // (4,2): shape 52
       },
       {{"cell-code-unnamed", "cells(3,0).terrain",
         "code 6 has no name in its catalogue (shown \"?\"); 1 cell(s) hold it; this is the first"},
        {"cell-code-unnamed", "cells(2,1).material",
         "code 248 has no name in its catalogue (shown \"?\"); 2 cell(s) hold it; this is the "
         "first"},
        {"cell-code-unnamed", "cells(4,2).shape",
         "code 52 has no name in its catalogue (shown \"?\"); 1 cell(s) hold it; this is the "
         "first"}}},
      {"BoxWithoutSprite",
       [](Stage& s) {
         (*s.epmap_cells)[17] = 7;      // (1,2)
         (*s.epmap_cells)[26] = 0x123;  // (2,3)
         (*s.epmap_cells)[0] = 4;       // (0,0): 硬箱, drawn
       },
       {{"box-without-sprite", "cells(1,2)",
         "box kind 7 has no sprite: the map shows the number 07 instead"},
        {"box-without-sprite", "cells(2,3)",
         "box kind 291 has no sprite: the map shows the number 123 instead"}}},
      {"BoxSpriteOutsideMap",
       [](Stage& s) {
         (*s.epmap_cells)[14] = 22;  // (6,1): 4 x 4 cells, beyond the right and the top edge
         (*s.epmap_cells)[2] = 25;   // (2,0): T-shaped, one cell below its own
         (*s.epmap_cells)[31] = 0;   // (7,3): 1 x 1, inside
         (*s.epmap_cells)[8] = 5;    // (0,1): 3 x 3, inside
       },
       {{"box-sprite-outside-map", "cells(2,0)",
         "the sprite of box kind 25, 3 x 2 cells, reaches beyond the map and is cut off"},
        {"box-sprite-outside-map", "cells(6,1)",
         "the sprite of box kind 22, 4 x 4 cells, reaches beyond the map and is cut off"}}},
      {"BankEntryOutsideMap",
       [](Stage& s) {
         // An entry's cell is relative to the block's corner (6, 0): the second entry gives 6 + 2
         // = 8, one column too far, and the third gives (7, 4), one row too far. The block itself
         // covers columns 6 and 7 and fits, so no finding concerns it.
         SetBank(s, 2, BankHeader{6, 0, 2, 1}, {{0, 0, 1, 0}, {2, 0, 1, 0}, {1, 4, 1, 0}});
       },
       {{"bank-entry-outside-map", "section3.banks[2].entries[1]",
         "the moving-terrain entry's cell (8, 0) lies outside the map, which is 8 x 4 cells"},
        {"bank-entry-outside-map", "section3.banks[2].entries[2]",
         "the moving-terrain entry's cell (7, 4) lies outside the map, which is 8 x 4 cells"}}},
      {"BankShapeUnnamed",
       [](Stage& s) {
         // Shape 51 still has a name, so only the second entry is reported. Both cells lie inside
         // the map.
         SetBank(s, 5, BankHeader{0, 0, 2, 1}, {{0, 0, 51, 0}, {1, 0, 60, 0}});
       },
       {{"bank-shape-unnamed", "section3.banks[5].entries[1]",
         "the moving-terrain entry's shape 60 has no name (drawn as the \"?\" tile)"}}},
      {"BankBlockOutsideMap",
       [](Stage& s) {
         // A block two cells wide at column 7 would also need column 8, which the map does not
         // have.
         SetBank(s, 1, BankHeader{7, 3, 2, 1}, {});
         // A block of 8 x 4 cells from the corner fills the map exactly and is no finding.
         SetBank(s, 3, BankHeader{0, 0, 8, 4}, {});
       },
       {{"bank-block-outside-map", "section3.banks[1]",
         "the block of 2 x 1 cells at cell (7, 3) reaches beyond the map"}}},
      {"LayerSizeDiffers",
       [](Stage& s) {
         s.submaps[1].width = 7;
         // The cells are resized along with the width, 7 x 4 = 28, so the layer agrees with itself
         // and differs from the map alone. The box layer below is likewise cut to 8 x 3 = 24.
         s.submaps[1].cells->resize(28);
         s.epmap_height = 3;
         s.epmap_cells->resize(24);
       },
       {{"layer-size-differs", "submaps[1]",
         "the layer is 7 x 4 cells and the map 8 x 4; the editor reads every layer with the map's "
         "size"},
        {"layer-size-differs", "epmap",
         "the layer is 8 x 3 cells and the map 8 x 4; the editor reads every layer with the map's "
         "size"}}},
      {"SettingAbove1000",
       [](Stage& s) {
         // The limit itself is allowed: 1001 is reported while the graphic set of 1000 below
         // passes.
         s.background_id = 1001;
         s.graphic_set = 1000;
       },
       {{"setting-above-1000", "submap_group.background_id",
         "the id 1001 is above 1000, which the stage settings refuse"}}},
      {"GraphicSetAbove1000",
       [](Stage& s) { s.graphic_set = 0xFFFFFFFF; },
       {{"setting-above-1000", "submap_group.graphic_set",
         "the id 4294967295 is above 1000, which the stage settings refuse"}}},
      {"BgmNameNotAscii",
       [](Stage& s) { s.bgm_name = std::string("caf\xE9\tx"); },
       {{"bgm-name-not-ascii", "bgm_name",
         "the name holds the byte 0xE9 at offset 3, not a printable ASCII character, which the "
         "stage settings refuse"}}},
      {"BgmNameWithATab",
       [](Stage& s) { s.bgm_name = std::string("BGM\tA"); },
       {{"bgm-name-not-ascii", "bgm_name",
         "the name holds the byte 0x09 at offset 3, not a printable ASCII character, which the "
         "stage settings refuse"}}},
  };
  return cases;
}

}  // namespace quillmere::fixture
