// The full page's text pages, zoom and font steps, printing and copying.
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QPrinter>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <utility>

#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/page_zoom.h"
#include "pages/fullpage/plain_gadgets.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/text_page.h"
#include "pages/fullpage/ui/fullpage_files.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/ui/gadget_dialogs.h"
#include "platform/archive.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/print_job.h"
#include "shell/view/page_file.h"
#include "store/common/run_state.h"

namespace {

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

int CCorvantiViewFullpage::LoadTextPage(const std::string& bytes, const std::string& fileName,
                                        const std::string& startSymbol) {
  auto page = std::make_unique<CFullPage>();
  CTextPageContext context;
  context.host = m_site.get();
  context.language = m_nLanguage;
  context.editMode = m_bEditMode;
  context.frameBorder = CCorvantiView::GetFrameBorder();
  context.startSymbol = startSymbol;
  context.date = ServerFuturesDate();
  size_t pos = 0;
  std::string first;
  NextTextPageLine(bytes, pos, first);
  if (TextPageFormOf(first) == ETextPageForm::kNone) return 0;
  m_bStarted = false;
  m_files->CheckPageRevision(fileName, true);
  if (!ReadTextPage(bytes, fileName, *page, context)) {
    for (auto& list : page->gadgets)
      for (auto& gadget : list) gadget->SetOwnerView(nullptr);
    SetStatusText("Cannot read the full page " + BarePageName(fileName) + ": its header line is incomplete.");
    return 0;
  }
  InstallPage(std::move(page), startSymbol, false);
  if (GetViewMode() != 0)
    SetViewModeDefault();
  else
    SetViewModeFull();
  return 1;
}

void CCorvantiViewFullpage::SetViewModeDefault() {
  if (m_page->IsObjectPage()) {
    FitScrollSizes();
    return;
  }
  if (!m_zoom.PlaceGadgetScrollBars()) return;
  update();
}

void CCorvantiViewFullpage::SetViewModeFull() {
  if (m_page->IsObjectPage()) {
    m_zoom.HideObjectPageScrollBars();
    return;
  }
  m_zoom.FitGadgets();
  SetZoomByPageName();
  update();
}

void CCorvantiViewFullpage::ZoomIn() {
  if (m_page->IsObjectPage()) {
    if (m_bEditMode) return;
    m_nViewMode = 1;
    m_page->zoomStep = ObjectZoomIn(m_page->zoomStep);
    m_page->zoomPercent = ObjectZoomPercent(m_page->zoomStep);
    FitScrollSizes();
    return;
  }
  m_nViewMode = 1;
  m_page->zoomPercent = GadgetZoomIn(m_page->zoomPercent);
  SetViewModeDefault();
}

void CCorvantiViewFullpage::ZoomOut() {
  if (m_page->IsObjectPage()) {
    if (m_bEditMode) return;
    m_nViewMode = 1;
    m_page->zoomStep = ObjectZoomOut(m_page->zoomStep);
    m_page->zoomPercent = ObjectZoomPercent(m_page->zoomStep);
    FitScrollSizes();
    return;
  }
  m_nViewMode = 1;
  m_page->zoomPercent = GadgetZoomOut(m_page->zoomPercent);
  SetViewModeDefault();
}

void CCorvantiViewFullpage::IncreaseFont() {
  m_page->fontStep = FontStepUp(m_page->fontStep);
  update();
}

void CCorvantiViewFullpage::DecreaseFont() {
  m_page->fontStep = FontStepDown(m_page->fontStep);
  update();
}

void CCorvantiViewFullpage::DrawPageForPrint(QPainter& painter) {
  const CGadgetSize size = m_site->GetPageSize();
  painter.fillRect(QRect(0, 0, size.cx, size.cy), Qt::white);
  CQtGadgetDC dc(painter, m_nLanguage, true);
  if (m_page->IsObjectPage()) {
    for (auto& object : CurrentObjects()) object->Draw(dc);
    return;
  }
  CPrintGadgetHost host(*m_site);
  for (auto& gadget : CurrentGadgets())
    if (std::unique_ptr<CGadgetProperties> copy = CopyGadgetForPrint(*gadget, host)) {
      copy->Draw(dc);
      copy->DestroyGadgetWindow();
    }
}

void CCorvantiViewFullpage::OnPrint(QPainter& painter, const QRect& pageRect, int page) {
  QRect rect = pageRect;
  PrintHeader(painter, rect, QStringLiteral("Full Page"), page);
  const CGadgetSize size = m_site->GetPageSize();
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

bool CCorvantiViewFullpage::CopyPageFrom(CCorvantiViewFullpage& source) {
  CArchive out;
  try {
    WritePageSection(out, *source.m_page, source.m_files->MakeContext({}, nullptr));
  } catch (const std::exception&) {
    return false;
  }
  auto page = std::make_unique<CFullPage>();
  try {
    CArchive in(out.GetBuffer());
    ReadPageSection(in, *page, m_files->MakeContext({}, nullptr));
  } catch (const std::exception&) {
    // The copy stays empty: a new page in place of the half-read one.
    for (auto& list : page->gadgets)
      for (auto& gadget : list) gadget->SetOwnerView(nullptr);
    InstallPage(std::make_unique<CFullPage>(), {});
    SetStatusText("The full page could not be copied.");
    return false;
  }
  InstallPage(std::move(page), {});
  return true;
}

bool CCorvantiViewFullpage::EditGadgetProperties(CGadgetProperties& gadget) {
  // A kind without a dialog of its own shows its named properties.
  const bool shown = gadget.EditProperties() != 0 || gadget.ShowPropertyList() != 0;
  update();
  return shown;
}

void CCorvantiViewFullpage::OnFilePrint() {
  QPrinter printer(QPrinter::HighResolution);
  if (ChoosePrinter(this, printer)) PrintView(printer);
}

void CCorvantiViewFullpage::GetCaption() {
  CCorvantiDoc* document = GetDocument();
  const CCorvantiFrame* frame = CCorvantiFrame::Holding(this);
  if (document == nullptr || frame == nullptr) return;
  const std::string name = PageFileTitle(GetFilePath());
  document->SetTitle(frame->GetWorkspacePath() + "\\" + (name.empty() ? std::string("Fullpage") : name));
}

void CCorvantiViewFullpage::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  if (m_page->IsObjectPage()) {
    // A fitted page is stretched to the window's new size.
    if (GetViewMode() != 0)
      FitScrollSizes();
    else
      m_site->InvalidateView();
    return;
  }
  if (!m_bGadgetWindowsMade) return;
  if (GetViewMode() != 0)
    SetViewModeDefault();
  else
    SetViewModeFull();
}
