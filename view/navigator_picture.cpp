#include "view/navigator_picture.h"

#include "view/viewport.h"

#include <algorithm>
#include <iterator>
#include <optional>

namespace quillmere {
namespace {

// More parts of the shown picture than this and it is made again whole, which costs one pass over
// the kept picture; more marks changed and the part to paint again is the one holding them all.
constexpr std::size_t kMostParts = 64;

PictureRect Intersection(const PictureRect& a, const PictureRect& b) {
  return PictureRect{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                     std::min(a.bottom, b.bottom)};
}

bool IsEmpty(const PictureRect& r) { return r.left >= r.right || r.top >= r.bottom; }

// [low, high) grown about its middle to at least `least` wide.
void GrowTo(int64_t& low, int64_t& high, int64_t least) {
  if (high - low >= least) return;
  low -= (least - (high - low)) / 2;
  high = low + least;
}

// The shown pixel (of shown a side) that holds kept pixel p (of whole a side): the last X with
// floor(X whole / shown) <= p.
int64_t ShownPixelOf(int64_t p, int64_t shown, int64_t whole) {
  return ((p + 1) * shown - 1) / whole;
}

bool SameMarks(const std::vector<SelectionMark>& a, const std::vector<SelectionMark>& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin());
}

}  // namespace

void DrawSelectionMarks(Surface& target, std::span<const SelectionMark> marks) {
  const int ring = NavigatorPicture::kRing;
  for (const SelectionMark& mark : marks) {
    const PictureRect& o = mark.outer;
    target.FillRect(o.left, o.top, o.right, o.top + ring, mark.colour);
    target.FillRect(o.left, o.bottom - ring, o.right, o.bottom, mark.colour);
    target.FillRect(o.left, o.top + ring, o.left + ring, o.bottom - ring, mark.colour);
    target.FillRect(o.right - ring, o.top + ring, o.right, o.bottom - ring, mark.colour);
  }
}

BufferSize ShrunkSize(int64_t width, int64_t height, int64_t room_width, int64_t room_height) {
  if (width <= 0 || height <= 0 || room_width <= 0 || room_height <= 0) return {0, 0};
  if (width <= room_width && height <= room_height) return {width, height};
  // The side that limits the picture fills the room; the other keeps the proportion, rounded down.
  if (width * room_height >= height * room_width) {
    return {room_width, std::max<int64_t>(1, height * room_width / width)};
  }
  return {std::max<int64_t>(1, width * room_height / height), room_height};
}

void ShrinkPart(const Surface& source, Surface& target, const PictureRect& rect) {
  const int64_t sw = source.width(), sh = source.height();
  const int64_t tw = target.width(), th = target.height();
  const PictureRect part = Intersection(rect, PictureRect{0, 0, tw, th});
  if (IsEmpty(part) || sw < tw || sh < th) return;
  const int64_t width = part.right - part.left;
  if (sw == tw && sh == th) {
    target.CopyRect(source, part.left, part.top, width, part.bottom - part.top, part.left,
                    part.top);
    return;
  }
  const std::vector<Rgb>& from = source.pixels();
  std::vector<Rgb>& to = target.pixels();
  // The sums of the channels of each shown pixel of a row of the part.
  std::vector<uint64_t> red(static_cast<std::size_t>(width)), green(red.size()), blue(red.size());
  for (int64_t y = part.top; y < part.bottom; ++y) {
    const int64_t row_first = y * sh / th, row_end = (y + 1) * sh / th;
    std::fill(red.begin(), red.end(), 0);
    std::fill(green.begin(), green.end(), 0);
    std::fill(blue.begin(), blue.end(), 0);
    for (int64_t sy = row_first; sy < row_end; ++sy) {
      const Rgb* line = from.data() + sy * sw;
      for (int64_t x = part.left; x < part.right; ++x) {
        const std::size_t i = static_cast<std::size_t>(x - part.left);
        uint64_t r = 0, g = 0, b = 0;
        for (int64_t sx = x * sw / tw, end = (x + 1) * sw / tw; sx < end; ++sx) {
          const Rgb c = line[sx];
          r += RedOf(c);
          g += GreenOf(c);
          b += BlueOf(c);
        }
        red[i] += r;
        green[i] += g;
        blue[i] += b;
      }
    }
    Rgb* out = to.data() + y * tw;
    for (int64_t x = part.left; x < part.right; ++x) {
      const std::size_t i = static_cast<std::size_t>(x - part.left);
      const uint64_t count =
          static_cast<uint64_t>(((x + 1) * sw / tw - x * sw / tw) * (row_end - row_first));
      const auto mean = [count](uint64_t sum) {
        return static_cast<uint8_t>((2 * sum + count) / (2 * count));
      };
      out[x] = MakeRgb(mean(red[i]), mean(green[i]), mean(blue[i]));
    }
  }
}

