// The full page's text pages, zoom and font steps, printing and copying.
#include <QKeySequence>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QResizeEvent>
#include <QSignalBlocker>

#include <algorithm>
#include <utility>

#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/page_zoom.h"
#include "pages/fullpage/plain_gadgets.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/text_page.h"
#include "pages/fullpage/ui/fullpage_files.h"
#include "pages/fullpage/ui/fullpage_painter.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_dc.h"
#include "pages/fullpage/ui/gadget_dialogs.h"
#include "platform/archive.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/view/page_file.h"
#include "store/common/run_state.h"

// Returns 1 once the page is installed, and 0 when the bytes are no text page or their header line
// is incomplete. The page is built in a local object and moved into the view only after a full
// read, so a failed read never replaces `m_page`.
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
  // The first line alone decides whether this is a text page. The test comes before any member is
  // changed, so other bytes leave the view as it was.
  if (TextPageFormOf(first) == ETextPageForm::kNone) return 0;
  m_bStarted = false;
  m_files->CheckPageRevision(fileName, true);
  if (!ReadTextPage(bytes, fileName, *page, context)) {
    // The gadgets read so far are detached from their owner view before the half-read page is
    // destroyed on return.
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

// Shows the page at its zoom with scroll bars. An object page only needs its scroll sizes worked
// out; a gadget page is repainted when PlaceGadgetScrollBars reports true.
void CCorvantiViewFullpage::SetViewModeDefault() {
  if (m_page->IsObjectPage()) {
    FitScrollSizes();
    return;
  }
  if (!m_zoom.PlaceGadgetScrollBars()) return;
  update();
}

// Shows the page fitted to the window. For an object page hiding the scroll bars is enough here,
// while a gadget page has its gadgets fitted first and its zoom set by page name after that.
void CCorvantiViewFullpage::SetViewModeFull() {
  if (m_page->IsObjectPage()) {
    m_zoom.HideObjectPageScrollBars();
    return;
  }
  m_zoom.FitGadgets();
  SetZoomByPageName();
  update();
}

// Object pages zoom in steps and ignore the command in edit mode; gadget pages change their
// percentage directly. Both go to view mode 1 before the sizes are worked out again.
void CCorvantiViewFullpage::ZoomIn() {
  if (m_page->IsObjectPage()) {
    if (m_bEditMode) return;
    m_nViewMode = 1;
    m_page->zoomStep = ObjectZoomIn(m_page->zoomStep);
    // The percentage is derived from the step just stored, so the step has to change first.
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

// True when at least one list of objects or gadgets holds something. Every list counts, not just
// that of the current language.
bool CCorvantiViewFullpage::HasOwnFont() const {
  const auto filled = [](const auto& lists) {
    return std::any_of(lists.begin(), lists.end(), [](const auto& list) { return !list.empty(); });
  };
  return filled(m_page->objects) || filled(m_page->gadgets);
}

void CCorvantiViewFullpage::IncreaseFont() {
  m_page->fontStep = FontStepUp(m_page->fontStep);
  update();
}

void CCorvantiViewFullpage::DecreaseFont() {
  m_page->fontStep = FontStepDown(m_page->fontStep);
  update();
}

// PrintHeader works on a copy of the page rectangle, and the page is then printed in what that
// copy holds afterwards, below the header.
void CCorvantiViewFullpage::OnPrint(QPainter& painter, const QRect& pageRect, int page) {
  QRect rect = pageRect;
  PrintHeader(painter, rect, QStringLiteral("Full Page"), page);
  m_painter->PrintPage(painter, rect);
}

// Copies by writing the source page to an archive and reading it back into a new page, so the two
// views share no gadgets. Each side uses the context of its own files object: the source's for
// writing, this view's for reading.
bool CCorvantiViewFullpage::CopyPageFrom(CCorvantiViewFullpage& source) {
  CArchive out;
  try {
    WritePageSection(out, *source.m_page, source.m_files->MakeContext({}, nullptr));
  } catch (const std::exception&) {
    // Nothing has been installed yet, so this view keeps the page it had.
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
  // Repaints whether or not a dialog was shown, as the gadget may have changed in it.
  update();
  return shown;
}

// Puts the caption on the document instead of returning it. With workspace path "W" and an empty
// page title the result is "W\Fullpage". Without a document or a holding frame the title stays as
// it is.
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
  // A resize can come before the gadget windows are made, and then there is nothing to place yet.
  if (!m_bGadgetWindowsMade) return;
  if (GetViewMode() != 0)
    SetViewModeDefault();
  else
    SetViewModeFull();
}
