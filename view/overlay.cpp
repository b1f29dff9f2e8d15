/*
 * Gives each overlay its name, grid, legend, cell colour and value text. The code and range tables
 * near the top feed both the legend and the lookup tables built from them at compile time, so a
 * colour changed there changes in the legend and on the map together. Painting a cell is then a
 * table lookup by the value's byte or box kind, with no search. Nothing here is modified after
 * compilation, so the functions can be called in any order.
 */
#include "view/overlay.h"

#include "catalogue/catalogues.h"
#include "document/map_cell.h"

#include <array>
#include <cstdint>

namespace quillmere {

namespace {

// Indexed by the numeric value of Overlay: OverlayName casts to an index and OverlayFromName casts
// back, so the order here must follow the enum.
constexpr std::array<std::string_view, 5> kNames = {"none", "terrain", "material", "slide", "box"};

// What carries no property (ground, no material, no speed, no box).
constexpr Rgb kNeutral = MakeRgb(232, 232, 232);
// Every code without a name in its catalogue.
constexpr Rgb kUnnamed = MakeRgb(0, 0, 0);

// Colours far apart from each other and from white, black and the neutral grey.
constexpr std::array<Rgb, 22> kDistinct = {
    MakeRgb(230, 25, 75),  MakeRgb(60, 180, 75),   MakeRgb(255, 225, 25), MakeRgb(0, 130, 200),
    MakeRgb(245, 130, 48), MakeRgb(145, 30, 180),  MakeRgb(70, 240, 240), MakeRgb(240, 50, 230),
    MakeRgb(210, 245, 60), MakeRgb(250, 190, 212), MakeRgb(0, 128, 128),  MakeRgb(220, 190, 255),
    MakeRgb(170, 110, 40), MakeRgb(255, 250, 200), MakeRgb(128, 0, 0),    MakeRgb(170, 255, 195),
    MakeRgb(128, 128, 0),  MakeRgb(255, 215, 180), MakeRgb(0, 0, 128),    MakeRgb(128, 128, 128),
    MakeRgb(0, 64, 0),     MakeRgb(128, 64, 255),
};
// These names are tied to positions in kDistinct, so reordering that array recolours terrain and
// material codes as well as boxes.
constexpr Rgb kRed = kDistinct[0], kGreen = kDistinct[1], kYellow = kDistinct[2],
              kBlue = kDistinct[3], kOrange = kDistinct[4], kPurple = kDistinct[5],
              kCyan = kDistinct[6], kMagenta = kDistinct[7], kTeal = kDistinct[10],
              kLavender = kDistinct[11], kBrown = kDistinct[12], kNavy = kDistinct[18],
              kGrey = kDistinct[19];

struct CodeColour {
  uint32_t code;
  Rgb colour;
};

// Every named code of the terrain and material catalogues, with its colour.
constexpr CodeColour kTerrainColours[] = {
    {0x00, kNeutral}, {0x02, kBrown},  {0x04, kOrange}, {0x08, kBlue},     {0x0C, kTeal},
    {0x10, kRed},     {0x18, kPurple}, {0x20, kCyan},   {0x22, kLavender}, {0x40, kYellow},
};
constexpr CodeColour kMaterialColours[] = {
    {0, kNeutral}, {8, kGreen},     {16, kBrown}, {24, kGrey}, {32, kYellow},
    {40, kCyan},   {48, kLavender}, {56, kNavy},  {64, kRed},  {192, kMagenta},
};

// The box kinds with a name, in code order; the colours are kDistinct's in that order.
constexpr std::array<uint32_t, 22> kNamedBoxes = {0,  2,  4,  5,  18, 19, 20, 21, 22, 24, 25,
                                                  27, 28, 30, 31, 32, 33, 34, 36, 41, 47, 53};

// The slide speed's ranges, lowest first: [low, high] and colour, cool below 0 and warm above it.
struct SpeedRange {
  // Both ends are inclusive. The lookups compare only with high, so the ranges must stay ascending
  // and without gaps; low serves the text alone.
  int low, high;
  Rgb colour;
};
constexpr SpeedRange kSpeedRanges[] = {
    {-128, -16, MakeRgb(0, 0, 128)},
    {-15, -8, MakeRgb(0, 60, 200)},
    {-7, -4, MakeRgb(0, 130, 255)},
    {-3, -3, MakeRgb(80, 170, 255)},
    {-2, -2, MakeRgb(140, 200, 255)},
    {-1, -1, MakeRgb(190, 225, 255)},
    {0, 0, kNeutral},
    {1, 1, MakeRgb(255, 210, 190)},
    {2, 2, MakeRgb(255, 170, 140)},
    {3, 3, MakeRgb(255, 120, 90)},
    {4, 7, MakeRgb(240, 60, 40)},
    {8, 15, MakeRgb(200, 0, 0)},
    {16, 127, MakeRgb(120, 0, 0)},
};

// A range of one speed is written as that number, a wider one with both ends: -3 gives "-3", and
// -15 to -8 gives "-15..-8".
std::string RangeName(const SpeedRange& range) {
  if (range.low == range.high) return std::to_string(range.low);
  return std::to_string(range.low) + ".." + std::to_string(range.high);
}

// Takes a whole map word and returns the first range whose high end is not below its speed. For
// -5, the ends -16 and -8 are too low and -4 is not, so the range is -7..-4.
const SpeedRange& RangeOf(uint32_t word) {
  const int speed = MapCell(word).slide_speed();
  for (const SpeedRange& range : kSpeedRanges) {
    if (speed <= range.high) return range;
  }
  return kSpeedRanges[std::size(kSpeedRanges) - 1];
}

template <std::size_t N>
constexpr Rgb ColourOfCode(const CodeColour (&colours)[N], uint32_t code) {
  for (const CodeColour& c : colours) {
    if (c.code == code) return c.colour;
  }
  return kUnnamed;
}

// The colour of each byte value, looked up without a search.
template <std::size_t N>
constexpr std::array<Rgb, 256> ByteTable(const CodeColour (&colours)[N]) {
  std::array<Rgb, 256> table{};
  for (uint32_t code = 0; code < 256; ++code) table[code] = ColourOfCode(colours, code);
  return table;
}

constexpr std::array<Rgb, 256> kTerrainTable = ByteTable(kTerrainColours);
constexpr std::array<Rgb, 256> kMaterialTable = ByteTable(kMaterialColours);
constexpr std::array<Rgb, 256> kSpeedTable = [] {
  std::array<Rgb, 256> table{};
  for (int byte = 0; byte < 256; ++byte) {
    // The byte is read as two's complement: 127 stays 127, while 240 becomes -16 and falls in the
    // lowest range.
    const int speed = byte < 128 ? byte : byte - 256;
    for (const SpeedRange& range : kSpeedRanges) {
      if (speed <= range.high) {
        table[static_cast<std::size_t>(byte)] = range.colour;
        break;
      }
    }
  }
  return table;
}();
// The box kinds up to the last one with a name.
constexpr std::array<Rgb, 54> kBoxTable = [] {
  // The size is the highest named kind, 53, plus one. A higher kind added to kNamedBoxes needs a
  // larger table, or this constant expression fails to compile.
  std::array<Rgb, 54> table{};
  table.fill(kUnnamed);
  // The two arrays run in parallel: kind 4 stands at index 2 and so takes kDistinct[2], the
  // yellow.
  for (std::size_t i = 0; i < kNamedBoxes.size(); ++i) table[kNamedBoxes[i]] = kDistinct[i];
  return table;
}();

Rgb BoxColour(uint32_t kind) {
  // Tested before the table, so that a cell without a box gets the neutral colour and not that of
  // an unnamed kind.
  if (kind == kNoBox) return kNeutral;
  return kind < kBoxTable.size() ? kBoxTable[kind] : kUnnamed;
}

}  // namespace

// The value is used as an index unchecked, so it must be one of the named overlays.
std::string_view OverlayName(Overlay overlay) { return kNames[static_cast<std::size_t>(overlay)]; }

// The match is exact, case included; an unknown name gives nullopt.
std::optional<Overlay> OverlayFromName(std::string_view name) {
  for (std::size_t i = 0; i < kNames.size(); ++i) {
    if (kNames[i] == name) return static_cast<Overlay>(i);
  }
  return std::nullopt;
}

// The grid also settles what the value functions below take: a box kind for kBoxKind, a whole map
// word for terrain, material and slide speed.
Grid OverlayGrid(Overlay overlay) {
  return overlay == Overlay::kBoxKind ? Grid::kEpMap : Grid::kMap;
}

std::vector<LegendEntry> OverlayLegend(Overlay overlay) {
  std::vector<LegendEntry> legend;
  switch (overlay) {
    case Overlay::kNone:
      return legend;
    case Overlay::kTerrain:
      for (const CodeColour& c : kTerrainColours) {
        legend.push_back({c.colour, std::string(TerrainCatalogue::Lookup(c.code))});
      }
      break;
    case Overlay::kMaterial:
      for (const CodeColour& c : kMaterialColours) {
        legend.push_back({c.colour, std::string(MaterialCatalogue::Lookup(c.code))});
      }
      break;
    case Overlay::kSlideSpeed:
      for (const SpeedRange& range : kSpeedRanges)
        legend.push_back({range.colour, RangeName(range)});
      // Returns before the "?" entry is added, because the ranges cover every speed from -128 to
      // 127 and none is left unnamed.
      return legend;
    case Overlay::kBoxKind:
      // Taken from OverlayValueName so that the legend and the text for a single cell agree.
      legend.push_back({kNeutral, OverlayValueName(overlay, kNoBox)});
      for (std::size_t i = 0; i < kNamedBoxes.size(); ++i) {
        legend.push_back({kDistinct[i], std::string(BoxCatalogue::Lookup(kNamedBoxes[i]))});
      }
      break;
  }
  legend.push_back({kUnnamed, "?"});
  return legend;
}

Rgb OverlayColour(Overlay overlay, uint32_t value) {
  switch (overlay) {
    case Overlay::kNone:
      return MakeRgb(255, 255, 255);
    case Overlay::kTerrain:
      return kTerrainTable[MapCell(value).terrain()];
    case Overlay::kMaterial:
      return kMaterialTable[MapCell(value).material()];
    case Overlay::kSlideSpeed:
      // Indexed by the raw byte, since a negative speed could not index the table.
      return kSpeedTable[MapCell(value).slide_speed_byte()];
    case Overlay::kBoxKind:
      return BoxColour(value);
  }
  return MakeRgb(255, 255, 255);
}

std::string OverlayValueName(Overlay overlay, uint32_t value) {
  switch (overlay) {
    case Overlay::kNone:
      return std::string();
    case Overlay::kTerrain:
      return std::string(TerrainCatalogue::Lookup(MapCell(value).terrain()));
    case Overlay::kMaterial:
      return std::string(MaterialCatalogue::Lookup(MapCell(value).material()));
    case Overlay::kSlideSpeed:
      // Names the range and not the exact speed, matching the legend: a speed of 5 gives "4..7".
      return RangeName(RangeOf(value));
    case Overlay::kBoxKind:
      // The inspector's text for a cell without a box.
      return value == kNoBox ? std::string("無") : std::string(BoxCatalogue::Lookup(value));
  }
  return std::string();
}

}  // namespace quillmere
