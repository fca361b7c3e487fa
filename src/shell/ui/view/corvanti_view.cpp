/*
 * Implements the common view widget: it stores a page's settings, draws its border, prints it, and
 * handles its menus, commands and symbol keys. A menu choice goes through RunViewMenu to
 * OnCommand, which asks IsCommandEnabled first and passes ids it does not know to OnViewCommand;
 * what nobody handles goes to the frame. Tabs, favourites and the connection are reached through
 * ViewHost(), the status bar and popups through the frame services, which may be null. The view
 * finds its place by climbing its parent splitters, and splitting, zooming and removing all work
 * on that chain.
 */
#include "shell/ui/view/corvanti_view.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QContextMenuEvent>
#include <QDateTime>
#include <QFile>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLocale>
#include <QMenu>
#include <QMouseEvent>
#include <QPageLayout>
#include <QPainter>
#include <QPalette>
#include <QPrinter>
#include <QScreen>
#include <QStyle>
#include <QTextEdit>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstring>

#include "platform/archive.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/bars/command_ui.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/view_host.h"
#include "shell/view/page_file.h"
#include "shell/view/view_archive_block.h"
#include "shell/view/view_border.h"
#include "shell/view/view_strings.h"
#include "store/common/exchange_clock.h"

namespace {
// One pointer shared by all views and not owned here. It is null until SetViewFrameServices is
// called, so each use tests it.
CViewFrameServices* g_pViewFrameServices = nullptr;

// File names are the platform's bytes; the widgets show them as text.
QString PathText(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }
std::string PathBytes(const QString& path) { return QFile::encodeName(path).toStdString(); }

// "Caption (*.ext)|*.ext|..." as the file dialogs' "Caption (*.ext)"
// filters; the n-th (1-based) one is returned in `selected`.
QStringList DialogFilters(const std::string& filter, int index, QString* selected) {
  // "Page (*.pg)|*.pg|All|*.*||" gives "Page (*.pg)" and "All (*.*)": the first caption already
  // shows a bracket, the second gets its pattern added. Index 2 selects "All (*.*)".
  QStringList filters;
  size_t from = 0;
  while (from < filter.size()) {
    const size_t bar = filter.find('|', from);
    // The closing "||" leaves `from` on a bar, which ends the list. A last caption with no bar
    // after it has no pattern and is dropped.
    if (bar == std::string::npos || bar == from) break;
    const size_t end = filter.find('|', bar + 1);
    const std::string caption = filter.substr(from, bar - from);
    const std::string pattern = filter.substr(bar + 1, (end == std::string::npos ? filter.size() : end) - bar - 1);
    QString entry = UiText(caption);
    if (caption.find('(') == std::string::npos) entry += QStringLiteral(" (%1)").arg(UiText(pattern));
    filters << entry;
    if (end == std::string::npos) break;
    from = end + 1;
  }
  // An index outside 1 to the number of filters gives an empty text instead of a lookup past the
  // list.
  if (selected) *selected = index >= 1 && index <= filters.size() ? filters[index - 1] : QString();
  return filters;
}

bool IsPageView(const CCorvantiView* view) {
  // The plain base class is what OnRemoveView and OnSplitCommand put into an empty cell; a view of
  // another run-time class counts as a page.
  return view != nullptr && std::strcmp(view->GetRunTimeClassName(), "CCorvantiView") != 0;
}

// One pane all the way down: a 1 x 1 splitter whose pane is a view or such
// a splitter again.
bool IsSingleTree(const CSplitExWnd* tree, int depth = 0) {
  // The depth limit bounds the recursion; a tree nested deeper than that counts as not single.
  if (tree == nullptr || depth > 64 || tree->RowCount() != 1 || tree->ColumnCount() != 1) return false;
  QWidget* pane = tree->GetPane(0, 0);
  if (auto* nested = qobject_cast<const CSplitExWnd*>(pane)) return IsSingleTree(nested, depth + 1);
  return pane != nullptr;
}

// The printer's units for a length given at 600 dots per inch.
int PrinterUnits(const QPaintDevice* device, int at600) {
  const int dpi = device ? device->logicalDpiY() : 600;
  // Rounds to the nearest unit and never below 1, so lines and gaps do not vanish on a coarse
  // device: 35 at 300 dpi is 17.5 and becomes 18.
  return std::max(1, static_cast<int>(at600 * static_cast<double>(dpi) / 600.0 + 0.5));
}

void TellError(QWidget* parent, const QString& text) {
  GetPromptService().ShowMessage(parent, text, EPromptIcon::kError);
}
}  // namespace

CViewFrameServices* GetViewFrameServices() { return g_pViewFrameServices; }
void SetViewFrameServices(CViewFrameServices* services) { g_pViewFrameServices = services; }

CCorvantiView::CCorvantiView(QWidget* parent) : QWidget(parent) {
  RegisterViewStrings();
  setFocusPolicy(Qt::StrongFocus);
}

IViewHost& CCorvantiView::ViewHost() const { return m_pViewHost ? *m_pViewHost : NullViewHost(); }

CCorvantiView::~CCorvantiView() {
  // Here, while the widget and its timers still exist: a reply that arrives
  // later must find nobody rather than half a view.
  CloseData();
}

const CLinkedViews* CCorvantiView::SetLinkedViews(const CLinkedViews& views) {
  // The caller's views are copied; the returned pointer is to the member, so it lasts as long as
  // this view and shows the values of later calls.
  m_linkedViews = views;
  m_bLinked = 1;
  return &m_linkedViews;
}

