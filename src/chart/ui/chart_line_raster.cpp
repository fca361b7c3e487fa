#include "chart/ui/chart_line_raster.h"

#include <algorithm>
#include <bit>
#include <climits>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

constexpr int kCapBegin = 1;
constexpr int kCapEnd = 2;

// 16.16 quotient of two 26.6 lengths, truncated toward zero.
int64_t FixedDiv(int64_t a, int64_t b) { return (a * 65536) / b; }

// n / d rounded down and up, for d > 0.
int64_t FloorDiv(int64_t n, int64_t d) { return n >= 0 ? n / d : -((-n + d - 1) / d); }
int64_t CeilDiv(int64_t n, int64_t d) { return n >= 0 ? (n + d - 1) / d : -(-n / d); }

// Turns 64 words of 64 bits over: bit j of word i becomes bit i of word j.
void Transpose64(uint64_t a[64]) {
  uint64_t m = 0x00000000FFFFFFFFull;
  for (int j = 32; j != 0; j >>= 1, m ^= m << j) {
    for (int k = 0; k < 64; k = ((k | j) + 1) & ~j) {
      const uint64_t t = ((a[k] >> j) ^ a[k | j]) & m;
      a[k | j] ^= t;
      a[k] ^= t << j;
    }
  }
}

// The long sloped lines a batch has drawn, each by its ends and the
// direction it came after, with the direction it leaves: one table a
// thread, kept from batch to batch, for the raster that filled it last.
// A line is a word: the top bit set, the four ends (one added, 14 bits
// each), the direction before and the one after (3 bits each).
struct CSeenLines {
  static constexpr size_t kSlots = size_t{1} << 14;
  std::vector<uint64_t> lines;  // in the order drawn
  std::vector<uint32_t> table;  // by hash, an index into lines, one added (0 free)
  std::vector<uint32_t> used;   // the table's slots in use
  // The line after the one found last: the grids of one box lay their
  // lines in the same order, so the next is mostly the one looked for.
  size_t next = 0;
  uint64_t owner = 0;
  uint64_t turns = 0;
};
thread_local CSeenLines t_seen;

constexpr int32_t kSeenMost = (1 << 14) - 2;  // the largest end a slot holds

uint64_t DirectionCode(uint8_t dir) { return dir == 0 ? 0 : static_cast<uint64_t>(std::countr_zero(dir)) + 1; }
uint8_t DirectionOf(uint64_t code) { return code == 0 ? 0 : static_cast<uint8_t>(1u << (code - 1)); }

}  // namespace

bool CChartLineRaster::SeenBefore(const CChartPoint& a, const CChartPoint& b) {
  const auto fits = [](const CChartPoint& p) { return p.x >= -1 && p.y >= -1 && p.x <= kSeenMost && p.y <= kSeenMost; };
  CSeenLines& seen = t_seen;
  if (fits(a) && fits(b) && m_seenTurn != 0 && m_seenTurn != seen.owner) m_seenTurn = 0;
  if (fits(a) && fits(b) && m_seenTurn == 0) {
    // A new batch or clip, or another raster's lines: forget them.
    if (seen.table.empty()) seen.table.assign(CSeenLines::kSlots, 0);
    for (const uint32_t i : seen.used) seen.table[i] = 0;
    seen.used.clear();
    seen.lines.clear();
    seen.next = 0;
    m_seenTurn = seen.owner = ++seen.turns;
  }
  const auto draw = [&] {
    m_lastX = m_lastY = INT_MIN;
    Segment(a.x, a.y, b.x, b.y, false);
  };
  // Kept at most half full, so a probe ends soon at a free slot.
  if (!fits(a) || !fits(b) || seen.lines.size() >= CSeenLines::kSlots / 2) {
    draw();
    return false;
  }
  const auto end = [](int32_t v) { return static_cast<uint64_t>(v + 1); };
  const uint64_t key = uint64_t{1} << 63 | end(a.x) << 49 | end(a.y) << 35 | end(b.x) << 21 | end(b.y) << 7 |
                       DirectionCode(m_lastDir) << 4;
  const auto found = [&](size_t index) {
    m_lastDir = DirectionOf(seen.lines[index] & 7);
    seen.next = index + 1;
    return true;
  };
  if (seen.next < seen.lines.size() && (seen.lines[seen.next] & ~uint64_t{7}) == key) return found(seen.next);
  constexpr size_t kMask = CSeenLines::kSlots - 1;
  for (size_t i = static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 50) & kMask;; i = (i + 1) & kMask) {
    uint32_t& slot = seen.table[i];
    if (slot == 0) {
      draw();
      seen.lines.push_back(key | DirectionCode(m_lastDir));
      slot = static_cast<uint32_t>(seen.lines.size());
      seen.used.push_back(static_cast<uint32_t>(i));
      seen.next = seen.lines.size();
      return false;
    }
    if ((seen.lines[slot - 1] & ~uint64_t{7}) == key) return found(slot - 1);
  }
}

