/*
 * Puts a chart's setting pages into one tabbed sheet and runs it for a new or an existing chart.
 * The constructor builds the pages on the view; OnTabChanged then tells a page when it is left or
 * entered, with m_current remembering the one on show. The general page adds or drops the renko
 * page through a callback as the chart type changes. For an existing chart the present values are
 * staged first, and the view takes the pending ones after the sheet is gone.
 */
#include "charttools/ui/chart_sheet.h"

#include <QtWidgets/QTabWidget>
#include <ctime>

#include "chart/chart_sheet_view.h"
#include "charttools/chart_sheet_texts.h"
#include "charttools/ui/chart_general_page.h"
#include "charttools/ui/chart_sheet_pages.h"
#include "platform/ui/ui_text.h"
#include "store/common/exchange_clock.h"

// The comma expression in the base initializer registers the texts before ResText fetches the
// caption from them.
CChartPropertySheet::CChartPropertySheet(CCorvantiViewChart& view, bool newChart, IChartSheetSpreadHost& spread,
                                         QWidget* parent)
    : CSettingsSheet((RegisterChartSheetTexts(), ResText(newChart ? kTextNewChartSheet : kTextPropertySheet)), parent),
      m_view(view) {
  // A new chart asks from now on; an edited one from its range end.
  m_rangeEnd = newChart ? ExchangeNow() : CChartSheetView(&view).GetRangeEnd();
  const int32_t mode = newChart ? 1 : 0;
  // The general page keeps working with the address of m_rangeEnd, so the value has to be set
  // before this line.
  m_general = new CChartPropertyPage(mode, &view, &m_rangeEnd, spread, this);
  m_colour = new CChartColorWidthPage(mode, &view, this);
  m_scale = new CChartScaleGridProp(&view, this);
  m_overlay = new CChartSpreadProp(mode, &view, this);
  m_general->SetColourPage(m_colour);
  AddPage(m_general);
  AddPage(m_colour);
  AddPage(m_scale);
  AddPage(m_overlay);
  const CChartSheetView sheet(&view);
  if (!newChart && sheet.GetPaneKind(0) == kPanePointFigure) {
    m_pointFigure = new CChartPointFigurePage(&view, this);
    AddPage(m_pointFigure);
  }
  if (!newChart && sheet.GetPaneKind(0) == kPaneRenko) AddRenkoPage();
  m_general->renkoPage = [this](bool present) {
    if (present)
      AddRenkoPage();
    else
      RemoveRenkoPage();
  };
  // The pages in this file's sheet skip their Apply until entered, so a tab never opened writes
  // nothing. A renko page added later doesn't pass through this loop.
  for (int i = 0; i < PageCount(); ++i)
    if (auto* page = qobject_cast<CChartSheetPage*>(Page(i))) page->SetEntered(false);
  connect(Tabs(), &QTabWidget::currentChanged, this, &CChartPropertySheet::OnTabChanged);
  // The first tab became current before the signal was connected, so it is entered by hand.
  OnTabChanged(Tabs()->currentIndex());
}

CChartPropertySheet::~CChartPropertySheet() {
  // The pages go with the sheet; nothing may call back into them.
  disconnect(Tabs(), nullptr, this, nullptr);
}

void CChartPropertySheet::AddRenkoPage() {
  if (m_renko) return;
  m_renko = new CChartRencoPage(&m_view, this);
  // Chosen on the general page: its brick applies with the new type.
  AddPage(m_renko);
}

void CChartPropertySheet::RemoveRenkoPage() {
  if (!m_renko) return;
  CChartRencoPage* page = m_renko;
  // The pointer is cleared before the tab goes, so nothing that runs during the removal finds the
  // old page through it.
  m_renko = nullptr;
  const int index = Tabs()->indexOf(page);
  // Taking out the page on show makes another tab current. With -1 OnTabChanged finds no page to
  // leave and doesn't call OnKillActive on this one.
  if (index == m_current) m_current = -1;
  RemovePage(page);
  delete page;
}

void CChartPropertySheet::ShowPage(int index) { Tabs()->setCurrentIndex(index); }

void CChartPropertySheet::BeforeApply() {
  // OK and Apply change no tab, so OnTabChanged would not run for the page on show.
  if (auto* page = qobject_cast<CChartSheetPage*>(Tabs()->widget(m_current))) page->OnKillActive();
}

void CChartPropertySheet::OnTabChanged(int index) {
  // m_current still names the tab being left. That page stores its state first, so the entered one
  // can see it; an index of -1 gives no widget and the cast yields null.
  if (auto* left = qobject_cast<CChartSheetPage*>(Tabs()->widget(m_current))) left->OnKillActive();
  m_current = index;
  if (auto* entered = qobject_cast<CChartSheetPage*>(Tabs()->widget(index))) {
    entered->SetEntered(true);
    entered->OnSetActive();
  }
}

void StagePendingFromView(CCorvantiViewChart& view) { CChartSheetView(&view).StagePending(); }

bool RunNewChartSheet(CCorvantiViewChart& view, QWidget* parent, IChartSheetSpreadHost& spread) {
  // These globals outlive a sheet, so a choice from an earlier one is cleared here.
  g_chartSheetSymbol.clear();
  g_chartSheetCompare = 0;
  CChartPropertySheet sheet(view, true, spread, parent);
  return sheet.exec() == QDialog::Accepted;
}

bool RunChartPropertySheet(CCorvantiViewChart& view, QWidget* parent, IChartSheetSpreadHost& spread) {
  g_chartSheetSymbol.clear();
  // Staging comes before the sheet is built, because pages load their values in their
  // constructors.
  StagePendingFromView(view);
  bool ok = false;
  {
    // The inner block destroys the sheet and its pages before the view is changed below.
    CChartPropertySheet sheet(view, false, spread, parent);
    ok = sheet.exec() == QDialog::Accepted;
  }
  if (!ok) return false;
  CChartSheetView sheet(&view);
  sheet.ApplySettingsWhenLoaded();
  sheet.StartTimers();
  sheet.Redraw(1);
  return true;
}