void CCorvantiView::Serialize(CArchive& ar) {
  // Both directions use one block that starts with the present values, so a field the reader left
  // alone would come back unchanged.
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
  // Any non-zero mode is stored as 1, and the choice of the two layouts below goes by the stored
  // value.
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
  // The view's own flag answers first; otherwise the active tab's tree is searched for it, which
  // also finds a view that shares the tab with the active one.
  if (m_bActive) return true;
  const CViewFrameLink* link = GetFrameLink();
  if (!link || !parentWidget()) return false;
  const CViewPaneTree* tree = link->GetActiveTabTree();
  if (!tree) return false;
  // Depth-limited: the tree comes from a workspace file.
  std::vector<std::pair<const CViewPaneTree*, int>> stack{{tree, 0}};
  // An explicit stack replaces recursion. The root has depth 0 and nested trees are followed down
  // to depth 32; a view below that is reported as not in the active tab.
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
  // For a new id the map makes a null entry, and the reference puts the new timer straight into
  // it. Later calls reuse that timer, and starting one that still runs begins its wait again with
  // the new time.
  QTimer*& timer = m_timers[id];
  if (!timer) {
    timer = new QTimer(this);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, this, [this, id] { OnViewTimer(id); });
  }
  timer->start(ms);
}

void CCorvantiView::StopViewTimer(int id) {
  // An id that was never started is ignored. A stopped timer stays in the map, ready for the next
  // StartViewTimer.
  auto it = m_timers.find(id);
  if (it != m_timers.end() && it->second) it->second->stop();
}

bool CCorvantiView::IsViewTimerActive(int id) const {
  auto it = m_timers.find(id);
  return it != m_timers.end() && it->second && it->second->isActive();
}

void CCorvantiView::closeEvent(QCloseEvent* event) {
  // CloseData can run more than once for the same view, here, in OnRemoveView and in the
  // destructor, so it has to bear repeated calls.
  CloseData();
  QWidget::closeEvent(event);
}

void CCorvantiView::resizeEvent(QResizeEvent* event) {
  m_bSized = 1;
  QWidget::resizeEvent(event);
}

// ---- page files ----

std::string CCorvantiView::BuildPageFileBytes() {
  // The settings are gathered in memory first, so the complete content exists before WritePageFile
  // is called.
  CArchive ar;
  Serialize(ar);
  return BuildPageFile(m_nPageKind, GetRunTimeClassName(), ar.GetBuffer());
}

bool CCorvantiView::WritePageFileTo(const std::string& path) {
  std::string error;
  if (WritePageFile(std::filesystem::path(path), BuildPageFileBytes(), &error)) return true;
  TellError(this, PathText(path) + QStringLiteral("\n") + QString::fromStdString(error));
  return false;
}

bool CCorvantiView::AskPageFile(int filterIndex, bool) {
  const std::string filter = LoadResString(IDS_PAGE_FILE_FILTER);
  std::string suffix = FilterExtension(filter, filterIndex);
  // The question wants its default suffix without the dot: ".pg" becomes "pg".
  suffix.erase(std::remove(suffix.begin(), suffix.end(), '.'), suffix.end());
  ViewHost().ForgetDialogFolders();
  CFileQuestion question;
  question.kind = CFileQuestion::kSave;
  question.folder = PathText(GetProgramFolder().string());
  question.filters = DialogFilters(filter, filterIndex, &question.selectedFilter);
  question.defaultSuffix = QString::fromStdString(suffix);
  const QStringList chosen = GetPromptService().AskFiles(this, question);
  // After a cancelled question the earlier path and the m_bNeedFileName flag stay as they were.
  if (chosen.isEmpty()) return false;
  m_bNeedFileName = 0;
  m_strFilePath = PathBytes(chosen.front());
  return true;
}

void CCorvantiView::OnCommandSaveView() { SaveView(); }

bool CCorvantiView::SaveView() {
  if (!CanSaveView()) return false;
  const std::string className = GetRunTimeClassName();
  // CanSaveView has just found an entry for this same class name, so `kind` is not null from here
  // on.
  const CPageFileKind* kind = FindPageFileKind(className);
  // A full page gets its path anew from its own name at each save. If the name gives no usable
  // path, the old one is dropped, so that the question below is asked instead of writing to the
  // former file.
  if (className == "CCorvantiViewFullpage") {
    const std::string name = GetPageFileName();
    // The page names its own file: never a place outside the program folder.
    const auto path = name.empty() ? std::nullopt : ResolvePagePath(GetProgramFolder(), name, EPageName::kNamedByFile);
    if (path) {
      m_strFilePath = path->string();
      m_bNeedFileName = 0;
    } else {
      m_bNeedFileName = 1;
      m_strFilePath.clear();
    }
  }
  // The user is asked only when a name is wanted and none is known. With the flag off and no path,
  // the last line returns false and nothing is written.
  if (m_bNeedFileName && m_strFilePath.empty()) {
    if (!AskPageFile(kind->filterIndex, true)) return false;
    const std::string title = PageFileTitle(m_strFilePath);
    if (RenamesTabOnSave(kind->extension)) {
      SetPageTitle(title);
      SetTabTitle(title);
    }
  }
  return !m_strFilePath.empty() && WritePageFileTo(m_strFilePath);
}

