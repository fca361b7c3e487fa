// A study painted on the window's surface: its line types on a real
// picture, and the selection marks that a second drawing takes away.
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "chart/elem_fixture.h"
#include "chart/ui/chart_painter_dc.h"
#include "shell/controls/color_palette.h"
#include "studies/framework/study.h"

namespace CV_TEST_NS {

class PictureStudy : public CStudy {
 public:
  PictureStudy(CChart* chart, CPriceSeries* series) : CStudy(chart, series, 0) {
    m_type = 520;
    m_lineCount = 4;
    m_needRecalc = 0;
  }
  void SetLine(int line, const std::vector<double>& values) {
    CStudyValueArray& out = Values(line);
    out.clear();
    for (size_t i = 0; i < values.size(); ++i) out.push_back({static_cast<int32_t>(i), values[i]});
  }
};

QRgb Rgb(ChartColor c) { return qRgb(ChartRed(c), ChartGreen(c), ChartBlue(c)); }

struct StudyPicture : elemtest::ElementFixture {
  QImage image{600, 440, QImage::Format_RGB32};
  std::unique_ptr<PictureStudy> study;

  void SetUp() override {
    ElementFixture::SetUp();
    AddSeries(0, 20);
    view.SetVisibleRange(0, 19);
    MakeChart(kPaneKindStudies);
    chart->CalcLayout();
    chart->CalcTickWidth();
    chart->SetScale(1, -50, 100, 12, 0);
    study = std::make_unique<PictureStudy>(chart, view.GetSeries(0));
    image.fill(Qt::white);
  }

