// The main frame's own commands (favourites, picture mail, help pages, tool
// bar bands, full screen) and the small services it gives views.
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QProgressBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QToolBar>

#include <filesystem>
#include <string>

#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/frame_commands.h"
#include "shell/ui/app.h"
#include "shell/ui/bars/bar_glyphs.h"
#include "shell/ui/bars/command_ui.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/doc/workspace_windows.h"
#include "shell/ui/favourites/update_view_page.h"
#include "shell/ui/float_wnd.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/picture/mail_screenshot.h"
#include "shell/ui/popup/open_file_wnd.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "shell/ui/window_place.h"

namespace {

// The same text is compared with a view's runtime class name, looked up in the view registry and
// handed to the open-file popup, so a change here must match the name the full page class reports
// and registers under.
constexpr const char* kFullpageViewClass = "CCorvantiViewFullpage";
// OnFavouriteCommand compares tab names with this text to find a tab that still needs a real name,
// so it must match exactly, including case.
constexpr const char* kEmptyTabName = "EMPTY";
// "WorkSpace": the workspace list's title.
constexpr int kWorkspaceListTitle = 33184;

// The full page in front: the active child frame's active view when it is one.
CCorvantiView* ActiveFullPage(CCorvantiFrame* child) {
  // A null child is accepted and gives null, so callers can pass ActiveChildFrame() straight in. A
  // non-null result therefore also proves that there is an active child.
  CCorvantiView* view = child != nullptr ? child->GetActiveView() : nullptr;
  return view != nullptr && std::string(view->GetRunTimeClassName()) == kFullpageViewClass ? view : nullptr;
}

}  // namespace

// Meant to run once per frame: a second call would connect the lambda again, each click would run
// its command twice, and a toggle such as full screen would undo itself.
void CMainFrame::WireCommands() {
  // The connection is on the bar and not on its actions, so buttons that RebuildFavouritesBar adds
  // later are covered without new wiring. A button without the command property is ignored.
  connect(m_pFavouritesBar, &QToolBar::actionTriggered, this, [this](QAction* action) {
    const QVariant command = action->property(CCVToolBar::kCommandProperty);
    if (command.isValid()) OnCommand(command.toInt());
  });
  connect(this, &CMainFrame::toolBarRightClicked, this, &CMainFrame::OnOpenInfoPage);
}

