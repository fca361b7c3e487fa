// Lines written straight into the picture must set exactly the pixels the
// painter sets: every case is drawn twice, once through the direct path and
// once with it switched off, and the two pictures compared pixel by pixel.
#include <gtest/gtest.h>

#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <algorithm>
#include <functional>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "chart/ui/chart_painter_dc.h"

namespace CV_TEST_NS {

constexpr int kWidth = 40;
constexpr int kHeight = 30;

struct CDrawn {
  QImage image;
  int direct = 0;  // batches and polylines that went the direct way
};

CDrawn Draw(bool direct, const std::function<void(CChartDC&)>& draw, std::optional<CChartRect> clip = std::nullopt,
            QImage::Format format = QImage::Format_RGB32, QSize size = QSize(kWidth, kHeight)) {
  CDrawn out{QImage(size, format), 0};
  out.image.fill(QColor(250, 250, 250));
  QPainter painter(&out.image);
  CChartPainterDC dc(painter);
  dc.SetDirectLines(direct);
  if (clip) dc.ClipRect(*clip);
  draw(dc);
  dc.Flush();
  out.direct = dc.GetDirectCount();
  return out;
}

// A readable map of where the two pictures differ, for the failure message.
std::string Difference(const QImage& a, const QImage& b) {
  std::ostringstream s;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const bool inA = a.pixel(x, y) != 0xFFFAFAFA;
      const bool inB = b.pixel(x, y) != 0xFFFAFAFA;
      s << (inA == inB ? (inA ? '#' : '.') : (inA ? '+' : '-'));
    }
    s << '\n';
  }
  return s.str();
}

std::string PointsText(const std::vector<CChartPoint>& points) {
  std::string text;
  for (const CChartPoint& p : points) text += " (" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return text;
}

// Draws `points` as a polyline and as pairs of line ends, with and without
// the direct path; the pictures must match. Returns how often the direct
// path was taken.
int ExpectSamePixels(const std::vector<CChartPoint>& points, int32_t width = 1,
                     EChartPenStyle style = EChartPenStyle::kSolid, std::optional<CChartRect> clip = std::nullopt,
                     const std::string& label = {}) {
  const ChartColor colour = ChartRgb(20, 40, 200);
  int taken = 0;
  for (const bool asPolyline : {true, false}) {
    auto draw = [&](CChartDC& dc) {
      dc.SetPen(colour, width, style);
      if (asPolyline)
        dc.Polyline(points.data(), points.size());
      else
        dc.DrawSegments(points.data(), points.size());
    };
    const CDrawn fast = Draw(true, draw, clip);
    const CDrawn plain = Draw(false, draw, clip);
    EXPECT_EQ(plain.direct, 0);
    EXPECT_TRUE(fast.image == plain.image)
        << label << (asPolyline ? " polyline" : " segments") << " (+ only direct, - only painter)\n"
        << Difference(fast.image, plain.image);
    taken += fast.direct;
  }
  return taken;
}

struct CLineCase {
  const char* name;
  std::vector<CChartPoint> points;
};

