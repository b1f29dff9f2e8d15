#include "view/picture_export.h"

#include "document/map_cell.h"
#include "view/bmp_writer.h"
#include "view/marker_index.h"
#include "view/tile_means.h"
#include "view/zoomed_renderer.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <span>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

namespace quillmere {

int64_t PictureBandRows(int64_t picture_width) {
  constexpr int64_t kBandBytes = int64_t{2} << 20;
  const int64_t rows = kBandBytes / (4 * std::max<int64_t>(picture_width, 1));
  // Whole cell rows where they fit, so each band is drawn a row of cells at a time.
  if (rows >= kCellPixels) return rows / kCellPixels * kCellPixels;
  return std::max<int64_t>(rows, 1);
}

namespace {

// Draws band i of the picture (counted in the order the bands are taken) into band.
class BandPainter {
 public:
  BandPainter(const PictureSource& source, bool bottom_up)
      : source_(source),
        bottom_up_(bottom_up),
        band_rows_(std::min(PictureBandRows(source.size.width), source.size.height)),
        bands_((source.size.height + band_rows_ - 1) / band_rows_),
        // The markers are sorted once, so each band visits only its own.
        markers_(source.stage, MarkerPictureSize(source.size, source.zoom).width,
                 MarkerPictureSize(source.size, source.zoom).height),
        means_(source.zoom.Small() ? TileMeans(source.atlases) : TileMeans()) {}

  int64_t bands() const { return bands_; }

  // stale: band holds another picture's pixels.
  void Draw(int64_t i, Surface& band, bool stale = false) const {
    const int64_t n = bottom_up_ ? bands_ - 1 - i : i;
    const int64_t top = n * band_rows_;
    const int64_t rows = std::min(band_rows_, source_.size.height - top);
    if (stale || band.width() != source_.size.width || band.height() != rows) {
      band.Reset(static_cast<int>(source_.size.width), static_cast<int>(rows), kBackBufferGround);
      band.SetOrigin(0, top);
    } else {
      // The ground of the band's own place: a band before it in this slot may have held the map
      // where this one holds ground.
      band.SetOrigin(0, top);
      FillGroundBesideMap(source_.stage, kBackBufferGround, band);
    }
    if (!source_.zoom.DrawsAtSixteen() || source_.overlay != Overlay::kNone) {
      DrawZoomedPart({source_.stage, source_.options, source_.selection, source_.atlases, means_,
                      &markers_, source_.zoom, source_.overlay},
                     band);
      return;
    }
    RenderMapPart(source_.stage, source_.options, source_.selection, source_.atlases, &markers_,
                  band);
  }

 private:
  const PictureSource& source_;
  bool bottom_up_;
  int64_t band_rows_;
  int64_t bands_;
  MarkerIndex markers_;
  TileMeans means_;
};

// A band drawn, and the bytes made of it.
struct DrawnBand {
  Surface band;
  std::vector<uint8_t> bytes;
  bool stale = false;  // the band and bytes of another picture
};

// Draws band i into drawn.band and makes its bytes.
void MakeBand(const BandPainter& painter, const BandEncoder& encode, int64_t i, DrawnBand& drawn) {
  painter.Draw(i, drawn.band, std::exchange(drawn.stale, false));
  if (encode) encode(drawn.band, drawn.bytes);
}

// The bands a thread drew its last picture with a thread budget into (a batch's worker, which
// draws one picture after another), kept for its next one so that each picture does not fault in
// fresh memory; at most as many as a picture's default drawers and the band taken.
constexpr std::size_t kKeptBands = kDefaultBandDrawers + 1;
thread_local std::vector<DrawnBand> kept_bands;

// Bands drawn on drawing threads of their own, each into a slot of its own, and handed in the
// bands' order to the thread that takes them. A band is drawn into the slot freed last (so a
// caller drawing alone, with no drawer, keeps reusing the one slot whose pages are warm), once
// one is free; the drawing runs in parallel, the encoding as the encoder allows (side
// by side, or one band at a time in the bands' order), and the taking on the caller's thread,
// which draws a band itself when no drawer has begun it. The drawers are as many as the processor
// has cores to spare, at most max_drawers; with a budget, those it has free (at most max_drawers),
// taken at the start and as it gets threads back.
class BandPipeline {
 public:
  BandPipeline(const BandPainter& painter, const BandEncoder& encode, BandEncoding encoding,
               unsigned max_drawers, ThreadBudget* budget)
      : painter_(painter), encode_(encode), encoding_(encoding), budget_(budget) {
    const unsigned most = std::max(max_drawers, 1u);
    // No more drawers than bands beyond the first, nor slots than drawers and the band taken.
    const unsigned wanted = budget ? most : std::clamp(ThreadBudget::Cores() - 1, 1u, most);
    max_drawers_ = static_cast<unsigned>(
        std::min<int64_t>(wanted, std::max<int64_t>(painter_.bands() - 1, 1)));
    slots_.resize(max_drawers_ + 1);
    band_slots_.resize(slots_.size());
    for (std::size_t s = slots_.size(); s > 0; --s) free_slots_.push_back(s - 1);
    // The first slots, drawn into first, in the memory of the thread's last picture.
    for (std::size_t s = 0; budget_ && s < slots_.size() && !kept_bands.empty(); ++s) {
      slots_[s] = std::move(kept_bands.back());
      slots_[s].stale = true;
      kept_bands.pop_back();
    }
  }
  ~BandPipeline() { Finish(); }
  BandPipeline(const BandPipeline&) = delete;
  BandPipeline& operator=(const BandPipeline&) = delete;

