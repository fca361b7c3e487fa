#include "app/ui/program.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QPoint>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QMenu>
#include <QtWidgets/QToolBar>
#include <algorithm>
#include <utility>

#include "app/ui/chart_wiring.h"
#include "app/ui/file_reloads.h"
#include "app/ui/frame_services.h"
#include "app/ui/fullpage_wiring.h"
#include "app/ui/install/install_steps.h"
#include "app/ui/intra_sheets.h"
#include "app/ui/intraday_wiring.h"
#include "app/ui/marquee_wiring.h"
#include "app/ui/monitor_wiring.h"
#include "app/ui/news_wiring.h"
#include "app/ui/page_views.h"
#include "app/ui/portfolio_wiring.h"
#include "app/ui/program_frame.h"
#include "app/ui/quick_wiring.h"
#include "app/ui/signal_wiring.h"
#include "app/ui/study_wiring.h"
#include "chart/chart_context_menu.h"
#include "chart/chart_intraday.h"
#include "chart/chart_live.h"
#include "chart/chart_study.h"
#include "chart/chart_view_input.h"
#include "chart/chart_view_layout.h"
#include "chart/ui/chart_data_wnd_ui.h"
#include "chart/ui/chart_print_ui.h"
#include "chart/ui/chart_view_wnd.h"
#include "chart/ui/chart_viewer_wnd.h"
#include "charttools/ui/chart_print_dlg.h"
#include "charttools/ui/chart_sheet.h"
#include "charttools/ui/spread_chart_ui.h"
#include "formula/tech_library.h"
#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "pages/browser/ui/browser_view.h"
#include "pages/filter/ui/filter_view.h"
#include "pages/forex/ui/forex_view.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "pages/intraday/ui/intraday_view.h"
#include "pages/intraday/ui/today_trades_wnd.h"
#include "pages/marquee/ui/marquee_bar.h"
#include "pages/minder/ui/minder_view.h"
#include "pages/monitor/ui/future_view.h"
#include "pages/monitor/ui/monitor_view.h"
#include "pages/option/ui/option_view.h"
#include "pages/search/ui/search_sheet.h"
#include "platform/files.h"
#include "platform/hook_fields.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/general_page_data.h"
#include "settings/keyring/keyring_secret_store.h"
#include "shell/export/export_link.h"
#include "shell/ui/app.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/doc/workspace_windows.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/grid/grid_model.h"
#include "shell/ui/grid/grid_widget.h"
#include "shell/ui/links/link_host.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/popup/open_file_wnd.h"
#include "shell/ui/quick/quick_bar.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/corvanti_view_message.h"
#include "shell/ui/view/print_job.h"
#include "shell/ui/view/view_host.h"
#include "shell/ui/view/view_registry.h"
#include "store/common/run_state.h"
#include "studies/framework/study_commands.h"
#include "studies/framework/ui/study_sheet.h"
#include "studies/indicators/study_factory.h"

