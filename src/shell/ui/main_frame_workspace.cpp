// The main frame's block of the workspace file: the bars' state in and out
// of CMainFrameBlock, which owns the bytes.
#include <QtWidgets/QToolBar>

#include "platform/archive.h"
#include "shell/doc/app_workspace_data.h"
#include "shell/doc/main_frame_block.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/main_frame.h"

namespace {

// The block's flags in file order, by band (-1: the ticker bar).
constexpr int kFlagBands[CMainFrameBlock::kFlagCount] = {
    -1,
    CMainFrame::kBandTab,
    CMainFrame::kBandWorkspace,
    CMainFrame::kBandView,
    CMainFrame::kBandQuick,
    CMainFrame::kBandChart,
    CMainFrame::kBandMonitor,
    CMainFrame::kBandFunction,
    CMainFrame::kBandFullpage,
    CMainFrame::kBandPlotTools,
};

}  // namespace

void CMainFrame::Serialize(CArchive& ar) {
  CMainFrameBlock block;
  if (ar.IsStoring()) {
    // "Shown" is the bar's own visible state, not whether the window is on
    // screen.
    for (int i = 0; i < CMainFrameBlock::kFlagCount; ++i) {
      const QWidget* bar = kFlagBands[i] < 0 ? static_cast<QWidget*>(m_pTickerBar) : m_bandBars[kFlagBands[i]];
      block.m_flags[static_cast<size_t>(i)] = bar && !bar->isHidden() ? 1 : 0;
    }
    m_bTickerBarShown = block.m_flags[CMainFrameBlock::kTickerBar] != 0;
    block.m_favourites = m_favourites;
    m_bFavouritesBarShown = m_pFavouritesBar && !m_pFavouritesBar->isHidden();
    block.m_bFavouritesBarShown = m_bFavouritesBarShown ? 1 : 0;
    block.m_records = GetAppWorkspaceData().mainFrameRecords;
    block.m_strLastSearch = m_strLastSearch;
    block.m_bHasBands = true;
    for (int id : m_bandOrder) {
      CCVToolBar* bar = m_bandBars[static_cast<size_t>(id)];
      if (!bar) continue;
      CReBarBandRecord r;
      r.fStyle = CReBarBandRecord::kStyleGripperAlways | CReBarBandRecord::kStyleFixedBitmap |
                 CReBarBandRecord::kStyleUseChevron;
      if (toolBarBreak(bar)) r.fStyle |= CReBarBandRecord::kStyleBreak;
      if (bar->isHidden()) r.fStyle |= CReBarBandRecord::kStyleHidden;
      if (m_rebar.AreBandsLocked()) r.fStyle |= CReBarBandRecord::kStyleNoGripper;
      const QSize hint = bar->sizeHint();
      r.cyMinChild = static_cast<uint32_t>(std::max(0, m_pQuickBar->sizeHint().height() + 3));
      r.cx = static_cast<uint32_t>(std::max(0, (bar->isVisible() ? bar->width() : hint.width()) + 12));
      r.wID = static_cast<uint32_t>(id);
      r.cxIdeal = r.cx >= 2 ? r.cx - 2 : 0;
      block.m_bands.push_back(r);
    }
    block.Serialize(ar);
    return;
  }

  block.Serialize(ar);  // throws before anything below changes
  m_bTickerBarShown = block.m_flags[CMainFrameBlock::kTickerBar] != 0;
  if (m_pTickerBar) m_pTickerBar->setVisible(m_bTickerBarShown);
  if (block.m_bFavouritesRead) m_favourites = block.m_favourites;
  RebuildFavouritesBar();
  m_bFavouritesBarShown = block.m_bFavouritesBarShown != 0;
  if (m_pFavouritesBar) m_pFavouritesBar->setVisible(m_bFavouritesBarShown);
  GetAppWorkspaceData().mainFrameRecords = block.m_records;
  m_strLastSearch = block.m_strLastSearch;
  if (!block.m_bHasBands) return;  // an older file: the arrangement stays

  // Every band leaves the rebar, then the file's bands come back in its order.
  for (CCVToolBar* bar : m_bandBars) {
    if (!bar) continue;
    if (toolBarBreak(bar)) removeToolBarBreak(bar);
    removeToolBar(bar);
  }
  m_bandOrder.clear();
  for (int id = 0; id < kBandCount; ++id) m_rebar.SetStartsRow(id, false);
  for (const CBandPlacement& band : block.PlanBands()) {
    CCVToolBar* bar = m_bandBars[static_cast<size_t>(band.id)];
    if (!bar) continue;
    const bool newRow = band.newRow && !m_bandOrder.empty();
    if (newRow) addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, bar);
    bar->setVisible(!band.hidden);
    m_rebar.SetStartsRow(band.id, newRow || m_bandOrder.empty());
    m_bandOrder.push_back(band.id);
  }
  m_rebar.LockBands(block.LockedAfterReading());
}