const std::vector<CLineCase>& LineCases() {
  static const std::vector<CLineCase> cases = {
      {"horizontal", {{3, 5}, {30, 5}}},
      {"horizontal right to left", {{30, 7}, {3, 7}}},
      {"vertical", {{4, 2}, {4, 25}}},
      {"vertical upwards", {{4, 25}, {4, 2}}},
      {"diagonal", {{2, 2}, {22, 22}}},
      {"diagonal up", {{2, 22}, {22, 2}}},
      {"shallow", {{1, 3}, {35, 9}}},
      {"steep", {{2, 2}, {4, 27}}},
      {"steep backwards", {{9, 27}, {6, 1}}},
      {"single point", {{7, 7}, {7, 7}}},
      {"zero-length segments inside", {{3, 3}, {3, 3}, {10, 3}, {10, 3}, {10, 12}, {10, 12}}},
      {"turns straight back", {{5, 5}, {5, 20}, {5, 8}, {5, 25}, {5, 2}}},
      {"turns back on a row", {{5, 5}, {30, 5}, {8, 5}, {35, 5}}},
      {"zig-zag columns", {{5, 20}, {5, 4}, {5, 22}, {6, 10}, {6, 3}, {6, 24}, {7, 12}, {8, 12}, {8, 2}}},
      {"square corners", {{5, 5}, {20, 5}, {20, 20}, {5, 20}, {5, 5}}},
      {"closed triangle", {{3, 25}, {20, 3}, {36, 25}, {3, 25}}},
      {"one-pixel steps", {{1, 1}, {2, 2}, {3, 2}, {4, 3}, {4, 4}, {5, 6}, {6, 6}}},
      {"on the left and top edges", {{0, 0}, {0, 29}, {39, 29}, {39, 0}, {0, 0}}},
      {"a pixel past the edges", {{-1, -1}, {-1, 31}, {41, 31}, {41, -1}, {-1, 5}, {20, 15}}},
      {"crossing the edges", {{-30, 10}, {60, 12}, {20, -50}, {25, 80}}},
      {"far outside", {{-5000, -7000}, {9000, 8000}}},
  };
  return cases;
}

TEST(ChartLineRaster, OnePixelSolidLinesMatchThePainterPixelForPixel) {
  int taken = 0;
  for (const CLineCase& c : LineCases()) taken += ExpectSamePixels(c.points, 1, EChartPenStyle::kSolid, {}, c.name);
  EXPECT_GT(taken, 30);  // the direct path was really used
}

TEST(ChartLineRaster, ClippedLinesMatchThePainter) {
  const std::vector<CChartRect> clips = {{5, 4, 30, 22}, {0, 0, 40, 30}, {10, 10, 11, 11}, {-10, -10, 80, 80}};
  for (const CChartRect& clip : clips)
    for (const CLineCase& c : LineCases()) ExpectSamePixels(c.points, 1, EChartPenStyle::kSolid, clip, c.name);
  // Two rectangles clipped one inside the other are still one rectangle.
  const CDrawn nested = Draw(
      true,
      [](CChartDC& dc) {
        dc.ClipRect({12, 0, 40, 30});
        dc.SetPen(ChartRgb(0, 0, 0));
        const CChartPoint pts[] = {{0, 15}, {39, 15}};
        dc.Polyline(pts, 2);
      },
      CChartRect{0, 0, 20, 30});
  EXPECT_EQ(nested.direct, 1);
  EXPECT_NE(nested.image.pixel(15, 15), 0xFFFAFAFA);
  EXPECT_EQ(nested.image.pixel(11, 15), 0xFFFAFAFA);
  EXPECT_EQ(nested.image.pixel(20, 15), 0xFFFAFAFA);
}

TEST(ChartLineRaster, LinesCutByTheClipOnEachEdgeMatchThePainter) {
  // The clip sits inside the picture, so a line can run on beyond it.
  const CChartRect clip{8, 6, 32, 24};
  const std::vector<CLineCase> cases = {
      {"flat in through the left", {{0, 10}, {20, 14}}},
      {"flat out through the right", {{20, 14}, {40, 9}}},
      {"steep in through the top", {{14, 0}, {18, 15}}},
      {"steep out through the bottom", {{18, 15}, {12, 30}}},
      {"flat in through the top, out through the bottom", {{2, 4}, {38, 27}}},
      {"steep in through the left, out through the right", {{6, 1}, {34, 29}}},
      {"steep across the whole picture", {{30, -1}, {10, 31}}},
      {"flat across the whole picture", {{-1, 25}, {41, 4}}},
      {"through a corner only", {{4, 9}, {11, 2}}},
      {"wholly above", {{0, 0}, {40, 5}}},
      {"wholly below, steep", {{10, 25}, {14, 30}}},
      {"wholly left", {{0, 0}, {7, 30}}},
      {"wholly right, flat", {{33, 2}, {40, 28}}},
      {"missing the corner diagonally", {{0, 4}, {6, -1}}},
      {"ending on the edges", {{8, 6}, {31, 23}}},
      {"one past the edges", {{7, 5}, {32, 24}}},
  };
  for (const CLineCase& c : cases) EXPECT_GT(ExpectSamePixels(c.points, 1, EChartPenStyle::kSolid, clip, c.name), 0);
  // Every line between points around the picture's border, through clips
  // that leave a margin, touch the border and are one pixel wide.
  std::vector<CChartPoint> border;
  for (int x = -1; x <= kWidth + 1; x += 3) border.insert(border.end(), {{x, -1}, {x, kHeight + 1}});
  for (int y = 2; y <= kHeight; y += 3) border.insert(border.end(), {{-1, y}, {kWidth + 1, y}});
  for (const CChartRect& cut : {clip, CChartRect{0, 11, 40, 12}, CChartRect{17, 0, 18, 30}})
    for (size_t i = 0; i < border.size(); ++i)
      for (size_t j = i + 1; j < border.size(); j += 2) {
        ExpectSamePixels({border[i], border[j]}, 1, EChartPenStyle::kSolid, cut,
                         "border line" + PointsText({border[i], border[j]}));
        if (HasFailure()) return;
      }
}