namespace {

// The child frame that holds a view (null for a view outside any frame).
CCorvantiFrame* FrameOfView(const QWidget* view) {
  for (QWidget* up = view ? view->parentWidget() : nullptr; up; up = up->parentWidget())
    if (auto* frame = qobject_cast<CCorvantiFrame*>(up)) return frame;
  return nullptr;
}

bool IsOnline(CMainFrame* frame) { return frame && frame->Logic().IsOnline(); }

// A page command a view does not handle itself: the main frame's own
// commands first, then the active child frame's page commands.
void RunFrameCommand(CMainFrame* frame, int command) {
  if (!frame || frame->OnCommand(command)) return;
  if (CCorvantiFrame* child = frame->ActiveChildFrame()) child->OnCommand(command);
}

void AddFavourite(CMainFrame* frame, const std::string& path) {
  if (!frame || path.empty()) return;
  std::vector<std::string> favourites = frame->GetFavourites();
  if (std::find(favourites.begin(), favourites.end(), path) != favourites.end()) return;
  favourites.push_back(path);
  frame->SetFavourites(std::move(favourites));
  frame->RebuildFavouritesBar();
}

// The company profile page's address, a symbol code appended to it; the
// registry value replaces it.
constexpr const char* kCompanyProfileSection = "General";
constexpr const char* kCompanyProfileName = "Company Profile Page";
constexpr const char* kDefaultCompanyProfilePage = "https://www.exchange.example/company-profile?code=";

void ForgetProgramDialogFolders() { ForgetDialogFolders(QFile::decodeName(GetProgramFolder().string().c_str())); }

// What the views ask of the program: the main frame, the child frame that
// holds them and the session. Menus, the print dialog, tab titles, message
// views and web pages keep the views' own answers.
class CProgramViewHost : public CNullViewHost {
 public:
  explicit CProgramViewHost(const CProgramFrameRef& frame) : m_frame(frame) {}
  void ForgetDialogFolders() override { ForgetProgramDialogFolders(); }
  void AddFavourite(const std::string& path) override { ::AddFavourite(m_frame.Get(), path); }
  void SetQuickBarSymbol(const std::string& symbol) override {
    if (CMainFrame* frame = m_frame.Get()) frame->SetQuickBarSymbol(symbol);
  }
  void RunFrameCommand(int command) override { ::RunFrameCommand(m_frame.Get(), command); }
  QWidget* ActiveTabWindow(const CCorvantiView& view) override {
    CCorvantiFrame* frame = FrameOfView(&view);
    return frame ? frame->GetCurrentTree() : nullptr;
  }
  std::optional<bool> IsTabSingleUnsplit(const CCorvantiView& view) override {
    CCorvantiFrame* frame = FrameOfView(&view);
    return frame && IsSinglePaneSplitter(frame->GetCurrentTree());
  }
  void ShowGadgetBar(const CCorvantiView& view, bool show) override {
    if (CCorvantiFrame* frame = FrameOfView(&view)) {
      frame->SetEditMode(show);
      frame->ShowDrawToolBar(show);
    }
  }
  void AddRecentTab(const CCorvantiView& view, QWidget* tabWindow) override {
    CCorvantiFrame* frame = FrameOfView(&view);
    if (auto* tree = qobject_cast<CSplitExWnd*>(tabWindow); frame && tree) frame->TouchRecentTab(tree, false);
  }
  void ActivateView(CCorvantiView& view) override {
    if (CCorvantiFrame* frame = FrameOfView(&view)) frame->SetActiveView(&view);
  }
  bool IsConnected() override { return IsOnline(m_frame.Get()); }
  // The company background text: asked of the session, kept by the
  // connection as the one pending text until the next request empties it.
  void RequestCompanyBackground(char kind, const std::string& symbol) override {
    if (CQuoteClient* client = AreDataManagersReady() ? GetQuoteClient() : nullptr) client->SendRQRC(0, kind, symbol);
  }
  std::string PendingBackgroundText() override { return GetSymbolTextReply(); }
  void ClearBackgroundText() override {
    if (CDataServices* services = GetDataServices()) services->SetSymbolTextReply(std::string());
  }
  std::string CompanyProfileBase() override {
    return GetRegistry().GetString(kCompanyProfileSection, kCompanyProfileName, kDefaultCompanyProfilePage);
  }

 private:
  const CProgramFrameRef& m_frame;
};

// A chart's commands that reach pages of other kinds: the monitor page that
// opened it and the trade-signal systems' dialog.
class CProgramChartRelatedPages final : public IChartRelatedPages {
 public:
  bool RelatedMonitor(CChartViewWnd& wnd, int command) override { return RunChartRelatedMonitor(wnd, command); }
  void EditSignalParams(CChartViewWnd& wnd, const void* selected) override { EditChartSignalParams(wnd, selected); }
};

// A chart page as the program makes it: tied to the program's `parts`, with
// the study menu and maker of the installed studies and the program's
// handler of the commands the window leaves.
CCorvantiView* WireChartPage(CChartViewWnd* wnd, IViewHost& viewHost, IChartWindowCommands& commands,
                             const CChartWindowParts& parts) {
  wnd->SetViewHost(viewHost);
  wnd->SetCommandHandler(&commands);
  wnd->SetStudyMaker(&IndicatorStudyMaker());
  WireChartView(*wnd, parts);
  std::vector<CChartMenuItem> studies;
  for (auto& [command, name] : GetStudyMenuCommands()) studies.push_back({command, std::move(name)});
  wnd->SetStudyMenu(std::move(studies));
  return wnd;
}

// The chart's "Property" command (11101) shows its property sheet; every
// other chart command goes on to the next handler (the studies').
class CChartPropertyCommand final : public IChartWindowCommands {
 public:
  CChartPropertyCommand(IChartSheetSpreadHost& spread, IChartWindowCommands* next) : m_spread(spread), m_next(next) {}
  bool RunWindowCommand(CChartViewWnd& wnd, int command) override {
    if (command == kCmdChartProperties) {
      RunChartPropertySheet(wnd.GetChart(), &wnd, m_spread);
      return true;
    }
    return m_next && m_next->RunWindowCommand(wnd, command);
  }