CChartLineRaster::CChartLineRaster(uint32_t* pixels, int32_t stride, int32_t width, int32_t height,
                                   const CChartRect& clip, uint32_t argb, std::vector<uint64_t>* mask)
    : m_pixels(pixels), m_stride(stride), m_width(width), m_height(height), m_clip(clip), m_argb(argb), m_mask(mask) {}

bool CChartLineRaster::Fits(const CChartPoint* points, size_t count, int32_t width, int32_t height) {
  for (size_t i = 0; i < count; ++i) {
    const CChartPoint& p = points[i];
    if (p.x < -1 || p.x > width + 1 || p.y < -1 || p.y > height + 1) return false;
  }
  return true;
}

void CChartLineRaster::Polyline(const CChartPoint* points, size_t count) {
  // A polyline starts afresh, whatever the raster drew before it.
  m_lastDir = 0;
  m_lastAxisAligned = false;
  m_lastX = m_lastY = INT_MIN;
  if (count >= 2 && points[0] == points[count - 1]) {
    // A closed path starts as if coming off its last segment, so the
    // joint where it closes is treated like every other.
    const CChartPoint& a = points[count - 2];
    const CChartPoint& b = points[count - 1];
    Segment(a.x, a.y, b.x, b.y, true);
  }
  for (size_t i = 0; i + 1 < count; ++i) Segment(points[i].x, points[i].y, points[i + 1].x, points[i + 1].y, false);
}

void CChartLineRaster::Lines(const CChartPoint* points, size_t count) {
  m_lastDir = 0;
  m_lastAxisAligned = false;
  for (size_t i = 0; i + 1 < count; i += 2) {
    const CChartPoint& a = points[i];
    const CChartPoint& b = points[i + 1];
    if (a == b) {
      Plot(a.x, a.y);  // a dot, and no direction to remember
      continue;
    }
    // A line that keeps two pixels off the clip sets nothing; only its
    // direction carries over to the next.
    if (std::max(a.x, b.x) + 2 < m_clip.left || std::min(a.x, b.x) - 2 >= m_clip.right ||
        std::max(a.y, b.y) + 2 < m_clip.top || std::min(a.y, b.y) - 2 >= m_clip.bottom) {
      const bool steep = std::abs(b.x - a.x) < std::abs(b.y - a.y);
      m_lastDir = steep ? (a.y > b.y ? kBottomToTop : kTopToBottom) : (a.x > b.x ? kRightToLeft : kLeftToRight);
      continue;
    }
    // Long sloped lines are drawn once a batch, however many tools repeat
    // them (SeenBefore draws a new one).
    if (a.x != b.x && a.y != b.y && std::max(std::abs(b.x - a.x), std::abs(b.y - a.y)) >= kSeenLength) {
      SeenBefore(a, b);
      continue;
    }
    m_lastX = m_lastY = INT_MIN;
    Segment(a.x, a.y, b.x, b.y, false);
  }
}