// Ellipse outlines written into the picture: every small size, odd and
// even, whole and cut by clips on each side, and rings far larger than the
// picture of which only a stretch shows, against the painter's pixels.
TEST(ChartLineRaster, EllipseOutlinesMatchThePainter) {
  const ChartColor colour = ChartRgb(200, 30, 60);
  const auto expectSame = [&](const CChartRect& rect, std::optional<CChartRect> clip, QSize size,
                              const std::string& label) {
    auto draw = [&](CChartDC& dc) {
      dc.SetPen(colour);
      dc.SetNullBrush();
      dc.Ellipse(rect);
    };
    const CDrawn fast = Draw(true, draw, clip, QImage::Format_RGB32, size);
    const CDrawn plain = Draw(false, draw, clip, QImage::Format_RGB32, size);
    EXPECT_TRUE(fast.image == plain.image) << label << " (+ only direct, - only painter)\n"
                                           << Difference(fast.image, plain.image);
    return fast.direct;
  };
  int taken = 0;
  for (int32_t w = 0; w <= 24; ++w)
    for (int32_t h = 0; h <= 22; h += 1 + (h > 8)) {
      const CChartRect rect{6, 4, 6 + w, 4 + h};
      const std::string label = std::to_string(w + 1) + " x " + std::to_string(h + 1);
      taken += expectSame(rect, std::nullopt, QSize(kWidth, kHeight), label);
      if (HasFailure()) return;
    }
  EXPECT_GT(taken, 200);  // the direct path was really taken
  const struct {
    const char* name;
    CChartRect rect;
    std::optional<CChartRect> clip;
  } cases[] = {
      {"cut on the left and top", {-7, -5, 20, 14}, std::nullopt},
      {"cut on the right and bottom", {25, 18, 52, 41}, std::nullopt},
      {"cut by a clip inside the picture", {2, 1, 37, 28}, CChartRect{9, 7, 30, 21}},
      {"a clip of one row", {2, 1, 37, 28}, CChartRect{0, 14, 40, 15}},
      {"the top row only", {2, 1, 37, 28}, CChartRect{0, 0, 40, 2}},
      {"a clip of one column", {2, 1, 37, 28}, CChartRect{19, 0, 20, 30}},
      {"wholly outside the clip", {2, 1, 12, 8}, CChartRect{20, 15, 40, 30}},
      {"a flat sliver", {-40, 14, 80, 16}, std::nullopt},
      {"a tall sliver", {18, -60, 19, 90}, std::nullopt},
      {"the picture inside the ring", {-300, -200, 340, 230}, std::nullopt},
      {"a huge ring's top", {-2000, 3, 2040, 4000}, std::nullopt},
      {"a huge ring's side", {-1300, -3000, 25, 3050}, CChartRect{4, 2, 36, 27}},
      {"a ring of the largest size", {-8000, 10, 8383, 16393}, std::nullopt},
  };
  for (const auto& c : cases) expectSame(c.rect, c.clip, QSize(kWidth, kHeight), c.name);
  // Rings of every radius round one centre on a picture of its own size,
  // as the Fibonacci arcs are drawn.
  for (int32_t r = 40; r <= 400; r += 7)
    expectSame({150 - r, 100 - r, 150 + r, 100 + r}, CChartRect{0, 0, 300, 100}, QSize(300, 200),
               "radius " + std::to_string(r));
}