 private:
  IChartSheetSpreadHost& m_spread;
  IChartWindowCommands* m_next;
};

// The main frame over the program's services, with the parts that live in
// it. The program links' sockets go into the folder the composition was
// given for the single-instance socket, else into the user's runtime folder.
std::unique_ptr<CMainFrameHost> MakeMainFrame(CProgramFrameServices& services, const std::string& linkRuntimeFolder,
                                              CProgramFrameRef& made) {
  auto frame = std::make_unique<CMainFrame>(services);
  made.Set(frame.get());
  InstallFrameParts(*frame);
  WireQuickBar(*frame);
  CreateTodayTradesWindow(*frame);
  services.SetMarquee(WireMarquee(*frame));
  // The export window and the spreadsheet link service live with the frame.
  CreateLinkServices(*frame, linkRuntimeFolder);
  return frame;
}

// The application's steps as this program takes them.
class CProgramAppHost : public CProgramInstallSteps {
 public:
  // `views` and `frame` outlive the host.
  CProgramAppHost(bool desktopKeyring, std::string linkRuntimeFolder, IPageViewOps& views, IViewHost& viewHost,
                  CProgramFrameRef& frame)
      : m_desktopKeyring(desktopKeyring),
        m_linkRuntimeFolder(std::move(linkRuntimeFolder)),
        m_views(views),
        m_viewHost(viewHost),
        m_frame(frame) {}
  // One main window per program: its services outlive it.
  std::unique_ptr<CMainFrameHost> MakeMainFrame(CCorvantiApp& app) override {
    if (!m_frameServices) m_frameServices = std::make_unique<CProgramFrameServices>(app, m_views, m_viewHost);
    return ::MakeMainFrame(*m_frameServices, m_linkRuntimeFolder, m_frame);
  }
  void InstallSecretStore() override {
    if (m_desktopKeyring) InstallDesktopKeyring();
  }
  void LoadFormulaLibrary() override { InitializeTechnique(nullptr); }
  void SaveFormulaLibrary() override { SaveTechniqueLibrary(); }
  bool LoadWorkspace(CCorvantiApp& app, const std::string& name) override { return app.LoadWorkspace(name); }
  std::string SaveWorkspaces() override { return SaveAllWorkspaces(); }

 private:
  bool m_desktopKeyring;
  std::string m_linkRuntimeFolder;
  IPageViewOps& m_views;
  IViewHost& m_viewHost;
  CProgramFrameRef& m_frame;
  std::unique_ptr<CProgramFrameServices> m_frameServices;
};

}  // namespace

// Everything the composition installed: the view classes, which make
// views that ask the program's views' host, and the parts behind them.
class CProgramParts {
 public:
  CProgramParts() = default;
  ~CProgramParts() {
    m_intradayClass.reset();
    m_optionClass.reset();
    m_newsPages.reset();
    m_futureClass.reset();
    m_forexClass.reset();
    m_minderClass.reset();
    m_filterClass.reset();
    m_browserClass.reset();
    m_portfolioPages.reset();
    m_fullPages.reset();
    m_monitorClass.reset();
    m_viewerClass.reset();
    m_chartClass.reset();
    m_messageClass.reset();
    m_baseClass.reset();
  }
  CProgramParts(const CProgramParts&) = delete;
  CProgramParts& operator=(const CProgramParts&) = delete;

  IPageViewOps& PageViews() { return *m_pageViews; }
  CProgramFrameRef& Frame() { return m_frame; }
  // What every view of the program asks of it.
  IViewHost& ViewHost() { return m_viewHost; }
  IViewHost& OwnViewHost() { return m_programViewHost; }
  void OverlayViewHost(IViewHost* overlay) { m_viewHost.SetTarget(overlay ? *overlay : m_programViewHost); }