void CCorvantiView::OnFileSave() {
  // A known path is written at once, without the CanSaveView test and without deriving a full
  // page's path again.
  if (m_strFilePath.empty()) {
    SaveView();
    return;
  }
  WritePageFileTo(m_strFilePath);
}

void CCorvantiView::OnSaveAsView() {
  const CPageFileKind* kind = FindPageFileKind(GetRunTimeClassName());
  if (kind == nullptr || !kind->saveAsView) return;
  if (!AskPageFile(kind->filterIndex, false)) return;
  IViewHost& host = ViewHost();
  // The tab is renamed only when its window is itself a view. For a tab whose window is a splitter
  // the title stays, since the saved page is then just a pane in it.
  QWidget* tabWindow = host.ActiveTabWindow(*this);
  if (qobject_cast<CCorvantiView*>(tabWindow) != nullptr && RenamesTabOnSave(kind->extension))
    host.SetTabTitle(tabWindow, PageFileTitle(m_strFilePath));
  WritePageFileTo(m_strFilePath);
}

void CCorvantiView::OnAddToFavourites() {
  // Only a file that was written goes on the list.
  if (!SaveView()) return;
  ViewHost().AddFavourite(m_strFilePath);
}

void CCorvantiView::OnDeleteOldDocument() {
  CFileQuestion question;
  question.kind = CFileQuestion::kOpenMany;
  question.caption = ResText(IDS_DELETE_FILE_TITLE);
  question.folder = PathText(GetProgramFolder().string());
  question.filters = DialogFilters(LoadResString(IDS_DELETE_FILE_FILTER), 0, nullptr);
  const QStringList chosen = GetPromptService().AskFiles(this, question);
  std::vector<std::string> paths;
  for (const QString& path : chosen) paths.push_back(PathBytes(path));
  // DeleteFiles returns the paths it could not delete, and each gets a message of its own. A
  // cancelled question leaves `paths` empty.
  for (const std::string& failed : DeleteFiles(paths))
    TellError(this, PathText(failed) + QStringLiteral(" ") + ResText(IDS_CANNOT_BE_REMOVED));
}

// ---- drawing and printing ----

void CCorvantiView::OnDraw(QPainter& painter) { DrawBorder(&painter, m_bActive != 0); }

void CCorvantiView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  OnDraw(painter);
}

void CCorvantiView::PrintHeader(QPainter& painter, QRect& printRect, const QString& title, int page) {
  // Measured for the painter's own device, because the printer's dots differ in size from the
  // screen's pixels.
  const QFontMetrics fm(painter.font(), painter.device());
  const int h = fm.height() + fm.leading();
  const int w = std::max(1, fm.averageCharWidth());
  const int left = printRect.left();
  const int bottom = printRect.bottom();
  const int right = printRect.right();
  const auto text = [&](int x, int y, const QString& line) {
    painter.drawText(QRect(x, y, std::max(1, right - x), h), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, line);
  };
  // The document's title: the workspace file the page belongs to.
  const CCorvantiDoc* document = GetDocument();
  const QString file = document ? PathText(document->GetTitle()) : QString();
  // The C locale keeps day and month names in English whatever the system's language is.
  const QString now = QLocale::c().toString(QDateTime::fromSecsSinceEpoch(ExchangeNowTime()),
                                            QStringLiteral("HH:mm, dddd, MMMM dd, yyyy"));
  // The block stands at the foot of the page. With a bottom of 6000, a line height of 100 and 600
  // dpi, the title starts at 5700, the file at 5800 and the time at 5900; the rule is drawn at
  // 5665, and the rectangle given back ends at 5540.
  text(left, bottom - 3 * h, title);
  text(left, bottom - 2 * h, QStringLiteral("File: ") + file);
  text(left, bottom - h, QStringLiteral("Time: ") + now);
  text(right - 5 * w, bottom - h, QStringLiteral("P. %1").arg(page));
  const int lineY = bottom - 3 * h - PrinterUnits(painter.device(), 35);
  painter.drawLine(left, lineY, right, lineY);
  printRect.setBottom(bottom - 3 * h - PrinterUnits(painter.device(), 160));
}

void CCorvantiView::OnPrint(QPainter& painter, const QRect& pageRect, int page) {
  // PrintHeader shortens the rectangle it is given, so it gets a copy; the picture is then fitted
  // into what is left above the text.
  QRect rect = pageRect;
  PrintHeader(painter, rect, windowTitle().isEmpty() ? QString::fromLatin1(GetRunTimeClassName()) : windowTitle(),
              page);
  const QPixmap picture = grab();
  // The text block is already drawn here, so without a picture or without room for one the page
  // keeps the text alone.
  if (picture.isNull() || rect.width() <= 0 || rect.height() <= 0) return;
  // Fitted in floating point: a view larger than the page shrinks, a small
  // one is shown at its size; the scale is never zero.
  const double scale = std::min({1.0 * rect.width() / picture.width(), 1.0 * rect.height() / picture.height(),
                                 static_cast<double>(painter.device()->logicalDpiX()) / std::max(1, logicalDpiX())});
  // Written as a negated comparison so that a scale that is not a number is refused too.
  if (!(scale > 0.0)) return;
  // With a 600 dpi printer and a 96 dpi screen the scale is at most 6.25: a view 800 pixels wide
  // becomes 5000 dots wide, or less where the rectangle is smaller.
  painter.drawPixmap(QRectF(rect.left(), rect.top(), picture.width() * scale, picture.height() * scale), picture,
                     QRectF(picture.rect()));
}

