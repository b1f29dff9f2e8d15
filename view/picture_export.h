// The whole map picture drawn band by band and written as it is made, so a picture of any size
// needs only a band's memory: what the screenshot and the command-line tool save.
#pragma once

#include "document/file_io.h"
#include "document/selection.h"
#include "document/stage.h"
#include "view/back_buffer.h"
#include "view/map_renderer.h"
#include "view/overlay.h"
#include "view/surface.h"
#include "view/thread_budget.h"
#include "view/zoom_step.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace quillmere {

// What a whole picture is drawn from: the stage, the display options and the selection, at the
// picture's size (BackBufferSize; ZoomedPictureSize at another zoom step), over kBackBufferGround;
// at a zoom step and with an overlay as DrawZoomedPart draws them. threads: the budget its band
// drawers take their threads from (nullptr: as many as the processor has cores to spare); with a
// budget, the drawing thread keeps the memory of a few bands for its next picture, as a batch's
// worker draws one picture after another.
struct PictureSource {
  const Stage& stage;
  DisplayOptions options;
  Selection selection;
  const MapAtlases& atlases;
  BufferSize size;
  ZoomStep zoom{};
  Overlay overlay = Overlay::kNone;
  ThreadBudget* threads = nullptr;
};

// The number of pixel rows of each band: as many as keep a band within 2 MiB (at least one), a
// multiple of 16 when that is 16 or more.
int64_t PictureBandRows(int64_t picture_width);

// Draws the picture in bands of PictureBandRows rows, from the top (bottom_up false) or from the
// bottom, and hands each band to take (a surface whose origin is the band's place in the picture).
// Stops and returns false as soon as take returns false; true when every band was taken.
bool DrawPictureBands(const PictureSource& source, bool bottom_up,
                      const std::function<bool(const Surface& band)>& take);

// Makes a band's bytes (its rows as a file holds them) into bytes, which it may keep from the band
// before; takes a band with its bytes.
using BandEncoder = std::function<void(const Surface& band, std::vector<uint8_t>& bytes)>;
using BandTaker = std::function<bool(const Surface& band, std::span<const uint8_t> bytes)>;
// How a band encoder may be run: one band at a time in the bands' order (an encoder that keeps
// what it learnt from the band before), or on several bands at once (one that reads only the band
// and writes only its bytes).
enum class BandEncoding { kOneAtATime, kSideBySide };

// The drawing threads of EncodePictureBands unless it is told otherwise: enough to keep ahead of a
// caller that writes what they make.
inline constexpr unsigned kDefaultBandDrawers = 3;

// DrawPictureBands with each band also encoded before it is taken. Bands are drawn, and encoded,
// on up to drawers threads side by side (0 means kDefaultBandDrawers; without a thread budget
// no more than the processor has cores to spare, with one those of them it has free, at the start
// and as threads are given back) while the caller takes the band before, so the caller's take
// (writing the bytes) overlaps the drawing; the calling thread draws a band itself when no drawer
// has begun it. take runs only on the calling thread and in the bands' order, encode as encoding
// says (kOneAtATime: never at the same time as itself, in the bands' order). At most one band more
// than the drawing threads is held at once. An exception of encode or of the drawing comes out of
// this call.
bool EncodePictureBands(const PictureSource& source, bool bottom_up, const BandEncoder& encode,
                        const BandTaker& take, BandEncoding encoding = BandEncoding::kOneAtATime,
                        unsigned drawers = 0);

// Writes the picture as a BMP file of bits per pixel (1, 4, 8 or 24) to sink, the bottom band
// first. progress is told the fraction done after each band and returns false to cancel. Returns
// false when the sink failed, the picture could not be laid out (LayoutBitmap) or progress
// cancelled.
bool WriteBitmapPicture(const PictureSource& source, int bits_per_pixel, FileSink& sink,
                        const std::function<bool(double done)>& progress = {});

// Saves the picture as a BMP file at path, safely (SaveFileStreamed); the error names the file and
// the cause, and a cancel by progress leaves the old file and no partial one ("cancelled").
Status SaveBitmapPicture(const PictureSource& source, int bits_per_pixel, const std::string& path,
                         const std::function<bool(double done)>& progress = {});

}  // namespace quillmere