void CChartLineRaster::Segment(int32_t px1, int32_t py1, int32_t px2, int32_t py2, bool onlyEnd) {
  int64_t x1 = int64_t{px1} * 64;
  int64_t y1 = int64_t{py1} * 64;
  int64_t x2 = int64_t{px2} * 64;
  int64_t y2 = int64_t{py2} * 64;
  const int64_t dx = std::llabs(x2 - x1);
  const int64_t dy = std::llabs(y2 - y1);
  int32_t lastX = m_lastX;
  int32_t lastY = m_lastY;

  // The walk runs along the longer axis, always from the smaller end. A
  // segment that turns straight back on the previous one is stretched half
  // a pixel at the turn; one whose first pixel repeats the previous last
  // pixel skips it, and a gap between the two is closed.
  const bool steep = dx < dy;
  if (!steep && dx == 0) return;  // a dot inside a polyline draws nothing
  int64_t& a1 = steep ? y1 : x1;  // along the walk
  int64_t& a2 = steep ? y2 : x2;
  int64_t& b1 = steep ? x1 : y1;  // across it
  int64_t& b2 = steep ? x2 : y2;
  uint8_t dir = steep ? kTopToBottom : kLeftToRight;
  bool swapped = false;
  if (a1 > a2) {
    swapped = true;
    std::swap(a1, a2);
    std::swap(b1, b2);
    dir = steep ? kBottomToTop : kRightToLeft;
  }
  // The lines of a grid mostly share their lengths: one division serves.
  if (b2 - b1 != m_lastRise || a2 - a1 != m_lastRun) {
    m_lastRise = b2 - b1;
    m_lastRun = a2 - a1;
    m_lastInc = FixedDiv(m_lastRise, m_lastRun);
  }
  const int64_t inc = m_lastInc;
  int64_t across = b1 * 1024;
  int caps = 0;
  if (!onlyEnd && (m_lastDir ^ (steep ? kVertical : kHorizontal)) == dir) caps |= swapped ? kCapEnd : kCapBegin;
  if (caps & kCapBegin) {
    a1 -= 32;
    across -= inc >> 1;
  }
  if (caps & kCapEnd) a2 += 32;

  int64_t along = (a1 + 32) >> 6;
  int64_t alongEnd = (a2 + 32) >> 6;
  const int64_t round = inc > 0 ? 32 : 0;
  if (along != alongEnd) {
    across += (((along << 6) + round - a1) * inc) >> 6;
    int64_t firstA = along;
    int64_t firstB = across >> 16;
    int64_t lastA = alongEnd - 1;
    int64_t lastB = (across + (alongEnd - along - 1) * inc) >> 16;
    if (swapped) {
      std::swap(firstA, lastA);
      std::swap(firstB, lastB);
    }
    const int64_t firstX = steep ? firstB : firstA;
    const int64_t firstY = steep ? firstA : firstB;
    const bool axisAligned = std::llabs(inc) < (1 << 14);
    if (onlyEnd) {
      m_lastDir = dir;
      m_lastAxisAligned = axisAligned;
      m_lastX = static_cast<int32_t>(steep ? lastB : lastA);
      m_lastY = static_cast<int32_t>(steep ? lastA : lastB);
      return;
    }
    if (m_lastX > INT_MIN) {
      if (firstX == m_lastX && firstY == m_lastY) {
        if (swapped) {
          --alongEnd;
        } else {
          ++along;
          across += inc;
        }
      } else if (m_lastDir != dir && ((axisAligned && m_lastAxisAligned && m_lastX != firstX && m_lastY != firstY) ||
                                      std::llabs(m_lastX - firstX) > 1 || std::llabs(m_lastY - firstY) > 1)) {
        if (swapped) {
          ++alongEnd;
        } else {
          --along;
          across -= inc;
        }
      }
    }
    m_lastDir = dir;
    m_lastAxisAligned = axisAligned;
    lastX = static_cast<int32_t>(steep ? lastB : lastA);
    lastY = static_cast<int32_t>(steep ? lastA : lastB);

    // At least one pixel, as the walk always draws its first step.
    const int64_t end = std::max(along, alongEnd - 1);
    if (inc == 0) {
      const int32_t b = static_cast<int32_t>(across >> 16);
      if (steep)
        Column(b, static_cast<int32_t>(along), static_cast<int32_t>(end));
      else
        Row(b, static_cast<int32_t>(along), static_cast<int32_t>(end));
    } else {
      // The line is cut to the clip first, along and across, so the walk
      // visits only steps that set a pixel and tests none of them.
      int64_t a = along;
      int64_t stop = end;
      if (ClipWalk(steep, along, across, inc, a, stop)) {
        across += (a - along) * inc;
        const ptrdiff_t stride = m_stride;
        const uint32_t argb = m_argb;
        if (steep) {
          HoldWalk(static_cast<int32_t>(a), static_cast<int32_t>(stop), across, inc);
        } else {
          uint32_t* column = m_pixels + a;
          for (; a <= stop; ++a, across += inc, ++column) column[(across >> 16) * stride] = argb;
        }
      }
    }
  }
  m_lastX = lastX;
  m_lastY = lastY;
}