// The id ranges are tested first, then the single ids in the switch. True means only that the id
// belongs to the frame; a command that found nothing to act on, or failed and said so in the
// status bar, still returns true.
bool CMainFrame::OnCommand(int command) {
  using namespace framecmd;
  if (command >= kFavouriteFirst && command <= kFavouriteLast) {
    OnFavouriteCommand(command);
    return true;
  }
  if (command >= kShowToolbarFirst && command <= kShowToolbarLast) {
    OnShowToolbar(command);
    return true;
  }
  if (command >= kWindowListFirst && command <= kWindowListLast) {
    CCorvantiApp* app = CCorvantiApp::Instance();
    // The command id itself is the key of the float window. When no window has that id any more,
    // the command does nothing but still counts as handled.
    if (CFloatWnd* wnd = app ? app->GetFloatWnd(command) : nullptr) {
      wnd->showNormal();
      wnd->raise();
    }
    return true;
  }
  if (command == kUsingHelp || (command >= kHelpFirst && command <= kHelpLast)) {
    OnHelpCommand();
    return true;
  }
  switch (command) {
    case kMailPicture: OnMailScreenshotCommand(); return true;
    case kUpdateProperty: OnUpdateViewPages(); return true;
    case kAnnouncement: OnAnnouncementCommand(); return true;
    case kNewsInBrowser: OnNewsInBrowserCommand(); return true;
    case kFullScreen: OnFullScreen(); return true;
    case kQuickConnect: OnQuickConnect(); return true;
    case kConnectionSetting: OnConnectionSettings(); return true;
    case kConnectionSettingsSaved:
      // The chart settings are loaded before the dialog call and saved after it.
      // OnConnectionSettings reports no result, so the save runs whatever the user did there.
      AppSettings().LoadChart();
      OnConnectionSettings();
      AppSettings().SaveChart();
      return true;
    case kAbout:
    case kAboutBox: OnAbout(); return true;
    case kTickerSymbols: OnTickerSymbols(); return true;
    case kExportSetting: OnExportSetting(); return true;
    case kExportMenuItem2:
      // The text export's interval is set from the full page in front.
      if (ActiveFullPage(ActiveChildFrame()) == nullptr)
        SetStatusText("Export Fullpage Setting: bring a full page to the front first");
      else
        ActiveChildFrame()->OnCommand(command);
      return true;
    case kGateway: OnGateway(); return true;
    case kStatusPage: OnStatusPage(); return true;
    // isHidden() tells whether the bar itself was hidden, so the toggle is right even while the
    // frame is not on screen, when isVisible() would be false for every child.
    case kStatusBar: statusBar()->setVisible(statusBar()->isHidden()); return true;
    case kLineTrace: OnLineTrace(); return true;
    case kConnect: Connect(); return true;
    case kDisconnect: Disconnect(); return true;
    case kMyFavorites:
      // The flag, not the widget, holds the user's choice: RefreshFavouritesBar and
      // OnUpdateViewPages apply it again after they touch the bar.
      m_bFavouritesBarShown = !m_bFavouritesBarShown;
      m_pFavouritesBar->setVisible(m_bFavouritesBarShown);
      return true;
    case kTickerBar:
      // Unlike the favourites bar, this toggle starts from what is on screen and then brings the
      // flag, which IsTickerBarShown reports to the logic, into line with it.
      m_bTickerBarShown = !m_pTickerBar->isVisible();
      m_pTickerBar->setVisible(m_bTickerBarShown);
      return true;
    case kAutoArrange: {
      // The bands go back to their first places and rows; the rebar keeps
      // its list, so they are moved rather than added again.
      std::vector<bool> shown;
      // All bands are taken out before any is put back, so the second loop builds the rows from
      // nothing. removeToolBar hides the bar, so its state is noted first; a missing band notes
      // false, which keeps the list's index equal to the band id.
      for (int band = 0; band < kBandCount; ++band) {
        CCVToolBar* bar = m_rebar.GetBand(band);
        shown.push_back(bar && !bar->isHidden());
        if (!bar) continue;
        // The break goes first, because it is found through the bar's place in the layout, which
        // the next call takes away.
        removeToolBarBreak(bar);
        removeToolBar(bar);
      }
      for (int band = 0; band < kBandCount; ++band) {
        CCVToolBar* bar = m_rebar.GetBand(band);
        if (!bar) continue;
        // The break before the function band makes two rows: bands 0 to 3 (quick, workspace, view,
        // plot tools) and bands 4 to 8 (function, monitor, full page, chart, tab). SetStartsRow
        // below tells the rebar the same split, so the two must change together.
        if (band == kBandFunction) addToolBarBreak(Qt::TopToolBarArea);
        addToolBar(Qt::TopToolBarArea, bar);
        bar->setVisible(shown[static_cast<size_t>(band)]);
        m_rebar.SetStartsRow(band, band == 0 || band == kBandFunction);
      }
      return true;
    }
    case kLockToolbar: m_rebar.LockBands(!m_rebar.AreBandsLocked()); return true;
    case kSaveWorkspace: SaveActiveWorkspace(false); return true;
    case kSaveWorkspaceAs: SaveActiveWorkspace(true); return true;
    case kOpen:
      m_pWorkspaceList->PlaceAt(100, 50);
      ShowWorkspaceList();
      return true;
    case kOpenWorkspace: {
      if (m_pOpenFile) m_pOpenFile->hide();
      const QPoint cursor = QCursor::pos();
      // screenAt gives null when the cursor lies on no screen, so the primary screen and then a
      // fixed 1024 by 768 area stand in.
      QScreen* screen = QGuiApplication::screenAt(cursor);
      if (!screen) screen = QGuiApplication::primaryScreen();
      const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);
      // QRect::right() is the last column inside the rectangle, so one is added to get the edge. A
      // 1920 wide screen that starts at x 1920 has right() 3839 and passes 3840: these are desktop
      // coordinates, not a width.
      const framecmd::CPopupPoint at =
          framecmd::WorkspaceListPoint(cursor.x(), cursor.y(), area.right() + 1, area.bottom() + 1);
      m_pWorkspaceList->PlaceAt(at.x, at.y);
      ShowWorkspaceList();
      return true;
    }
    case kNewWorkspace: OnNewWorkspace(); return true;
    case kHideChartScrollBar:
      m_bHideChartScrollBars = m_bHideChartScrollBars ? 0 : 1;
      // Only the tree in front is repainted at once; other code learns of the new state through
      // GetHideChartScrollBars.
      if (CCorvantiFrame* child = ActiveChildFrame())
        if (CSplitExWnd* tree = child->GetCurrentTree()) tree->update();
      return true;
    case kDualMonitor:
      m_bDualMonitor = m_bDualMonitor ? 0 : 1;
      if (m_bDualMonitor)
        showMaximized();
      else
        showNormal();
      return true;
    case 11106:
    case 11107:
    case 11108: return true;  // the main bar's options have no effect
    default: return false;
  }
}