  // Starts the drawing threads there are: all of them, or those the budget has free.
  void Start() {
    const unsigned count = budget_ ? budget_->Take(max_drawers_) : max_drawers_;
    for (unsigned d = 0; d < count; ++d) AddDrawer();
    if (budget_) budget_->Give(count - static_cast<unsigned>(drawers_.size()));
  }

  // Another drawer, when the budget has a thread free again.
  void Grow() {
    if (!budget_ || drawers_.size() >= max_drawers_ || budget_->Take(1) == 0) return;
    if (!AddDrawer()) budget_->Give(1);
  }

  // Band i, once drawn and encoded (by the calling thread, when no drawer has begun it); nullptr
  // when a drawer failed (Stop then rethrows the failure).
  const DrawnBand* Wait(int64_t i) {
    std::unique_lock lock(mutex_);
    for (;;) {
      if (encoded_ > i) return &slots_[band_slots_[Ring(i)]];
      if (failure_) return nullptr;
      if (next_ == i) break;
      changed_.wait(lock);
    }
    // Every band before is taken, so every slot is free, and encoded: band i is drawn here.
    next_ = i + 1;
    DrawnBand& drawn = slots_[Claim(i)];
    lock.unlock();
    MakeBand(painter_, encode_, i, drawn);
    lock.lock();
    encoded_ = i + 1;
    lock.unlock();
    changed_.notify_all();
    return &drawn;
  }
  // Band i has been taken: its slot may be drawn into again.
  void Taken(int64_t i) {
    {
      const std::lock_guard lock(mutex_);
      free_slots_.push_back(band_slots_[Ring(i)]);
    }
    changed_.notify_all();
  }
  // Finish, then rethrows what ended a drawing.
  void Stop() {
    Finish();
    if (std::exchange(rethrow_, false)) std::rethrow_exception(failure_);
  }

 private:
  // Where band i's slot is noted: no more bands are drawn and not yet taken than there are slots,
  // so band i's place is free again once band i is taken.
  std::size_t Ring(int64_t i) const { return static_cast<std::size_t>(i) % band_slots_.size(); }
  // The slot freed last, now band i's; under the lock.
  std::size_t Claim(int64_t i) {
    const std::size_t slot = free_slots_.back();
    free_slots_.pop_back();
    band_slots_[Ring(i)] = slot;
    return slot;
  }

  bool AddDrawer() {
    try {
      drawers_.emplace_back([this] { DrawBands(); });
      return true;
    } catch (const std::system_error&) {
      return false;
    }
  }

  // Ends the drawing threads (at once when bands remain), waits for them and gives their threads
  // back.
  void Finish() {
    {
      const std::lock_guard lock(mutex_);
      stop_ = true;
    }
    changed_.notify_all();
    for (std::thread& drawer : drawers_) {
      if (drawer.joinable()) drawer.join();
    }
    if (budget_) budget_->Give(static_cast<unsigned>(drawers_.size()));
    drawers_.clear();
    if (!budget_) return;
    // The first slots drawn into, for the thread's next picture: slot 0 last, so it is taken first.
    for (std::size_t s = std::min(slots_.size(), kKeptBands); s-- > 0;) {
      if (kept_bands.size() < kKeptBands && !slots_[s].band.pixels().empty()) {
        kept_bands.push_back(std::move(slots_[s]));
        slots_[s] = DrawnBand();
      }
    }
  }

