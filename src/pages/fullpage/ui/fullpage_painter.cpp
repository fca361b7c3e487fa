#include "pages/fullpage/ui/fullpage_painter.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPen>
#include <QPrinter>

#include <utility>

#include "pages/fullpage/page_commands.h"
#include "pages/fullpage/page_file.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_editing.h"
#include "pages/fullpage/ui/fullpage_gadget_site.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/ui/gadget_window.h"
#include "pages/fullpage/view_objects.h"
#include "platform/archive.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/print_job.h"

namespace {

constexpr GadgetColor kSilver = 0xC0C0C0;

// A printed gadget's window: it exists, so the gadget draws itself on the
// printer, and shows nothing on the screen.
class CPrintGadgetWindow : public CGadgetWindow {
 public:
  void Create(const CGadgetRect&) override { m_exists = true; }
  bool Exists() const override { return m_exists; }
  void MoveWindow(const CGadgetRect&) override {}
  void Show() override {}
  void Invalidate(bool) override {}
  void TakeFocus() override {}
  bool Destroy() override { return std::exchange(m_exists, false); }

 private:
  bool m_exists = false;
};

// What a printed copy of a gadget sees of its page: the page's answers, at
// its design size, with windows that never show.
class CPrintGadgetHost : public CGadgetHost {
 public:
  explicit CPrintGadgetHost(CGadgetHost& page) : m_page(page) {}
  bool IsEditMode() const override { return false; }
  int GetLanguage() const override { return m_page.GetLanguage(); }
  CGadgetSize GetPageSize() const override { return m_page.GetPageSize(); }
  int GetFontStep() const override { return m_page.GetFontStep(); }
  std::string GetPageMarket() const override { return m_page.GetPageMarket(); }
  void SetModified() override {}
  CGadgetPoint PageToDevicePoint(CGadgetPoint p) const override { return p; }
  CGadgetRect PageToDeviceRect(const CGadgetRect& r) const override { return r; }
  CGadgetRect DeviceToPageRect(const CGadgetRect& r) const override { return r; }
  void InvalidateDeviceRect(const CGadgetRect&) override {}
  bool IsCoveredByView(const CGadgetObj&) const override { return false; }
  std::string GetBrokerName(int number) const override { return m_page.GetBrokerName(number); }
  void OnSymbolObjectSubmitted(CGadgetSymbolObj&) override {}
  CGadgetRect GetClientRect() const override {
    const CGadgetSize size = m_page.GetPageSize();
    return {0, 0, size.cx, size.cy};
  }
  bool GetFrameClientRect(CGadgetRect&) const override { return false; }
  bool IsFitted() const override { return false; }
  int GetFrameBorder() const override { return m_page.GetFrameBorder(); }
  CGadgetPoint GetScrollPosition() const override { return {}; }
  CGadgetRect PageToClientRect(const CGadgetRect& r) const override { return r; }
  bool IsReadingOldForm() const override { return false; }
  void InvalidateView() override {}
  std::unique_ptr<CGadgetWindow> CreateGadgetWindow(CGadgetProperties&) override {
    return std::make_unique<CPrintGadgetWindow>();
  }
  bool IsPinYinInput() const override { return false; }
  void ForwardChar(int) override {}
  void ForwardKeyUp(int) override {}
  void OnGadgetSymbolEntered(CGadgetProperties&, bool) override {}
  void SetSymbolEntryGadget(CGadgetProperties*) override {}

 private:
  CGadgetHost& m_page;
};

// A gadget copied through its archive form; null when it cannot be.
std::unique_ptr<CGadgetProperties> CopyGadgetForPrint(CGadgetProperties& gadget, CGadgetHost& host) {
  std::unique_ptr<CGadgetProperties> copy = CreateWindowGadget(gadget.GetKind());
  if (!copy) return nullptr;
  try {
    CArchive out;
    gadget.Serialize(out);
    CArchive in(out.GetBuffer());
    copy->SetOwnerView(&host);
    copy->Serialize(in);
  } catch (const std::exception&) {
    return nullptr;
  }
  copy->SetBackgroundColor(0xFFFFFF);
  copy->SetForegroundColor(0);
  copy->SetLabelColor(0);
  copy->SetLiveFlag(true);
  copy->SetValue(gadget.GetProperty("Value"));
  copy->Place(&host, copy->GetDesignRect());
  copy->InitProperties();
  copy->MoveTo(copy->GetDesignRect());
  return copy;
}

}  // namespace