bool CCorvantiView::PrintView(QPrinter& printer) {
  update();
  if (printer.docName().isEmpty()) printer.setDocName(QStringLiteral("Corvanti"));
  QPainter painter;
  if (!painter.begin(&printer)) {
    TellError(this, ResText(IDS_PRINT_FAILED));
    return false;
  }
  // By default the painter's origin is the corner of the printable area, so only the size of the
  // paint rectangle is taken; its offset would count the margins twice.
  const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  OnPrint(painter, page, 1);
  return painter.end();
}

QImage CCorvantiView::CaptureScreenToDib(QScreen* screen) {
  // Without a given screen the primary one is taken. When there is none either, the result is a
  // null image, which PrintDib refuses with its error message.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  if (screen == nullptr) return {};
  return screen->grabWindow(0).toImage();
}

bool CCorvantiView::PrintDib(QPrinter& printer, const QImage& image, double screenDpiX, double screenDpiY) {
  const auto fail = [] {
    TellError(nullptr, ResText(IDS_PRINT_FAILED));
    return false;
  };
  if (image.isNull() || image.width() <= 0 || image.height() <= 0) return fail();
  // Zero, negative and not-a-number resolutions all end here. One bad value replaces both, so the
  // two axes come from the same source.
  if (!(screenDpiX > 0.0) || !(screenDpiY > 0.0)) {
    const QScreen* screen = QGuiApplication::primaryScreen();
    screenDpiX = screen ? screen->logicalDotsPerInchX() : 96.0;
    screenDpiY = screen ? screen->logicalDotsPerInchY() : 96.0;
  }
  printer.setDocName(QStringLiteral("Corvanti"));
  QPainter painter;
  if (!painter.begin(&printer)) return fail();
  const QRectF page(QPointF(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  // The screen's size on paper, shrunk to the page when it is larger; in
  // floating point, so a printer coarser than the screen never gets 0.
  double sx = printer.resolution() / screenDpiX;
  double sy = printer.resolution() / screenDpiY;
  // One factor for both axes keeps the proportions. A screen of 96 dpi on a 600 dpi printer gives
  // sx 6.25, so 1920 pixels need 12000 dots; a page 4800 dots wide gives a factor of 0.4, unless
  // the height asks for less.
  const double fit = std::min({1.0, page.width() / (image.width() * sx), page.height() / (image.height() * sy)});
  sx *= fit;
  sy *= fit;
  // The painter is already active on the printer at this point, so it is ended before the failure
  // is reported.
  if (!(sx > 0.0) || !(sy > 0.0)) {
    painter.end();
    return fail();
  }
  painter.drawImage(QRectF(0, 0, image.width() * sx, image.height() * sy), image);
  // A job that fails only at its end is reported as well; fail() shows the message and supplies
  // the false.
  return painter.end() || fail();
}

// ---- borders and panes ----

bool CCorvantiView::IsTabSingleUnsplit() const {
  // The host answers when it can. Without an answer the view's own splitter chain decides, and a
  // view outside any splitter then counts as not single.
  if (const std::optional<bool> single = ViewHost().IsTabSingleUnsplit(*this)) return *single;
  return IsSingleTree(GetOutermostSplitter());
}

void CCorvantiView::SetHostBorder(int width, const QColor& colour) {
  m_nHostBorderWidth = std::max(0, width);
  m_crHostBorder = colour;
  update();
}

void CCorvantiView::DrawBorder(QPainter* painter, bool active) {
  if (painter == nullptr) {
    // Outside a paint: the frame is drawn by the next paint.
    update();
    return;
  }
  CViewBorderState state;
  state.width = width();
  state.height = height();
  state.hosted = m_bHosted != 0;
  state.hostBorderWidth = m_nHostBorderWidth;
  state.optionView = std::strcmp(GetRunTimeClassName(), "CCorvantiViewOption") == 0;
  state.singlePane = !state.hosted && IsSinglePane();
  state.active = active;
  // The tab is examined only for an active view that is not hosted; in other cases the field is
  // simply false.
  state.tabSingleUnsplit = active && !state.hosted && IsTabSingleUnsplit();
  // PlanViewBorder decides the colour and the strips from the facts gathered above; what follows
  // only turns the plan into painting.
  const CViewBorderPlan plan = PlanViewBorder(state);
  QColor colour;
  switch (plan.colour) {
    case EViewBorderColour::kNone: return;
    case EViewBorderColour::kHost: colour = m_crHostBorder; break;
    case EViewBorderColour::kRed: colour = QColor(255, 0, 0); break;
    case EViewBorderColour::kBack: colour = GetBackColor(); break;
  }
  for (const CViewRect& r : plan.strips) painter->fillRect(QRect(r.x, r.y, r.width, r.height), colour);
}

QRect CCorvantiView::GetPaneRect() const {
  const CViewRect r = ViewPaneRect(width(), height(), IsSinglePane(), m_bHosted != 0);
  return QRect(r.x, r.y, r.width, r.height);
}

int CCorvantiView::GetFrameBorder() {
  const QStyle* style = QApplication::style();
  // Whole-number division: a frame width of 5 gives 2. Without a style the border is 2 as well.
  return style ? style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth) / 2 : 2;
}

CSplitExWnd* CCorvantiView::GetParentSplitter() const { return qobject_cast<CSplitExWnd*>(parentWidget()); }

CSplitExWnd* CCorvantiView::GetOutermostSplitter() const {
  // Climbs only while the direct parent is a splitter, so for a view in a splitter within another
  // splitter the outer one is returned. The result is null for a view outside any splitter, and
  // the counter bounds the climb.
  CSplitExWnd* outer = nullptr;
  int depth = 0;
  for (auto* up = GetParentSplitter(); up != nullptr && depth < 256;
       up = qobject_cast<CSplitExWnd*>(up->parentWidget()), ++depth)
    outer = up;
  return outer;
}

bool CCorvantiView::IsSinglePane() const {
  CSplitExWnd* outer = GetOutermostSplitter();
  if (outer == nullptr) return false;
  IViewHost& host = ViewHost();
  // The host speaks of the active tab, so its answer is used only when this view's outermost
  // splitter is that tab's window. A view in another tab has its own tree examined.
  if (host.ActiveTabWindow(*this) == outer)
    if (const std::optional<bool> single = host.IsTabSingleUnsplit(*this)) return *single;
  return IsSingleTree(outer);
}

std::string CCorvantiView::GetTabTitle() const {
  std::string title;
  CSplitExWnd* outer = GetOutermostSplitter();
  // An empty title stands both for a view outside any splitter and for a window whose title the
  // host does not give.
  if (outer == nullptr || !ViewHost().GetTabTitle(outer, &title)) return {};
  return title;
}

void CCorvantiView::SetTabTitle(const std::string& title) {
  CSplitExWnd* outer = GetOutermostSplitter();
  if (outer != nullptr) ViewHost().SetTabTitle(outer, title);
}

int CCorvantiView::FindMenuItem(const QMenu* menu, int commandId) {
  if (menu == nullptr) return -1;
  const QList<QAction*> actions = menu->actions();
  for (int i = 0; i < actions.size(); ++i) {
    // toInt() gives 0 for data that is no number; `ok` keeps such an entry from matching command
    // 0.
    bool ok = false;
    if (!actions[i]->isSeparator() && actions[i]->data().toInt(&ok) == commandId && ok) return i;
  }
  return -1;
}

bool CCorvantiView::CopyDdeLink(const std::string& symbol, const std::string& fieldName, int row, int column) {
  const std::optional<std::string> link = FormatDdeLink(symbol, fieldName, row, column);
  QClipboard* clipboard = QGuiApplication::clipboard();
  // When no link can be formed, the clipboard keeps what it held.
  if (!link || clipboard == nullptr) return false;
  clipboard->setText(UiText(*link));
  return true;
}

// ---- activation and input ----

void CCorvantiView::OnActivateView(bool activate, CCorvantiView* activated, CCorvantiView* deactivated) {
  IViewHost& host = ViewHost();
  CViewFrameServices* frame = GetViewFrameServices();
  if (frame) frame->HidePopups(false);
  if (activate) {
    const bool connected = host.IsConnected();
    // The broadcast is for a change between two different views while connected, with a page on at
    // least one side; going from one empty pane to another does not count.
    if ((IsPageView(activated) || IsPageView(deactivated)) && activated && deactivated && activated != deactivated &&
        connected) {
      BroadcastAfterOnline();
      // A tab is remembered only when the view gaining activation is a page, not when the user
      // leaves a page for an empty pane.
      if (IsPageView(activated)) host.AddRecentTab(*this, host.ActiveTabWindow(*this));
    }
  } else if (frame) {
    frame->HideSymbolEntry();
  }
  // When the same view is named on both sides nothing has really changed, so the flag keeps its
  // value.
  if (activated != deactivated) m_bActive = activate ? 1 : 0;
  GetCaption();
  // With no painter DrawBorder only asks for a repaint, and OnDraw then reads m_bActive, so the
  // flag has to be set before this line.
  if (!IsSinglePane()) DrawBorder(nullptr, m_bActive != 0);
  OnViewActivated(activate, activated, deactivated);
}

void CCorvantiView::focusInEvent(QFocusEvent* event) {
  IViewHost& host = ViewHost();
  // The gadget bar is wanted only for a full page with layout objects being edited. Other views
  // pass false, so the call is made at each change of focus.
  host.ShowGadgetBar(*this,
                     std::strcmp(GetRunTimeClassName(), "CCorvantiViewFullpage") == 0 && HasEditingLayoutObjects());
  host.SetQuickBarSymbol(m_strQuickBarSymbol);
  QWidget::focusInEvent(event);
}

void CCorvantiView::mousePressEvent(QMouseEvent* event) {
  if (const CViewFrameLink* link = GetFrameLink(); link && link->IsActiveView(*this)) DrawBorder(nullptr, true);
  if (event->button() == Qt::LeftButton) {
    if (auto* frame = GetViewFrameServices()) frame->HidePopups(true);
  } else if (event->button() == Qt::RightButton) {
    ShowContextMenu(event->globalPosition().toPoint());
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

// The menu was already opened by the right button in mousePressEvent; accepting the event keeps it
// from going on to the parent widget.
void CCorvantiView::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

void CCorvantiView::keyPressEvent(QKeyEvent* event) {
  // Keys without text, such as the arrows, do not open the symbol entry. A key that does open it
  // hands over its text, so the first character is not lost, and still goes on to the base class.
  if (CViewFrameServices* frame = GetViewFrameServices(); frame && !event->text().isEmpty()) {
    const CViewFrameLink* link = GetFrameLink();
    const auto mode = SymbolEntryModeForChar(GetRunTimeClassName(), m_bPinYinInput != 0,
                                             [&](const char* page) { return link && link->ActiveTabHoldsPage(page); });
    if (mode) frame->ShowSymbolEntry(*mode, event->text());
  }
  QWidget::keyPressEvent(event);
}

void CCorvantiView::ShowContextMenu(const QPoint& globalPos) {
  static const struct {
    int id;
    const char* text;
  } kItems[] = {
      {10742, "New &Chart"},  {10741, "New &Monitor"}, {10744, "Open &Fullpage"}, {10745, "New &Intraday"},
      {10746, "New &Option"}, {10740, "New F&orex"},   {10748, "New &HeadLine"},  {10751, "New &Text"},
      {10539, "&Portfolio"},  {10747, "&Alert"},       {10806, "Open &View"},     {33145, "ReTransmission"},
      {10749, "New T&rade"},
  };
  QMenu menu(this);
  // Each entry carries its command id as data; RunViewMenu reads it back from the chosen action.
  for (const auto& item : kItems) menu.addAction(QString::fromLatin1(item.text))->setData(item.id);
  if (GetUiLanguage() != 1) menu.addAction(QStringLiteral("&News"))->setData(10750);
  menu.addSeparator();
  QMenu* split = menu.addMenu(MenuTitleText(cmdtext::kMenuSplitWindow));
  // int{} stores the id as a plain int whatever type the constant has, so that toInt() can read it
  // back.
  split->addAction(QStringLiteral("Delete"))->setData(int{kCmdSplitDelete});
  split->addAction(QStringLiteral("Add Right"))->setData(int{kCmdSplitRight});
  split->addAction(QStringLiteral("Add Left"))->setData(int{kCmdSplitLeft});
  split->addAction(QStringLiteral("Add Bottom"))->setData(int{kCmdSplitBottom});
  split->addAction(QStringLiteral("Add Top"))->setData(int{kCmdSplitTop});
  // The entries in the interface language, each with its prompt.
  ApplyMenuDataTexts(menu);
  RunViewMenu(menu, globalPos);
}

void CCorvantiView::ShowSymbolLockMenu(const QPoint& globalPos) {
  QMenu menu(this);
  QAction* lock = menu.addAction(QStringLiteral("Symbol &Lock"));
  lock->setData(int{kCmdLockSymbolInput});
  lock->setCheckable(true);
  // The tick only shows the present state here; it is turned over when the choice reaches
  // OnLockSymbolInput.
  lock->setChecked(IsSymbolLocked());
  menu.addSeparator();
  QMenu* split = AddSplitWindowMenu(menu);
  split->setTitle(MenuTitleText(cmdtext::kMenuSplitWindow));
  split->addAction(QStringLiteral("Zoom Splitter Window"))->setData(int{kCmdZoomPane});
  // The entries in the interface language, each with its prompt.
  ApplyMenuDataTexts(menu);
  RunViewMenu(menu, globalPos);
}

QMenu* CCorvantiView::AddSplitWindowMenu(QMenu& menu) {
  // The submenu belongs to `menu`. It is returned so that the caller can retitle or extend it, as
  // ShowSymbolLockMenu does with its zoom entry.
  QMenu* split = menu.addMenu(QStringLiteral("&Split Window"));
  split->addAction(QStringLiteral("Add &Right"))->setData(int{kCmdSplitRight});
  split->addAction(QStringLiteral("Add &Left"))->setData(int{kCmdSplitLeft});
  split->addAction(QStringLiteral("Add &Bottom"))->setData(int{kCmdSplitBottom});
  split->addAction(QStringLiteral("Add &Top"))->setData(int{kCmdSplitTop});
  split->addAction(QStringLiteral("&Delete"))->setData(int{kCmdSplitDelete});
  return split;
}

void CCorvantiView::RunViewMenu(QMenu& menu, const QPoint& globalPos) {
  IViewHost& host = ViewHost();
  QAction* chosen = host.ExecMenu(menu, globalPos);
  if (chosen == nullptr) return;
  const int id = chosen->data().toInt();
  // The view has the first say, and only an id it does not handle goes on to the frame.
  if (!OnCommand(id)) host.RunFrameCommand(id);
}

// ---- commands ----

bool CCorvantiView::OnCommand(int id) {
  // True means dealt with. A disabled command returns true as well, otherwise RunViewMenu would
  // hand it to the frame.
  if (!IsCommandEnabled(id)) return true;
  switch (id) {
    case kCmdTabZoom: OnTabZoom(); return true;
    case kCmdZoomOut: ZoomOut(); return true;
    case kCmdZoomIn: ZoomIn(); return true;
    case kCmdZoomSplitter:
    case kCmdZoomPane: OnZoomPane(); return true;
    case kCmdIncreaseFont: IncreaseFont(); return true;
    case kCmdDecreaseFont: DecreaseFont(); return true;
    case kCmdRetransmit:
      ResetDisplay();
      // The same data may come again unchanged: the status bar says it was
      // asked for.
      SetStatusText(UiBytes(CommandName(kCmdRetransmit)) + ": the page's data is requested again");
      return true;
    case kCmdSaveView: OnCommandSaveView(); return true;
    case kCmdFileSave: OnFileSave(); return true;
    case kCmdSaveAsView: OnSaveAsView(); return true;
    case kCmdAddToFavourites: OnAddToFavourites(); return true;
    case kCmdDeleteOldDocument: OnDeleteOldDocument(); return true;
    case kCmdRemoveView: OnRemoveView(); return true;
    case kCmdSplitDelete:
    case kCmdSplitRight:
    case kCmdSplitBottom:
    case kCmdSplitLeft:
    case kCmdSplitTop: OnSplitCommand(id); return true;
    case kCmdCompanyBackground: OnCompanyBackground(); return true;
    case kCmdPinYinInput: OnPinYinInput(); return true;
    case kCmdLockSymbolInput: OnLockSymbolInput(); return true;
    // Taken without any action, so these two reach neither OnViewCommand nor the frame.
    case kCmdNextPane:
    case kCmdPreviousPane: return true;
    default: return OnViewCommand(id);
  }
}

bool CCorvantiView::IsCommandEnabled(int id) const {
  switch (id) {
    case kCmdZoomOut:
    case kCmdZoomIn: return CanZoom();
    case kCmdZoomSplitter:
    case kCmdZoomPane: return CanZoomPane();
    // Increasing is allowed up to 22 and decreasing down to 6, so steps of one keep the size
    // between 5 and 23.
    case kCmdIncreaseFont: return HasOwnFont() && m_nFontSize < 23;
    case kCmdDecreaseFont: return HasOwnFont() && m_nFontSize > 5;
    case kCmdRetransmit: return CanRetransmit() && ViewHost().IsConnected();
    case kCmdSaveView: return CanSaveView();
    case kCmdRemoveView: return CanRemoveView();
    default: return IsViewCommandEnabled(id);
  }
}

bool CCorvantiView::IsCommandChecked(int id) const {
  if (id == kCmdPinYinInput) return m_bPinYinInput != 0;
  if (id == kCmdLockSymbolInput) return m_bSymbolLocked != 0;
  return IsViewCommandChecked(id);
}

// Mode 1 turns to 0 and any other value to 1, which also covers a value that Serialize stored
// without going through SetViewMode.
void CCorvantiView::OnTabZoom() { SetViewMode(m_nViewMode == 1 ? 0 : 1); }

void CCorvantiView::OnLockSymbolInput() {
  m_bSymbolLocked = m_bSymbolLocked ? 0 : 1;
  OnSymbolLockChanged(m_bSymbolLocked != 0);
}

bool CCorvantiView::CanRemoveView() const {
  int row = 0, column = 0;
  CSplitExWnd* parent = GetParentSplitter();
  // The view must sit directly in a cell of its splitter, and the only pane of a tab cannot be
  // removed. The row and column filled in here are not used.
  return parent != nullptr && parent->IsChildPane(this, row, column) && !IsTabSingleUnsplit();
}

bool CCorvantiView::CanZoomPane() const {
  // A zoomed pane keeps the command enabled in any case, so that the zoom can be undone.
  return GetOutermostSplitter() != nullptr && (m_bPaneZoomed != 0 || !IsTabSingleUnsplit());
}

bool CCorvantiView::CanSaveView() const {
  const std::string className = GetRunTimeClassName();
  const CPageFileKind* kind = FindPageFileKind(className);
  // A full page can be saved only while it is being edited; the other classes go by their table
  // entry alone.
  return kind != nullptr && kind->saveView && (className != "CCorvantiViewFullpage" || IsPageEditMode());
}

void CCorvantiView::OnRemoveView() {
  int row = 0, column = 0;
  CSplitExWnd* parent = GetParentSplitter();
  if (parent == nullptr || !parent->IsChildPane(this, row, column)) return;
  // The cell must not stay empty, so a plain view takes it over. It gets the same host, document
  // and frame link, which it needs to answer commands and to be split in its turn.
  auto* placeholder = new CCorvantiView;
  placeholder->SetViewHost(ViewHost());
  placeholder->SetDocument(m_pDocument);
  placeholder->SetFrameLink(GetFrameLink());
  placeholder->resize(size());
  // This view goes (later: its command is still running); its requests go
  // now, so nothing arrives for it in between.
  CloseData();
  // From here on this view is replaced, so the remaining steps use only the local variables
  // fetched earlier.
  parent->SetPane(row, column, placeholder);
  parent->RecalcLayout();
  parent->SetActivePane(row, column, placeholder);
}

void CCorvantiView::OnZoomPane() {
  CSplitExWnd* outer = GetOutermostSplitter();
  if (outer == nullptr) return;
  // The flag alone is not enough: if the splitter no longer holds a zoomed pane, the flag is out
  // of date and the command zooms again.
  if (m_bPaneZoomed && outer->HasZoomedPane()) {
    outer->ZoomOut();
    m_bPaneZoomed = 0;
  } else {
    m_bPaneZoomed = outer->ZoomPane(this) ? 1 : 0;
  }
}

void CCorvantiView::OnSplitCommand(int id) {
  // This test and the switch in OnCommand need the split ids to lie together, with kCmdSplitDelete
  // lowest and kCmdSplitTop highest.
  if (id < kCmdSplitDelete || id > kCmdSplitTop) return;
  CSplitExWnd* parent = GetParentSplitter();
  if (id == kCmdSplitDelete) {
    // The zoom is undone first, so that the row or column is taken out of the ordinary layout.
    if (m_bPaneZoomed) OnZoomPane();
    QWidget* child = this;
    // Climbs past splitters of one cell, which have nothing to spare. For a view in a 1 x 1
    // splitter inside a 1 x 2 one, the second turn deletes the outer column. Rows go before
    // columns, and a whole row or column goes, with the other panes in it. The function returns
    // right after a deletion, because this view was part of what was deleted.
    for (CSplitExWnd* up = parent; up != nullptr; child = up, up = qobject_cast<CSplitExWnd*>(up->parentWidget())) {
      int row = 0, column = 0;
      if (!up->IsChildPane(child, row, column)) return;
      if (up->RowCount() > 1) {
        up->DeleteRow(row);
        return;
      }
      if (up->ColumnCount() > 1) {
        up->DeleteColumn(column);
        return;
      }
    }
    return;
  }
  // Asked before the new splitter exists, since afterwards the tab would no longer be unsplit.
  if (RenamesTabToSplit(GetTabTitle(), IsTabSingleUnsplit())) SetTabTitle("Split");
  int row = 0, column = 0;
  if (parent == nullptr || !parent->IsChildPane(this, row, column)) return;
  const bool sideBySide = id == kCmdSplitRight || id == kCmdSplitLeft;
  // Only the divided direction is halved: a view of 800 x 600 gives two panes of 400 x 600 side by
  // side, or two of 800 x 300 one above the other.
  const int halfWidth = sideBySide ? width() / 2 : width();
  const int halfHeight = sideBySide ? height() : height() / 2;
  auto* split = new CSplitExWnd;
  // On failure the splitter is deleted before it is registered or given any pane, so the view
  // stays in its cell.
  if (!split->CreateStatic(parent, sideBySide ? 1 : 2, sideBySide ? 2 : 1, 0, parent->Id())) {
    delete split;
    return;
  }
  ViewHost().RegisterSplitter(*this, split);
  // The view keeps cell 0,0 unless the new pane goes before it. For "Add Left" the view gets
  // column 1 and the empty pane column 0; for "Add Top" the view gets row 1 and the empty pane row
  // 0.
  const int viewRow = id == kCmdSplitTop ? 1 : 0;
  const int viewColumn = id == kCmdSplitLeft ? 1 : 0;
  // The view moves first, so putting the new splitter in its cell does not
  // destroy it.
  split->PlaceExistingPane(this, viewRow, viewColumn, halfWidth, halfHeight);
  auto* empty = new CCorvantiView;
  empty->SetViewHost(ViewHost());
  empty->SetDocument(m_pDocument);
  empty->SetFrameLink(GetFrameLink());
  split->PlaceExistingPane(empty, sideBySide ? 0 : 1 - viewRow, sideBySide ? 1 - viewColumn : 0, halfWidth, halfHeight);
  parent->SetPane(row, column, split);
  // The outer splitter is laid out first: it gives the new one its size, which that one then
  // divides between its two panes.
  parent->RecalcLayout();
  split->RecalcLayout();
}

void CCorvantiView::OnCompanyBackground() {
  if (m_strTextSymbol.empty()) return;
  IViewHost& host = ViewHost();
  // Symbols that begin with K are shown as a web page through the host; the others are asked for
  // as text and waited for below. An empty address opens nothing.
  if (m_strTextSymbol[0] == 'K') {
    const std::string url = CompanyProfileUrl(host.CompanyProfileBase(), m_strTextSymbol);
    if (!url.empty()) host.OpenUrl(QUrl(QString::fromStdString(url), QUrl::StrictMode));
    return;
  }
  // The member itself takes the request form, so the request and the poll below use the same
  // symbol, and a repeated command starts from that form.
  m_strTextSymbol = BackgroundRequestSymbol(m_strTextSymbol);
  // Cleared before the new request, so that text left from an earlier one is not there when the
  // poll looks.
  host.ClearBackgroundText();
  host.RequestCompanyBackground(GetUiLanguage() == 1 ? 'E' : 'C', m_strTextSymbol);
  // The window is made once, centred on the view, and stays hidden until OnBackgroundTimer has
  // text for it. As a child of the view it is destroyed with it.
  if (!m_textPopup) {
    m_textPopup = new QTextEdit(this);
    m_textPopup->setWindowFlags(Qt::Tool);
    m_textPopup->setReadOnly(true);
    m_textPopup->resize(420, 300);
    const QPoint centre = mapToGlobal(rect().center());
    m_textPopup->move(centre - QPoint(m_textPopup->width() / 2, m_textPopup->height() / 2));
  }
  // Unlike the timers of StartViewTimer this one repeats, until OnBackgroundTimer stops it.
  if (!m_backgroundTimer) {
    m_backgroundTimer = new QTimer(this);
    connect(m_backgroundTimer, &QTimer::timeout, this, [this] { OnBackgroundTimer(); });
  }
  m_backgroundPoll.Start(m_strTextSymbol, m_nBackgroundMaxTicks);
  m_backgroundTimer->start(m_nBackgroundIntervalMs);
}

void CCorvantiView::OnBackgroundTimer() {
  std::string text;
  // Each tick makes one step of the poll. Only kWaiting leaves the timer running; arrival,
  // time-out and idle each stop it, so a later request has to start it again.
  switch (m_backgroundPoll.Step(ViewHost().PendingBackgroundText(), &text)) {
    case CBackgroundTextPoll::kArrived:
      m_backgroundTimer->stop();
      if (m_textPopup) {
        m_textPopup->setPlainText(UiLines(text));
        m_textPopup->show();
        m_textPopup->raise();
      }
      break;
    case CBackgroundTextPoll::kTimedOut:
      m_backgroundTimer->stop();
      SetStatusText(LoadResString(IDS_BACKGROUND_TIMED_OUT));
      break;
    case CBackgroundTextPoll::kIdle: m_backgroundTimer->stop(); break;
    case CBackgroundTextPoll::kWaiting: break;
  }
}
