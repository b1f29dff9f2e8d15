#include "cli/png_encoder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <span>
#include <thread>
#include <vector>

#ifdef QUILLMERE_HAVE_PNG
#include <zlib.h>
#endif

namespace quillmere::cli {

#ifdef QUILLMERE_HAVE_PNG

namespace {

// A picture of at most this many colours is written with a palette.
constexpr std::size_t kPaletteColours = 256;
// A surface's pixel is its colour in the low 24 bits.
constexpr Rgb kColourBits = 0xFFFFFF;
// The largest side a PNG picture may have.
constexpr int64_t kMaxSide = 0x7FFFFFFF;
// zlib's compression levels: palette indices compress as well at 8 as at 9, and a third faster;
// RGB rows gain a quarter from 9.
constexpr int kIndexedLevel = 8;
constexpr int kRgbLevel = 9;
// The most bytes one IDAT chunk holds.
constexpr std::size_t kMaxChunk = std::size_t{1} << 24;

// Up to kPaletteColours colours by open addressing, each with its place in the order they were
// added.
class ColourTable {
 public:
  ColourTable() { keys_.fill(kEmpty); }

  // Adds colour (24 bits) if it is new; false when that would make more than kPaletteColours.
  bool Add(uint32_t colour) {
    const std::size_t slot = Slot(colour);
    if (keys_[slot] == colour) return true;
    if (colours_.size() == kPaletteColours) return false;
    keys_[slot] = colour;
    indices_[slot] = static_cast<uint8_t>(colours_.size());
    colours_.push_back(colour);
    return true;
  }
  // The colour's index, or -1 when the table does not hold it.
  int IndexOf(uint32_t colour) const {
    const std::size_t slot = Slot(colour);
    return keys_[slot] == colour ? indices_[slot] : -1;
  }
  const std::vector<uint32_t>& colours() const { return colours_; }

 private:
  static constexpr std::size_t kSlots = 1024;     // four times the colours held, at the most
  static constexpr uint32_t kEmpty = 0xFFFFFFFF;  // no 24-bit colour

  std::size_t Slot(uint32_t colour) const {
    std::size_t slot = (colour * 0x9E3779B1u) >> 22;
    while (keys_[slot] != kEmpty && keys_[slot] != colour) slot = (slot + 1) % kSlots;
    return slot;
  }

  std::array<uint32_t, kSlots> keys_;
  std::array<uint8_t, kSlots> indices_{};
  std::vector<uint32_t> colours_;
};

// How the rows are stored: palette indices of depth bits (1, 2, 4 or 8) when the palette is not
// empty, else 8-bit RGB.
struct PngFormat {
  int64_t width = 0;
  int64_t height = 0;
  ColourTable palette;
  bool indexed = false;
  int depth = 8;