TEST(ChartLineRaster, WidePensAndPatternsStayWithThePainter) {
  const struct {
    int32_t width;
    EChartPenStyle style;
  } pens[] = {{2, EChartPenStyle::kSolid}, {3, EChartPenStyle::kSolid},   {1, EChartPenStyle::kDot},
              {1, EChartPenStyle::kDash},  {1, EChartPenStyle::kDashDot}, {1, EChartPenStyle::kNone}};
  for (const auto& pen : pens)
    for (const CLineCase& c : LineCases())
      EXPECT_EQ(ExpectSamePixels(c.points, pen.width, pen.style, {}, c.name), 0) << c.name;
}

TEST(ChartLineRaster, EveryShortTwoSegmentPathMatches) {
  // Every turn between two segments of up to 4 pixels either way from a
  // centre, as polyline and as separate lines: the joint rules in full.
  int taken = 0;
  const CChartPoint centre{20, 15};
  for (int ax = -4; ax <= 4; ++ax)
    for (int ay = -4; ay <= 4; ++ay)
      for (int bx = -4; bx <= 4; ++bx)
        for (int by = -4; by <= 4; ++by) {
          const std::vector<CChartPoint> pts = {{centre.x + ax, centre.y + ay}, centre, {centre.x + bx, centre.y + by}};
          taken += ExpectSamePixels(pts, 1, EChartPenStyle::kSolid, {},
                                    "(" + std::to_string(ax) + "," + std::to_string(ay) + ") (" + std::to_string(bx) +
                                        "," + std::to_string(by) + ")");
          if (HasFailure()) return;
        }
  EXPECT_EQ(taken, 2 * 9 * 9 * 9 * 9);
}

TEST(ChartLineRaster, RandomPathsMatch) {
  std::mt19937 random(20261216);
  std::uniform_int_distribution<int> x(-1, kWidth + 1);
  std::uniform_int_distribution<int> y(-1, kHeight + 1);
  std::uniform_int_distribution<int> step(-3, 3);
  std::uniform_int_distribution<int> kind(0, 4);
  for (int round = 0; round < 20000; ++round) {
    std::vector<CChartPoint> pts{{x(random), y(random)}};
    const int count = 1 + static_cast<int>(random() % 12);
    for (int i = 0; i < count; ++i) {
      CChartPoint p = pts.back();
      switch (kind(random)) {
        case 0: p.y = y(random); break;             // a column
        case 1: p.x = x(random); break;             // a row
        case 2: break;                              // standing still
        case 3: p = {x(random), y(random)}; break;  // anywhere
        default: p = {std::clamp(p.x + step(random), -1, kWidth + 1), std::clamp(p.y + step(random), -1, kHeight + 1)};
      }
      pts.push_back(p);
    }
    if (round % 4 == 1) pts.push_back(pts.front());  // closed
    ExpectSamePixels(pts, 1, EChartPenStyle::kSolid,
                     round % 3 ? std::nullopt : std::optional<CChartRect>({3, 2, 33, 27}),
                     "round " + std::to_string(round) + ":" + PointsText(pts));
    if (HasFailure()) return;
  }
}