bool CMainFrame::IsFullPageActive() const { return ActiveFullPage(ActiveChildFrame()) != nullptr; }

void CMainFrame::ShowWorkspaceList() {
  // The list is filled on each showing, not kept from the last one. Callers that want a certain
  // place call PlaceAt before this.
  m_pWorkspaceList->Fill(ResText(kWorkspaceListTitle), "wsp");
  m_pWorkspaceList->Show(true);
}

void CMainFrame::OnNewWorkspace() {
  // The old frame is held by a QPointer because the question, the save and the making of the new
  // document may let it be destroyed; it is tested again before it is closed.
  QPointer<CCorvantiFrame> old = ActiveChildFrame();
  bool closeOld = false;
  if (old) {
    closeOld = GetPromptService().AskYesNo(this, windowTitle(),
                                           QStringLiteral("The current workspace is open.\n Do you want to close it?"));
    // A workspace that could not be saved stays open: closing it would
    // lose what the save could not keep.
    if (closeOld && AppSettings().m_bSaveWorkspace && !SaveActiveWorkspace(false)) {
      closeOld = false;
      SetStatusText("The workspace could not be saved, so it stays open");
    }
  }
  // The new document is made while the old one is still open, so a failure here returns with the
  // user's workspace untouched, even if the answer was to close it.
  CWorkspaceWindows windows(m_pMdiArea, &PageHost());
  CCorvantiFrame* made = windows.NewDocument() ? windows.GetFrame() : nullptr;
  if (!made) {
    SetStatusText("A new workspace could not be made");
    return;
  }
  if (auto* sub = qobject_cast<QMdiSubWindow*>(made->parentWidget())) {
    m_pMdiArea->setActiveSubWindow(sub);
    sub->showNormal();
    sub->showMaximized();
  }
  if (!closeOld || !old) return;
  // Saved just now (or not to be saved): closing does not save it again.
  old->SetSaveOnClose(false);
  // The surrounding sub window is closed when there is one, so that no empty shell stays in the
  // document area; a frame outside such a window is closed directly.
  if (auto* sub = qobject_cast<QMdiSubWindow*>(old->parentWidget()))
    sub->close();
  else
    old->close();
}

CCorvantiFrame* CMainFrame::ActiveChildFrame() const {
  QMdiSubWindow* sub = m_pMdiArea->activeSubWindow();
  if (!sub) sub = m_pMdiArea->currentSubWindow();
  // The cast also gives null when the sub window holds some other kind of widget, so callers must
  // test the result even while a document window is open.
  return sub ? qobject_cast<CCorvantiFrame*>(sub->widget()) : nullptr;
}

