// The whole picture drawn band by band and written as it is made: a file that reads back as the
// picture drawn whole, a cancel that leaves nothing behind, a save over an old file, and the
// format's limits.
#include "view/picture_export.h"

#include "resources/resources.h"
#include "support/bmp_decoder.h"
#include "support/error_of.h"
#include "support/stage_builder.h"
#include "view/bmp_writer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <new>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace quillmere {
namespace {

namespace fs = std::filesystem;

class VectorSink : public FileSink {
 public:
  bool Write(std::span<const uint8_t> bytes) override {
    bytes_.insert(bytes_.end(), bytes.begin(), bytes.end());
    return true;
  }
  std::vector<uint8_t> bytes_;
};

// A stage of random cells, boxes and objects, tall enough for several bands when wide.
Stage RandomStage(std::mt19937& random, uint32_t width, uint32_t height) {
  Stage stage = fixture::MakeBlankStage(width, height);
  for (uint32_t& v : *stage.map_cells) {
    v = static_cast<uint32_t>(random() % 56) << 24 | (random() % 3 == 0 ? 0x20u << 16 : 0) |
        static_cast<uint32_t>(random() % 0x10000);
  }
  for (SubMap& m : stage.submaps) {
    for (uint32_t& v : *m.cells) v = random() % 3 == 0 ? kEmptyAppearance : random();
  }
  for (uint16_t& k : *stage.epmap_cells) {
    if (random() % 7 == 0) k = static_cast<uint16_t>(random() % 60);
  }
  for (int i = 0; i < 400; ++i) {
    stage.foes->push_back(FoeRecord{.x = static_cast<uint32_t>(random() % (16 * width + 20)),
                                    .y = static_cast<uint32_t>(random() % (16 * height + 20))});
    stage.supplies->push_back(
        SupplyRecord{.x = static_cast<uint32_t>(random() % (16 * width + 1)),
                     .y = static_cast<uint32_t>(random() % (16 * height + 1))});
  }
  return stage;
}

Surface DrawnWhole(const PictureSource& source) {
  Surface whole(static_cast<int>(source.size.width), static_cast<int>(source.size.height),
                kBackBufferGround);
  RenderMap(source.stage, source.options, source.selection, source.atlases, whole);
  return whole;
}

TEST(PictureExport, BandsGiveThePictureDrawnWhole) {
  const Resources resources;
  std::mt19937 random(7);
  struct Case {
    uint32_t width, height;
    int view_width, view_height;
    int bits;
  };
  // 300 cells are 4800 pixels: bands of 96 rows, so 60 cell rows make ten bands and 200 make 34,
  // more than are drawn side by side, so their slots are drawn into again; 24 bits are encoded
  // side by side, fewer one band at a time.
  const Case cases[] = {{300, 60, 466, 240, 24},  {300, 60, 466, 240, 8},  {301, 61, 466, 240, 4},
                        {300, 200, 466, 240, 24}, {300, 200, 466, 240, 8}, {20, 5, 466, 240, 1},
                        {8, 3, 466, 250, 24},     {0, 0, 466, 240, 24}};
  for (const Case& c : cases) {
    const Stage stage = RandomStage(random, c.width, c.height);
    DisplayOptions options;
    options.appearance = c.bits == 8;
    Selection selection;
    selection.selection_mode = kObjectSelected;
    selection.selected_object_kind = kTabSupply;
    selection.selected_object_index = 3;
    const PictureSource source{stage, options, selection, resources,
                               BackBufferSize(stage, c.view_width, c.view_height)};
    VectorSink sink;
    std::vector<double> progress;
    ASSERT_TRUE(WriteBitmapPicture(source, c.bits, sink, [&](double done) {
      progress.push_back(done);
      return true;
    }));
    EXPECT_EQ(fixture::BitmapMismatch(sink.bytes_, DrawnWhole(source), c.bits), "")
        << c.width << " x " << c.height;
    ASSERT_FALSE(progress.empty());
    EXPECT_DOUBLE_EQ(progress.back(), 1.0);
    EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  }
}

TEST(PictureExport, BandsAreEncodedAndTakenInTurnAndAFailureComesOut) {
  const Resources resources;
  std::mt19937 random(9);
  const Stage stage = RandomStage(random, 300, 60);  // ten bands
  const PictureSource source{stage, {}, {}, resources, BackBufferSize(stage, 466, 240)};
  const std::thread::id caller = std::this_thread::get_id();
  std::vector<int64_t> encoded, taken;
  std::atomic<int> encoding = 0;
  const BandEncoder encode = [&](const Surface& band, std::vector<uint8_t>& bytes) {
    EXPECT_EQ(++encoding, 1) << "two bands encoded at once";
    encoded.push_back(band.origin_y());
    bytes.assign(1, static_cast<uint8_t>(encoded.size()));
    // Long enough for a band drawn beside this one to reach its encoding, were it let in.
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    --encoding;
  };
  ASSERT_TRUE(EncodePictureBands(source, true, encode,
                                 [&](const Surface& band, std::span<const uint8_t> bytes) {
                                   EXPECT_EQ(std::this_thread::get_id(), caller);
                                   taken.push_back(band.origin_y());
                                   EXPECT_EQ(bytes.size(), 1u);
                                   EXPECT_EQ(bytes[0], taken.size());
                                   return true;
                                 }));
  ASSERT_EQ(taken.size(), 10u);
  EXPECT_TRUE(std::is_sorted(taken.rbegin(), taken.rend()));  // the bottom band first
  EXPECT_EQ(encoded, taken);

  // Encoded side by side: still taken in order, each with the bytes made of it.
  std::vector<int64_t> taken_side;
  const BandEncoder own_origin = [](const Surface& band, std::vector<uint8_t>& bytes) {
    const int64_t origin = band.origin_y();
    bytes.assign(reinterpret_cast<const uint8_t*>(&origin),
                 reinterpret_cast<const uint8_t*>(&origin) + sizeof origin);
  };
  ASSERT_TRUE(EncodePictureBands(
      source, true, own_origin,
      [&](const Surface& band, std::span<const uint8_t> bytes) {
        EXPECT_EQ(std::this_thread::get_id(), caller);
        int64_t origin = -1;
        EXPECT_EQ(bytes.size(), sizeof origin);
        std::memcpy(&origin, bytes.data(), std::min(bytes.size(), sizeof origin));
        EXPECT_EQ(origin, band.origin_y());
        taken_side.push_back(band.origin_y());
        return true;
      },
      BandEncoding::kSideBySide));
  EXPECT_EQ(taken_side, taken);

  // A take that stops, and an encoder that fails: the call ends, with the failure.
  int takes = 0;
  EXPECT_FALSE(
      EncodePictureBands(source, false, encode,
                         [&](const Surface&, std::span<const uint8_t>) { return ++takes < 2; }));
  EXPECT_EQ(takes, 2);
  int encodes = 0;
  const BandEncoder failing = [&](const Surface&, std::vector<uint8_t>&) {
    if (++encodes == 2) throw std::bad_alloc();
  };
  takes = 0;
  EXPECT_THROW(EncodePictureBands(source, false, failing,
                                  [&](const Surface&, std::span<const uint8_t>) {
                                    ++takes;
                                    return true;
                                  }),
               std::bad_alloc);
  EXPECT_EQ(takes, 1);
}

// With a thread budget the band drawers are the threads it has free: with none every band is drawn
// on the calling thread, threads given back during the export are taken for the bands left, and
// every thread is given back at the end; the picture's bytes are those of the picture drawn whole.
TEST(PictureExport, BandDrawersTakeTheirThreadsFromTheBudget) {
  const Resources resources;
  std::mt19937 random(11);
  const Stage stage = RandomStage(random, 300, 200);  // 34 bands
  ThreadBudget budget(0);
  PictureSource source{stage, {}, {}, resources, BackBufferSize(stage, 466, 240)};
  source.threads = &budget;
  const std::thread::id caller = std::this_thread::get_id();
  std::mutex mutex;
  std::condition_variable encoded;
  std::set<std::thread::id> encoders;
  const BandEncoder encode = [&](const Surface&, std::vector<uint8_t>& bytes) {
    {
      const std::lock_guard lock(mutex);
      encoders.insert(std::this_thread::get_id());
    }
    encoded.notify_all();
    bytes.assign(1, 0);
  };
  int taken = 0;
  ASSERT_TRUE(EncodePictureBands(
      source, true, encode, [&](const Surface&, std::span<const uint8_t>) { return ++taken > 0; },
      BandEncoding::kSideBySide));
  EXPECT_EQ(taken, 34);
  EXPECT_EQ(encoders, std::set<std::thread::id>{caller});

  // Two threads given back after the fourth band: a drawer takes the bands after it (the take of
  // the fifth waits for one to be encoded on another thread).
  encoders.clear();
  taken = 0;
  ASSERT_TRUE(EncodePictureBands(
      source, true, encode,
      [&](const Surface&, std::span<const uint8_t>) {
        ++taken;
        if (taken == 4) budget.Give(2);
        if (taken == 5) {
          std::unique_lock lock(mutex);
          encoded.wait(lock, [&] { return encoders.size() > 1; });
        }
        return true;
      },
      BandEncoding::kSideBySide));
  EXPECT_EQ(taken, 34);
  EXPECT_GE(encoders.size(), 2u);
  EXPECT_LE(encoders.size(), 3u);
  EXPECT_EQ(budget.Take(10), 2u) << "every thread given back";

  // The bytes, with one drawer and with none.
  for (const unsigned threads : {1u, 0u}) {
    budget.Give(threads);
    VectorSink sink;
    ASSERT_TRUE(WriteBitmapPicture(source, 24, sink));
    EXPECT_EQ(fixture::BitmapMismatch(sink.bytes_, DrawnWhole(source), 24), "") << threads;
    EXPECT_EQ(budget.Take(10), threads);
  }
}

// A picture drawn by the calling thread alone (no thread free) draws every band into the same
// memory, which stays warm, rather than going round the slots kept for drawers.
TEST(PictureExport, ACallerDrawingAloneKeepsToOneBandsMemory) {
  const Resources resources;
  std::mt19937 random(13);
  const Stage stage = RandomStage(random, 300, 200);  // 34 bands, the last one shorter
  ThreadBudget budget(0);
  PictureSource source{stage, {}, {}, resources, BackBufferSize(stage, 466, 240)};
  source.threads = &budget;
  for (const bool bottom_up : {false, true}) {
    std::set<const Rgb*> memory;
    int taken = 0;
    ASSERT_TRUE(EncodePictureBands(
        source, bottom_up, [](const Surface&, std::vector<uint8_t>& bytes) { bytes.assign(1, 0); },
        [&](const Surface& band, std::span<const uint8_t>) {
          memory.insert(band.pixels().data());
          return ++taken > 0;
        }));
    EXPECT_EQ(taken, 34);
    // The band of other rows is drawn into memory of its own size.
    EXPECT_LE(memory.size(), 2u) << bottom_up;
  }
}

// A thread that draws pictures with a budget (a batch's worker) draws each picture into the bands
// its last one left: every picture is its own whatever came before, of the same size or another,
// with a map as wide as the picture or ground beside a narrower one, drawn alone or with drawers.
TEST(PictureExport, PicturesDrawnOneAfterAnotherAreEachTheirOwn) {
  const Resources resources;
  std::mt19937 random(14);
  const Stage wide = RandomStage(random, 300, 200);
  const Stage other = RandomStage(random, 300, 200);
  // Bands of as many rows as the wide picture's, each of more pixels.
  const Stage wider = RandomStage(random, 320, 120);
  // Pictures of 466 pixels' width (the view's) of several bands, ground beside their maps.
  const Stage narrow = RandomStage(random, 25, 400);
  const Stage narrower = RandomStage(random, 20, 400);
  for (const unsigned free : {0u, 2u}) {
    ThreadBudget budget(free);
    for (const Stage* stage :
         {&wide, &wider, &wide, &narrow, &narrower, &other, &wide, &narrower}) {
      PictureSource source{*stage, {}, {}, resources, BackBufferSize(*stage, 466, 240)};
      source.threads = &budget;
      VectorSink sink;
      ASSERT_TRUE(WriteBitmapPicture(source, 24, sink));
      EXPECT_EQ(fixture::BitmapMismatch(sink.bytes_, DrawnWhole(source), 24), "")
          << free << " " << stage->map_width;
    }
    EXPECT_EQ(budget.Take(10), free);
  }
}

std::set<std::string> Entries(const std::string& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().string());
  return names;
}

