/*
 * Runs a detached copy of a monitor page on a data page of its own. CopyFromPageCommand drives the
 * set-up: the constructor wires helper, grid and page, Create claims a slot and lays out the grid,
 * and CopyFromPage brings in the contents and starts them when already online. After that, the
 * helper's callbacks pass through the window to m_page, and a one-second timer drives m_page
 * between login and logout. Create has to come before CopyFromPage, because the language,
 * view-mode and online steps do nothing until the page reports its grid ready.
 */
#include "pages/monitor/ui/float_monitor_wnd.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QVBoxLayout>

#include "pages/monitor/monitor_columns.h"
#include "pages/monitor/ui/monitor_host.h"
#include "pages/monitor/ui/monitor_view.h"
#include "pages/monitor/ui/server_data_edit.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/frame/page_captions.h"
#include "shell/ui/app.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "store/symbols/symbol_record.h"

namespace {

// Small screens get the smaller font until the page's is copied.
int16_t ScreenFontSize() {
  // A primary screen up to 800 pixels wide gives 8; a wider one, or no screen at all, gives 10.
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen && screen->geometry().width() <= 800 ? 8 : 10;
}

}  // namespace

// ---- the helper view ----

CDummyHelperView::CDummyHelperView(QWidget* parent) : CCorvantiView(parent) {
  SetInFloatWnd(true);
  hide();
}

void CDummyHelperView::ApplyLanguage() {
  if (m_owner) m_owner->ApplyLanguage();
}

void CDummyHelperView::OnOnline() {
  if (m_owner) m_owner->OnOnline();
}

void CDummyHelperView::OnOffline() {
  if (m_owner) m_owner->OnOffline();
}

void CDummyHelperView::OnAfterOnline() {
  // The connection rule calls both OnOnline and this at a login: the
  // window's start runs once.
  if (m_online) return;
  // Set only here and cleared by the window's OnOffline, so the next login passes again. A direct
  // OnOnline leaves it unset; the window's own IsOnlineStarted test then stops the second start.
  m_online = true;
  OnOnline();
}

void CDummyHelperView::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                                    const std::string& value) {
  if (m_owner) m_owner->OnItemUpdate(tag1, tag2, symbol, fieldId, kind, value);
}

void CDummyHelperView::OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  if (m_owner) m_owner->OnItemRecord(tag1, tag2, record);
}

void CDummyHelperView::SetViewModeDefault() {
  if (m_owner) m_owner->SetViewModeDefault();
}

void CDummyHelperView::SetViewModeFull() {
  if (m_owner) m_owner->SetViewModeFull();
}

// ---- the grid ----

namespace {

// Passed to the base grid's constructor as the factory for arrow controls, which gives this grid
// the variant that accepts typing.
std::unique_ptr<CCVBitmapCtrl> MakeFloatArrowControl(int windowId, int bitmapBase) {
  return std::make_unique<CCVBitmapCtrl2>(windowId, bitmapBase);
}

}  // namespace

CMonitorGrid2::CMonitorGrid2(QWidget* parent, IMonitorGridActions& actions)
    : CMonitorGrid(parent, actions, &MakeFloatArrowControl) {
  setObjectName(QStringLiteral("CMonitorGrid2"));
  // A chart waiting for a symbol takes nothing from a floating window.
  viewport()->setProperty(CCorvantiFrame::kRowPickerProperty, false);
}

// ---- the window ----

CFloatMonitorWnd::CFloatMonitorWnd(const GridColorSet& colors, CCorvantiViewMonitor::IHost& host) : m_host(host) {
  setObjectName(QString::fromLatin1(kWindowClass));
  // The member initializer only made the window the helper's Qt parent; this sets where its
  // callbacks go. Being a member, the helper is destroyed before the QWidget base, so it has left
  // the child list when the base deletes the children.
  m_helper.SetOwner(this);
  m_helper.SetFontSize(ScreenFontSize());
  m_pGrid = new CMonitorGrid2(this, static_cast<IMonitorGridActions&>(*this));
  m_pGrid->hide();
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_pGrid);
  CCorvantiApp* app = CCorvantiApp::Instance();
  m_page = std::make_unique<CMonitorPage>(*m_pGrid, m_source, static_cast<IMonitorPageHost&>(*this),
                                          app ? app->GetFieldTable() : nullptr, colors);
  m_page->SetFontSize(m_helper.GetFontSize());
  m_page->BuildColumnCatalogue();
  m_pGrid->SetPage(m_page.get());
  WireGrid();
  m_timer.setInterval(kTimerMs);
  // Only connected here; OnOnline starts the timer and OnOffline stops it.
  connect(&m_timer, &QTimer::timeout, this, [this] { m_page->OnTimer(); });
}

