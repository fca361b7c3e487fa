#include "chart/ui/chart_view_wnd.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <algorithm>

#include "chart/chart_view.h"
#include "chart/ui/chart_painter_dc.h"
#include "chart/ui/chart_picture.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view/view_registry.h"

CChartViewWnd::CChartViewWnd(QWidget* parent) : CCorvantiView(parent), m_chart(std::make_unique<CCorvantiViewChart>()) {
  setFocusPolicy(Qt::StrongFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  m_paintPicture = [this](CCorvantiViewChart& chart, CChartDC& dc, const CChartRect& client, const CChartRect* clip) {
    PaintChartPicture(chart, dc, client, clip, &m_cache);
  };
  m_chart->SetDataClient(this);
  m_chart->Hooks().redraw = [this](int rescale) { RequestRedraw(rescale); };
  m_chart->Hooks().isSinglePane = [this] { return IsSinglePane(); };
  m_chart->Hooks().setTabTitle = [this](const std::string& title) { CCorvantiView::SetTabTitle(title); };
  CCorvantiViewChart::KeyHooks& keys = m_chart->GetKeyHooks();
  keys.startTimer = [this](int id, int ms) { StartChartTimer(id, ms); };
  keys.stopTimer = [this](int id) { StopChartTimer(id); };
  keys.paintLiveBar = [this](int slot) { PaintLiveBar(slot); };
  keys.refreshCursor = [this] { update(); };
  keys.setStatusText = [this](const std::string& text) { SetStatusText(text); };
  // The repaint and live-bar timers run from creation on.
  m_chart->StartTimers();
}

CChartViewWnd::~CChartViewWnd() {
  for (auto& [id, timer] : m_chartTimers) timer->stop();
  // The model's requests went through this window: nothing may call back.
  m_chart->SetDataClient(nullptr);
  m_chart->Hooks() = CChartViewHooks{};
  m_chart->GetKeyHooks() = CCorvantiViewChart::KeyHooks{};
}

void CChartViewWnd::StartChartTimer(int id, int ms) {
  QTimer*& timer = m_chartTimers[id];
  if (!timer) {
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this, id] {
      // Timers the chart does not keep go to the base view's handling.
      if (!m_chart->OnTimer(id)) OnViewTimer(id);
    });
  }
  timer->start(ms);
}

void CChartViewWnd::StopChartTimer(int id) {
  auto it = m_chartTimers.find(id);
  if (it != m_chartTimers.end()) it->second->stop();
}

bool CChartViewWnd::IsViewTimerRunning(int id) const {
  auto it = m_chartTimers.find(id);
  return it != m_chartTimers.end() && it->second->isActive();
}

CChartRect CChartViewWnd::ClientRect() const { return {0, 0, width(), height()}; }

void CChartViewWnd::ZoomIn() { m_chart->ZoomIn(); }
void CChartViewWnd::ZoomOut() { m_chart->ZoomOut(); }

void CChartViewWnd::RequestRedraw(int rescale) {
  // Redraws asked between two paints cost one picture.
  m_pictureStale = true;
  if (rescale) m_rescale = true;
  m_chart->SetLayoutCurrent(false);
  update();
}

void CChartViewWnd::EnsurePicture() {
  if (m_pictureStale || m_picture.size() != size() * devicePixelRatioF()) RenderPicture();
}

void CChartViewWnd::RenderPicture() {
  const qreal ratio = devicePixelRatioF();
  const QSize pixels = size() * ratio;
  if (m_picture.size() != pixels) {
    m_picture = QImage(pixels, QImage::Format_RGB32);
    m_picture.setDevicePixelRatio(ratio);
  }
  if (m_picture.isNull()) return;
  const CChartRect client = ClientRect();
  LayoutChartPanes(*m_chart, client);
  QPainter painter(&m_picture);
  {
    CChartPainterDC dc(painter);
    m_paintPicture(*m_chart, dc, client, nullptr);
  }
  m_pictureStale = false;
  m_rescale = false;
  m_chart->SetLayoutCurrent(true);
  ++m_pictureRenders;
}

void CChartViewWnd::PaintLiveBar(int slot) {
  const CPriceSeries* series = m_chart->GetSeries(slot);
  if (m_pictureStale || m_picture.isNull() || !series || series->GetBarCount() == 0) {
    RequestRedraw(1);
    return;
  }
  // A new high or low moves the value scale: the whole picture then.
  const int32_t last = m_chart->GetLastVisibleBar();
  const auto& map = m_chart->GetPositionMap();
  const int32_t first = m_chart->GetFirstVisibleBar();
  if (slot == 0 && last >= 0 && last < static_cast<int32_t>(map.size()) && last > first) {
    const int32_t a = map[static_cast<size_t>(first)];
    const int32_t b = map[static_cast<size_t>(last - 1)];
    const CPriceBar* newest = series->PeekBar(map[static_cast<size_t>(last)]);
    if (newest && (newest->GetHigh() > series->GetHighestHigh(a, b) || newest->GetLow() < series->GetLowestLow(a, b))) {
      RequestRedraw(1);
      return;
    }
  }
  const CChartRect client = ClientRect();
  const CChartRect region = GetNewestBarRect(*m_chart, client);
  if (region.IsEmpty()) return;
  QPainter painter(&m_picture);
  {
    CChartPainterDC dc(painter);
    m_paintPicture(*m_chart, dc, client, &region);
  }
  ++m_liveBarPaints;
  update(QRect(region.left, region.top, region.Width(), region.Height()));
}

