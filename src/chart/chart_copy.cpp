// Copying a chart page into a new view (a new tab or a floating window):
// every object is made again with the new view as its owner, so editing
// one page leaves the other alone.
#include <memory>
#include <string>
#include <utility>

#include "chart/chart_element.h"
#include "chart/chart_file.h"
#include "chart/chart_live.h"
#include "chart/chart_signal.h"
#include "chart/chart_tool.h"
#include "chart/chart_view.h"
#include "chart/chart_view_layout.h"
#include "chart/chart_view_tools.h"
#include "platform/archive.h"

namespace {

// What a copy of the page takes of the source's settings; the rest (where
// and how big its window is, its link, a range end typed and a template
// still to apply) stays the new view's own.
CChartViewSettings CopiedSettings(const CChartViewSettings& from, const CChartViewSettings& own) {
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

}  // namespace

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

void CCorvantiViewChart::CopyFrom(CCorvantiViewChart& source) {
  if (&source == this) return;
  const CCorvantiViewChart& s = source;
  m_settings = CopiedSettings(s.m_settings, m_settings);
  m_period = s.m_period;
  m_receivingDisplay = s.m_receivingDisplay;
  Live().newBarAlarm = s.Live().newBarAlarm;
  m_requestCount = s.m_requestCount;
  m_names = s.m_names;
  m_seriesColors = s.m_seriesColors;
  m_symbols = s.m_symbols;
  m_penWidths = s.m_penWidths;
  m_layout->CopyFrom(*s.m_layout);
  m_stale = s.m_stale;
  ValidateChartKinds();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const CPriceSeries* from = s.m_series[n].get();
    if (!from) continue;
    auto series = std::make_unique<CPriceSeries>(from->GetSymbol(), m_period, m_settings.rangeStart,
                                                 m_settings.rangeEnd, m_settings.autoUpdate ? 0 : 1, this);
    series->CopyAttributes(*from);
    for (int32_t i = 0; i < from->GetBarCount(); ++i) series->AddBar(std::make_unique<CPriceBar>(*from->PeekBar(i)));
    series->AddPendingRequest();
    SetSeries(n, std::move(series));
  }
  SetBackgroundMode(s.GetBackgroundMode());
  m_firstVisible = s.m_firstVisible;
  m_lastVisible = s.m_lastVisible;
  m_timeAxis = s.m_timeAxis;
  m_positionMap = s.m_positionMap;
  m_firstVisibleKey = s.m_firstVisibleKey;
  m_lastVisibleKey = s.m_lastVisibleKey;
  m_caption = s.m_caption;
  if (Live().spread && source.Live().spread) {
    // The formula goes over through its own block.
    CArchive out;
    source.Live().spread->Serialize(out);
    CArchive in(out.TakeBuffer());
    Live().spread->Serialize(in);
  }
  m_reloadInProgress = s.m_reloadInProgress;
  RebuildPanes();
}

void CCorvantiViewChart::CopyDrawingTools(CCorvantiViewChart& source) {
  m_tools->CopyFrom(*source.m_tools);
  CChart* target = m_layout->paneCharts[0].get();
  const CChart* from = source.m_layout->paneCharts[0].get();
  const CChartObjectArchive* objects = ObjectArchive();
  if (!target || !from || !objects) return;
  for (const auto& signal : from->GetSignals()) {
    if (!signal) continue;
    std::unique_ptr<CTradeSignal> copy = objects->MakeSignal(signal->GetSystemKind());
    if (!copy || copy->GetSystemKind() != signal->GetSystemKind()) continue;
    signal->CopyTo(*copy);
    copy->Attach(GetSeries(0), this);
    target->AttachSignal(std::move(copy));
  }
  if (target->GetSignalCount() > 0) target->RefreshSignals(0, nullptr, nullptr);
}

void CCorvantiViewChart::CopyStudies(CCorvantiViewChart& source) {
  const CChartObjectArchive* objects = ObjectArchive();
  for (int p = 0; p < kChartPanes; ++p) {
    const auto pane = static_cast<size_t>(p);
    CChartStudyList& mine = m_layout->paneStudies[pane];
    mine.clear();
    if (!objects) continue;
    for (const auto& study : source.m_layout->paneStudies[pane]) {
      if (!study) continue;
      std::unique_ptr<CChartStudy> copy =
          objects->CopyStudy(*study, m_layout->paneCharts[pane].get(), GetSeries(study->GetSeriesIndex()));
      if (copy) mine.push_back(std::move(copy));
    }
  }
  RecalcAllStudies(true);
  Redraw(1);
}
