// One-pixel solid lines written straight into a 32-bit picture, pixel for
// pixel as the raster painter draws them with an aliased one-pixel pen and
// whole-pixel end points: the same walk in 26.6 fixed point, the same
// first/last pixel rules where one segment meets the next, the same pixel
// clip. It is quicker because a vertical or horizontal run is written as
// one loop over memory, and runs that overlap in one column are written
// once. Callers keep end points within one pixel of the picture (the
// painter bends lines that leave it), see Fits.
#pragma once

#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

#include "chart/chart_dc.h"

class CChartLineRaster {
 public:
  // `pixels` is the picture's first row, `stride` its pixels per row; the
  // clip (right and bottom outside) must lie within the picture. `mask`,
  // when given, is the caller's store for a bit per pixel of the picture
  // (see below); it is sized on first use and left all clear.
  CChartLineRaster(uint32_t* pixels, int32_t stride, int32_t width, int32_t height, const CChartRect& clip,
                   uint32_t argb, std::vector<uint64_t>* mask = nullptr);
  ~CChartLineRaster() {
    FlushRun();
    FlushWalks();
    WriteMask();
  }
  CChartLineRaster(const CChartLineRaster&) = delete;
  CChartLineRaster& operator=(const CChartLineRaster&) = delete;

  // True when every point lies where the painter would not bend the line
  // on a picture of that size.
  static bool Fits(const CChartPoint* points, size_t count, int32_t width, int32_t height);

  // As one polyline call: the joints follow from segment to segment.
  void Polyline(const CChartPoint* points, size_t count);
  // As one call of separate lines (pairs of points): each line starts
  // afresh, only the last direction carries over (within this call).
  void Lines(const CChartPoint* points, size_t count);
  // The outline of the ellipse in the rectangle (`width` x `height` pixels
  // from left, top) with a one-pixel pen, the pixels the raster painter
  // sets for it: its walk from the top of the curve round to the side,
  // mirrored into the four quarters, in the same arithmetic. Only the
  // pixels inside the clip are visited, so a ring far larger than the
  // plot costs its walk alone. Sides up to kMaxEllipseSide.
  static constexpr int32_t kMaxEllipseSide = 16384;
  static void EllipseOutline(uint32_t* pixels, int32_t stride, const CChartRect& clip, uint32_t argb, int32_t left,
                             int32_t top, int32_t width, int32_t height);
  // Lines from here on are cut to another rectangle (within the picture).
  void SetClip(const CChartRect& clip) {
    FlushRun();
    if (!(clip == m_clip)) m_seenTurn = 0;
    m_clip = clip;
  }

 private:
  enum EDirection : uint8_t { kTopToBottom = 1, kBottomToTop = 2, kLeftToRight = 4, kRightToLeft = 8 };
  static constexpr uint8_t kVertical = kTopToBottom | kBottomToTop;
  static constexpr uint8_t kHorizontal = kLeftToRight | kRightToLeft;

  // Walks one segment; with `onlyEnd` it only notes where the walk would
  // end and in which direction, drawing nothing.
  void Segment(int32_t x1, int32_t y1, int32_t x2, int32_t y2, bool onlyEnd);
  // Narrows the steps first..last of a sloped walk (cross coordinate
  // `across` in 16.16 at step `along`, moving by `inc`) to those whose pixel
  // lies in the clip; false when none does.
  bool ClipWalk(bool steep, int64_t along, int64_t across, int64_t inc, int64_t& first, int64_t& last) const;
  // Gann grids of one box laid by several tools put many lines on the very
  // same pixels. A long sloped line (kSeenLength pixels along or more)
  // drawn before in this batch, under this clip and after the same
  // direction, sets pixels that hold the batch's one colour already: it is
  // passed over, with the direction it leaves carried on (true). A new one
  // is drawn and remembered (false).
  static constexpr int32_t kSeenLength = 32;
  bool SeenBefore(const CChartPoint& a, const CChartPoint& b);
  uint64_t m_seenTurn = 0;  // the lines remembered, 0 before the first
  // A lone dot.
  void Plot(int32_t x, int32_t y) {
    if (x < m_clip.left || x >= m_clip.right || y < m_clip.top || y >= m_clip.bottom) return;
    m_pixels[static_cast<ptrdiff_t>(y) * m_stride + x] = m_argb;
  }
  // Rows y0..y1 (inclusive) of column x, held back to merge with the next.
  void Column(int32_t x, int32_t y0, int32_t y1);
  void Row(int32_t y, int32_t x0, int32_t x1);
  void FlushRun();