// ---- picture of the page ----

CMailScreenshot* CMainFrame::MailScreenshot() {
  // The active child frame's active view and the name of its tab.
  class CFramePictureSource : public IMailPictureSource {
   public:
    // Keeps the frame and not a view: each call asks for the active child again, so one mailer
    // serves whichever page is in front when the command runs.
    explicit CFramePictureSource(CMainFrame& frame) : m_frame(frame) {}
    QWidget* ActiveView() override {
      CCorvantiFrame* child = m_frame.ActiveChildFrame();
      return child ? child->GetActiveView() : nullptr;
    }
    std::string TabName() override {
      CCorvantiFrame* child = m_frame.ActiveChildFrame();
      if (!child) return {};
      const int tab = child->GetCurrentTab();
      // A negative tab index means no current tab and gives an empty name, as does a missing
      // child.
      return tab >= 0 ? child->GetTabName(tab) : std::string();
    }

   private:
    CMainFrame& m_frame;
  };
  // Made on first use and kept for later calls.
  if (!m_pMailScreenshot) m_pMailScreenshot = new CMailScreenshot(this, std::make_unique<CFramePictureSource>(*this));
  return m_pMailScreenshot;
}

void CMainFrame::OnMailScreenshotCommand() { MailScreenshot()->OnMailScreenshotCommand(); }

// ---- favourites ----

void CMainFrame::RebuildFavouritesBar() {
  m_pFavouritesBar->clear();
  // The bar shows no more favourites than there are command ids between kFavouriteFirst and
  // kFavouriteLast. Further entries stay in m_favourites without a button, and no button's id can
  // run into another command's range.
  const size_t count = std::min<size_t>(m_favourites.size(), framecmd::kFavouriteLast - framecmd::kFavouriteFirst + 1);
  for (size_t i = 0; i < count; ++i) {
    const std::string& path = m_favourites[i];
    const int image = framecmd::FavouriteImage(path);
    QAction* button = m_pFavouritesBar->addAction(UiText(path));
    button->setToolTip(UiText(path.substr(0, 80)));
    button->setProperty(CCVToolBar::kImageProperty, image);
    button->setIcon(FavouriteGlyph(image));
    // A file with no suffix leaves its button blank: no command to run.
    if (image >= 0)
      button->setProperty(CCVToolBar::kCommandProperty, framecmd::kFavouriteFirst + static_cast<int>(i));
    else
      button->setEnabled(false);
  }
  // The edit button is added after the favourites on every rebuild, since clear() took it away
  // too; it is there even when the list is empty.
  QAction* edit = m_pFavouritesBar->addAction(CommandIcon(framecmd::kUpdateProperty), QString());
  edit->setProperty(CCVToolBar::kCommandProperty, static_cast<int>(framecmd::kUpdateProperty));
  ApplyCommandTexts(*edit, framecmd::kUpdateProperty, CommandPlace::kToolBar);
  edit->setProperty(CCVToolBar::kImageProperty, 6);
}

void CMainFrame::RefreshFavouritesBar() {
  RebuildFavouritesBar();
  m_pFavouritesBar->setVisible(m_bFavouritesBarShown);
}

void CMainFrame::OnUpdateViewPages(const std::function<int(QDialog&)>& run) {
  // The sheet works on m_favourites itself, and the buttons are rebuilt only when it returns true.
  // Button ids are positions in this list, so a changed list needs a rebuild or a click would open
  // the wrong entry.
  if (RunFavouritesSheet(this, m_favourites, run)) RebuildFavouritesBar();
  m_pFavouritesBar->setVisible(m_bFavouritesBarShown);
}

