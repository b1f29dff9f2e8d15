// The fragment's text: written and read back the same, and every text not of the form refused
// with a message naming the field.
#include "exchange/stage_fragment.h"

#include <gtest/gtest.h>

#include <string>

namespace quillmere {
namespace {

// Builds a 3 by 2 fragment with six cells in each of five layers and objects of three kinds. The
// spoiled cases below search for its exact numbers in the written text, so changing a value here
// can leave a case with nothing to replace.
StageFragment SomeFragment() {
  StageFragment f;
  f.width = 3;
  f.height = 2;
  f.has_cells = true;
  for (std::size_t g = 0; g < 5; ++g) {
    // Each cell gets a different value, so swapped cells or layers would show: layer 1 starts
    // 01020300 01020301, the pair that the Digit and Blank cases look for. Layer 4 counts down
    // from 0xFFFF to stay within 16 bits.
    for (uint32_t i = 0; i < 6; ++i)
      f.cells[g].push_back(g == 4 ? 0xFFFF - i : 0x01020300u * g + i);
  }
  // The farthest corner at 16 positions a cell: 3 * 16 - 1 = 47 and 2 * 16 - 1 = 31. The OutsideY
  // case moves y to 32, one past the end.
  f.objects.push_back(FoeRecord{.kind = 2, .behaviour_set = -1, .group = -1, .x = 47, .y = 31});
  f.objects.push_back(SupplyRecord{.kind = 1, .x = 0, .y = 0});
  f.objects.push_back(SpcobjRecord{.x = 16, .y = 17});
  return f;
}

TEST(FragmentJson, ReadsBackWhatItWrote) {
  const StageFragment f = SomeFragment();
  const std::string text = FragmentToJson(f);
  EXPECT_TRUE(text.ends_with("}\n"));
  const Result<StageFragment> read = ReadFragmentJson(text);
  ASSERT_TRUE(read) << read.message();
  EXPECT_EQ(*read, f);
  // No cells are filled in and has_cells keeps its default, so this round trip rests on the size
  // and one object.
  StageFragment objects_only;
  objects_only.width = 1;
  objects_only.height = 1;
  objects_only.objects.push_back(BossRecord{.x = 15, .y = 15});
  EXPECT_EQ(ReadFragmentJson(FragmentToJson(objects_only)), objects_only);
}

struct Spoiled {
  const char* name;
  const char* from;  // replaced in the written text
  const char* to;
  const char* message;  // the start of the refusal's detail
};

// Each from must match the written text exactly, blanks included. Renaming a key, as Missing does,
// is expected to be reported as an unknown field.
const Spoiled kSpoiled[] = {
    {"Format", "quillmere-fragment", "quillmere-stage", "format: expected"},
    {"Version", "\"version\": 1", "\"version\": 2", "version: expected 1"},
    {"Rows", "\"height\": 2", "\"height\": 3", "cells.map: expected 3 rows"},
    {"Digit", "01020300 01020301", "0102030g 01020301", "cells.submaps.decoration[0]: cell 0"},
    {"Blank", "01020300 01020301", "01020300-01020301", "cells.submaps.decoration[0]: expected a"},
    {"OutsideY", "\"y\": 31", "\"y\": 32", "objects.foes[0].y: expected a position"},
    {"Signed", "\"behaviour_set\": -1", "\"behaviour_set\": 1.5", "objects.foes[0].behaviour_set"},
    {"Unknown", "\"eps\": []", "\"eps\": [], \"boxes\": []", "objects.boxes: not a field"},
    {"Missing", "\"spcobjs\"", "\"spcobj\"", "objects.spcobj: not a field"},
    {"Huge", "\"width\": 3", "\"width\": 300000000", "width: a rectangle of at most"},
    {"Control", "\"width\"", "\x01\"width\"", "not a JSON document: a control character 0x01"},
};

class SpoiledFragment : public ::testing::TestWithParam<Spoiled> {};

TEST_P(SpoiledFragment, IsRefusedNamingTheField) {
  std::string text = FragmentToJson(SomeFragment());
  // Only the first occurrence is replaced.
  const std::size_t at = text.find(GetParam().from);
  // Stops here when from is absent, since replace at npos would throw.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, std::string(GetParam().from).size(), GetParam().to);
  const Result<StageFragment> read = ReadFragmentJson(text);
  ASSERT_FALSE(read);
  EXPECT_EQ(read.error().kind, ErrorKind::kDocumentRefused);
  EXPECT_TRUE(read.error().detail.starts_with(GetParam().message)) << read.error().detail;
}

// The names become part of the test names, so they must be unique and hold only letters, digits or
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, SpoiledFragment, ::testing::ValuesIn(kSpoiled),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(FragmentJson, DeepNestingIsRefusedBeforeTheParse) {
  // The brackets balance, leaving depth as the fault to report.
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  const Result<StageFragment> read = ReadFragmentJson(deep);
  ASSERT_FALSE(read);
  EXPECT_TRUE(read.error().detail.starts_with("the fragment: nested more than 8 deep"));
}

}  // namespace
}  // namespace quillmere