CFullPagePainter::CFullPagePainter(CCorvantiView& view, CFullPageGadgetSite& site, CFullPageEditing& editing,
                                   const std::unique_ptr<CFullPage>& page, const int& language, const bool& editMode)
    : m_view(view), m_site(site), m_editing(editing), m_page(page), m_language(language), m_editMode(editMode) {
  view.installEventFilter(this);
}

CFullPagePainter::~CFullPagePainter() { m_view.removeEventFilter(this); }

bool CFullPagePainter::eventFilter(QObject* watched, QEvent* event) {
  // The paint that follows draws only what the event asks for.
  if (watched == &m_view && event->type() == QEvent::Paint) m_paintRegion = static_cast<QPaintEvent*>(event)->region();
  return false;
}

QImage CFullPagePainter::RenderPage() {
  const CGadgetSize size = m_site.GetPageSize();
  QImage image(std::max(1, size.cx), std::max(1, size.cy), QImage::Format_RGB32);
  QPainter painter(&image);
  DrawObjectPage(painter, image.rect());
  return image;
}

void CFullPagePainter::DrawObjectPage(QPainter& painter, const QRect& clip, const QRegion& parts,
                                      const CObjectPageMapping& mapping) {
  const CGadgetSize size = m_site.GetPageSize();
  const int layout = m_site.CurrentLayout();
  const CGadgetRect shownPage = mapping.ToDevice(CGadgetRect{0, 0, size.cx, size.cy});
  const QRect pageRect(shownPage.left, shownPage.top, shownPage.Width(), shownPage.Height());
  const GadgetColor back =
      m_page->IsObjectPage() ? m_page->backColor[layout] : m_page->pageColor[m_page->twoLayouts ? layout : 0];
  // Window gadgets are placed over the whole window: its background is the
  // page's. The silver surround goes only where the page does not cover it,
  // so no pixel is filled twice.
  const QRect pageFill = m_page->IsObjectPage() ? clip & pageRect : clip;
  for (const QRect& part : QRegion(clip).subtracted(pageFill)) painter.fillRect(part, CQtGadgetDC::ToQColor(kSilver));
  painter.fillRect(pageFill, CQtGadgetDC::ToQColor(back));
  // The grid and the objects are drawn in page coordinates.
  painter.save();
  if (m_page->IsObjectPage() && !mapping.IsIdentity()) {
    painter.translate(-mapping.scroll.x, -mapping.scroll.y);
    painter.scale(mapping.ScaleX(), mapping.ScaleY());
  }
  if (m_editMode && m_page->showGrid && m_page->gridStep > 0) {
    QPen grid(CQtGadgetDC::ToQColor(kSilver), 1);
    grid.setDashPattern({1, 1});
    painter.setPen(grid);
    for (int x = m_page->gridStep; x < size.cx; x += m_page->gridStep) painter.drawLine(x, 0, x, size.cy);
    for (int y = m_page->gridStep; y < size.cy; y += m_page->gridStep) painter.drawLine(0, y, size.cx, y);
    painter.setPen(QPen(Qt::black, 1));
    const QPoint frame[] = {{0, 0}, {size.cx, 0}, {size.cx, size.cy}, {0, size.cy}, {0, 0}};
    painter.drawPolyline(frame, 5);
  }
  if (!m_textCache) m_textCache = std::make_unique<CGadgetTextCache>();
  CQtGadgetDC dc(painter, m_language, *m_textCache);
  // Only what meets the part being painted is drawn (outlines reach a
  // little outside a rectangle).
  const int reach = OutlineReach(mapping);
  const auto meets = [&clip, &parts, reach](const CGadgetRect& r) {
    const QRect area = QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom)).adjusted(-reach, -reach, reach, reach);
    return parts.isEmpty() ? area.intersects(clip) : parts.intersects(area);
  };
  if (m_page->IsObjectPage()) {
    // Each object asks whether a view covers it: only the view objects are
    // looked at, not the whole page for every object.
    std::vector<CGadgetObj*> views;
    for (auto& object : m_site.CurrentObjects())
      if (AsViewObj(object.get())) views.push_back(object.get());
    struct Lookup {
      CFullPageGadgetSite& site;
      const std::vector<CGadgetObj*>* outer;
      ~Lookup() { site.SetDrawnViews(outer); }
    } lookup{m_site, m_site.SetDrawnViews(&views)};
    for (auto& object : m_site.CurrentObjects())
      if (meets(mapping.ToDevice(object->GetRect().Normalized()))) object->Draw(dc);
    painter.restore();
  } else {
    painter.restore();
    for (auto& gadget : m_site.CurrentGadgets())
      if (meets(gadget->GetDeviceRect().Normalized())) gadget->Draw(dc);
  }
}

