// The object list's columns and row texts for each tab, built from the Stage and the field tables
// (fields/record_fields.h): a field's row there gives its column's header, width and text.
#pragma once

#include "document/object_kinds.h"
#include "document/stage.h"
#include "fields/field_texts.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace quillmere {

struct ObjectColumn {
  std::string header;
  int width = 0;  // pixels
};

// The columns of a tab (0..5), in order, all left-aligned; an empty list for any other tab.
std::vector<ObjectColumn> ObjectColumns(ObjectTab tab);

// The number of records of a tab (0 for an absent array or a tab outside 0..5).
std::size_t ObjectCount(const Stage& stage, ObjectTab tab);

// True when the tab's record array is present (an absent array gives no columns); false for a tab
// outside 0..5.
bool ObjectArrayPresent(const Stage& stage, ObjectTab tab);

// The texts of every column of row index of a tab, column 0 being "%u" of the index; an empty list
// when the record does not exist.
std::vector<std::string> ObjectRowTexts(const Stage& stage, ObjectTab tab, std::size_t index);

// The icon of a supply row: the kind, or 11 (the question mark) for kinds above 10.
int SupplyIconIndex(uint32_t kind);

}  // namespace quillmere
