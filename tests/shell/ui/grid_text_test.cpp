// Number texts of the grids drawn from glyph tables: the same pixels as the
// text engine draws for a wrapped cell, one line or more, and every text the
// tables cannot draw exactly is left to the engine.
#include <gtest/gtest.h>

#include <QtGui/QFont>
#include <QtGui/QFontMetrics>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtGui/QPicture>
#include <memory>
#include <set>
#include <string>

#include "shell/ui/grid/grid_text.h"

namespace CV_TEST_NS {

QFont GridTextFont(const char* family, double points, int weight) {
  QFont font(QString::fromLatin1(family));
  font.setPointSizeF(points);
  font.setWeight(static_cast<QFont::Weight>(weight));
  return font;
}

// Every text in every font, alignment and cell size drawn by the engine
// (`engine`, with the painter's font and pen set) and by the tables, where
// the tables take it: the same pixels. Returns how many the tables drew;
// `left` gets the texts they left to the engine.
template <size_t F, size_t T, size_t A, size_t S, class Engine>
int CompareWithEngine(const QFont (&fonts)[F], const char* const (&texts)[T], const int (&aligns)[A],
                      const QSize (&sizes)[S], bool elide, Engine engineDraw, std::set<std::string>* left = nullptr) {
  int drawn = 0;
  for (const QFont& font : fonts)
    for (const char* text : texts)
      for (const int align : aligns)
        for (const QSize& size : sizes) {
          QImage engine(140, 52, QImage::Format_ARGB32_Premultiplied);
          engine.fill(QColor(16, 250, 116));
          QImage table = engine;
          const QRect rect(QPoint(5, 3), size);
          const QString s = QString::fromLatin1(text);
          auto painter = [&](QImage& image) {
            auto p = std::make_unique<QPainter>(&image);
            p->setFont(font);
            p->setPen(QColor(0, 0, 255));
            return p;
          };
          engineDraw(*painter(engine), font, rect, align, s);
          // Not taken (too wide for the cell): the engine wraps or elides it.
          if (!DrawNumberText(*painter(table), font, rect, Qt::Alignment(align), s, elide)) {
            if (left) left->insert(text);
            continue;
          }
          ++drawn;
          EXPECT_TRUE(engine == table) << font.family().toStdString() << " " << font.pointSizeF() << " "
                                       << font.weight() << " '" << text << "' align " << align << " " << size.width()
                                       << "x" << size.height();
        }
  return drawn;
}

// A one-line cell that does not wrap: the engine's text, elided to the
// cell as the grid does, where the tables draw it (too wide ones too).
TEST(GridNumberText, DrawsTheEnginesPixelsForOneLineCells) {
  const QFont fonts[] = {GridTextFont("Arial", 10, 400), GridTextFont("Arial", 9, 700),
                         GridTextFont("Courier New", 8, 700)};
  const char* const texts[] = {"17500", "-12.5",     "1,234,567", "+0.25%", "00700", "0",   "123456.0123",
                               "9.99",  "9814/9816", "582/564",   "1/7",    "11/11", "-/-", "/"};
  const int aligns[] = {Qt::AlignRight | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter,
                        Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignRight | Qt::AlignBottom};
  const QSize sizes[] = {QSize(80, 18), QSize(45, 21), QSize(36, 17), QSize(120, 25), QSize(70, 9),
                         QSize(23, 17), QSize(12, 17), QSize(5, 17),  QSize(29, 17)};
  std::set<std::string> left;
  CompareWithEngine(
      fonts, texts, aligns, sizes, true,
      [](QPainter& p, const QFont& font, const QRect& rect, int align, const QString& s) {
        p.drawText(rect, align, QFontMetrics(font).elidedText(s, Qt::ElideRight, rect.width()));
      },
      &left);
  // The cut ones too: only a single character too wide (the engine draws
  // it whole, clipped) and a text with a pair the face kerns (Arial's
  // widths kern "11") are left to the engine.
  for (const std::string& text : left) EXPECT_TRUE(text.size() == 1u || text == "11/11") << text;
}

TEST(GridNumberText, DrawsTheTextEnginesPixels) {
  const QFont fonts[] = {GridTextFont("Arial", 10, 400),      GridTextFont("Arial", 9, 700),
                         GridTextFont("Arial", 11.8, 700),    GridTextFont("Arial", 12.5, 400),
                         GridTextFont("Courier New", 8, 700), GridTextFont("Times New Roman", 11, 400)};
  const char* const texts[] = {"7.8000",       "0.9100",          "-12.5",          "1,234",
                               "+0.25%",       "10,222.05",       "00005",          "0",
                               "123456.0123",  "7.8000\n7.8400",  "0.1276\n0.1282", "123.46\n1.3",
                               "1.5\n2\n3.25", "12345678.9\n1.1", "9814/9816",      "17/4\n4/17"};
  const int aligns[] = {Qt::AlignRight | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignVCenter,
                        Qt::AlignHCenter | Qt::AlignVCenter, Qt::AlignLeft | Qt::AlignTop,
                        Qt::AlignRight | Qt::AlignBottom};
  // Cells of one line, of two (a cross rate) and too low for all lines.
  const QSize sizes[] = {QSize(80, 18), QSize(61, 21), QSize(75, 17), QSize(120, 25), QSize(70, 12),
                         QSize(90, 9),  QSize(72, 36), QSize(72, 29), QSize(50, 44)};
  const int drawn = CompareWithEngine(fonts, texts, aligns, sizes, false,
                                      [](QPainter& p, const QFont&, const QRect& rect, int align, const QString& s) {
                                        p.drawText(rect, align | Qt::TextWordWrap, s);
                                      });
  // Most of them fit their cells.
  EXPECT_GT(drawn, 1500);
}

TEST(GridNumberText, LeavesOtherTextsAndDevicesToTheEngine) {
  const QFont font = GridTextFont("Arial", 10, 400);
  QImage image(200, 40, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::white);
  const QRect rect(2, 2, 100, 18);
  struct Case {
    const char* text;
    QRect rect;
    bool drawn;
  };
  const Case cases[] = {
      {"12.50", rect, true},
      {"N/A", rect, false},  // letters may be kerned
      {"1.5K", rect, false},
      {"12.5 ", rect, false},  // trailing blanks are trimmed by the engine
      {"", rect, false},
      {"123456789012.3456", QRect(2, 2, 30, 18), false},  // too wide: wrapped
      {"1.5\n", rect, false},
      {"\n1.5", rect, false},
      {"1.5\n\n2", rect, false},  // empty lines
      {"1.5\nN/A", rect, false},
      {"1\n2\n3\n4\n5\n6\n7\n8\n9", rect, false},
      {"1.25\n123456789012.3456", QRect(2, 2, 30, 40), false},  // the second line is wrapped
  };
  for (const Case& c : cases) {
    QPainter p(&image);
    p.setFont(font);
    EXPECT_EQ(DrawNumberText(p, font, c.rect, Qt::AlignRight | Qt::AlignVCenter, QString::fromLatin1(c.text)), c.drawn)
        << c.text;
  }
  // A scaled painter and a recording device lay text out their own way.
  {
    QPainter p(&image);
    p.scale(2, 2);
    EXPECT_FALSE(DrawNumberText(p, font, rect, Qt::AlignRight, QStringLiteral("12.50")));
  }
  QPicture picture;
  QPainter p(&picture);
  EXPECT_FALSE(DrawNumberText(p, font, rect, Qt::AlignRight, QStringLiteral("12.50")));
}

}  // namespace CV_TEST_NS