// A picture that asks for many drawers (as the PNG encoder asks for a core less one) gets no more
// than the budget has free: with a budget of n, at most n drawers and the calling thread encode at
// once, whatever the processor's cores.
TEST(PictureExport, ManyDrawersAskedForAreNoMoreThanTheBudgetHas) {
  const Resources resources;
  std::mt19937 random(12);
  const Stage stage = RandomStage(random, 300, 200);  // 34 bands
  PictureSource source{stage, {}, {}, resources, BackBufferSize(stage, 466, 240)};
  for (const unsigned free : {0u, 1u, 2u}) {
    ThreadBudget budget(free);
    source.threads = &budget;
    std::mutex mutex;
    std::condition_variable changed;
    int at_work = 0;
    int most = 0;
    const BandEncoder encode = [&](const Surface&, std::vector<uint8_t>& bytes) {
      std::unique_lock lock(mutex);
      most = std::max(most, ++at_work);
      changed.notify_all();
      // Each encoder stays a moment, so the drawers there are meet here (the bound is checked
      // whatever the moment's length).
      changed.wait_for(lock, std::chrono::milliseconds(2));
      --at_work;
      bytes.assign(1, 0);
    };
    int taken = 0;
    ASSERT_TRUE(EncodePictureBands(
        source, false, encode,
        [&](const Surface&, std::span<const uint8_t>) { return ++taken > 0; },
        BandEncoding::kSideBySide, 64));
    EXPECT_EQ(taken, 34);
    EXPECT_LE(most, static_cast<int>(free) + 1) << free;
    EXPECT_EQ(budget.Take(100), free) << "every thread given back";
  }
}