void CChartViewWnd::paintEvent(QPaintEvent*) {
  EnsurePicture();
  QPainter painter(this);
  painter.drawImage(QPoint(0, 0), m_picture);
  // The value cursor is an overlay: the picture underneath stays as drawn.
  if (m_chart->IsValueCursorOn()) {
    const CChartPoint p = m_chart->GetCursorPoint();
    const CChartRect strip = m_chart->GetTimeAxisRect();
    const int bottom = strip.IsEmpty() ? height() : strip.top;
    QPen pen(ToQColor(m_chart->GetTextColor()));
    pen.setStyle(Qt::DashLine);
    painter.setPen(pen);
    painter.drawLine(p.x, kChartTitleHeight, p.x, bottom - 1);
    painter.drawLine(0, p.y, width() - kChartValueAxisWidth, p.y);
  }
  DrawBorder(&painter, IsActive());
}

void CChartViewWnd::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  RequestRedraw(1);
}

void CChartViewWnd::keyPressEvent(QKeyEvent* event) {
  const bool ctrl = event->modifiers() & Qt::ControlModifier;
  bool handled = false;
  if (ctrl && (event->key() == Qt::Key_Left || event->key() == Qt::Key_Right)) {
    handled = m_chart->OnScrollCommand(event->key() == Qt::Key_Left ? CCorvantiViewChart::kCmdScrollLeft10
                                                                    : CCorvantiViewChart::kCmdScrollRight10);
  } else {
    int key = 0;
    switch (event->key()) {
      case Qt::Key_Space: key = CCorvantiViewChart::kKeySpace; break;
      case Qt::Key_Left: key = CCorvantiViewChart::kKeyLeft; break;
      case Qt::Key_Right: key = CCorvantiViewChart::kKeyRight; break;
      case Qt::Key_Up: key = CCorvantiViewChart::kKeyUp; break;
      case Qt::Key_Down: key = CCorvantiViewChart::kKeyDown; break;
      case Qt::Key_Home: key = CCorvantiViewChart::kKeyHome; break;
      case Qt::Key_End: key = CCorvantiViewChart::kKeyEnd; break;
      case Qt::Key_Delete: key = CCorvantiViewChart::kKeyDelete; break;
      default: break;
    }
    if (key) handled = m_chart->OnKeyDown(key);
  }
  // Every key also goes to the base view, which hands typed characters to
  // the quick bar.
  CCorvantiView::keyPressEvent(event);
  if (handled) event->accept();
}

void CChartViewWnd::focusInEvent(QFocusEvent* event) {
  CCorvantiView::focusInEvent(event);
  m_chart->OnSetFocus();
}

// ---- notifications ----

void CChartViewWnd::OnHistoryData(uint16_t slot, uint16_t tag, CPriceSeries* series) {
  if (m_forward.historyData) m_forward.historyData(slot, tag, series);
}

void CChartViewWnd::OnHistoryBars(uint16_t slot, uint16_t tag, CPriceBar* bars, int32_t count, int32_t flags) {
  if (m_forward.historyBars) m_forward.historyBars(slot, tag, bars, count, flags);
}

void CChartViewWnd::OnCacheData(uint16_t slot, uint16_t tag, CPriceSeries* series) {
  if (m_forward.cacheData) m_forward.cacheData(slot, tag, series);
}

void CChartViewWnd::OnCacheDone(uint16_t slot, uint16_t tag, CPriceBar* bar) {
  if (m_forward.cacheDone) m_forward.cacheDone(slot, tag, bar);
}

void CChartViewWnd::OnItemRecord(uint16_t slot, uint16_t tag, CSymbolRecord* record) {
  if (m_forward.itemRecord) m_forward.itemRecord(slot, tag, record);
}

void CChartViewWnd::OnOnline() {
  CCorvantiView::OnOnline();
  if (m_forward.connection) m_forward.connection(true);
}

void CChartViewWnd::OnOffline() {
  CCorvantiView::OnOffline();
  if (m_forward.connection) m_forward.connection(false);
}

void RegisterChartViewClass(CViewClassRegistry& registry) {
  if (!registry.IsRegistered("CCorvantiViewChart")) registry.Register<CChartViewWnd>("CCorvantiViewChart");
}