  void Install() {
    // The view classes, every view asking the program's host. The empty
    // pane and the message list come with the registry; the program's ask it.
    m_baseClass =
        std::make_unique<CScopedViewClass>("CCorvantiView", CScopedViewClass::Make<CCorvantiView>(m_viewHost));
    m_messageClass = std::make_unique<CScopedViewClass>("CCorvantiViewMessage",
                                                        CScopedViewClass::Make<CCorvantiViewMessage>(m_viewHost));
    // The chart page is tied to the main frame as it is made.
    m_chartClass = std::make_unique<CScopedViewClass>("CCorvantiViewChart", [this](QWidget* parent) -> CCorvantiView* {
      return WireChartPage(new CChartViewWnd(parent), m_viewHost, *m_propertyCommand, m_chartParts);
    });
    // The bar-file viewer is a chart page that keeps to the bars it was given.
    m_viewerClass = std::make_unique<CScopedViewClass>(
        CCorvantiViewChartViewer::kClassName, [this](QWidget* parent) -> CCorvantiView* {
          return WireChartPage(new CCorvantiViewChartViewer(parent), m_viewHost, *m_propertyCommand, m_chartParts);
        });
    m_monitorClass =
        std::make_unique<CScopedViewClass>(CCorvantiViewMonitor::kClassName, [this](QWidget* parent) -> CCorvantiView* {
          auto* view = new CCorvantiViewMonitor(parent, m_programMonitorHost.get());
          view->SetViewHost(m_viewHost);
          return view;
        });
    m_intradayClass = std::make_unique<CScopedViewClass>(CCorvantiViewIntraDay::kClassName,
                                                         CScopedViewClass::Make<CCorvantiViewIntraDay>(m_viewHost));
    m_optionClass = std::make_unique<CScopedViewClass>(CCorvantiViewOption::kClassName,
                                                       CScopedViewClass::Make<CCorvantiViewOption>(m_viewHost));
    m_newsPages = std::make_unique<CNewsPageParts>(m_viewHost);
    m_futureClass =
        std::make_unique<CScopedViewClass>(CCorvantiViewFuture::kClassName, [this](QWidget* parent) -> CCorvantiView* {
          auto* view = new CCorvantiViewFuture(parent, m_programMonitorHost.get());
          view->SetViewHost(m_viewHost);
          return view;
        });
    m_forexClass = std::make_unique<CScopedViewClass>(CCorvantiViewForex::kClassName,
                                                      CScopedViewClass::Make<CCorvantiViewForex>(m_viewHost));
    m_minderClass = std::make_unique<CScopedViewClass>(CCorvantiViewMinder::kClassName,
                                                       CScopedViewClass::Make<CCorvantiViewMinder>(m_viewHost));
    m_filterClass = std::make_unique<CScopedViewClass>(CCorvantiViewFilter::kClassName,
                                                       CScopedViewClass::Make<CCorvantiViewFilter>(m_viewHost));
    m_browserClass = std::make_unique<CScopedViewClass>(CCorvantiViewBrowser::kClassName,
                                                        CScopedViewClass::Make<CCorvantiViewBrowser>(m_viewHost));
    m_portfolioPages = std::make_unique<CPortfolioPageParts>(m_viewHost);
    m_fullPages = std::make_unique<CFullPageParts>(m_viewHost, *m_sheets, m_frame, *m_names);
    m_fileReloads = std::make_unique<CProgramFileReloads>(*m_names);
    // The studies: their sheets, the chart's study and chart-type commands,
    // and the indicator classes.
    InstallStudyWindows(ProgramStudySheets());
    m_studyCommands = MakeStudyChartCommands(ProgramStudySheets(), ProgramStudyCommands());
    InstallTradeSignalWindows();
    InstallStudyFactory();
    InstallTradeSignalArchive();
    // The chart's property sheets.
    m_spread = MakeChartSheetSpreadHost();
    m_propertyCommand = std::make_unique<CChartPropertyCommand>(*m_spread, m_studyCommands.get());
    m_pageViews = std::make_unique<CProgramPageViews>(*m_spread, m_frame);
    m_programMonitorHost = MakeProgramMonitorHost(m_frame, *m_sheets);
  }