void CMainFrame::OnFavouriteCommand(int command) {
  CCorvantiFrame* child = ActiveChildFrame();
  // Turns the id back into a list position and checks it against the present size, so an id beyond
  // the end of the list opens nothing.
  const auto index = framecmd::FavouriteIndex(command, m_favourites.size());
  if (!child || !index) return;
  const std::string path = m_favourites[*index];
  bool opened = false;
  // A tab file is loaded by the child as a tab; any other suffix is opened as a page, and the
  // current tab is then named after its full path.
  if (framecmd::FavouriteSuffix(path) == "tab") {
    opened = child->LoadTabFile(path);
  } else {
    // The list holds the full paths the user chose for it.
    opened = child->OpenPageFile(path, std::string(), EPageName::kChosen);
    if (opened && child->GetCurrentTab() >= 0) child->SetTabName(child->GetCurrentTab(), path);
  }
  if (!opened) {
    SetStatusText("Cannot open " + path);
    return;
  }
  // A page must not stay under the empty tab's name: the tab takes the file's.
  const int now = child->GetCurrentTab();
  // Only a tab still called EMPTY or by the frame's placeholder is renamed, so a name the file
  // brought along is kept. For a path ending in "rates.tab" the new name is "rates".
  if (now >= 0 && (child->GetTabName(now) == kEmptyTabName || child->GetTabName(now) == child->GetPlaceholderName()))
    child->SetTabName(now, std::filesystem::path(path).stem().string());
}

bool CMainFrame::SaveActiveWorkspace(bool askName) {
  CCorvantiFrame* child = ActiveChildFrame();
  CCorvantiDoc* doc = child ? child->GetDocument() : nullptr;
  if (!doc) return false;
  std::string path = child->GetWorkspacePath();
  // SaveWorkspace can change the path, for instance when a name is asked for, so the path is
  // tested and stored only after the call. An empty one counts as not saved, and the child then
  // keeps its old path.
  if (!doc->SaveWorkspace(path, askName) || path.empty()) return false;
  child->SetWorkspacePath(path);
  return true;
}

// ---- web pages ----

namespace {

// Shared by the three page commands; `what` only fills in the status message. An address that
// fails the check never reaches the services.
void OpenWebAddress(CMainFrame& frame, const std::string& address, IMainFrameServices& services, const char* what) {
  if (!framecmd::IsWebAddress(address)) {
    frame.SetStatusText(std::string("The ") + what + " page is not available");
    return;
  }
  // StrictMode makes a malformed address invalid instead of repairing it, and && then keeps it
  // from being opened.
  const QUrl url(UiText(address), QUrl::StrictMode);
  const bool ok = url.isValid() && services.OpenUrl(url);
  if (!ok) frame.SetStatusText(std::string("The ") + what + " page could not be opened");
}

}  // namespace

void CMainFrame::OnHelpCommand() { OpenWebAddress(*this, m_webAddresses.help, m_services, "help"); }
void CMainFrame::OnAnnouncementCommand() {
  OpenWebAddress(*this, m_webAddresses.announcement, m_services, "announcement");
}
void CMainFrame::OnNewsInBrowserCommand() { OpenWebAddress(*this, m_webAddresses.news, m_services, "news"); }

void CMainFrame::SetStatusText(const std::string& text) {
  // Without pane 0, the text goes to the status bar's own message area instead of being lost.
  if (m_panes[0])
    m_panes[0]->setText(UiText(text));
  else
    statusBar()->showMessage(UiText(text));
}

// ---- bars and full screen ----

void CMainFrame::OnShowToolbar(int command) {
  const int band = framecmd::ToolbarBandForCommand(command);
  CCVToolBar* bar = band >= 0 ? m_rebar.GetBand(band) : nullptr;
  if (!bar) return;
  m_rebar.ShowBand(band, bar->isVisible());
}