bool CChartLineRaster::ClipWalk(bool steep, int64_t along, int64_t across, int64_t inc, int64_t& first,
                                int64_t& last) const {
  // Along the walk: the step's own coordinate inside the clip.
  first = std::max<int64_t>(first, steep ? m_clip.top : m_clip.left);
  last = std::min<int64_t>(last, (steep ? m_clip.bottom : m_clip.right) - 1);
  if (first > last) return false;
  // Across it: step k sets (across + k * inc) >> 16, which moves one way;
  // keep the steps where it lies in lo..hi.
  const int64_t lo = int64_t{steep ? m_clip.left : m_clip.top} * 65536;
  const int64_t hi = int64_t{steep ? m_clip.right : m_clip.bottom} * 65536;  // first value past the clip
  // A walk that stays on one side of the clip across it sets nothing; the
  // divisions below are spared for the many lines a small clip misses.
  const int64_t from = across + (first - along) * inc;
  const int64_t to = across + (last - along) * inc;
  if (std::max(from, to) < lo || std::min(from, to) >= hi) return false;
  // Nor those for a walk that stays inside it (a grid cut to the plot):
  // it moves one way, so its ends bound it.
  if (std::min(from, to) >= lo && std::max(from, to) < hi) return true;
  if (inc > 0) {
    first = std::max(first, along + CeilDiv(lo - across, inc));
    last = std::min(last, along + FloorDiv(hi - 1 - across, inc));
  } else {
    first = std::max(first, along + FloorDiv(across - hi, -inc) + 1);
    last = std::min(last, along + FloorDiv(across - lo, -inc));
  }
  return first <= last;
}

void CChartLineRaster::Column(int32_t x, int32_t y0, int32_t y1) {
  // The same colour everywhere: a run that touches the held one joins it.
  if (m_runPending && x == m_runX && y0 <= m_runBottom + 1 && y1 >= m_runTop - 1) {
    m_runTop = std::min(m_runTop, y0);
    m_runBottom = std::max(m_runBottom, y1);
    return;
  }
  FlushRun();
  m_runPending = true;
  m_runX = x;
  m_runTop = y0;
  m_runBottom = y1;
}

void CChartLineRaster::Row(int32_t y, int32_t x0, int32_t x1) {
  if (y < m_clip.top || y >= m_clip.bottom) return;
  x0 = std::max(x0, m_clip.left);
  x1 = std::min(x1, m_clip.right - 1);
  if (x0 > x1) return;
  std::fill(m_pixels + static_cast<ptrdiff_t>(y) * m_stride + x0,
            m_pixels + static_cast<ptrdiff_t>(y) * m_stride + x1 + 1, m_argb);
}