bool NavigatorPicture::Draw(const ZoomedSource& source, const StageSelection& selection,
                            int room_width, int room_height) {
  Clear();
  ZoomedSource unselected = source;
  unselected.selection = Selection{};
  if (!overview_.Draw(unselected)) return false;
  const Surface& kept = overview_.picture();
  const BufferSize size = ShrunkSize(kept.width(), kept.height(), room_width, room_height);
  if (size.width == 0) {
    Clear();
    return false;
  }
  shown_ = Surface(static_cast<int>(size.width), static_cast<int>(size.height));
  ShrinkPart(kept, shown_, PictureRect{0, 0, size.width, size.height});
  marks_ = MarksOf(source.stage, selection);
  return true;
}

std::vector<PictureRect> NavigatorPicture::Update(const ZoomedSource& source,
                                                  std::span<const PictureRect> stale,
                                                  const StageSelection& selection) {
  std::vector<PictureRect> parts;
  if (empty()) return parts;
  ZoomedSource unselected = source;
  unselected.selection = Selection{};
  for (const PictureRect& rect : stale) {
    overview_.Redraw(unselected, rect);
    const PictureRect shown = ShownRect(rect);
    if (!IsEmpty(shown)) parts.push_back(shown);
  }
  const PictureRect whole{0, 0, shown_.width(), shown_.height()};
  for (PictureRect& part : parts) part = Intersection(part, whole);
  std::erase_if(parts, IsEmpty);
  if (parts.size() > kMostParts) parts.assign(1, whole);
  for (const PictureRect& part : parts) ShrinkPart(overview_.picture(), shown_, part);
  // An object that moved or went moves its mark; the marks that differ are painted again where
  // they were and where they are.
  std::vector<SelectionMark> marks = MarksOf(source.stage, selection);
  if (!SameMarks(marks, marks_)) {
    std::vector<SelectionMark> was = marks_;
    std::vector<SelectionMark> now = marks;
    const auto before = [](const SelectionMark& a, const SelectionMark& b) {
      const PictureRect &p = a.outer, &q = b.outer;
      if (p.left != q.left) return p.left < q.left;
      if (p.top != q.top) return p.top < q.top;
      if (p.right != q.right) return p.right < q.right;
      if (p.bottom != q.bottom) return p.bottom < q.bottom;
      return a.colour < b.colour;
    };
    std::sort(was.begin(), was.end(), before);
    std::sort(now.begin(), now.end(), before);
    std::vector<SelectionMark> changed;
    std::set_symmetric_difference(was.begin(), was.end(), now.begin(), now.end(),
                                  std::back_inserter(changed), before);
    // Marks alike in place and colour but in another order paint the same pixels unless they
    // overlap others; all of them are then painted again in their order.
    if (changed.empty()) changed = marks;
    if (changed.size() > kMostParts) {
      PictureRect all = changed.front().outer;
      for (const SelectionMark& mark : changed) {
        all = PictureRect{std::min(all.left, mark.outer.left), std::min(all.top, mark.outer.top),
                          std::max(all.right, mark.outer.right),
                          std::max(all.bottom, mark.outer.bottom)};
      }
      parts.push_back(all);
    } else {
      for (const SelectionMark& mark : changed) parts.push_back(mark.outer);
    }
  }
  marks_ = std::move(marks);
  return parts;
}