TEST(ChartLineRaster, OtherPicturesAndTransformsStayWithThePainter) {
  const std::vector<CChartPoint> pts = {{2, 2}, {30, 20}, {30, 4}};
  auto draw = [&](CChartDC& dc) {
    dc.SetPen(ChartRgb(200, 0, 0));
    dc.Polyline(pts.data(), pts.size());
    dc.DrawSegments(pts.data(), 2);
  };
  // A premultiplied picture takes the same path as a plain one.
  const CDrawn premultiplied = Draw(true, draw, std::nullopt, QImage::Format_ARGB32_Premultiplied);
  EXPECT_EQ(premultiplied.direct, 2);
  EXPECT_TRUE(premultiplied.image == Draw(false, draw, std::nullopt, QImage::Format_ARGB32_Premultiplied).image);
  // A 16-bit picture is left to the painter.
  EXPECT_EQ(Draw(true, draw, std::nullopt, QImage::Format_RGB16).direct, 0);
  // A moved or antialiased painter is left to it too.
  for (int mode = 0; mode < 2; ++mode) {
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    if (mode == 0) painter.translate(3, 2);
    CChartPainterDC dc(painter);
    if (mode == 1) painter.setRenderHint(QPainter::Antialiasing, true);
    draw(dc);
    dc.Flush();
    EXPECT_EQ(dc.GetDirectCount(), 0) << mode;
  }
}

// Many tools each drawing a crowd of lines, as Gann grids do: every tool
// saves the state, clips and sets its pen, and tools of one colour follow
// one another, so their lines are written as one batch, with the pixels
// they share marked once. Between them come tools of a second colour,
// dotted and wide pens, lines running far off the picture (which stay with
// the painter) and other drawing; the picture must be the painter's.
TEST(ChartLineRaster, CrowdsOfLinesAcrossToolsMatchThePainter) {
  const QSize size(300, 700);  // several bands of 64 rows and tiles of 64 columns, the last ones partial
  const ChartColor first = ChartRgb(200, 30, 30);
  const ChartColor second = ChartRgb(30, 30, 200);
  const auto crowd = [&](std::mt19937& random, int tool) {
    std::vector<CChartPoint> pairs;
    std::uniform_int_distribution<int> x(-1, size.width() + 1);
    std::uniform_int_distribution<int> y(-1, size.height() + 1);
    std::uniform_int_distribution<int> drift(-40, 40);
    const auto across = [&](int from, int by) { return std::clamp(from + by, -1, size.width() + 1); };
    const int lines = tool % 7 == 3 ? 8 : 120;  // now and then a tool of a few short lines
    for (int i = 0; i < lines; ++i) {
      const CChartPoint a{x(random), tool % 7 == 3 ? 80 : -1};
      switch (i % 6) {
        case 0: pairs.insert(pairs.end(), {a, {a.x, size.height() + 1}}); break;                         // a column
        case 1: pairs.insert(pairs.end(), {a, {across(a.x, drift(random) / 8), y(random)}}); break;      // near upright
        case 2: pairs.insert(pairs.end(), {a, {across(a.x, drift(random)), size.height() + 1}}); break;  // steep
        case 3: pairs.insert(pairs.end(), {{x(random), y(random)}, {x(random), y(random)}}); break;
        case 4: pairs.insert(pairs.end(), {a, a}); break;                                             // a dot
        default: pairs.insert(pairs.end(), {{-1, y(random)}, {size.width() + 1, y(random)}}); break;  // flat
      }
    }
    if (tool % 11 == 5) pairs.insert(pairs.end(), {{-4000, -3000}, {5000, 2500}});  // the painter's
    return pairs;
  };
  const CChartRect clips[] = {
      {0, 0, 300, 700}, {0, 0, 300, 700}, {20, 10, 280, 630}, {65, 0, 130, 700}, {0, 70, 300, 71}};
  for (const unsigned seed : {1u, 2u, 3u}) {
    auto draw = [&](CChartDC& dc) {
      std::mt19937 random(seed);
      for (int tool = 0; tool < 48; ++tool) {
        dc.Save();
        dc.ClipRect(clips[(tool / 3 + seed) % std::size(clips)]);
        // Runs of the first colour broken by the second, a dotted or a
        // wide pen now and then.
        const int pen = tool % 9;
        dc.SetPen(pen == 4 || pen == 7 ? second : first, pen == 6 ? 2 : 1,
                  pen == 8 ? EChartPenStyle::kDot : EChartPenStyle::kSolid);
        const std::vector<CChartPoint> pairs = crowd(random, tool);
        dc.DrawSegments(pairs.data(), pairs.size());
        if (tool % 13 == 12) dc.FillRect({tool, tool, tool + 30, tool + 20}, ChartRgb(0, 160, 0));
        dc.Restore();
      }
    };
    const CDrawn fast = Draw(true, draw, std::nullopt, QImage::Format_RGB32, size);
    const CDrawn plain = Draw(false, draw, std::nullopt, QImage::Format_RGB32, size);
    EXPECT_GT(fast.direct, 0);
    EXPECT_TRUE(fast.image == plain.image) << "seed " << seed << "\n" << Difference(fast.image, plain.image);
  }
}