void CFullPagePainter::Paint(QPainter& painter) {
  const QRegion paintRegion = std::exchange(m_paintRegion, QRegion());
  const QRect clip = m_view.rect().adjusted(-5, -5, 5, 5);
  // The page is drawn into a picture kept between paints, then put on the
  // window at once: the many small objects do not flicker. A repaint of a
  // part (one gadget's new value) redraws that part of the picture only, and
  // a paint that only moves the editing outlines puts the picture back as it
  // is.
  QRegion dirty(clip);
  const bool resized = m_picture.size() != clip.size();
  if (resized)
    m_picture = QImage(clip.size(), QImage::Format_RGB32);
  else if (!paintRegion.isEmpty())
    dirty = paintRegion & clip;
  const bool overlayOnly = !resized && !m_site.IsPictureDirty() && !m_editing.OverlayRegion().isEmpty() &&
                           m_editing.OverlayRegion().contains(paintRegion.boundingRect());
  if (!overlayOnly) {
    QPainter into(&m_picture);
    into.translate(-clip.topLeft());
    into.setClipRegion(dirty);
    DrawObjectPage(into, dirty.boundingRect(), dirty, m_site.Zoom().ObjectPageMapping());
  }
  m_site.TakePictureDirty();
  m_editing.ClearOverlayRegion();
  for (const QRect& part : dirty) painter.drawImage(part.topLeft(), m_picture, part.translated(-clip.topLeft()));
  if (m_editMode && m_editing.Editor()) m_editing.DrawEditOverlay(painter);
}

void CFullPagePainter::PrintObjectPage(QPainter& painter, const QRect& rect) {
  const CGadgetSize size = m_site.GetPageSize();
  CGadgetSize logical = PrintLogicalSize(size.cx);
  // A page larger than its class's size is fitted whole rather than cut off
  // at the paper's edge.
  logical.cx = std::max(logical.cx, size.cx);
  logical.cy = std::max(logical.cy, size.cy);
  painter.save();
  painter.translate(rect.topLeft());
  painter.scale(1.0 * rect.width() / logical.cx, 1.0 * rect.height() / logical.cy);
  DrawPageForPrint(painter);
  painter.restore();
}

void CFullPagePainter::DrawPageForPrint(QPainter& painter) {
  const CGadgetSize size = m_site.GetPageSize();
  painter.fillRect(QRect(0, 0, size.cx, size.cy), Qt::white);
  CQtGadgetDC dc(painter, m_language, true);
  if (m_page->IsObjectPage()) {
    for (auto& object : m_site.CurrentObjects()) object->Draw(dc);
    return;
  }
  CPrintGadgetHost host(m_site);
  for (auto& gadget : m_site.CurrentGadgets())
    if (std::unique_ptr<CGadgetProperties> copy = CopyGadgetForPrint(*gadget, host)) {
      copy->Draw(dc);
      copy->DestroyGadgetWindow();
    }
}

void CFullPagePainter::PrintPage(QPainter& painter, const QRect& rect) {
  const CGadgetSize size = m_site.GetPageSize();
  if (size.cx <= 0 || size.cy <= 0 || rect.width() <= 0 || rect.height() <= 0) return;
  if (m_page->IsObjectPage()) {
    PrintObjectPage(painter, rect);
    return;
  }
  // The page below a margin, fitted to the printable width and height.
  const int top = m_page->IsObjectPage() ? 0 : std::min(rect.height() / 10, 150);
  const double scale = std::min(1.0 * rect.width() / size.cx, 1.0 * std::max(1, rect.height() - top) / size.cy);
  if (!(scale > 0.0)) return;
  painter.save();
  painter.translate(rect.left(), rect.top() + top);
  painter.scale(scale, scale);
  DrawPageForPrint(painter);
  painter.restore();
}

void CFullPagePainter::PrintOnChosenPrinter() {
  QPrinter printer(QPrinter::HighResolution);
  if (ChoosePrinter(m_view, printer)) m_view.PrintView(printer);
}