TEST(PictureExport, ACancelLeavesTheOldFileAndNoPartialOne) {
  const Resources resources;
  std::mt19937 random(8);
  const Stage stage = RandomStage(random, 300, 60);
  const PictureSource source{stage, {}, {}, resources, BackBufferSize(stage, 466, 240)};
  fixture::TempDir dir;
  const std::vector<uint8_t> old = {1, 2, 3};
  const std::string path = dir.Write("shot.bmp", old);
  const std::set<std::string> before = Entries(dir.path());
  int bands = 0;
  const std::optional<std::string> error =
      fixture::ErrorOf(SaveBitmapPicture(source, 24, path, [&](double) { return ++bands < 2; }));
  EXPECT_EQ(error, "Cannot save " + path + ": cancelled");
  EXPECT_EQ(bands, 2);
  EXPECT_EQ(fixture::SlurpFile(path), old);
  EXPECT_EQ(Entries(dir.path()), before);

  ASSERT_EQ(fixture::ErrorOf(SaveBitmapPicture(source, 24, path)), std::nullopt);
  EXPECT_EQ(fixture::BitmapMismatch(fixture::SlurpFile(path), DrawnWhole(source), 24), "");
}

TEST(PictureExport, ASaveReplacesAnOldFileAndLeavesNothingElse) {
  const Resources resources;
  std::mt19937 random(10);
  const Stage stage = RandomStage(random, 9, 4);
  const PictureSource source{stage, {}, {}, resources, BackBufferSize(stage, 100, 50)};
  fixture::TempDir dir;
  const std::string path = dir.Write("shot.bmp", std::vector<uint8_t>{'o', 'l', 'd'});
  for (int bits : {24, 4}) {
    ASSERT_EQ(fixture::ErrorOf(SaveBitmapPicture(source, bits, path)), std::nullopt) << bits;
    EXPECT_EQ(fixture::BitmapMismatch(fixture::SlurpFile(path), DrawnWhole(source), bits), "")
        << bits;
  }
  EXPECT_EQ(Entries(dir.path()), (std::set<std::string>{path}));
}