// Lines that leave the picture by far, as the tools' rays and extended
// lines do, are cut to it and written into it directly, the painter's
// picture of them the same; they show where the painter showed the whole
// line, bent at the picture's edge: every pixel of either lies within a
// pixel of the other's. Those that miss the picture draw nothing.
TEST(ChartLineRaster, LinesFarOffThePictureAreCutToIt) {
  const QSize size(340, 240);
  const CChartRect plot{6, 14, 330, 230};
  struct CFar {
    CChartPoint a, b;
    bool shows;
  };
  const std::vector<CFar> lines = {
      {{40, 200}, {330, -161377}, true},    // a Gann ray, nearly upright
      {{38, 214}, {330, -604111}, true},    // a Fibonacci fan line
      {{47, 178}, {90000, 10000}, true},    // shallow, off to the right
      {{-9000, 300}, {9000, -100}, true},   // in from the left, out at the right
      {{24, -693}, {22, 200}, true},        // a pitchfork's tine from far above
      {{5, 120}, {1000000000, 120}, true},  // a level extended right
      {{9000, -40}, {-9000, -40}, false},   // above the picture
      {{55, -1129}, {58, -2436}, false},    // far above it
      {{-100, 200}, {-5000, 3000}, false},  // off to the left
  };
  for (const CFar& line : lines) {
    const std::string name = PointsText({line.a, line.b});
    const auto draw = [&](CChartDC& dc) {
      dc.Save();
      dc.ClipRect(plot);
      dc.SetPen(ChartRgb(200, 0, 0));
      dc.DrawLine(line.a.x, line.a.y, line.b.x, line.b.y);
      dc.Restore();
    };
    const CDrawn fast = Draw(true, draw, std::nullopt, QImage::Format_RGB32, size);
    const CDrawn plain = Draw(false, draw, std::nullopt, QImage::Format_RGB32, size);
    EXPECT_EQ(fast.direct, line.shows ? 1 : 0) << name;
    EXPECT_TRUE(fast.image == plain.image) << name << "\n" << Difference(fast.image, plain.image);
    // The whole line through the painter alone.
    QImage whole(size, QImage::Format_RGB32);
    whole.fill(QColor(250, 250, 250));
    {
      QPainter painter(&whole);
      painter.setClipRect(ToQRect(plot));
      painter.setPen(QColor(200, 0, 0));
      painter.drawLine(line.a.x, line.a.y, line.b.x, line.b.y);
    }
    const auto set = [](const QImage& image, int x, int y) {
      return x >= 0 && y >= 0 && x < image.width() && y < image.height() && image.pixel(x, y) != 0xFFFAFAFA;
    };
    const auto near = [&](const QImage& image, int x, int y) {
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          if (set(image, x + dx, y + dy)) return true;
      return false;
    };
    int shown = 0;
    int strays = 0;
    for (int y = 0; y < size.height(); ++y) {
      for (int x = 0; x < size.width(); ++x) {
        shown += set(fast.image, x, y);
        if ((set(fast.image, x, y) && !near(whole, x, y)) || (set(whole, x, y) && !near(fast.image, x, y))) ++strays;
      }
    }
    EXPECT_EQ(shown > 100, line.shows) << name;
    EXPECT_EQ(strays, 0) << name;
  }
}