  // A steep walk sets one pixel a row, each in another cache line and often
  // another page of the picture. Steep walks are held back and written in
  // bands of rows, all held walks one band at a time, so that a band's rows
  // stay in the cache. Every pixel has the one colour, so the order in
  // which they are set does not show.
  struct SteepWalk {
    int32_t row;   // next row to set
    int32_t last;  // last row, inclusive
    int64_t across;
    int64_t inc;
  };
  static constexpr size_t kHeldWalks = 256;
  static constexpr int32_t kBandRows = 32;
  void HoldWalk(int32_t row, int32_t last, int64_t across, int64_t inc);
  void FlushWalks();

  // Many long steep lines of one colour, a grid of them, cover most pixels
  // of their area many times over. Such walks only mark their pixels in a
  // mask of a bit per pixel, a band of 64 rows to a word per column, where
  // all the rows a walk spends in one column are set at once; at the end
  // each marked pixel is written once. It is the same picture: every pixel
  // has the one colour and nothing else is drawn in between.
  static constexpr int64_t kMaskRows = 32768;      // held rows that start the mask
  static constexpr int64_t kMaskMaxInc = 1 << 14;  // walks of four rows a column or more
  void MaskWalk(int32_t row, int32_t last, int64_t across, int64_t inc);
  void MaskColumn(int32_t x, int32_t y0, int32_t y1);
  void WriteMask();
  // Walks marked lately, by their rows, fraction of a pixel across and
  // step, with the words they set (offsets from the first column's word
  // of the top band) and the bits of each.
  struct MaskShape {
    int32_t row = 0;
    int32_t last = -1;
    int64_t fraction = 0;
    int64_t inc = 0;
    std::vector<std::pair<ptrdiff_t, uint64_t>> words;
  };
  static constexpr size_t kMaskShapes = 4;
  MaskShape m_shapes[kMaskShapes];
  size_t m_nextShape = 0;
  // The last masked walk's step and the rows it usually spends in a column.
  int64_t m_lastStep = 0;
  int64_t m_lastUsual = 0;

  uint32_t* m_pixels;
  int32_t m_stride;
  int32_t m_width;
  int32_t m_height;
  CChartRect m_clip;
  uint32_t m_argb;

  uint8_t m_lastDir = 0;  // none yet
  bool m_lastAxisAligned = false;
  int32_t m_lastX = -1;
  int32_t m_lastY = -1;

  // The last walk's rise and run (26.6) and their quotient (16.16).
  int64_t m_lastRise = 0;
  int64_t m_lastRun = 1;
  int64_t m_lastInc = 0;

  bool m_runPending = false;
  int32_t m_runX = 0;
  int32_t m_runTop = 0;
  int32_t m_runBottom = 0;

  std::vector<uint64_t>* m_mask;
  uint64_t* m_maskBits = nullptr;  // its words while marking
  bool m_masking = false;
  int32_t m_maskLeft = 0;  // the marked area, inclusive
  int32_t m_maskRight = -1;
  int32_t m_maskTop = 0;
  int32_t m_maskBottom = -1;

  int64_t m_heldRows = 0;
  size_t m_walkCount = 0;
  int32_t m_walkTop = 0;
  int32_t m_walkBottom = 0;
  SteepWalk m_walks[kHeldWalks];
};
