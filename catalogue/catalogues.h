// The twelve fixed code-to-name catalogues. Names are UTF-8 constants that live for the whole run;
// every Lookup is constant-time, never fails and allocates nothing.
#pragma once

#include "document/object_kinds.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quillmere {

// The three cell catalogues take the low 8 bits of their argument.
struct ShapeCatalogue {
  static std::string_view Lookup(uint32_t code);
};
struct TerrainCatalogue {
  static std::string_view Lookup(uint32_t code);
};
struct MaterialCatalogue {
  static std::string_view Lookup(uint32_t code);
};
// The box catalogue takes the low 16 bits.
struct BoxCatalogue {
  static std::string_view Lookup(uint32_t code);
};
// The others take the full 32-bit value: 0x100 is not the row of 0.
struct EnemyCatalogue {
  static std::string_view Lookup(uint32_t code);
};
struct SizeCatalogue {
  static std::string_view Lookup(uint32_t code);
};
struct GimmickCatalogue {
  static std::string_view Lookup(uint32_t code);
};
struct ItemKindCatalogue {
  static std::string_view Lookup(uint32_t code);
};
struct MovementCatalogue {
  static std::string_view Lookup(uint32_t code);
};
struct BossCatalogue {
  static std::string_view Lookup(uint32_t code);
};
struct SpecialItemCatalogue {
  static std::string_view Lookup(uint32_t code);
};
// Variants are keyed by the item kind: kinds 3, 4, 8 and 9 have a list ("?" for a variant beyond
// it), every other kind gives the empty text.
struct ItemVariantCatalogue {
  static std::string_view Lookup(uint32_t item_kind, uint32_t variant);
};

// "%u - [%s]": the code in unsigned decimal and its name.
std::string CatalogueLabel(uint32_t code, std::string_view name);

// The name of an object's kind code in its kind's catalogue (the tab's KindCatalogue); the empty
// name for a tab that is not an editable kind.
std::string_view ObjectKindName(ObjectTab tab, uint32_t code);
// CatalogueLabel of an object's kind code and its ObjectKindName.
std::string KindLabel(ObjectTab tab, uint32_t code);

// The cell inspector's combo lists: codes 0..255 whose name does not begin with "?", as labels.
std::vector<std::string> ShapeComboItems();     // 52 items
std::vector<std::string> TerrainComboItems();   // 10 items
std::vector<std::string> MaterialComboItems();  // 10 items
std::vector<std::string> BoxComboItems();       // "無" and the 22 named boxes: 23 items

// The object editor's lists: every code of the range at the position equal to the code, unnamed
// codes labelled with "?". Kind lists for object tabs 0..4 (96 enemies, 93 gimmicks, 11 item kinds,
// 20 bosses, 10 special items); any other tab gives an empty list.
std::vector<std::string> EditorKindItems(ObjectTab object_kind);
std::vector<std::string> EditorSizeItems();      // sizes 0..4
std::vector<std::string> EditorMovementItems();  // 0..4
std::vector<std::string> EditorVariantItems(
    uint32_t item_kind);  // 35, 5, 35, 6 or the one "0 - []"

}  // namespace quillmere