// A label is drawn with a pen of the text's colour, which the painter
// keeps until it next draws with the surface's pen: lines, frames, rings
// and polylines after a label (wide or dashed, so the painter's), also
// after a Save and Restore round the label, are in the pen's colour.
TEST(ChartLineRaster, WhatThePainterDrawsAfterALabelTakesThePensColour) {
  const QRgb pen = qRgb(200, 0, 0);
  for (const bool direct : {true, false}) {
    for (const bool saved : {false, true}) {
      auto draw = [&](CChartDC& dc) {
        dc.SetPen(ChartRgb(200, 0, 0), 2);
        dc.SetTextColor(ChartRgb(0, 0, 220));
        if (saved) dc.Save();
        dc.TextOut(2, 2, "Ab");
        if (saved) dc.Restore();
        dc.DrawLine(0, 30, 119, 30);
        dc.SetNullBrush();
        dc.Rectangle({10, 40, 50, 58});
        dc.TextOut(60, 2, "Cd");
        dc.Ellipse({60, 36, 90, 58});
        dc.TextOut(90, 2, "Ef");
        const CChartPoint corner[3] = {{100, 40}, {115, 40}, {115, 58}};
        dc.Polyline(corner, 3);
        dc.TextOut(30, 2, "Gh");
        dc.SetPen(ChartRgb(200, 0, 0), 1, EChartPenStyle::kDash);
        dc.DrawLine(0, 34, 119, 34);
      };
      const CDrawn drawn = Draw(direct, draw, std::nullopt, QImage::Format_RGB32, QSize(120, 60));
      const std::string how = std::string(direct ? "direct" : "painter") + (saved ? ", saved" : "");
      EXPECT_EQ(drawn.image.pixel(60, 30), pen) << how << ": the line";
      EXPECT_EQ(drawn.image.pixel(10, 50), pen) << how << ": the frame";
      EXPECT_EQ(drawn.image.pixel(60, 47), pen) << how << ": the ring";
      EXPECT_EQ(drawn.image.pixel(107, 40), pen) << how << ": the polyline";
      EXPECT_EQ(drawn.image.pixel(1, 34), pen) << how << ": the dashed line";
      int blue = 0;
      for (int y = 28; y < 60; ++y)
        for (int x = 0; x < 120; ++x)
          blue += qBlue(drawn.image.pixel(x, y)) > 200 && qRed(drawn.image.pixel(x, y)) < 100;
      EXPECT_EQ(blue, 0) << how << ": nothing below the labels in the text's colour";
    }
  }
}

