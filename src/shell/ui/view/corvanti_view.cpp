#include "shell/ui/view/corvanti_view.h"

#include <QCloseEvent>
#include <QPalette>
#include <QTimer>

#include "platform/archive.h"
#include "platform/ui/ui_text.h"
#include "shell/view/view_archive_block.h"

namespace {
CViewFrameServices* g_pViewFrameServices = nullptr;
}

CViewFrameServices* GetViewFrameServices() { return g_pViewFrameServices; }
void SetViewFrameServices(CViewFrameServices* services) { g_pViewFrameServices = services; }

CCorvantiView::CCorvantiView(QWidget* parent) : QWidget(parent) {}

CCorvantiView::~CCorvantiView() {
  // Here, while the widget and its timers still exist: a reply that arrives
  // later must find nobody rather than half a view.
  CloseData();
}

const CLinkedViews* CCorvantiView::SetLinkedViews(const CLinkedViews& views) {
  m_linkedViews = views;
  m_bLinked = 1;
  return &m_linkedViews;
}

void CCorvantiView::Serialize(CArchive& ar) {
  CViewArchiveBlock block;
  block.layoutText = m_strLayoutText;
  block.viewMode = m_nViewMode;
  block.legacyLayout = m_bLegacyLayout;
  block.widthRatio = m_dWidthRatio;
  block.heightRatio = m_dHeightRatio;
  block.symbolLocked = m_bSymbolLocked;
  if (ar.IsStoring()) {
    WriteViewArchiveBlock(ar, block);
    return;
  }
  // Fields change only once the whole block has been read.
  ReadViewArchiveBlock(ar, block);
  m_strLayoutText = std::move(block.layoutText);
  m_nViewMode = block.viewMode;
  m_bLegacyLayout = block.legacyLayout;
  m_dWidthRatio = block.widthRatio;
  m_dHeightRatio = block.heightRatio;
  m_bSymbolLocked = block.symbolLocked;
}

QColor CCorvantiView::GetBackColor() const {
  return m_nColorMode != 0 ? palette().color(QPalette::Window) : QColor(Qt::black);
}

void CCorvantiView::SetViewMode(int mode) {
  m_nViewMode = mode != 0 ? 1 : 0;
  if (m_nViewMode)
    SetViewModeDefault();
  else
    SetViewModeFull();
}

void CCorvantiView::SetStatusText(const std::string& text) {
  if (auto* s = GetViewFrameServices()) s->SetStatusText(UiText(text));
}

void CCorvantiView::SetStatusTextById(int stringId) {
  if (auto* s = GetViewFrameServices()) s->SetStatusTextById(stringId);
}

void CCorvantiView::PostMarqueeNews(int kind, const std::string& text, int extra) {
  if (auto* s = GetViewFrameServices()) s->AddMarqueeNews(kind, text, extra);
}

void CCorvantiView::PlayAlertSound(int sound) {
  if (auto* s = GetViewFrameServices()) s->PlayAlertSound(sound);
}

void CCorvantiView::ShowToolTip(const QPoint& point, const std::string& text) {
  if (auto* s = GetViewFrameServices())
    s->ShowToolTip(mapToGlobal(point), UiText(text), m_nPageKind == 12038 || m_nPageKind == kScrollPageKind);
}

void CCorvantiView::HideToolTip() {
  if (auto* s = GetViewFrameServices()) s->HideToolTip();
}

bool CCorvantiView::IsInActiveTab() const {
  if (m_bActive) return true;
  const CViewFrameLink* link = GetFrameLink();
  if (!link || !parentWidget()) return false;
  const CViewPaneTree* tree = link->GetActiveTabTree();
  if (!tree) return false;
  // Depth-limited: the tree comes from a workspace file.
  std::vector<std::pair<const CViewPaneTree*, int>> stack{{tree, 0}};
  while (!stack.empty()) {
    auto [t, depth] = stack.back();
    stack.pop_back();
    for (int i = 0; i < t->GetPaneCount(); ++i) {
      if (t->GetPaneView(i) == this) return true;
      if (const CViewPaneTree* nested = t->GetPaneTree(i); nested && depth < 32) stack.push_back({nested, depth + 1});
    }
  }
  return false;
}

void CCorvantiView::SetHostGadget(bool hosted, void* gadget) {
  m_bHosted = hosted ? 1 : 0;
  m_pHostGadget = gadget;
}

void CCorvantiView::GetSizeRatios(double& width, double& height) const {
  width = m_dWidthRatio;
  height = m_dHeightRatio;
}

void CCorvantiView::SetSizeRatios(double width, double height) {
  m_dWidthRatio = width;
  m_dHeightRatio = height;
}

void CCorvantiView::StartViewTimer(int id, int ms) {
  QTimer*& timer = m_timers[id];
  if (!timer) {
    timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id] { OnViewTimer(id); });
  }
  timer->start(ms);
}

void CCorvantiView::StopViewTimer(int id) {
  auto it = m_timers.find(id);
  if (it != m_timers.end() && it->second) it->second->stop();
}

bool CCorvantiView::IsViewTimerActive(int id) const {
  auto it = m_timers.find(id);
  return it != m_timers.end() && it->second && it->second->isActive();
}

void CCorvantiView::closeEvent(QCloseEvent* event) {
  CloseData();
  QWidget::closeEvent(event);
}

void CCorvantiView::resizeEvent(QResizeEvent* event) {
  m_bSized = 1;
  QWidget::resizeEvent(event);
}