  void Save(const char* name) {
    const QString folder = QString::fromUtf8(CV_TEST_OUTPUT_DIR);
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_TRUE(image.save(folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png"), "PNG"));
  }
};

TEST_F(StudyPicture, SelectionMarksInvertAndASecondDrawingRestores) {
  std::vector<double> ramp;
  for (int i = 0; i < 20; ++i) ramp.push_back(10 + 3 * i);
  study->SetLine(0, ramp);
  study->Style(0).color = 12;
  {
    QPainter painter(&image);
    CChartPainterDC dc(painter);
    study->DrawLine(dc, 0);
  }
  const QImage plain = image.copy();
  view.SetSelectedObject(static_cast<CChartStudy*>(study.get()));
  {
    QPainter painter(&image);
    CChartPainterDC dc(painter);
    study->DrawSelectionHandles(dc, 1);
  }
  Save("study_selection_marks");
  // The mark at point 4 turned the white around it black.
  const int32_t x = chart->BarToX(4);
  const int32_t y = chart->ValueToY(22, 1);
  EXPECT_EQ(image.pixel(x - 3, y - 3), qRgb(0, 0, 0));
  EXPECT_EQ(image.pixel(x + 2, y + 2) & 0xFFFFFF, ~plain.pixel(x + 2, y + 2) & 0xFFFFFF);
  EXPECT_EQ(image.pixel(x + 3, y + 3), plain.pixel(x + 3, y + 3));
  EXPECT_NE(image, plain);
  {
    QPainter painter(&image);
    CChartPainterDC dc(painter);
    study->DrawSelectionHandles(dc, 1);
  }
  EXPECT_EQ(image, plain);
}

TEST_F(StudyPicture, LineTypesPaintTheirShapes) {
  std::vector<double> wave;
  for (int i = 0; i < 20; ++i) wave.push_back(40 + 30 * ((i % 4) - 1.5));
  study->SetLine(0, wave);
  study->SetLine(1, {60, 65, 70, 75, 80, 75, 70, 65, 60, 55, 60, 65, 70, 75, 80, 85, 90, 85, 80, 75});
  study->SetLine(2,
                 {-45, -44, -43, -42, -41, -40, -39, -38, -37, -36, -35, -34, -33, -32, -31, -30, -29, -28, -27, -26});
  study->SetLine(3, {-40, -30, -20, -10, 10, 20, 30, 20, 10, -10, -20, -30, -20, -10, 10, 20, 30, 20, 10, 5});
  study->Style(0) = CStudyLineStyle{12, 2, 0, 23, 0};
  study->Style(1) = CStudyLineStyle{3, 1, 7, 23, 0};
  study->Style(2) = CStudyLineStyle{6, 1, 6, 23, 0};
  study->Style(3) = CStudyLineStyle{21, 1, 8, 13, 2 | 4};
  study->HorizonLines() = {CHorizonLine{0, 0, 1, 2}};
  {
    QPainter painter(&image);
    CChartPainterDC dc(painter);
    painter.setBrush(Qt::NoBrush);
    study->Draw(dc);
  }
  Save("study_line_types");
  int colour = 21;
  const QRgb downFill = Rgb(static_cast<ChartColor>(ColorFromIndex(colour)));
  colour = 13;
  const QRgb upFill = Rgb(static_cast<ChartColor>(ColorFromIndex(colour)));
  // A filled down bar at point 0 and a filled up bar at point 6.
  const int32_t x0 = chart->BarToX(0);
  const int32_t x6 = chart->BarToX(6);
  EXPECT_EQ(image.pixel(x0, chart->ValueToY(-20, 1)), downFill);
  EXPECT_EQ(image.pixel(x6, chart->ValueToY(15, 1)), upFill);
  // The dots line rings its points (hollow: the surface had no brush).
  colour = 3;
  const QRgb dot = Rgb(static_cast<ChartColor>(ColorFromIndex(colour)));
  const int32_t cx = chart->BarToX(9);
  const int32_t cy = chart->ValueToY(55, 1);
  int ring = 0;
  for (int dy = -1; dy <= 1; ++dy)
    for (int dx = -1; dx <= 1; ++dx) ring += image.pixel(cx + dx, cy + dy) == dot ? 1 : 0;
  EXPECT_GE(ring, 4);
  EXPECT_EQ(image.pixel(cx + 3, cy), qRgb(255, 255, 255));
}

// A surface that counts the points of the polylines it is given.
class CountingDC : public CChartPainterDC {
 public:
  using CChartPainterDC::CChartPainterDC;
  void Polyline(const CChartPoint* points, size_t count) override {
    polylinePoints += count;
    CChartPainterDC::Polyline(points, count);
  }
  size_t polylinePoints = 0;
};

// Zoomed out, a study line keeps only what each pixel column shows of its
// points, and the picture is the one its every point gives: a jumpy line,
// a walk, a line running off the pane and a dashed line (which keeps every
// point) at several points to a column, both roads compared pixel by pixel.
TEST_F(StudyPicture, ZoomedOutLinesDrawThePictureOfEveryPoint) {
  const int32_t columns = chart->GetPlotRect().Width();
  ASSERT_GT(columns, 100);
  for (const int perColumn : {1, 2, 7, 60}) {
    const int count = columns * perColumn - perColumn / 2;
    AddSeries(0, count);
    view.SetVisibleRange(0, count - 1);
    view.SetBarSpacing(static_cast<double>(columns) / count);
    chart->CalcLayout();
    chart->CalcTickWidth();
    chart->SetScale(1, -50, 100, 12, 0);
    uint32_t seed = 7;
    std::vector<double> jumpy, walk, wild, dashed;
    double w = 20;
    for (int i = 0; i < count; ++i) {
      seed = seed * 1103515245u + 12345u;
      const int r = static_cast<int>(seed >> 16 & 0x7FFF);
      jumpy.push_back(-40 + r % 130);
      w = std::clamp(w + (r % 7 - 3) * 0.4, -40.0, 90.0);
      walk.push_back(w);
      wild.push_back(r % 50 == 0 ? 900.0 : 40 + (r % 90) - 45);  // now and then far above the pane
      dashed.push_back(50 + (r % 41) - 20);
    }
    study->SetLine(0, jumpy);
    study->SetLine(1, walk);
    study->SetLine(2, wild);
    study->SetLine(3, dashed);
    study->Style(0) = CStudyLineStyle{12, 1, 0, 23, 0};
    study->Style(1) = CStudyLineStyle{3, 1, 0, 23, 0};
    study->Style(2) = CStudyLineStyle{6, 1, 0, 23, 0};
    study->Style(3) = CStudyLineStyle{21, 1, 1, 23, 0};
    QImage pictures[2];
    size_t points[2] = {0, 0};
    for (const bool merge : {false, true}) {
      QImage& picture = pictures[merge ? 1 : 0];
      picture = QImage(600, 440, QImage::Format_RGB32);
      picture.fill(Qt::white);
      study->SetColumnMerge(merge);
      QPainter painter(&picture);
      CountingDC surface(painter);
      study->Draw(surface);
      surface.Flush();
      points[merge ? 1 : 0] = surface.polylinePoints;
    }
    int drawn = 0;
    for (int y = 0; y < pictures[1].height(); ++y)
      for (int x = 0; x < pictures[1].width(); ++x) drawn += pictures[1].pixel(x, y) != qRgb(255, 255, 255) ? 1 : 0;
    EXPECT_GT(drawn, columns) << perColumn;
    EXPECT_TRUE(pictures[1] == pictures[0]) << perColumn << " points a column";
    EXPECT_EQ(points[0], 4u * static_cast<size_t>(count)) << "every point of every line";
    // The lines within the pane keep at most six points a column.
    if (perColumn >= 7) {
      for (const int line : {0, 1}) {
        QImage scratch(600, 440, QImage::Format_RGB32);
        QPainter painter(&scratch);
        CountingDC surface(painter);
        study->DrawLine(surface, line);
        EXPECT_LE(surface.polylinePoints, 6u * static_cast<size_t>(columns + 1)) << perColumn << " line " << line;
      }
    }
    if (HasFailure()) {
      image = pictures[1];
      Save("study_zoomed_out_merged");
      return;
    }
  }
}

}  // namespace CV_TEST_NS