  std::size_t RowBytes() const {
    const auto w = static_cast<std::size_t>(width);
    return indexed ? (w * static_cast<std::size_t>(depth) + 7) / 8 : w * 3;
  }
  // The distance in bytes to the pixel before, for the filters.
  std::size_t PixelBytes() const { return indexed ? 1 : 3; }
};

// The colours of the picture, when there are at most kPaletteColours: each band's colours are
// found where it is drawn, and the search stops at the first band that brings one too many.
bool FindPalette(const PictureSource& source, unsigned drawers, ColourTable& palette) {
  return EncodePictureBands(
      source, false,
      [](const Surface& band, std::vector<uint8_t>& bytes) {
        ColourTable colours;
        Rgb last = ~Rgb{0};
        bytes.clear();
        for (const Rgb pixel : band.pixels()) {
          if (pixel == last) continue;
          last = pixel;
          if (!colours.Add(pixel & kColourBits)) {
            bytes.clear();  // more than a palette holds
            return;
          }
        }
        bytes.resize(colours.colours().size() * 4 + 1);
        bytes[0] = 1;
        std::memcpy(bytes.data() + 1, colours.colours().data(), bytes.size() - 1);
      },
      [&](const Surface&, std::span<const uint8_t> bytes) {
        if (bytes.empty()) return false;
        for (std::size_t at = 1; at + 4 <= bytes.size(); at += 4) {
          uint32_t colour = 0;
          std::memcpy(&colour, bytes.data() + at, 4);
          if (!palette.Add(colour)) return false;
        }
        return true;
      },
      BandEncoding::kSideBySide, drawers);
}

// The PNG filters' predictors of a byte from the bytes before it (a), above it (b) and above that
// (c).
inline uint8_t Average(uint8_t a, uint8_t b, uint8_t) { return static_cast<uint8_t>((a + b) >> 1); }
inline uint8_t Paeth(uint8_t a, uint8_t b, uint8_t c) {
  const int pa = std::abs(int{b} - int{c});
  const int pb = std::abs(int{a} - int{c});
  const int pc = std::abs(int{a} + int{b} - 2 * int{c});
  const uint8_t bc = pb <= pc ? b : c;
  return pa <= pb && pa <= pc ? a : bc;
}

// The row's bytes filtered with the predictor; the first pixel has zeros before it.
template <typename Predict>
void Filter(const uint8_t* row, const uint8_t* prior, std::size_t n, std::size_t bpp,
            Predict predict, uint8_t* out) {
  const std::size_t head = std::min(bpp, n);
  for (std::size_t i = 0; i < head; ++i) {
    out[i] = static_cast<uint8_t>(row[i] - predict(0, prior[i], 0));
  }
  for (std::size_t i = head; i < n; ++i) {
    out[i] = static_cast<uint8_t>(row[i] - predict(row[i - bpp], prior[i], prior[i - bpp]));
  }
}

// The costs of the five filters for a row (the sums of Filter), in one pass over the row.
std::array<uint64_t, 5> FilterCosts(const uint8_t* row, const uint8_t* prior, std::size_t n,
                                    std::size_t bpp) {
  const auto cost = [](int row_byte, int predicted) {
    return static_cast<uint32_t>(std::abs(
        static_cast<int>(static_cast<int8_t>(static_cast<uint8_t>(row_byte - predicted)))));
  };
  std::array<uint64_t, 5> costs{};
  const std::size_t head = std::min(bpp, n);
  for (std::size_t i = 0; i < head; ++i) {
    costs[0] += cost(row[i], 0);
    costs[1] += cost(row[i], 0);
    costs[2] += cost(row[i], prior[i]);
    costs[3] += cost(row[i], prior[i] >> 1);
    costs[4] += cost(row[i], prior[i]);  // Paeth of (0, b, 0) is b
  }
  // In pieces whose 32-bit sums cannot overflow, so the loop stays narrow enough to vectorise.
  constexpr std::size_t kPiece = std::size_t{1} << 20;
  for (std::size_t start = head; start < n; start += kPiece) {
    const std::size_t end = std::min(n, start + kPiece);
    uint32_t c0 = 0, c1 = 0, c2 = 0, c3 = 0, c4 = 0;
    for (std::size_t i = start; i < end; ++i) {
      const uint8_t x = row[i], a = row[i - bpp], b = prior[i], c = prior[i - bpp];
      c0 += cost(x, 0);
      c1 += cost(x, a);
      c2 += cost(x, b);
      c3 += cost(x, Average(a, b, c));
      c4 += cost(x, Paeth(a, b, c));
    }
    costs[0] += c0;
    costs[1] += c1;
    costs[2] += c2;
    costs[3] += c3;
    costs[4] += c4;
  }
  return costs;
}

// Writes the row filtered by the filter of the smallest cost: its type byte, then its bytes. The
// first row of a band has no row above it here (the band before may not be drawn yet), so only
// the filters that do not look above it are tried (None and Sub).
void FilterRow(const uint8_t* row, const uint8_t* prior, const uint8_t* zeros, std::size_t n,
               std::size_t bpp, uint8_t* out) {
  const auto sub = [](uint8_t a, uint8_t, uint8_t) { return a; };
  const auto up = [](uint8_t, uint8_t b, uint8_t) { return b; };
  const uint8_t* above = prior ? prior : zeros;
  std::array<uint64_t, 5> costs = FilterCosts(row, above, n, bpp);
  if (!prior) costs[2] = costs[3] = costs[4] = UINT64_MAX;
  const auto type =
      static_cast<uint8_t>(std::min_element(costs.begin(), costs.end()) - costs.begin());
  out[0] = type;
  switch (type) {
    case 0:
      std::memcpy(out + 1, row, n);
      break;
    case 1:
      Filter(row, above, n, bpp, sub, out + 1);
      break;
    case 2:
      Filter(row, above, n, bpp, up, out + 1);
      break;
    case 3:
      Filter(row, above, n, bpp, Average, out + 1);
      break;
    default:
      Filter(row, above, n, bpp, Paeth, out + 1);
      break;
  }
}

// Writes a row of pixels as the format stores them; false when a pixel has a colour the palette
// lacks (which the palette's search rules out).
bool PackRow(const PngFormat& format, const Rgb* pixels, uint8_t* out) {
  const auto width = static_cast<std::size_t>(format.width);
  if (!format.indexed) {
    for (std::size_t x = 0; x < width; ++x) {
      out[3 * x] = RedOf(pixels[x]);
      out[3 * x + 1] = GreenOf(pixels[x]);
      out[3 * x + 2] = BlueOf(pixels[x]);
    }
    return true;
  }
  Rgb last = ~Rgb{0};
  int index = 0;
  const int depth = format.depth;
  const int per_byte = 8 / depth;
  for (std::size_t x = 0; x < width; ++x) {
    if (pixels[x] != last) {
      last = pixels[x];
      index = format.palette.IndexOf(last & kColourBits);
      if (index < 0) return false;
    }
    if (depth == 8) {
      out[x] = static_cast<uint8_t>(index);
      continue;
    }
    const auto slot = static_cast<int>(x % static_cast<std::size_t>(per_byte));
    uint8_t& byte = out[x / static_cast<std::size_t>(per_byte)];
    if (slot == 0) byte = 0;
    byte = static_cast<uint8_t>(byte | index << (8 - depth * (slot + 1)));
  }
  return true;
}

// Deflates in at level onto the end of out: raw deflate blocks that end on a byte (a sync flush),
// or the stream's final block when last. Each band is deflated alone, so bands are compressed side
// by side and their blocks joined in order make the picture's one stream. False when zlib failed.
bool DeflateBand(std::span<const uint8_t> in, int level, bool last, std::vector<uint8_t>& out) {
  z_stream stream{};
  if (deflateInit2(&stream, level, Z_DEFLATED, -15, 9, Z_DEFAULT_STRATEGY) != Z_OK) return false;
  constexpr std::size_t kPiece = std::size_t{1} << 30;  // zlib counts in 32 bits
  std::size_t given = 0;
  std::size_t used = out.size();
  out.resize(used + deflateBound(&stream, static_cast<uLong>(in.size())) + 64);
  bool ok = true;
  for (;;) {
    if (stream.avail_in == 0 && given < in.size()) {
      const std::size_t n = std::min(kPiece, in.size() - given);
      stream.next_in = const_cast<Bytef*>(in.data() + given);
      stream.avail_in = static_cast<uInt>(n);
      given += n;
    }
    const bool all_given = given == in.size();
    const int flush = !all_given ? Z_NO_FLUSH : (last ? Z_FINISH : Z_SYNC_FLUSH);
    if (out.size() - used < 64) out.resize(out.size() * 2);
    stream.next_out = out.data() + used;
    stream.avail_out = static_cast<uInt>(std::min(kPiece, out.size() - used));
    const uInt room = stream.avail_out;
    const int result = deflate(&stream, flush);
    used += room - stream.avail_out;
    if (result == Z_STREAM_END) break;
    if (result != Z_OK && result != Z_BUF_ERROR) {
      ok = false;
      break;
    }
    // A flush is complete when it left room in the output; otherwise it goes on.
    if (all_given && flush == Z_SYNC_FLUSH && stream.avail_in == 0 && stream.avail_out > 0) break;
    if (result == Z_BUF_ERROR && stream.avail_out > 0) {
      ok = false;  // no progress with input and room: zlib is stuck
      break;
    }
  }
  deflateEnd(&stream);
  out.resize(used);
  return ok;
}

// A band's bytes: its filtered data's Adler-32 and length, then the deflated data; empty when the
// band could not be encoded.
constexpr std::size_t kBandPrefix = 12;

// Encodes a band of the picture: rows packed, filtered and deflated.
void EncodeBand(const PngFormat& format, const Surface& band, std::vector<uint8_t>& bytes) {
  const std::size_t row_bytes = format.RowBytes();
  const std::size_t stride = row_bytes + 1;
  const auto rows = static_cast<std::size_t>(band.height());
  // Kept by each drawing thread from band to band: their sizes stay those of a band.
  thread_local std::vector<uint8_t> filtered, packed, prior, zeros;
  filtered.resize(rows * stride);
  packed.resize(row_bytes);
  prior.resize(row_bytes);
  zeros.assign(row_bytes, 0);
  bytes.clear();
  for (std::size_t y = 0; y < rows; ++y) {
    if (!PackRow(format, band.pixels().data() + y * static_cast<std::size_t>(band.width()),
                 packed.data())) {
      return;
    }
    FilterRow(packed.data(), y == 0 ? nullptr : prior.data(), zeros.data(), row_bytes,
              format.PixelBytes(), filtered.data() + y * stride);
    std::swap(packed, prior);
  }
  const uLong adler = adler32_z(adler32_z(0, nullptr, 0), filtered.data(), filtered.size());
  bytes.resize(kBandPrefix);
  const auto adler32_bits = static_cast<uint32_t>(adler);
  const auto length = static_cast<uint64_t>(filtered.size());
  std::memcpy(bytes.data(), &adler32_bits, 4);
  std::memcpy(bytes.data() + 4, &length, 8);
  const bool last = band.origin_y() + band.height() == format.height;
  if (!DeflateBand(filtered, format.indexed ? kIndexedLevel : kRgbLevel, last, bytes))
    bytes.clear();
}

void PutU32(uint8_t* at, uint32_t v) {
  at[0] = static_cast<uint8_t>(v >> 24);
  at[1] = static_cast<uint8_t>(v >> 16);
  at[2] = static_cast<uint8_t>(v >> 8);
  at[3] = static_cast<uint8_t>(v);
}

// Writes a chunk of the given type whose data is the pieces one after the other.
bool WriteChunk(FileSink& sink, const char (&type)[5],
                std::initializer_list<std::span<const uint8_t>> pieces) {
  std::size_t length = 0;
  for (const auto& piece : pieces) length += piece.size();
  std::array<uint8_t, 8> head{};
  PutU32(head.data(), static_cast<uint32_t>(length));
  std::memcpy(head.data() + 4, type, 4);
  uLong crc = crc32_z(crc32_z(0, nullptr, 0), head.data() + 4, 4);
  if (!sink.Write(head)) return false;
  for (const auto& piece : pieces) {
    if (piece.empty()) continue;  // (zlib takes a null buffer for a request of its first value)
    crc = crc32_z(crc, piece.data(), piece.size());
    if (!sink.Write(piece)) return false;
  }
  std::array<uint8_t, 4> tail{};
  PutU32(tail.data(), static_cast<uint32_t>(crc));
  return sink.Write(tail);
}

bool WriteHeader(const PngFormat& format, FileSink& sink) {
  static constexpr std::array<uint8_t, 8> kSignature = {0x89, 'P',  'N',  'G',
                                                        '\r', '\n', 0x1A, '\n'};
  std::array<uint8_t, 13> ihdr{};
  PutU32(ihdr.data(), static_cast<uint32_t>(format.width));
  PutU32(ihdr.data() + 4, static_cast<uint32_t>(format.height));
  ihdr[8] = static_cast<uint8_t>(format.depth);
  ihdr[9] =
      format.indexed ? 3 : 2;  // palette, or RGB; then deflate, adaptive filters, no interlace
  if (!sink.Write(kSignature) || !WriteChunk(sink, "IHDR", {ihdr})) return false;
  if (!format.indexed) return true;
  std::vector<uint8_t> plte;
  for (const uint32_t colour : format.palette.colours()) {
    plte.push_back(RedOf(colour));
    plte.push_back(GreenOf(colour));
    plte.push_back(BlueOf(colour));
  }
  return WriteChunk(sink, "PLTE", {plte});
}

}  // namespace

bool PngAvailable() { return true; }

PngResult WritePng(const PictureSource& source, FileSink& sink) {
  if (source.size.width <= 0 || source.size.height <= 0 || source.size.width > kMaxSide ||
      source.size.height > kMaxSide) {
    return PngResult::kRefused;
  }
  // Deflating is the work: every core but the caller's draws and deflates bands (those of them
  // the picture's thread budget has free), and the caller writes them.
  const unsigned drawers = std::max(2u, std::thread::hardware_concurrency()) - 1;
  PngFormat format;
  format.width = source.size.width;
  format.height = source.size.height;
  // The palette goes before the rows, so the picture is drawn once to find its colours.
  format.indexed = FindPalette(source, drawers, format.palette);
  if (format.indexed) {
    const std::size_t colours = format.palette.colours().size();
    format.depth = colours <= 2 ? 1 : colours <= 4 ? 2 : colours <= 16 ? 4 : 8;
  }
  if (!WriteHeader(format, sink)) return PngResult::kSinkFailed;

  bool sink_failed = false;
  bool encode_failed = false;
  uLong adler = adler32_z(0, nullptr, 0);
  const bool written = EncodePictureBands(
      source, false,
      [&](const Surface& band, std::vector<uint8_t>& bytes) { EncodeBand(format, band, bytes); },
      [&](const Surface& band, std::span<const uint8_t> bytes) {
        if (bytes.size() < kBandPrefix) {
          encode_failed = true;
          return false;
        }
        uint32_t band_adler = 0;
        uint64_t length = 0;
        std::memcpy(&band_adler, bytes.data(), 4);
        std::memcpy(&length, bytes.data() + 4, 8);
        adler = adler32_combine(adler, band_adler, static_cast<z_off_t>(length));
        // The zlib stream's header before the first band (a 32 KiB window, the best
        // compression), its Adler-32 after the last.
        static constexpr std::array<uint8_t, 2> kZlibHeader = {0x78, 0xDA};
        std::array<uint8_t, 4> trailer{};
        PutU32(trailer.data(), static_cast<uint32_t>(adler));
        const bool first = band.origin_y() == 0;
        const bool last = band.origin_y() + band.height() == format.height;
        std::span<const uint8_t> data = bytes.subspan(kBandPrefix);
        do {
          const std::span<const uint8_t> piece = data.first(std::min(data.size(), kMaxChunk));
          data = data.subspan(piece.size());
          const std::span<const uint8_t> head = first && piece.data() == bytes.data() + kBandPrefix
                                                    ? std::span<const uint8_t>(kZlibHeader)
                                                    : std::span<const uint8_t>();
          const std::span<const uint8_t> tail =
              last && data.empty() ? std::span<const uint8_t>(trailer) : std::span<const uint8_t>();
          if (!WriteChunk(sink, "IDAT", {head, piece, tail})) {
            sink_failed = true;
            return false;
          }
        } while (!data.empty());
        return true;
      },
      BandEncoding::kSideBySide, drawers);
  if (sink_failed) return PngResult::kSinkFailed;
  if (!written || encode_failed) return PngResult::kRefused;
  if (!WriteChunk(sink, "IEND", {})) return PngResult::kSinkFailed;
  return PngResult::kWritten;
}

#else

bool PngAvailable() { return false; }

PngResult WritePng(const PictureSource&, FileSink&) { return PngResult::kRefused; }

#endif

}  // namespace quillmere::cli