CFloatMonitorWnd::~CFloatMonitorWnd() {
  m_timer.stop();
  // Every subscription goes before the page and its grid.
  m_helper.SetOwner(nullptr);
  // The owner is already null, so a callback arriving while the data closes is dropped instead of
  // reaching the page.
  m_helper.CloseData();
  // The grid is a Qt child and is deleted later, by the base class, so it must let go of the page
  // before the page is destroyed.
  m_pGrid->SetPage(nullptr);
  m_page.reset();
}

bool CFloatMonitorWnd::ServerEdit(int row, int col) {
  EditServerData(this, *m_page, *m_pGrid, row, col);
  return true;
}

void CFloatMonitorWnd::WireGrid() {
  // Row 0 holds the column headers, so only edits in column 0 from row 1 down are passed to the
  // page, with the typing flag set beforehand.
  connect(m_pGrid, &CGridWidget::cellEdited, this, [this](int row, int col) {
    // A value typed into a data cell stays until the cell's next value.
    if (row < 1 || col != 0) return;
    m_page->SetTypingFlag(true);
    m_page->OnRowCellChanged(row, 0);
  });
  connect(m_pGrid, &CGridWidget::fieldChosen, this,
          [this](int col, int /*choice*/) { m_page->ChangeColumnField(col, m_pGrid->GetValue(0, col)); });
  // The page moves the block itself, so the grid is answered with false.
  m_pGrid->allowRowMove = [this](int first, int last, int dest) {
    m_page->MoveRowBlock(first, last, dest);
    return false;
  };
  // Only the first kSavedRows rows and kSavedColumns columns have a stored size; the bounds keep
  // sizes of later sections out of those tables.
  connect(m_pGrid, &CGridWidget::sectionSizeStored, this, [this](Qt::Orientation orientation, int index, int px) {
    if (orientation == Qt::Vertical && index >= 0 && index < CMonitorPage::kSavedRows)
      m_page->SavedRowHeights()[static_cast<size_t>(index)] = px;
    if (orientation == Qt::Horizontal && index >= 0 && index < CMonitorPage::kSavedColumns)
      m_page->SavedColumnWidths()[static_cast<size_t>(index)] = px;
  });
}

bool CFloatMonitorWnd::Create(const QRect& rect, const QString& caption) {
  // The slot is claimed before anything is built, so a refused window has no layout to undo and
  // the caller only deletes it. A repeated call on a created window changes nothing.
  if (!m_slot.Take()) return false;
  if (m_created) return true;
  setWindowTitle(caption);
  resize(rect.size());
  // A new page's columns; the template's widths never reach a window.
  m_page->LoadColumnTemplate(ColumnTemplatePath(), false);
  m_page->InitGrid(rect.width(), rect.height());
  m_pGrid->show();
  m_created = true;
  // This and the view-mode calls return early while the page's grid is not ready, so they have to
  // follow InitGrid.
  ApplyLanguage();
  if (m_helper.IsDefaultViewMode())
    SetViewModeDefault();
  else
    SetViewModeFull();
  return true;
}

void CFloatMonitorWnd::CopyFromPage(CCorvantiViewMonitor& page) {
  // The source page may not have built its grid yet, and the copy below reads from it.
  page.EnsureGrid();
  m_helper.SetFontSize(page.GetFontSize());
  m_helper.SetHelperViewMode(page.GetViewMode());
  m_page->SetFontSize(page.GetFontSize());
  m_page->CopyFrom(page.Page());
  m_page->ApplyColors();
  // Applied again although Create did it, because the copied sizes have replaced the ones it
  // worked on.
  if (m_helper.IsDefaultViewMode())
    SetViewModeDefault();
  else
    SetViewModeFull();
  // When the program is already online no login is coming to start the rows, so they are started
  // here.
  if (m_source.IsOnline()) OnOnline();
}