  // One drawing thread: takes the next band whose slot is free, draws it, and encodes it once the
  // band before is encoded.
  void DrawBands() {
    try {
      for (;;) {
        int64_t i = 0;
        std::size_t slot = 0;
        {
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [&] {
            return stop_ || failure_ || next_ >= painter_.bands() || !free_slots_.empty();
          });
          if (stop_ || failure_ || next_ >= painter_.bands()) return;
          i = next_++;
          slot = Claim(i);
        }
        DrawnBand& drawn = slots_[slot];
        painter_.Draw(i, drawn.band, std::exchange(drawn.stale, false));
        const bool alone = encoding_ == BandEncoding::kOneAtATime;
        if (encode_ && !alone) encode_(drawn.band, drawn.bytes);
        {
          std::unique_lock lock(mutex_);
          changed_.wait(lock, [&] { return stop_ || failure_ || encoded_ == i; });
          if (stop_ || failure_) return;
        }
        // The band before is encoded, and the others wait for this one: encode runs alone.
        if (encode_ && alone) encode_(drawn.band, drawn.bytes);
        {
          const std::lock_guard lock(mutex_);
          encoded_ = i + 1;
        }
        changed_.notify_all();
      }
    } catch (...) {
      {
        const std::lock_guard lock(mutex_);
        if (!failure_) {
          failure_ = std::current_exception();
          rethrow_ = true;
        }
      }
      changed_.notify_all();
    }
  }

  const BandPainter& painter_;
  const BandEncoder& encode_;
  BandEncoding encoding_;
  ThreadBudget* budget_;
  unsigned max_drawers_ = 1;
  std::vector<DrawnBand> slots_;
  std::vector<std::size_t> free_slots_;  // the slot freed last at the back
  std::vector<std::size_t> band_slots_;  // band i's slot at Ring(i)
  std::mutex mutex_;
  std::condition_variable changed_;
  int64_t next_ = 0;     // the next band to draw
  int64_t encoded_ = 0;  // bands drawn and encoded so far, in order
  bool stop_ = false;
  std::exception_ptr failure_;
  bool rethrow_ = false;
  std::vector<std::thread> drawers_;
};

}  // namespace

bool EncodePictureBands(const PictureSource& source, bool bottom_up, const BandEncoder& encode,
                        const BandTaker& take, BandEncoding encoding, unsigned drawers) {
  if (source.size.width <= 0 || source.size.height <= 0) return true;
  const BandPainter painter(source, bottom_up);
  if (painter.bands() == 1) {
    DrawnBand drawn;
    MakeBand(painter, encode, 0, drawn);
    return take(drawn.band, drawn.bytes);
  }
  // The next bands are drawn (side by side) and encoded on threads of their own while the caller
  // takes the last one (writes it, above all), so an export takes about as long as writing its
  // file.
  BandPipeline pipeline(painter, encode, encoding, drawers == 0 ? kDefaultBandDrawers : drawers,
                        source.threads);
  pipeline.Start();
  for (int64_t i = 0; i < painter.bands(); ++i) {
    pipeline.Grow();
    const DrawnBand* drawn = pipeline.Wait(i);
    if (drawn == nullptr || !take(drawn->band, drawn->bytes)) break;
    if (i + 1 == painter.bands()) {
      pipeline.Stop();
      return true;
    }
    pipeline.Taken(i);
  }
  pipeline.Stop();
  return false;
}

bool DrawPictureBands(const PictureSource& source, bool bottom_up,
                      const std::function<bool(const Surface& band)>& take) {
  return EncodePictureBands(
      source, bottom_up, {},
      [&](const Surface& band, std::span<const uint8_t>) { return take(band); });
}

bool WriteBitmapPicture(const PictureSource& source, int bits_per_pixel, FileSink& sink,
                        const std::function<bool(double done)>& progress) {
  const std::optional<BitmapLayout> layout =
      LayoutBitmap(source.size.width, source.size.height, bits_per_pixel);
  if (!layout) return false;
  if (!sink.Write(BitmapHeader(*layout))) return false;
  BitmapRowEncoder encoder(*layout);
  int64_t done = 0;
  return EncodePictureBands(
      source, true,
      [&](const Surface& band, std::vector<uint8_t>& rows) {
        // A band's buffer is sized (and cleared) when it is first used, then only overwritten.
        rows.resize(static_cast<std::size_t>(layout->row_size) *
                    static_cast<std::size_t>(band.height()));
        encoder.EncodeBottomUp(band, rows.data());
      },
      [&](const Surface& band, std::span<const uint8_t> rows) {
        if (!sink.Write(rows)) return false;
        done += band.height();
        return !progress ||
               progress(static_cast<double>(done) / static_cast<double>(source.size.height));
      },
      encoder.Shareable() ? BandEncoding::kSideBySide : BandEncoding::kOneAtATime);
}

Status SaveBitmapPicture(const PictureSource& source, int bits_per_pixel, const std::string& path,
                         const std::function<bool(double done)>& progress) {
  if (!LayoutBitmap(source.size.width, source.size.height, bits_per_pixel)) {
    return OnFile(BitmapRefusal(source.size.width, source.size.height, bits_per_pixel),
                  FileAction::kSave, path);
  }
  return SaveFileStreamed(path, [&](FileSink& sink) {
    return WriteBitmapPicture(source, bits_per_pixel, sink, progress);
  });
}

}  // namespace quillmere