void CMainFrame::OnFullScreen() {
  m_bFullScreen = !m_bFullScreen;
  if (m_bFullScreen) {
    // Remember exactly which bars were showing, so leaving restores a
    // hidden ticker bar as hidden.
    m_hiddenForFullScreen.clear();
    // Some of these pointers can be null, as GetBand may have no bar for a band; the loop below
    // skips them. Only bars hidden here enter the list, and leaving full screen shows exactly
    // those.
    std::vector<QWidget*> bars{statusBar(), m_pTickerBar, m_pFavouritesBar};
    for (int band = 0; band < kBandCount; ++band) bars.push_back(m_rebar.GetBand(band));
    for (QWidget* bar : bars)
      if (bar && bar->isVisible()) {
        m_hiddenForFullScreen.push_back(bar);
        bar->hide();
      }
    // The place must be taken before showFullScreen(), or the full screen geometry would be what
    // is restored later.
    m_savedGeometry = SaveWindowPlace(*this);
    showFullScreen();
  } else {
    // The window leaves the full screen state first, and only then gets its saved place; the bars
    // come back last.
    showNormal();
    if (!m_savedGeometry.isEmpty()) RestoreWindowPlace(*this, m_savedGeometry);
    for (QWidget* bar : m_hiddenForFullScreen) bar->show();
    m_hiddenForFullScreen.clear();
  }
}

void CMainFrame::OnOpenInfoPage(int controlId, int index) {
  // The permission stays set until the next right click: other bars allow the rebar's context
  // menu, while the Fullpage bar turns it off because its right click opens market pages.
  if (controlId != framecmd::kFullpageBarId) {
    m_rebar.SetContextMenuAllowed(true);
    return;
  }
  m_rebar.SetContextMenuAllowed(false);
  const auto market = framecmd::FullpageMarketCode(index);
  if (!market) return;
  // The registry is asked first, so the popup is not requested for a class that cannot be made.
  // The place is the cursor in frame coordinates, moved 20 right and 30 down: a click at (300,
  // 200) gives (320, 230).
  if (!CViewClassRegistry::Instance().IsRegistered(kFullpageViewClass) ||
      !m_services.OpenInfoPage(kFullpageViewClass, "fpg", *market, mapFromGlobal(QCursor::pos()) + QPoint(20, 30)))
    SetStatusText("Full pages are not available");
}

// ---- receiving display ----

void CMainFrame::BeginReceiving(const void* view) {
  // With the status bar hidden, Begin is not called at all, so that view is not counted as
  // receiving even if the bar is shown later.
  if (!statusBar()->isVisible() || !m_receiving.Begin(view)) return;
  if (!m_pProgress) {
    m_pProgress = new QProgressBar(statusBar());
    // The range may have grown through AddProgressRange before the bar existed, so it is read from
    // the receiving state rather than started afresh.
    m_pProgress->setRange(0, m_receiving.Range());
    m_pProgress->setFixedWidth(200);
    statusBar()->addPermanentWidget(m_pProgress);
    SetStatusText(" Waiting for Data   ");
  }
}

void CMainFrame::EndReceiving(const void* view) {
  // End runs before the bar is tested, so the view is signed off even when no progress bar was
  // made. The bar stays until End returns true.
  if (!m_receiving.End(view) || !m_pProgress) return;
  delete m_pProgress;
  m_pProgress = nullptr;
  SetStatusText("For Help, press F1");
}

bool CMainFrame::IsReceiving() const { return m_pProgress != nullptr; }

void CMainFrame::AddProgressRange(int32_t n) {
  // The total is kept in m_receiving even while there is no bar, so a bar made later starts with
  // it.
  const int32_t range = m_receiving.AddRange(n);
  if (m_pProgress) m_pProgress->setRange(0, range);
}

void CMainFrame::StepProgress() {
  if (!m_pProgress) return;
  // Steps of ten, as the range grows by ten for each block asked for.
  constexpr int kStep = 10;
  // A fresh QProgressBar holds a value one below its minimum, here -1. The first step therefore
  // goes straight to 10, not 9. With a range of 30 the values run 10, 20, 30, and then 0, since 40
  // would pass the maximum.
  const int next = m_pProgress->value() < m_pProgress->minimum() ? kStep : m_pProgress->value() + kStep;
  m_pProgress->setValue(next > m_pProgress->maximum() ? m_pProgress->minimum() : next);
}
