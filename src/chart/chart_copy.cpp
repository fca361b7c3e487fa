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
#include "chart/chart_view_loader.h"
#include "chart/chart_view_tools.h"
#include "platform/archive.h"

void CCorvantiViewChart::CopyFrom(CCorvantiViewChart& source) {
  if (&source == this) return;
  const CCorvantiViewChart& s = source;
  m_period = s.m_period;
  m_autoUpdate = s.m_autoUpdate;
  m_dataTableShown = s.m_dataTableShown;
  m_loader->receivingDisplay = s.m_loader->receivingDisplay;
  Live().newBarAlarm = s.Live().newBarAlarm;
  m_loader->requestCount = s.m_loader->requestCount;
  m_itemCount = s.m_itemCount;
  m_rangeStart = s.m_rangeStart;
  m_rangeEnd = s.m_rangeEnd;
  m_rangeEndIsCurrent = s.m_rangeEndIsCurrent;
  m_names = s.m_names;
  m_seriesColors = s.m_seriesColors;
  m_symbols = s.m_symbols;
  m_seriesNameTexts = s.m_seriesNameTexts;
  m_penWidths = s.m_penWidths;
  m_layout->seriesScaleSides = s.m_layout->seriesScaleSides;
  m_loader->stale = s.m_loader->stale;
  ValidateChartKinds();
  for (int n = 0; n < kChartSeriesSlots; ++n) {
    const CPriceSeries* from = s.m_series[n].get();
    if (!from) continue;
    auto series = std::make_unique<CPriceSeries>(from->GetSymbol(), m_period, m_rangeStart, m_rangeEnd,
                                                 m_autoUpdate ? 0 : 1, this);
    series->CopyAttributes(*from);
    for (int32_t i = 0; i < from->GetBarCount(); ++i) series->AddBar(std::make_unique<CPriceBar>(*from->PeekBar(i)));
    series->AddPendingRequest();
    SetSeries(n, std::move(series));
  }
  SetBackgroundMode(s.GetBackgroundMode());
  m_colorScheme = s.m_colorScheme;
  m_layout->gridColor = s.m_layout->gridColor;
  m_storedSetting = s.m_storedSetting;
  m_layout->logFont = s.m_layout->logFont;
  m_firstVisible = s.m_firstVisible;
  m_lastVisible = s.m_lastVisible;
  m_horzGrid = s.m_horzGrid;
  m_vertGrid = s.m_vertGrid;
  m_horzGridStyle = s.m_horzGridStyle;
  m_vertGridStyle = s.m_vertGridStyle;
  m_layout->viewScaleSide = s.m_layout->viewScaleSide;
  m_layout->fontSize = s.m_layout->fontSize;
  m_reservedWord2 = s.m_reservedWord2;
  m_timeAxis = s.m_timeAxis;
  m_positionMap = s.m_positionMap;
  m_layout->axisGroups.Invalidate();
  m_layout->axisEntries = s.m_layout->axisEntries;
  m_firstVisibleKey = s.m_firstVisibleKey;
  m_lastVisibleKey = s.m_lastVisibleKey;
  for (int p = 0; p < kChartPanes; ++p) {
    const auto pane = static_cast<size_t>(p);
    m_layout->paneKinds[pane] = s.m_layout->paneKinds[pane];
    for (int index : s.m_layout->paneSeries[pane]) m_layout->paneSeries[pane].push_back(index);
  }
  // The sizes and the picture's proportions come along, so the copy looks
  // the same.
  m_layout->boxSizes = s.m_layout->boxSizes;
  m_layout->reversals = s.m_layout->reversals;
  m_layout->brickSize = s.m_layout->brickSize;
  m_layout->userBoxSize = s.m_layout->userBoxSize;
  m_layout->userBrickSize = s.m_layout->userBrickSize;
  m_layout->pointFigureField = s.m_layout->pointFigureField;
  m_layout->paneRatios = s.m_layout->paneRatios;
  m_layout->barsOnScreen = s.m_layout->barsOnScreen;
  m_layout->dataBarsShown = s.m_layout->dataBarsShown;
  m_layout->requestedBarsOnScreen = s.m_layout->requestedBarsOnScreen;
  m_layout->rightMargin = s.m_layout->rightMargin;
  m_layout->maxRightMargin = s.m_layout->maxRightMargin;
  m_renderMode = s.m_renderMode;
  m_fourStyle = s.m_fourStyle;
  m_intraday = s.m_intraday;
  m_fullyBySession = s.m_fullyBySession;
  m_flatBarMode = s.m_flatBarMode;
  m_compare = s.m_compare;
  m_caption = s.m_caption;
  m_spreadName = s.m_spreadName;
  m_spreadFormula = s.m_spreadFormula;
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
  CChartToolArrays& mine = m_tools->drawing;
  CChartToolArrays& theirs = source.m_tools->drawing;
  for (int p = 0; p < kChartPanes; ++p) {
    for (int family : {kToolFamilyFibonacci, kToolFamilyCVLines, kToolFamilyLines}) {
      for (const auto& tool : theirs.ListOf(family, p)) {
        // A tool is made again from its record; one without a record stays
        // with its own page.
        std::string record;
        if (!tool || !mine.maker || !StoreToolRecord(*tool, record)) continue;
        std::unique_ptr<CChartTool> copy =
            mine.maker->Make(*this, tool->GetFamily(), tool->GetKind(), static_cast<int16_t>(p));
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
        mine.ListOf(family, p).push_back(std::move(copy));
      }
    }
  }
  for (const CChartComment& c : source.m_tools->comments) m_tools->comments.push_back(c);
  for (const CChartMark& m : source.m_tools->marks) m_tools->marks.push_back(m);
  m_tools->nextNumber = source.m_tools->nextNumber;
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