CFloatMonitorWnd* CFloatMonitorWnd::CopyFromPageCommand(CCorvantiViewMonitor& page) {
  const QRect rect(0, 0, page.width(), page.height());
  auto* window = new CFloatMonitorWnd(page.Page().Colors(), page.GetHost());
  const QString tabTitle = UiText(page.GetTabTitle());
  if (!window->Create(rect, tabTitle)) {
    // Tells a full table from another failure: with a limit of five, five live windows give 5 > 4
    // and the user sees the message.
    if (GetLiveCount() > CFloatMonitorSlot::kMaxWindows - 1)
      GetPromptService().ShowMessage(&page, UiText(FloatMonitorLimitMessage(GetUiLanguage())),
                                     EPromptIcon::kInformation);
    delete window;
    return nullptr;
  }
  window->CenterOnScreen();
  window->CopyFromPage(page);
  // SetTitle fills only m_title, the text GetTitle returns, and it is in place before Register
  // runs.
  window->SetTitle(UiText(FloatMonitorTitle(LoadResString(IDS_CAPTION_MONITOR), page.GetTabTitle())));
  window->Register();
  window->show();
  return window;
}

// ---- what the helper view forwards ----

void CFloatMonitorWnd::ApplyLanguage() {
  if (m_page->IsGridReady()) m_page->ApplyLanguage();
}

void CFloatMonitorWnd::OnOnline() {
  // One login can arrive through both OnOnline and OnAfterOnline; the second call ends here, so
  // the rows are not started twice.
  if (!m_page->IsGridReady() || m_page->IsOnlineStarted()) return;
  m_page->OnOnline();
  m_timer.start();
}

void CFloatMonitorWnd::OnOffline() {
  // A new client id is taken at the next login.
  m_helper.ClearOnlineFlag();
  m_timer.stop();
  m_page->OnOffline();
}

void CFloatMonitorWnd::OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                                    const std::string& value) {
  m_page->OnItemUpdate(tag1, tag2, symbol, fieldId, kind, value);
}

void CFloatMonitorWnd::OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) {
  if (!record) {
    m_page->OnItemRecord(tag1, tag2, nullptr);
    return;
  }
  // The converted record lives on the stack, so the pointer given to the page is good only during
  // the call.
  const MonitorSymbolInfo info = MonitorSymbolInfoOf(*record);
  m_page->OnItemRecord(tag1, tag2, &info);
}

void CFloatMonitorWnd::SetViewModeDefault() {
  if (!m_page->IsGridReady()) return;
  m_page->ShowDefaultSizes();
  m_scaleX = m_scaleY = 1.0f;
}

void CFloatMonitorWnd::SetViewModeFull() {
  if (!m_page->IsGridReady()) return;
  // The sizes are recorded before the fit changes them, so that the default view has them to
  // return to.
  m_page->RecordDefaultSizes();
  m_page->FitToArea(width(), height(), m_scaleX, m_scaleY);
}

// ---- the window ----

void CFloatMonitorWnd::resizeEvent(QResizeEvent* event) {
  CFloatWnd::resizeEvent(event);
  // A resize can arrive before Create has readied the grid. In the default view the cells keep
  // their sizes, so only the full view is fitted again.
  if (m_page->IsGridReady() && !m_helper.IsDefaultViewMode()) SetViewModeFull();
}

void CFloatMonitorWnd::closeEvent(QCloseEvent* event) {
  // The subscriptions go at once; the object goes once the close returned.
  if (event->isAccepted() && !IsClosing()) {
    // The object outlives the close for a while, so the timer is stopped first and no tick reaches
    // a page that has given up its subscriptions.
    m_timer.stop();
    m_page->UnsubscribeAll();
  }
  CFloatWnd::closeEvent(event);
}

// ---- the user, as the page's rules reach them ----

void CFloatMonitorWnd::ShowError(const std::string& text) { ShowMonitorError(this, text); }

// The page's own question text is not used; the offer is made through the host of the page this
// window was copied from.
bool CFloatMonitorWnd::OfferConnect(const std::string& /*question*/) { return OfferMonitorConnect(this, m_host); }

void CFloatMonitorWnd::PostNotice(const std::string& text) { PostMonitorNotice(m_helper, text); }

void CFloatMonitorWnd::PlayAlertSound(bool updateSound) { PlayMonitorSound(m_helper, updateSound); }

void CFloatMonitorWnd::SetSymbolText(const std::string& symbol) { m_helper.SetTextSymbol(symbol); }
