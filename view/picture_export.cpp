#include "view/picture_export.h"

#include "document/map_cell.h"
#include "view/bmp_writer.h"
#include "view/marker_index.h"

#include <algorithm>
#include <span>
#include <vector>

namespace quillmere {

int64_t PictureBandRows(int64_t picture_width) {
  constexpr int64_t kBandBytes = int64_t{8} << 20;
  const int64_t rows = kBandBytes / (4 * std::max<int64_t>(picture_width, 1));
  // Whole cell rows where they fit, so each band is drawn a row of cells at a time.
  if (rows >= kCellPixels) return rows / kCellPixels * kCellPixels;
  return std::max<int64_t>(rows, 1);
}

bool DrawPictureBands(const PictureSource& source, bool bottom_up,
                      const std::function<bool(const Surface& band)>& take) {
  const int64_t width = source.size.width;
  const int64_t height = source.size.height;
  if (width <= 0 || height <= 0) return true;
  const int64_t band_rows = std::min(PictureBandRows(width), height);
  const int64_t bands = (height + band_rows - 1) / band_rows;
  // The markers are sorted once, so each band visits only its own.
  const MarkerIndex markers(source.stage, width, height);
  Surface band;
  for (int64_t i = 0; i < bands; ++i) {
    const int64_t n = bottom_up ? bands - 1 - i : i;
    const int64_t top = n * band_rows;
    const int64_t rows = std::min(band_rows, height - top);
    if (band.height() != rows) {
      band = Surface(static_cast<int>(width), static_cast<int>(rows), kBackBufferGround);
    } else {
      FillGroundBesideMap(source.stage, kBackBufferGround, band);
    }
    band.SetOrigin(0, top);
    RenderMapPart(source.stage, source.options, source.selection, source.atlases, &markers, band);
    if (!take(band)) return false;
  }
  return true;
}

bool WriteBitmapPicture(const PictureSource& source, int bits_per_pixel, FileSink& sink,
                        const std::function<bool(double done)>& progress) {
  const std::optional<BitmapLayout> layout =
      LayoutBitmap(source.size.width, source.size.height, bits_per_pixel);
  if (!layout) return false;
  if (!sink.Write(BitmapHeader(*layout))) return false;
  BitmapRowEncoder encoder(*layout);
  std::vector<uint8_t> rows;
  int64_t done = 0;
  return DrawPictureBands(source, true, [&](const Surface& band) {
    // Every band but the last has the same rows, so the buffer is sized (and cleared) once and
    // then only overwritten.
    rows.resize(static_cast<std::size_t>(layout->row_size) *
                static_cast<std::size_t>(band.height()));
    encoder.EncodeBottomUp(band, rows.data());
    if (!sink.Write(rows)) return false;
    done += band.height();
    return !progress ||
           progress(static_cast<double>(done) / static_cast<double>(source.size.height));
  });
}

Status SaveBitmapPicture(const PictureSource& source, int bits_per_pixel, const std::string& path,
                         const std::function<bool(double done)>& progress) {
  if (!LayoutBitmap(source.size.width, source.size.height, bits_per_pixel)) {
    return Error{"Cannot save " + path + ": " +
                 BitmapRefusal(source.size.width, source.size.height, bits_per_pixel)};
  }
  return SaveFileStreamed(path, [&](FileSink& sink) {
    return WriteBitmapPicture(source, bits_per_pixel, sink, progress);
  });
}

}  // namespace quillmere