void CChartLineRaster::FlushRun() {
  if (!m_runPending) return;
  m_runPending = false;
  if (m_runX < m_clip.left || m_runX >= m_clip.right) return;
  const int32_t top = std::max(m_runTop, m_clip.top);
  const int32_t bottom = std::min(m_runBottom, m_clip.bottom - 1);
  // A column is a steep walk that never moves across.
  if (top <= bottom) HoldWalk(top, bottom, int64_t{m_runX} * 65536, 0);
}

void CChartLineRaster::HoldWalk(int32_t row, int32_t last, int64_t across, int64_t inc) {
  if (m_walkCount == kHeldWalks) FlushWalks();
  if (m_walkCount == 0) {
    m_walkTop = row;
    m_walkBottom = last;
  } else {
    m_walkTop = std::min(m_walkTop, row);
    m_walkBottom = std::max(m_walkBottom, last);
  }
  m_walks[m_walkCount++] = {row, last, across, inc};
  m_heldRows += last - row + 1;
}

void CChartLineRaster::FlushWalks() {
  size_t count = m_walkCount;
  if (count == 0) return;
  m_walkCount = 0;
  if (m_mask && (m_masking || m_heldRows >= kMaskRows)) {
    if (!m_masking) {
      m_masking = true;
      m_mask->resize(static_cast<size_t>((m_height + 63) / 64) * static_cast<size_t>(m_width));
      m_maskBits = m_mask->data();
    }
    // Walks that stay a few rows in each column go to the mask, the
    // others are written as they are.
    size_t kept = 0;
    int32_t top = INT_MAX;
    int32_t bottom = INT_MIN;
    for (size_t i = 0; i < count; ++i) {
      const SteepWalk& w = m_walks[i];
      if (w.inc > kMaskMaxInc || w.inc < -kMaskMaxInc) {
        top = std::min(top, w.row);
        bottom = std::max(bottom, w.last);
        m_walks[kept++] = w;
      } else {
        MaskWalk(w.row, w.last, w.across, w.inc);
      }
    }
    count = kept;
    m_walkTop = top;
    m_walkBottom = bottom;
  }
  m_heldRows = 0;
  const ptrdiff_t stride = m_stride;
  const uint32_t argb = m_argb;
  for (int32_t band = m_walkTop; band <= m_walkBottom; band += kBandRows) {
    const int32_t bandLast = std::min(m_walkBottom, band + kBandRows - 1);
    for (size_t i = 0; i < count; ++i) {
      SteepWalk& w = m_walks[i];
      if (w.row > bandLast || w.row > w.last) continue;
      const int32_t stop = std::min(w.last, bandLast);
      int64_t across = w.across;
      const int64_t inc = w.inc;
      uint32_t* row = m_pixels + static_cast<ptrdiff_t>(w.row) * stride;
      for (int32_t y = w.row; y <= stop; ++y, across += inc, row += stride) row[across >> 16] = argb;
      w.row = stop + 1;
      w.across = across;
    }
  }
}