TEST(PictureExport, ASaveIntoAMissingFolderFailsAndMakesNothing) {
  const Resources resources;
  const Stage stage = fixture::MakeBlankStage(3, 3);
  const PictureSource source{stage, {}, {}, resources, BackBufferSize(stage, 20, 20)};
  fixture::TempDir dir;
  const std::string path = dir.File("missing/shot.bmp");
  EXPECT_NE(fixture::ErrorOf(SaveBitmapPicture(source, 24, path)), std::nullopt);
  EXPECT_FALSE(fs::exists(path));
  EXPECT_FALSE(fs::exists(dir.File("missing")));
}

TEST(PictureExport, OnlyTheFormatsOwnLimitsRefuseAPicture) {
  // 4 GiB less the headers, in rows of 3 bytes a pixel.
  EXPECT_TRUE(LayoutBitmap(65536, 21845, 24).has_value());
  EXPECT_FALSE(LayoutBitmap(65536, 21846, 24).has_value());
  EXPECT_TRUE(LayoutBitmap(65536 * 8, 8191, 1).has_value());
  EXPECT_FALSE(LayoutBitmap(int64_t{1} << 31, 1, 1).has_value());
  EXPECT_FALSE(LayoutBitmap(16, 16, 16).has_value());
  EXPECT_EQ(LayoutBitmap(1600, 1600, 24)->file_size, 7680054u);

  // Nothing is written for a picture the format cannot hold.
  const Resources resources;
  const Stage stage = fixture::MakeBlankStage(400000, 1);
  const PictureSource source{stage, {}, {}, resources, BackBufferSize(stage, 466, 240)};
  fixture::TempDir dir;
  const std::string path = dir.File("wide.bmp");
  const std::optional<std::string> error = fixture::ErrorOf(SaveBitmapPicture(source, 24, path));
  ASSERT_TRUE(error.has_value());
  EXPECT_NE(error->find("6400000 x 240 pixels"), std::string::npos) << *error;
  EXPECT_FALSE(fs::exists(path));
}

}  // namespace
}  // namespace quillmere