 private:
  // Declared first: the hosts below keep a reference to it.
  CProgramFrameRef m_frame;
  CProgramViewHost m_programViewHost{m_frame};
  // What the views hold: the program's host, or a test's answers over it.
  CViewHostRelay m_viewHost{m_programViewHost};
  // The broker and symbol names the full pages show, read from the
  // program folder as the parts are made and kept current by the reloads.
  std::unique_ptr<CProgramNameTables> m_names = std::make_unique<CProgramNameTables>();
  // What the intraday sheets of charts, monitor and full pages ask.
  std::unique_ptr<IIntraSheetHost> m_sheets = MakeProgramIntraSheetHost(m_frame);
  // What the monitor and futures pages ask of the program.
  std::unique_ptr<CCorvantiViewMonitor::IHost> m_programMonitorHost;
  // What the chart sheets' spread mode asks of the spread formulas.
  std::unique_ptr<IChartSheetSpreadHost> m_spread;
  // The chart windows' handler of the commands they leave: the property
  // sheet, then the studies' chart-type and insert-study commands.
  std::unique_ptr<IChartWindowCommands> m_studyCommands;
  std::unique_ptr<CChartPropertyCommand> m_propertyCommand;
  std::unique_ptr<IChartPrintUi> m_chartPrintUi = MakeProgramChartPrintUi();
  CProgramChartRelatedPages m_chartRelated;
  std::unique_ptr<CChartFormulaLibrary> m_formulas = MakeProgramFormulaLibrary(ProgramStudyCommands());
  // What every chart window of the program is handed.
  const CChartWindowParts m_chartParts{m_frame,        *m_chartPrintUi,      *m_sheets,
                                       m_chartRelated, ProgramStudySheets(), *m_formulas};
  // What the child frames' pages ask of pages of other kinds.
  std::unique_ptr<CProgramPageViews> m_pageViews;
  std::unique_ptr<CScopedViewClass> m_baseClass;
  std::unique_ptr<CScopedViewClass> m_messageClass;
  std::unique_ptr<CScopedViewClass> m_chartClass;
  std::unique_ptr<CScopedViewClass> m_viewerClass;
  std::unique_ptr<CScopedViewClass> m_monitorClass;
  std::unique_ptr<CScopedViewClass> m_intradayClass;
  std::unique_ptr<CScopedViewClass> m_optionClass;
  std::unique_ptr<CNewsPageParts> m_newsPages;
  std::unique_ptr<CScopedViewClass> m_futureClass;
  std::unique_ptr<CScopedViewClass> m_forexClass;
  std::unique_ptr<CScopedViewClass> m_minderClass;
  std::unique_ptr<CScopedViewClass> m_filterClass;
  std::unique_ptr<CScopedViewClass> m_browserClass;
  std::unique_ptr<CPortfolioPageParts> m_portfolioPages;
  std::unique_ptr<CFullPageParts> m_fullPages;
  std::unique_ptr<CProgramFileReloads> m_fileReloads;
};

CComposedProgram::CComposedProgram() = default;

CComposedProgram::~CComposedProgram() {
  // The application (and with it every window) goes before the parts its
  // views ask; the windows it let go (a floating window closes with a
  // deferred delete) go with it.
  m_app.reset();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  m_parts.reset();
}

IViewHost& CComposedProgram::ViewHost() { return m_parts->OwnViewHost(); }

void CComposedProgram::OverlayViewHost(IViewHost* overlay) { m_parts->OverlayViewHost(overlay); }

CMainFrame* CComposedProgram::MainFrame() const {
  CMainFrameHost* host = m_app ? m_app->GetMainFrame() : nullptr;
  return host ? qobject_cast<CMainFrame*>(host->Window()) : nullptr;
}

std::vector<std::string> CComposedProgram::UnsetHooks() const {
  std::vector<std::string> out;
  // The grids of a monitor page as the program makes it: an edit a grid
  // takes without its page's check is named once.
  std::unique_ptr<CCorvantiView> monitor(CViewClassRegistry::Instance().Create("CCorvantiViewMonitor", nullptr));
  if (monitor) {
    for (CGridWidget* grid : monitor->findChildren<CGridWidget*>())
      if (!grid->Model().validateEdit) {
        out.emplace_back("CGridTableModel::validateEdit");
        break;
      }
  }
  // The today's-trades window's close box asks the full page showing it.
  if (CMainFrame* frame = MainFrame())
    if (auto* trades = frame->findChild<CTodayTradesWnd*>(); trades && !trades->HasOwnerHide())
      out.emplace_back("CTodayTradesWnd::ownerHide");
  std::sort(out.begin(), out.end());
  return out;
}

std::unique_ptr<CComposedProgram> ComposeProgram(CProgramOptions options) {
  std::unique_ptr<CComposedProgram> program(new CComposedProgram());
  program->m_parts = std::make_unique<CProgramParts>();
  program->m_parts->Install();

  program->m_appHost = std::make_unique<CProgramAppHost>(options.desktopKeyring, options.runtimeFolder.toStdString(),
                                                         program->m_parts->PageViews(), program->m_parts->ViewHost(),
                                                         program->m_parts->Frame());
  program->m_app = std::make_unique<CCorvantiApp>(*program->m_appHost);
  if (!options.runtimeFolder.isEmpty()) program->m_app->SetRuntimeFolder(options.runtimeFolder);
  program->m_app->SetShowSplash(options.showSplash);
  return program;
}