void CChartLineRaster::MaskWalk(int32_t row, int32_t last, int64_t across, int64_t inc) {
  const int32_t x0 = static_cast<int32_t>(across >> 16);
  const int32_t x1 = static_cast<int32_t>((across + (last - row) * inc) >> 16);
  if (m_maskRight < m_maskLeft) {
    m_maskLeft = m_maskRight = x0;
    m_maskTop = row;
    m_maskBottom = last;
  }
  m_maskLeft = std::min({m_maskLeft, x0, x1});
  m_maskRight = std::max({m_maskRight, x0, x1});
  m_maskTop = std::min(m_maskTop, row);
  m_maskBottom = std::max(m_maskBottom, last);
  if (inc == 0) {
    MaskColumn(x0, row, last);
    return;
  }
  // The rows in the first column by division. A walk enters every later
  // column within one step of its edge, so it stays there 65536 / step
  // rows or one more.
  // A walk from the same rows, at the same fraction of a pixel and with
  // the same step as one marked lately, is that walk moved by whole
  // columns (the lines of a grid, mostly): its words, moved, are marked.
  const int64_t fraction = across - int64_t{x0} * 65536;
  uint64_t* at = m_maskBits + x0;
  for (const MaskShape& shape : m_shapes) {
    if (shape.row != row || shape.last != last || shape.fraction != fraction || shape.inc != inc) continue;
    for (const auto& [offset, bits] : shape.words) at[offset] |= bits;
    return;
  }
  MaskShape& shape = m_shapes[m_nextShape];
  m_nextShape = (m_nextShape + 1) % kMaskShapes;
  shape.row = row;
  shape.last = last;
  shape.fraction = fraction;
  shape.inc = inc;
  shape.words.clear();
  const int64_t step = inc > 0 ? inc : -inc;
  const int64_t inColumn =
      inc > 0 ? ((int64_t{x0} + 1) * 65536 - across + step - 1) / step : (across - int64_t{x0} * 65536) / step + 1;
  if (step != m_lastStep) {
    m_lastStep = step;
    m_lastUsual = 65536 / step;
  }
  const int64_t usual = m_lastUsual;
  const ptrdiff_t width = m_width;
  int64_t n = inColumn;
  while (row <= last) {
    const int64_t x = across >> 16;
    n = std::min<int64_t>(n, last - row + 1);
    while (row + n <= last && ((across + n * inc) >> 16) == x) ++n;
    // The rows row..end of column x, as words from the walk's first one.
    const int32_t end = static_cast<int32_t>(row + n - 1);
    const ptrdiff_t column = static_cast<ptrdiff_t>(x - x0);
    for (int32_t band = row >> 6; band <= end >> 6; ++band) {
      const int32_t from = std::max(row, band * 64) & 63;
      const int32_t to = std::min(end, band * 64 + 63) & 63;
      shape.words.emplace_back(band * width + column, (~uint64_t{0} >> (63 - (to - from))) << from);
    }
    row += static_cast<int32_t>(n);
    across += n * inc;
    n = usual;
  }
  for (const auto& [offset, bits] : shape.words) at[offset] |= bits;
}

void CChartLineRaster::MaskColumn(int32_t x, int32_t y0, int32_t y1) {
  const size_t width = static_cast<size_t>(m_width);
  uint64_t* word = m_maskBits + static_cast<size_t>(y0 >> 6) * width + x;
  const int32_t bands = (y1 >> 6) - (y0 >> 6);
  if (bands == 0) {
    *word |= (~uint64_t{0} >> (63 - (y1 - y0))) << (y0 & 63);
    return;
  }
  *word |= ~uint64_t{0} << (y0 & 63);
  for (int32_t i = 1; i < bands; ++i) word[i * width] = ~uint64_t{0};
  word[bands * width] |= ~uint64_t{0} >> (63 - (y1 & 63));
}