// Gann grids of one box laid by several tools repeat one another's lines,
// which a batch draws once. Each tool here draws a share of one pool of
// long sloped lines, some turned end for end, in its own order (so a line
// comes after lines of either direction), under clips that change from
// tool to tool, with now and then a tool of another colour or a wider pen
// over them, or a fill, after which a repeated line must show again.
TEST(ChartLineRaster, LinesRepeatedByToolsMatchThePainter) {
  const QSize size(260, 330);
  std::vector<std::pair<CChartPoint, CChartPoint>> pool;
  for (int k = -60; k < 130; k += 3) {
    pool.push_back({{k, -1}, {k + 40, 331}});  // a grid's lines and their mirror images
    pool.push_back({{k + 40, -1}, {k, 331}});
    pool.push_back({{-1, k * 2}, {261, k * 2 + 90}});  // shallow ones across
    pool.push_back({{k + 70, 40}, {k + 100, 290}});    // ends inside, where a turn back shows
    pool.push_back({{40, k + 120}, {220, k + 150}});
  }
  const CChartRect clips[] = {{0, 0, 260, 330}, {0, 0, 260, 330}, {30, 20, 200, 300}, {0, 100, 260, 101}};
  for (const unsigned seed : {1u, 2u, 3u, 4u}) {
    auto draw = [&](CChartDC& dc) {
      std::mt19937 random(seed);
      for (int tool = 0; tool < 30; ++tool) {
        dc.Save();
        dc.ClipRect(clips[random() % std::size(clips)]);
        const int pen = tool % 8;
        dc.SetPen(pen == 5 ? ChartRgb(30, 30, 200) : ChartRgb(200, 30, 30), pen == 7 ? 2 : 1);
        std::vector<std::pair<CChartPoint, CChartPoint>> lines;
        for (const auto& [a, b] : pool) {
          if (random() % 3 == 0) continue;
          lines.push_back(random() % 2 ? std::pair{a, b} : std::pair{b, a});
        }
        std::shuffle(lines.begin(), lines.end(), random);
        std::vector<CChartPoint> pairs;
        for (const auto& [a, b] : lines) pairs.insert(pairs.end(), {a, b});
        dc.DrawSegments(pairs.data(), pairs.size());
        if (tool % 10 == 9) dc.FillRect({40, 40, 200, 60}, ChartRgb(0, 160, 0));
        dc.Restore();
      }
    };
    const CDrawn fast = Draw(true, draw, std::nullopt, QImage::Format_RGB32, size);
    const CDrawn plain = Draw(false, draw, std::nullopt, QImage::Format_RGB32, size);
    EXPECT_GT(fast.direct, 0);
    EXPECT_TRUE(fast.image == plain.image) << "seed " << seed << "\n" << Difference(fast.image, plain.image);
  }
}

TEST(ChartLineRaster, ToolsOfOneColourGoIntoThePictureAsOneBatch) {
  const QSize size(200, 150);
  auto draw = [&](CChartDC& dc) {
    for (int tool = 0; tool < 40; ++tool) {
      dc.Save();
      dc.ClipRect(tool % 2 ? CChartRect{0, 0, 200, 150} : CChartRect{10, 10, 190, 140});
      dc.SetPen(ChartRgb(0, 0, 0));
      std::vector<CChartPoint> pairs;
      for (int x = tool % 3; x < 190; x += 3) pairs.insert(pairs.end(), {{x, -1}, {x + 9, 151}});
      dc.DrawSegments(pairs.data(), pairs.size());
      dc.Restore();
    }
  };
  const CDrawn fast = Draw(true, draw, std::nullopt, QImage::Format_RGB32, size);
  EXPECT_EQ(fast.direct, 1);  // one batch through every save, clip and restore
  EXPECT_TRUE(fast.image == Draw(false, draw, std::nullopt, QImage::Format_RGB32, size).image);
}

// Within one painter call a line that runs straight back along the last
// line's direction is drawn a pixel longer; lines of separate calls are
// not, even when the batch carries them on into one another.
TEST(ChartLineRaster, EachToolsLinesStartAfreshInTheBatch) {
  const std::vector<std::pair<CChartPoint, CChartPoint>> lines = {{{5, 2}, {5, 20}},   {{8, 20}, {8, 2}},
                                                                  {{11, 2}, {11, 20}}, {{2, 24}, {30, 24}},
                                                                  {{30, 26}, {2, 26}}, {{2, 28}, {30, 28}}};
  for (const bool oneCall : {false, true}) {
    auto draw = [&](CChartDC& dc) {
      dc.SetPen(ChartRgb(0, 0, 0));
      for (const auto& [a, b] : lines) {
        if (!oneCall) {
          dc.Save();
          dc.ClipRect({0, 0, kWidth, kHeight});
        }
        dc.DrawLine(a.x, a.y, b.x, b.y);
        if (!oneCall) dc.Restore();
      }
    };
    const CDrawn fast = Draw(true, draw);
    EXPECT_EQ(fast.direct, 1);
    EXPECT_TRUE(fast.image == Draw(false, draw).image)
        << (oneCall ? "one call\n" : "a call each\n") << Difference(fast.image, Draw(false, draw).image);
  }
}

}  // namespace CV_TEST_NS
