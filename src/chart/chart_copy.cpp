// Copying a chart page into a new view (a new tab or a floating window),
// part by part: every object is made again with the new view as its owner,
// so editing one page leaves the other alone. The view's own copy steps are
// in chart_file_face.cpp.
#include <memory>
#include <string>
#include <utility>

#include "chart/chart_file.h"
#include "chart/chart_tool.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_tools.h"
#include "platform/archive.h"

CChartViewSettings PageCopySettings(const CChartViewSettings& from, const CChartViewSettings& own) {
  CChartViewSettings copied = from;
  copied.enteredEnd = own.enteredEnd;
  copied.applyTemplate = own.applyTemplate;
  copied.applyDefaultTemplate = own.applyDefaultTemplate;
  copied.linkSymbols = own.linkSymbols;
  copied.reservedStyles = own.reservedStyles;
  copied.reservedWord = own.reservedWord;
  copied.viewText = own.viewText;
  copied.linked = own.linked;
  copied.linkedKey = own.linkedKey;
  copied.widthRatio = own.widthRatio;
  copied.heightRatio = own.heightRatio;
  copied.symbolLocked = own.symbolLocked;
  copied.templateViewMode = own.templateViewMode;
  return copied;
}

void CChartViewLayout::CopyFrom(const CChartViewLayout& s) {
  seriesScaleSides = s.seriesScaleSides;
  gridColor = s.gridColor;
  logFont = s.logFont;
  viewScaleSide = s.viewScaleSide;
  fontSize = s.fontSize;
  axisGroups.Invalidate();
  axisEntries = s.axisEntries;
  for (int p = 0; p < kChartPanes; ++p) {
    const auto pane = static_cast<size_t>(p);
    paneKinds[pane] = s.paneKinds[pane];
    for (int index : s.paneSeries[pane]) paneSeries[pane].push_back(index);
  }
  // The sizes and the picture's proportions come along, so the copy looks
  // the same.
  boxSizes = s.boxSizes;
  reversals = s.reversals;
  brickSize = s.brickSize;
  userBoxSize = s.userBoxSize;
  userBrickSize = s.userBrickSize;
  pointFigureField = s.pointFigureField;
  paneRatios = s.paneRatios;
  barsOnScreen = s.barsOnScreen;
  dataBarsShown = s.dataBarsShown;
  requestedBarsOnScreen = s.requestedBarsOnScreen;
  rightMargin = s.rightMargin;
  maxRightMargin = s.maxRightMargin;
}

void CChartViewTools::CopyFrom(const CChartViewTools& source) {
  for (int p = 0; p < kChartPanes; ++p) {
    for (int family : {kToolFamilyFibonacci, kToolFamilyCVLines, kToolFamilyLines}) {
      const CChartToolArrays& from = source.drawing;
      const auto& theirs = family == kToolFamilyLines       ? from.trendLines
                           : family == kToolFamilyFibonacci ? from.fibonacci
                                                            : from.cvLines;
      for (const auto& tool : theirs[static_cast<size_t>(p)]) {
        // A tool is made again from its record; one without a record stays
        // with its own page.
        std::string record;
        if (!tool || !drawing.maker || !StoreToolRecord(*tool, record)) continue;
        std::unique_ptr<CChartTool> copy =
            drawing.maker->Make(m_view, tool->GetFamily(), tool->GetKind(), static_cast<int16_t>(p));
        if (!copy) continue;
        CArchive in(std::move(record));
        bool read = false;
        try {
          read = copy->Load(in);
        } catch (const CArchiveException&) {
          read = false;
        }
        if (!read) continue;
        copy->SetChartIndex(static_cast<int16_t>(p));
        drawing.ListOf(family, p).push_back(std::move(copy));
      }
    }
  }
  for (const CChartComment& c : source.comments) comments.push_back(c);
  for (const CChartMark& m : source.marks) marks.push_back(m);
  nextNumber = source.nextNumber;
}