void CChartLineRaster::WriteMask() {
  if (!m_masking) return;
  m_masking = false;
  const size_t width = static_cast<size_t>(m_width);
  const ptrdiff_t stride = m_stride;
  const uint32_t argb = m_argb;
  // Tile by tile of 64 x 64 pixels: the tile's column words are turned
  // into row words, and each row's runs of marked pixels are filled. The
  // words are cleared as they are read.
  uint64_t tile[64];
  for (int32_t band = m_maskTop >> 6; band <= m_maskBottom >> 6; ++band) {
    uint64_t* words = m_maskBits + static_cast<size_t>(band) * width;
    const int32_t rows = std::min(64, m_height - band * 64);
    for (int32_t x0 = m_maskLeft; x0 <= m_maskRight; x0 += 64) {
      const int32_t columns = std::min(64, m_maskRight - x0 + 1);
      uint64_t any = 0;
      for (int32_t i = 0; i < 64; ++i) {
        tile[i] = i < columns ? words[x0 + i] : 0;
        any |= tile[i];
      }
      if (any == 0) continue;
      std::fill(words + x0, words + x0 + columns, uint64_t{0});
      Transpose64(tile);
      uint32_t* row = m_pixels + (static_cast<ptrdiff_t>(band) * 64) * stride + x0;
      for (int32_t y = 0; y < rows; ++y, row += stride) {
        uint64_t bits = tile[y];
        if (bits == ~uint64_t{0}) {  // the common case under a grid: a whole row of the tile
          for (int i = 0; i < 64; ++i) row[i] = argb;
          continue;
        }
        while (bits != 0) {
          const int first = std::countr_zero(bits);
          const int length = std::countr_one(bits >> first);
          std::fill(row + first, row + first + length, argb);
          bits = first + length >= 64 ? 0 : bits & (~uint64_t{0} << (first + length));
        }
      }
    }
  }
  m_maskRight = m_maskLeft - 1;
}

void CChartLineRaster::EllipseOutline(uint32_t* pixels, int32_t stride, const CChartRect& clip, uint32_t argb,
                                      int32_t left, int32_t top, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || clip.IsEmpty()) return;
  const int32_t midX = left + (width + 1) / 2;
  const int32_t midY = top + (height + 1) / 2;
  const auto span = [&](int32_t x, int32_t length, int32_t y) {
    if (y < clip.top || y >= clip.bottom || length <= 0) return;
    const int32_t from = std::max(x, clip.left);
    const int32_t to = std::min(x + length, clip.right);
    if (from < to)
      std::fill(pixels + static_cast<ptrdiff_t>(y) * stride + from, pixels + static_cast<ptrdiff_t>(y) * stride + to,
                argb);
  };
  // `length` pixels from (x, y) off the middle, right and up, and their
  // mirror images left and down.
  const auto quarters = [&](int32_t x, int32_t y, int32_t length) {
    if (length == 0) return;
    const int32_t right = x + midX;
    const int32_t upper = midY - y;
    const int32_t lower = midY + (midY - upper) - (height & 1);
    if (std::max(upper, lower) < clip.top || std::min(upper, lower) >= clip.bottom) return;
    const int32_t mirrored = midX + (midX - right) - (length - 1) - (width & 1);
    const int32_t mirroredLength = std::min(length, right - mirrored);
    span(mirrored, mirroredLength, upper);
    span(right, length, upper);
    if (upper >= lower) return;  // the middle row is drawn once
    span(mirrored, mirroredLength, lower);
    span(right, length, lower);
  };
  // The decisions come from doubles: the terms are multiples of a quarter
  // far below 2^53, so they are exact and the walk is the painter's.
  const double a = static_cast<double>(width) / 2;
  const double b = static_cast<double>(height) / 2;
  double d = b * b - (a * a * b) + 0.25 * a * a;
  int32_t x = 0;
  int32_t y = (height + 1) / 2;
  int32_t startX = x;
  // Where the curve is flatter than 45 degrees: a run of pixels a row.
  while (a * a * (2 * y - 1) > 2 * b * b * (x + 1)) {
    if (d < 0) {
      d += b * b * (2 * x + 3);
      ++x;
    } else {
      d += b * b * (2 * x + 3) + a * a * (-2 * y + 2);
      quarters(startX, y, x - startX + 1);
      startX = ++x;
      --y;
    }
  }
  quarters(startX, y, x - startX + 1);
  // Steeper: a pixel a row.
  d = b * b * (x + 0.5) * (x + 0.5) + a * a * ((y - 1) * (y - 1) - b * b);
  const int32_t lowest = height & 1;
  while (y > lowest) {
    if (d < 0) {
      d += b * b * (2 * x + 2) + a * a * (-2 * y + 3);
      ++x;
    } else {
      d += a * a * (-2 * y + 3);
    }
    --y;
    quarters(x, y, 1);
  }
}
