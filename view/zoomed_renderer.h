// Drawing the map at a zoom step, and picking at one. At 16 pixels a cell the picture is the one
// RenderMap draws; at 32 and 64 it is that picture with each pixel repeated 2 x 2 or 4 x 4; below
// 16 each cell is drawn in one colour (docs/zoom.md has the rules), with the markers as dots.
#pragma once

#include "document/selection.h"
#include "document/stage.h"
#include "view/atlas_layout.h"
#include "view/back_buffer.h"
#include "view/map_renderer.h"
#include "view/marker_index.h"
#include "view/overlay.h"
#include "view/surface.h"
#include "view/tile_means.h"
#include "view/zoom_step.h"

#include <cstdint>
#include <optional>

namespace quillmere {

class CellLayer;

// What a picture at a zoom step is drawn from.
struct ZoomedSource {
  const Stage& stage;
  DisplayOptions options;
  Selection selection;
  const MapAtlases& atlases;
  // Made from atlases (the small steps' cell colours).
  const TileMeans& means;
  // The markers' index, or nullptr to visit every object. An index must have been made from the
  // stage as it stands (MarkerIndex::MadeFrom, and no record moved since), for a picture of at
  // least MarkerPictureSize of the picture drawn.
  const MarkerIndex* markers = nullptr;
  ZoomStep zoom;
  Overlay overlay = Overlay::kNone;
  // At 4 and 8 pixels a cell, the cells' colours kept for the stage as it stands with these options
  // and overlay (CellLayer::Fits, and no cell changed since), or nullptr to find them afresh.
  const CellLayer* cells = nullptr;
};

// Draws the part of the picture at source.zoom that target holds: target's pixel (0, 0) is the
// zoomed picture's pixel at target's origin (Surface::SetOrigin). Every pixel of target is written:
// kBackBufferGround beside the map, where no piece falls. A part drawn alone has the pixels of the
// same part of any larger part, and its cost is that of the part. At 16 pixels a cell without an
// overlay the pixels are FillGroundBesideMap's and RenderMapPart's.
void DrawZoomedPart(const ZoomedSource& source, Surface& target);

// The size of the 16-pixel picture a markers' index must be made for to serve DrawZoomedPart and
// PickAtZoomedPoint on a zoomed picture of this size: the 16-pixel picture's part it shows, with
// room for the dots beyond it below 16 pixels a cell.
BufferSize MarkerPictureSize(BufferSize zoomed, ZoomStep zoom);

// The part of the zoomed picture where the selection's outline lies: the picture drawn with this
// selection and with none differ in no pixel outside it. None when the selection draws nothing.
std::optional<PictureRect> ZoomedSelectionOutline(const Stage& stage, const Selection& selection,
                                                  ZoomStep zoom);

// Picks at a pixel (px, py) of the zoomed picture, as a click there does. At 16 pixels a cell and
// above: PickAtMapPoint at the map point of the 16-pixel pixel it shows, so an object within 5 map
// pixels (10 and 20 pixels of the picture at 32 and 64). Below 16: an object whose dot's middle
// pixel lies within 2 pixels of the picture (3 at 8 pixels a cell, where dots are 5 pixels wide)
// of (px, py), tested in the order Boss, Spcobj, Foe, EventPoint, Supply and each kind's records in
// index order, the first hit winning; without a hit the cell (px / z, from the top py / z), and
// nothing beyond the map's cells. markers as for ZoomedSource (or nullptr).
Selection PickAtZoomedPoint(const Stage& stage, int64_t px, int64_t py, ZoomStep zoom,
                            const MarkerIndex* markers);

// The half width of an object's dot below 16 pixels a cell: the dot is the square of 2 h + 1
// pixels around its middle pixel (ZoomedObjectPoint): 1 up to 4 pixels a cell, 2 at 8.
int DotHalfWidth(ZoomStep zoom);
// The distance in pixels of the picture within which a click picks a dot below 16 pixels a cell.
int DotPickRadius(ZoomStep zoom);

}  // namespace quillmere