void NavigatorPicture::Clear() {
  overview_.Clear();
  shown_ = Surface();
  marks_.clear();
}

PictureRect NavigatorPicture::ShownRect(const PictureRect& kept) const {
  const int64_t kw = overview_.picture().width(), kh = overview_.picture().height();
  const int64_t w = shown_.width(), h = shown_.height();
  if (kw == 0 || kh == 0) return {};
  const PictureRect inside{std::max<int64_t>(kept.left, 0), std::max<int64_t>(kept.top, 0),
                           kept.right, kept.bottom};
  if (IsEmpty(inside)) return {};
  return PictureRect{ShownPixelOf(inside.left, w, kw), ShownPixelOf(inside.top, h, kh),
                     ShownPixelOf(inside.right - 1, w, kw) + 1,
                     ShownPixelOf(inside.bottom - 1, h, kh) + 1};
}

PicturePoint NavigatorPicture::KeptPointAt(int64_t x, int64_t y) const {
  const int64_t kw = overview_.picture().width(), kh = overview_.picture().height();
  const int64_t w = shown_.width(), h = shown_.height();
  if (w == 0 || h == 0) return {};
  // The middle of [X kw / w, (X + 1) kw / w).
  const auto middle = [](int64_t p, int64_t shown, int64_t whole) {
    const int64_t first = p * whole / shown, end = (p + 1) * whole / shown;
    return first + (end - first) / 2;
  };
  return PicturePoint{middle(x, w, kw), middle(y, h, kh)};
}

std::vector<SelectionMark> NavigatorPicture::MarksOf(const Stage& stage,
                                                     const StageSelection& selection) const {
  std::vector<SelectionMark> marks;
  if (empty()) return marks;
  const int64_t s = overview_.zoom().cell_pixels();
  const int64_t kw = overview_.picture().width(), kh = overview_.picture().height();
  const int64_t w = shown_.width(), h = shown_.height();
  const CellRect& cells = selection.cells();
  if (!cells.empty() && cells.left < stage.map_width && cells.bottom < stage.map_height) {
    const int64_t right = std::min<int64_t>(cells.right, stage.map_width);
    const int64_t top = std::min<int64_t>(cells.top, stage.map_height);
    PictureRect inside = ShownRect(PictureRect{cells.left * s, (stage.map_height - top) * s,
                                               right * s, (stage.map_height - cells.bottom) * s});
    GrowTo(inside.left, inside.right, kLeastInside);
    GrowTo(inside.top, inside.bottom, kLeastInside);
    marks.push_back(SelectionMark{
        {inside.left - kRing, inside.top - kRing, inside.right + kRing, inside.bottom + kRing},
        kCellMark});
  }
  // An object's ring holds its dot (or its marker at 16 pixels a cell and above) as shown, and at
  // least 3 x 3 pixels about its middle.
  const int64_t half = overview_.zoom().Small() ? DotHalfWidth(overview_.zoom()) : 5 * s / 16;
  const int64_t shown_half = std::max<int64_t>(kLeastInside / 2, half * w / kw);
  for (const ObjectRef& object : selection.objects()) {
    const std::optional<ObjectPoint> p = ObjectPositionOf(stage, object.kind, object.index);
    if (!p) continue;
    const PicturePoint at = ZoomedObjectPoint(p->x, p->y, stage.map_height, overview_.zoom());
    // An object beyond the map's picture has no place on the navigator.
    if (at.x < 0 || at.x >= kw || at.y < 0 || at.y >= kh) continue;
    const int64_t x = ShownPixelOf(at.x, w, kw), y = ShownPixelOf(at.y, h, kh);
    const int64_t reach = shown_half + kRing;
    marks.push_back(
        SelectionMark{{x - reach, y - reach, x + reach + 1, y + reach + 1}, kObjectMark});
  }
  return marks;
}

}  // namespace quillmere
