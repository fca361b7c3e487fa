// The child frame's page commands and split layouts: every way of putting a
// page on the screen ends in the frame's creation operations.
#include <QtCore/QFile>
#include <QtGui/QCursor>
#include <QtGui/QDesktopServices>
#include <QtGui/QGuiApplication>
#include <QtGui/QPixmap>
#include <QtGui/QScreen>
#include <QtWidgets/QTabWidget>
#include <algorithm>
#include <cctype>
#include <exception>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/archive.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/app_strings.h"
#include "shell/frame/page_captions.h"
#include "shell/frame/page_commands.h"
#include "shell/frame/page_kinds.h"
#include "shell/frame/page_layouts.h"
#include "shell/text_helpers.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/frame/frame_page_host.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "shell/view/page_file.h"
#include "shell/view/view_class_name.h"

namespace {

// Class names serve two purposes: asking the view registry whether a class can be created, and
// recognising an existing view through ClassOf. Apart from ActivateViewOfClass, the class
// comparisons in these functions are case-sensitive, so the spelling must match
// GetRunTimeClassName exactly.
constexpr const char* kBaseView = "CCorvantiView";
constexpr const char* kChartView = "CCorvantiViewChart";
constexpr const char* kChartViewer = "CCorvantiViewChartViewer";
constexpr const char* kFullPageView = "CCorvantiViewFullpage";
constexpr const char* kMonitorView = "CCorvantiViewMonitor";
constexpr const char* kOptionView = "CCorvantiViewOption";
constexpr const char* kPortfolioView = "CCorvantiViewPortfolio";
constexpr const char* kFilterView = "CCorvantiViewFilter";

// Returning std::string makes == against the const char* constants compare the text and not the
// pointers.
std::string ClassOf(const CCorvantiView* view) { return view->GetRunTimeClassName(); }

// The first view of a tree, in the frame's walk order, that `match` accepts.
CCorvantiView* FindView(CSplitExWnd* tree, const std::function<bool(CCorvantiView*)>& match) {
  std::vector<CCorvantiView*> views;
  CCorvantiFrame::CollectViews(tree, views);
  const auto found = std::find_if(views.begin(), views.end(), match);
  return found != views.end() ? *found : nullptr;
}

// The views are collected before the first visit, so the walk does not depend on what a visit does
// to the tree. The list holds plain pointers, however, so a visit must not delete a view that
// comes later in it.
void ForEachView(CSplitExWnd* tree, const std::function<void(CCorvantiView*)>& visit) {
  std::vector<CCorvantiView*> views;
  CCorvantiFrame::CollectViews(tree, views);
  for (CCorvantiView* view : views) visit(view);
}

std::string PageFileName(const CCorvantiView* view) { return PageFileTabName(view->GetFilePath()); }

// A file the program reads: the bytes of the path as the file system has them.
std::string LocalPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::string UpperTrimmed(std::string_view text) {
  std::string result(TrimRight(text));
  // The detour through unsigned char is needed because std::toupper is undefined for negative
  // values, which bytes above 127 give where char is signed.
  for (char& c : result) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return result;
}

// The page kind word a page file begins with (little-endian); -1 when the
// file is too short to hold one.
int ReadPageKind(const std::string& bytes) {
  if (bytes.size() < 2) return -1;
  // Bytes 0x05 0x01 give 0x05 | (0x01 << 8) = 261. The unsigned casts keep a byte such as 0xFF
  // from being sign-extended and filling the upper bits.
  return static_cast<int>(static_cast<uint8_t>(bytes[0]) | (static_cast<uint8_t>(bytes[1]) << 8));
}

// Reads the view from the bytes through its Serialize; false for any
// archive or other failure of the reading.
bool SerializeFrom(CCorvantiView* view, const std::string& bytes, size_t offset) {
  // Each call builds its own archive, so the same bytes can be read again into another view. On
  // false the view may be half read, and the caller has to discard or replace it.
  try {
    CArchive ar(bytes);
    ar.Skip(offset);
    view->Serialize(ar);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

QString AskOpenFile(QWidget* parent, const QString& title, const QString& filters, const QString& folder,
                    const QString& defaultSuffix) {
  CFileQuestion question;
  question.kind = CFileQuestion::kOpen;
  question.caption = title;
  question.folder = folder;
  // The filters come as one string with a newline between entries; empty entries are dropped, so
  // "A\n\nB" gives two filters.
  question.filters = filters.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
  question.defaultSuffix = defaultSuffix;
  const QStringList chosen = GetPromptService().AskFiles(parent, question);
  // An empty string means that nothing was chosen. If several files come back, the first one
  // counts.
  return chosen.isEmpty() ? QString() : chosen.front();
}

std::string CNullPageViewOps::ChartSeriesSymbol(CCorvantiView* chart) { return chart->GetSymbol(); }

bool CNullFramePageHost::OpenUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

IFramePageHost& NullFramePageHost() {
  // The function-local static is created on first use and lives until the program ends, so the
  // reference handed out stays valid for callers that keep it.
  static CNullFramePageHost host;
  return host;
}

// Tries the frame that holds the widget, then the frame of the view's document, and finally the
// shared null host, so callers get a usable reference and need no null check.
IFramePageHost& CCorvantiFrame::PageHostOf(const QWidget* widget) {
  CCorvantiFrame* frame = Holding(widget);
  // A view read from a workspace file is not in its frame yet, but its
  // document knows the frame.
  if (frame == nullptr)
    if (const auto* view = qobject_cast<const CCorvantiView*>(widget); view != nullptr && view->GetDocument())
      frame = view->GetDocument()->GetFrame();
  return frame != nullptr ? frame->PageHost() : NullFramePageHost();
}

// The tabs as they stood before a page was placed, indexed by their tab position then. QPointer
// turns null when its tree is destroyed, and that is how RemoveCreatedSince tells that a page took
// over a tab.
struct CCorvantiFrame::PageSnapshot {
  std::vector<QPointer<CSplitExWnd>> trees;
  QPointer<CSplitExWnd> currentTree;
  int current = -1;
};

CCorvantiFrame::PageSnapshot CCorvantiFrame::TakePageSnapshot() const {
  PageSnapshot snapshot;
  for (int i = 0; i < GetTabCount(); ++i) snapshot.trees.emplace_back(GetTabTree(i));
  snapshot.current = GetCurrentTab();
  snapshot.currentTree = GetCurrentTree();
  return snapshot;
}

// ---- finding and activating views ----

int CCorvantiFrame::TabIndexOfView(const QWidget* view) const {
  for (const QWidget* up = view; up != nullptr; up = up->parentWidget())
    if (auto* tree = qobject_cast<const CSplitExWnd*>(up))
      for (int i = 0; i < GetTabCount(); ++i)
        if (GetTabTree(i) == tree) return i;
  return -1;
}

// Brings a view to the front in three steps: its tab, its pane within the splitter, then the
// frame's active view. Later calls such as ReplaceActivePaneView work on the active pane, so
// callers use this first to aim them at the right view.
void CCorvantiFrame::ActivatePageView(CCorvantiView* view) {
  if (view == nullptr) return;
  const int tab = TabIndexOfView(view);
  if (tab >= 0 && tab != GetCurrentTab()) SwitchToTab(tab);
  // Only the direct parent is asked, since that splitter is the one whose row and column hold the
  // view, even when it is nested in others.
  if (auto* splitter = qobject_cast<CSplitExWnd*>(view->parentWidget())) {
    int row = 0, column = 0;
    if (splitter->IsChildPane(view, row, column)) splitter->SetActivePane(row, column, view);
  }
  SetActiveView(view);
}

// Has already told the user when it returns false, so a caller simply gives up and should not add
// a message of its own.
bool CCorvantiFrame::EnsureViewClass(const std::string& className) {
  if (CViewClassRegistry::Instance().IsRegistered(className)) return true;
  GetPromptService().ShowMessage(this, UiText(MissingViewClassMessage(className)), EPromptIcon::kWarning);
  return false;
}

bool CCorvantiFrame::EnsureViewClassForCommand(const std::string& className) {
  if (CViewClassRegistry::Instance().IsRegistered(className)) return true;
  // A menu or tool bar choice of a kind this program lacks says so once, in
  // the status bar; without a main frame the message box says it.
  CViewFrameServices* services = GetViewFrameServices();
  if (services == nullptr) return EnsureViewClass(className);
  services->SetStatusText(UiText(MissingViewClassMessage(className)));
  return false;
}

int CCorvantiFrame::GetClassCaption(const std::string& className) {
  RegisterPageStrings();
  return GetPageClassCaptionId(className);
}

// A kind without a class returns null silently, while a kind whose class is not registered shows
// the message of EnsureViewClass first.
CCorvantiView* CCorvantiFrame::CreateViewForKind(int kind) {
  const char* className = GetPageKindClass(kind);
  if (className == nullptr || !EnsureViewClass(className)) return nullptr;
  CCorvantiView* view = nullptr;
  return PlaceView(className, nullptr, &view) ? view : nullptr;
}

bool CCorvantiFrame::ActivateViewOfClass(const std::string& className) {
  // Every pane of every nested splitter is searched: a view after a nested
  // splitter in the same tree is found too.
  auto match = [&](CCorvantiView* view) { return EqualNoCase(ClassOf(view), className); };
  // The current tab is searched first so that a match there wins over one in an earlier tab and
  // the user is not moved away needlessly.
  CCorvantiView* found = FindView(GetCurrentTree(), match);
  for (int i = 0; found == nullptr && i < GetTabCount(); ++i) found = FindView(GetTabTree(i), match);
  if (found == nullptr) return false;
  ActivatePageView(found);
  return true;
}

bool CCorvantiFrame::ActivateFilterView() { return ActivateViewOfClass(kFilterView); }

// Looks for a chart that already shows the symbol, compared exactly. In the current tab any pane
// will do, but other tabs count only when they have a single pane, so a chart inside another tab's
// split layout is not brought forward. Returns false without opening anything when there is no
// match.
bool CCorvantiFrame::ActivateViewFor(const std::string& symbol, CCorvantiView* owner) {
  IPageViewOps& views = m_pages.PageViews();
  auto match = [&](CCorvantiView* view) {
    if (ClassOf(view) != kChartView) return false;
    return views.ChartSeriesSymbol(view) == symbol;
  };
  CCorvantiView* found = FindView(GetCurrentTree(), match);
  for (int i = 0; found == nullptr && i < GetTabCount(); ++i)
    if (IsSinglePaneSplitter(GetTabTree(i))) found = FindView(GetTabTree(i), match);
  if (found == nullptr) return false;
  // The link is made before the activation, and only when the caller names an owner; without one,
  // the chart's existing links are not touched here.
  if (owner != nullptr) views.LinkChartWithOwner(found, owner);
  ActivatePageView(found);
  return true;
}

// ---- opening pages for other parts ----

void CCorvantiFrame::AskToConnect() {
  if (m_pages.IsConnected()) return;
  if (GetPromptService().AskYesNo(this, QString(), ResText(IDS_CONNECT_PROMPT))) m_pages.Connect();
}

bool CCorvantiFrame::OpenChart(const std::string& symbol, CCorvantiView* owner, bool insertAfter) {
  if (!EnsureViewClass(kChartView)) return false;
  // With a split layout in front, a single tab is added before the chart is placed, so that the
  // chart does not go into one of the layout's panes.
  if (!IsSinglePane()) AddSingleTab(true);
  CCorvantiView* view = ShowViewOfClass(kChartView, insertAfter);
  if (view == nullptr) return false;
  std::error_code error;
  const auto tpl = ProgramFile("default.tpl");
  // The overload with an error code does not throw; a missing or unreadable template simply gives
  // false and the chart is set up without it.
  const bool useTemplate = tpl && std::filesystem::is_regular_file(*tpl, error);
  m_pages.PageViews().ChartApplySymbol(view, symbol, useTemplate);
  m_pages.SetQuickBarSymbol(symbol);
  m_pages.AddLoadingChart(view);
  if (owner != nullptr) m_pages.PageViews().LinkChartWithOwner(view, owner);
  AskToConnect();
  return true;
}

// Unlike OpenChart, the view is placed before the symbol is known, because the sheet works on an
// existing view. That is why a cancelled sheet has something to undo.
void CCorvantiFrame::NewChart() {
  if (!EnsureViewClassForCommand(kChartView)) return;
  CCorvantiView* view = ShowViewOfClass(kChartView, false);
  if (view == nullptr) return;
  if (!m_pages.PageViews().RunNewChartSheet(*this, view)) {
    // Cancel takes back what the command made: its own tab, or the pane it
    // filled goes back to an empty view.
    if (IsSinglePane()) {
      DeleteCurrentTab();
    } else {
      // ReplaceActivePaneView acts on whichever pane is active, so the new chart must be made
      // active again first or another pane could be emptied.
      ActivatePageView(view);
      ReplaceActivePaneView(kBaseView, nullptr, nullptr);
    }
    return;
  }
  view->setFocus();
  m_pages.AddLoadingChart(view);
  AskToConnect();
}

void CCorvantiFrame::LinkChartsInSplitter(CSplitExWnd* splitter, const std::string& symbol) {
  if (splitter == nullptr) return;
  // Only views of the plain chart class follow the symbol; chart viewers and other pages in the
  // same splitter are left as they are.
  ForEachView(splitter, [&](CCorvantiView* view) {
    if (ClassOf(view) == kChartView) m_pages.PageViews().ChartLinkSymbol(view, symbol);
  });
}

// Reuses an option view from any tab, split or not, before opening a new one. A reused view gets
// the padded symbol directly, while a new one is given the unpadded upper-case symbol by way of
// the quick bar.
bool CCorvantiFrame::OpenOptionForSymbol(const std::string& symbol) {
  const std::string upper = UpperTrimmed(symbol);
  const std::string padded = PadSymbol(upper);
  auto match = [](CCorvantiView* view) { return ClassOf(view) == kOptionView; };
  CCorvantiView* found = FindView(GetCurrentTree(), match);
  // Counts down from the last tab: with three tabs the indexes are 2, 1, 0. The test comes before
  // the decrement takes effect in the body, so no tabs means no pass.
  for (int i = GetTabCount(); found == nullptr && i-- > 0;) found = FindView(GetTabTree(i), match);
  if (found != nullptr) {
    ActivatePageView(found);
    m_pages.PageViews().OptionSetUnderlying(found, padded);
    return true;
  }
  if (!EnsureViewClass(kOptionView)) return false;
  CCorvantiView* view = ShowViewOfClass(kOptionView, false);
  if (view == nullptr) return false;
  m_pages.EnterQuickBarSymbol(upper);
  return true;
}

bool CCorvantiFrame::OpenOptionPage(const std::string& fileName, const std::string& symbol) {
  if (IsOptionChainPageName(fileName)) return OpenOptionForSymbol(symbol);
  // The name is compared without regard to case, but the file is opened by
  // the name as given: on this system another case is another file.
  const std::string name(TrimRight(fileName));
  const std::string wanted = PageFileTabName(name);
  auto match = [&](CCorvantiView* view) {
    return ClassOf(view) == kFullPageView && EqualNoCase(PageFileName(view), wanted);
  };
  // Only pages alone in their tab are reused. The same page in a pane of a split layout is passed
  // over, and the file is opened again through OpenPageFile.
  CCorvantiView* found = IsSinglePaneSplitter(GetCurrentTree()) ? FindView(GetCurrentTree(), match) : nullptr;
  for (int i = 0; found == nullptr && i < GetTabCount(); ++i)
    if (IsSinglePaneSplitter(GetTabTree(i))) found = FindView(GetTabTree(i), match);
  if (found != nullptr) {
    ActivatePageView(found);
    // An empty symbol leaves the quick bar alone, so reopening a page without a symbol keeps what
    // was entered there.
    if (!symbol.empty()) m_pages.EnterQuickBarSymbol(symbol);
    return true;
  }
  return OpenPageFile(name, symbol);
}

bool CCorvantiFrame::OpenMonitor(const std::vector<std::string>& symbols) {
  // A monitor that can take the list: alone in its tab, and the active pane
  // or not linked to other views.
  auto reusable = [](CSplitExWnd* tree) -> CCorvantiView* {
    if (!IsSinglePaneSplitter(tree)) return nullptr;
    int row = tree->ActiveRow(), column = tree->ActiveColumn();
    // The active pane is tried first and may be a linked monitor; the search after it accepts only
    // one that is not linked.
    if (auto* active = qobject_cast<CCorvantiView*>(tree->GetPane(row, column));
        active && ClassOf(active) == kMonitorView)
      return active;
    return FindView(tree, [](CCorvantiView* view) { return ClassOf(view) == kMonitorView && !view->IsLinked(); });
  };
  CCorvantiView* monitor = reusable(GetCurrentTree());
  for (int i = GetTabCount(); monitor == nullptr && i-- > 0;) monitor = reusable(GetTabTree(i));
  // Done before the loop, so an empty list still brings a reusable monitor forward. With an empty
  // list and no such monitor, nothing is opened and the result is still true.
  if (monitor != nullptr) ActivatePageView(monitor);

  // Spreads the list over as many monitors as it needs, with next as the first symbol not yet
  // loaded. If 25 symbols meet monitors that take 10 each, next goes 10, 20, 25 and three monitors
  // are filled. A failure on the way returns false but leaves the monitors already filled.
  size_t next = 0;
  while (next < symbols.size()) {
    if (monitor == nullptr) {
      if (!EnsureViewClass(kMonitorView)) return false;
      monitor = ShowViewOfClass(kMonitorView, false);
      if (monitor == nullptr) return false;
    }
    const size_t taken = m_pages.PageViews().MonitorLoadSymbols(monitor, symbols, next);
    // A monitor that takes nothing would have further pages opened forever.
    if (taken == 0) return false;
    // A monitor may report more than was left, so the step is limited: at 20 of 25 a reported 10
    // adds only 5. Otherwise next could pass the end of the list.
    next += std::min(taken, symbols.size() - next);
    // Clearing the pointer makes the next round open a new monitor; keeping it would load the rest
    // into the one just filled.
    monitor = nullptr;
  }
  return true;
}

// The name is compared, ignoring case, with what PageFileTabName makes of the view's path, so it
// has to be given in that same form.
bool CCorvantiFrame::ActiveTabHoldsPage(const std::string& name) const {
  return FindView(GetCurrentTree(), [&](CCorvantiView* view) {
           return ClassOf(view) == kFullPageView && EqualNoCase(PageFileName(view), name);
         }) != nullptr;
}

// Sends the symbol to one full page of the current tab, the one with the lowest exchange rank.
// Only when no page has a rank does it go to every chart of the tab instead. False means the tab
// had neither, so nobody took the symbol.
bool CCorvantiFrame::EnterSymbol(const std::string& symbol) {
  IPageViewOps& views = m_pages.PageViews();
  CCorvantiView* best = nullptr;
  int bestRank = -1;
  ForEachView(GetCurrentTree(), [&](CCorvantiView* view) {
    if (ClassOf(view) != kFullPageView) return;
    const int rank = ExchangePageRank(PageFileName(view));
    // A negative rank marks a page that does not take part. The strict comparison keeps the first
    // of equals: ranks 2, 0, 0 choose the second page.
    if (rank >= 0 && (best == nullptr || rank < bestRank)) {
      best = view;
      bestRank = rank;
    }
  });
  if (best != nullptr) {
    views.FullPageEnterSymbol(best, symbol);
    return true;
  }
  bool any = false;
  ForEachView(GetCurrentTree(), [&](CCorvantiView* view) {
    if (ClassOf(view) != kChartView) return;
    views.ChartLinkSymbol(view, symbol);
    any = true;
  });
  return any;
}

// ---- page files ----

void CCorvantiFrame::DropPlaceholderLeftBehind(const QWidget* previousTree, const QWidget* view) {
  if (previousTree == nullptr) return;
  const int old = TabIndexOfView(previousTree);
  if (old >= 0 && old != TabIndexOfView(view) && IsPlaceholderTab(old)) RemoveTabAt(old);
}

void CCorvantiFrame::RemoveCreatedSince(const PageSnapshot& before, CCorvantiView* view) {
  auto existedBefore = [&](CSplitExWnd* tree) {
    return std::any_of(before.trees.begin(), before.trees.end(),
                       [&](const QPointer<CSplitExWnd>& old) { return old == tree; });
  };
  // Tabs made for the page go; a placeholder tab the page took over comes
  // back at its place.
  for (int i = GetTabCount(); i-- > 0;)
    if (!existedBefore(GetTabTree(i))) RemoveTabAt(i);
  // Must go upwards, because each restored tab puts the later ones back at their old positions.
  // Example: tabs A, P, B, where the page's tab N replaced P. Removing N leaves A, B; index 1 is
  // null in the snapshot, so an empty tab is inserted there and B is at 2 again.
  for (size_t i = 0; i < before.trees.size(); ++i) {
    if (before.trees[i] != nullptr) continue;
    const int index = static_cast<int>(i);
    if (index < GetTabCount()) {
      SelectTab(index);
      InsertSingleTab(m_strPlaceholder, kBaseView);
    } else {
      AddSingleTab(false);
    }
  }
  // The frame must not be left without a tab, whatever was removed above.
  if (GetTabCount() == 0) AddSingleTab(false);
  // A pane of an existing tab the page filled gets an empty view back.
  if (view != nullptr && TabIndexOfView(view) >= 0) {
    ActivatePageView(view);
    ReplaceActivePaneView(kBaseView, nullptr, nullptr);
  }
  // Finally returns to the tab the user was on. It is looked up by its tree because its index may
  // have changed meanwhile.
  if (before.currentTree != nullptr) {
    const int index = TabIndexOfView(before.currentTree);
    if (index >= 0 && index != GetCurrentTab()) SelectTab(index);
  }
}

// Reads the page twice: into a trial view, then into the view placed on the screen, so that an
// unreadable file fails before any tab or pane changes. With archiveBytes the view's Serialize
// reads from offset and load is ignored; without it load does the reading, and an empty load
// counts as failure. Because load is called for both views, it must cope with two calls.
CCorvantiView* CCorvantiFrame::PlaceLoadedView(const std::string& className, const std::string* archiveBytes,
                                               size_t offset, const std::function<bool(CCorvantiView*)>& load) {
  if (!EnsureViewClass(className)) return nullptr;
  auto read = [&](CCorvantiView* view) {
    if (archiveBytes != nullptr) return SerializeFrom(view, *archiveBytes, offset);
    try {
      return load && load(view);
    } catch (const std::exception&) {
      return false;
    }
  };
  {
    // The trial: a view of its own, never shown, read and thrown away.
    std::unique_ptr<CCorvantiView> trial(CViewClassRegistry::Instance().Create(className, nullptr));
    if (trial == nullptr) return nullptr;
    // The trial view is in no frame, so PageHostOf can find the frame's host only through this
    // document.
    trial->SetDocument(GetDocument());
    if (!read(trial.get())) return nullptr;
  }
  // Taken after the trial, so a page that fails there returns early and needs no rollback.
  const PageSnapshot before = TakePageSnapshot();
  CCorvantiView* view = nullptr;
  bool ok = false;
  try {
    if (archiveBytes != nullptr) {
      // A new archive from the start of the bytes is needed, because the trial used up its own.
      CArchive ar(*archiveBytes);
      ar.Skip(offset);
      ok = PlaceView(className, &ar, &view) && view != nullptr;
    } else {
      ok = PlaceView(className, nullptr, &view) && view != nullptr && read(view);
    }
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) {
    // The view may already be placed when its reading fails, so it is passed along for its pane to
    // be emptied again.
    RemoveCreatedSince(before, view);
    return nullptr;
  }
  return view;
}

// Resolves the name, picks a form from the file name, loads the view through PlaceLoadedView and
// only then sets path, caption and tab name. Each failing branch returns before those last steps,
// so a page that was not shown renames no tab.
bool CCorvantiFrame::OpenPageFile(const std::string& fileName, const std::string& symbol, EPageName source) {
  auto notFound = [this] {
    GetPromptService().ShowMessage(this, ResText(IDS_FILE_NOT_FOUND), EPromptIcon::kWarning);
    return false;
  };
  RegisterPageStrings();
  const auto path = ResolvePagePath(GetProgramFolder(), fileName, source);
  if (!path) return notFound();
  const std::string pathText = PageFilePathText(*path);
  IPageViewOps& views = m_pages.PageViews();
  const EPageFileForm form = GetPageFileForm(fileName);
  // A bar file is read by its import (bar files may be large).
  std::optional<std::string> bytes;
  if (form != EPageFileForm::kChartImport) {
    bytes = ReadFileBounded(*path, kMaxPageFileBytes);
    if (!bytes) return notFound();
  }

  // This snapshot serves only to find the tab that was current before, for the placeholder check
  // at the end; PlaceLoadedView takes its own for the rollback.
  const PageSnapshot before = TakePageSnapshot();
  CCorvantiView* view = nullptr;
  // A kind this program has no view for is reported as such, not as a
  // missing file.
  switch (form) {
    case EPageFileForm::kChartImport: {
      if (!EnsureViewClass(kChartViewer)) return false;
      // The import asks which symbol to show, so it runs once, on the
      // placed viewer: the throwaway trial view passes untouched.
      bool trial = true;
      view = PlaceLoadedView(kChartViewer, nullptr, 0, [&](CCorvantiView* chart) {
        // The exchange returns the old value and stores false, so the first call, on the trial
        // view, succeeds at once and the second one runs the import.
        if (std::exchange(trial, false)) return true;
        return views.ImportChartData(chart, pathText);
      });
      // The import said why it showed nothing.
      if (view == nullptr) return false;
      break;
    }
    case EPageFileForm::kPortfolio:
      // A portfolio file has no kind word: its view reads it from the start.
      if (!EnsureViewClass(kPortfolioView)) return false;
      view = PlaceLoadedView(kPortfolioView, &*bytes, 0, {});
      if (view == nullptr) return notFound();
      break;
    case EPageFileForm::kByKind: {
      const char* className = GetPageKindClass(ReadPageKind(*bytes));
      if (className != nullptr) {
        if (!EnsureViewClass(className)) return false;
        // Offset 2 skips the kind word, which has already been used to choose the class and is not
        // part of what the view reads.
        view = PlaceLoadedView(className, &*bytes, 2, {});
        if (view == nullptr) return notFound();
      } else {
        // Any other file is shown as a text page; when that fails too,
        // nothing is shown.
        if (!EnsureViewClass(kFullPageView) || !views.CanLoadTextPage()) return false;
        view = PlaceLoadedView(kFullPageView, nullptr, 0,
                               [&](CCorvantiView* page) { return views.LoadTextPage(page, *bytes, fileName); });
        if (view == nullptr) return false;
      }
      break;
    }
  }

  ActivatePageView(view);
  view->SetFilePath(pathText);
  // Pages whose caption names their file learn it now.
  view->GetCaption();
  // Only a page alone in its tab gives the tab its name; in a split layout the tab keeps the
  // layout's name. Charts use their series symbol, and an empty one leaves the name unchanged.
  if (IsSinglePane()) {
    const int tab = TabIndexOfView(view);
    if (ClassOf(view) == kChartView || ClassOf(view) == kChartViewer) {
      const std::string series = views.ChartSeriesSymbol(view);
      if (!series.empty()) SetTabName(tab, series);
    } else {
      SetTabName(tab, PageFileTabName(fileName));
      if (ClassOf(view) == kFullPageView) views.RebuildPageCaption(view);
    }
  }
  DropPlaceholderLeftBehind(before.currentTree, view);
  if (!symbol.empty()) m_pages.EnterQuickBarSymbol(symbol);
  return true;
}

bool CCorvantiFrame::OpenPageFileInNewTab(const std::string& fileName) {
  // The former value is put back instead of plain false, so a caller that had already switched the
  // option on keeps it.
  const bool was = std::exchange(m_bNewPagesInNewTab, true);
  const bool opened = OpenPageFile(fileName, {}, EPageName::kNamedByFile);
  m_bNewPagesInNewTab = was;
  return opened;
}

// ---- the commands ----

void CCorvantiFrame::PlaceOpenFilePopup() {
  QWidget* popup = m_pages.OpenFilePopup();
  if (QWidget* list = m_pages.WorkspaceList()) list->hide();
  if (popup == nullptr) return;
  popup->hide();
  popup->move(0, 0);
  const QSize size = popup->frameGeometry().size();
  const QPoint mouse = QCursor::pos();
  QScreen* screen = QGuiApplication::screenAt(mouse);
  // The mouse may be on no known screen; then the primary screen is used, and without any screen a
  // fixed area of 1024 by 768.
  if (screen == nullptr) screen = QGuiApplication::primaryScreen();
  const QRect area = screen != nullptr ? screen->geometry() : QRect(0, 0, 1024, 768);
  // QRect::right() is the last pixel inside, so 1 is added to get the edge: a screen 1920 wide
  // starting at 0 has right() = 1919 and passes 1920. The same holds for bottom().
  const CPopupPlace place =
      PlacePopupNearMouse(mouse.x(), mouse.y(), size.width(), size.height(), area.right() + 1, area.bottom() + 1);
  popup->move(place.x, place.y);
}

void CCorvantiFrame::OpenWebPage(const std::string& address) {
  // Through the desktop's handler for web addresses: never a shell.
  const QUrl url(QString::fromLatin1(address.data(), static_cast<qsizetype>(address.size())), QUrl::StrictMode);
  bool opened = false;
  if (!address.empty() && url.isValid()) opened = m_pages.OpenUrl(url);
  if (!opened) GetPromptService().ShowMessage(this, QStringLiteral("Failed!"), EPromptIcon::kWarning);
}

// The command table decides both the action and its class, extension and caption, so one function
// serves all page commands. An id without an entry does nothing.
void CCorvantiFrame::ShowPageAction(int id) {
  const CPageCommand* command = FindPageCommand(id);
  if (command == nullptr) return;
  const CAppSettings& settings = AppSettings();
  switch (command->action) {
    case EPageAction::kNothing: break;
    case EPageAction::kPopup: {
      const bool filled = m_pages.FillOpenFilePopup(command->extension, command->className, command->captionId);
      // An empty popup is normally not shown; popupAlways overrides that for commands that want it
      // even without files.
      if (filled || command->popupAlways) {
        PlaceOpenFilePopup();
        if (QWidget* popup = m_pages.OpenFilePopup()) popup->show();
      }
      break;
    }
    case EPageAction::kShow:
      if (EnsureViewClassForCommand(command->className)) ShowViewOfClass(command->className, false);
      break;
    case EPageAction::kShowCaption:
      if (EnsureViewClassForCommand(command->className)) {
        CCorvantiView* view = ShowViewOfClass(command->className, false);
        if (view != nullptr && IsSinglePane()) m_pages.PageViews().SetTabCaption(view);
      }
      break;
    case EPageAction::kBrowser:
      // PlaceOpenFilePopup also hides the popup and the workspace list, and here nothing shows
      // them again before the page opens.
      PlaceOpenFilePopup();
      if (EnsureViewClassForCommand(command->className)) ShowViewOfClass(command->className, false);
      break;
    case EPageAction::kAnnouncement:
      OpenWebPage(
          AnnouncementAddress(settings.m_nLanguage, settings.m_strEnglishWebsite, settings.m_strChineseWebsite));
      break;
    case EPageAction::kNewsBrowser:
      OpenWebPage(NewsPageAddress(settings.m_nLanguage != 2 && settings.m_nLanguage != 3, settings.m_strEnglishWebsite,
                                  settings.m_strChineseWebsite));
      break;
    case EPageAction::kWarrantTab: LoadTabFile(kWarrantTabFile); break;
    case EPageAction::kSearch:
      if (m_pages.PageViews().OpenSearchSheet(*this)) break;
      if (CViewFrameServices* services = GetViewFrameServices()) {
        services->SetStatusText(QStringLiteral("The search sheet is not available in this version."));
      }
      break;
    case EPageAction::kNewChart: NewChart(); break;
  }
}

void CCorvantiFrame::CloseSearchSheet() { m_pages.PageViews().CloseSearchSheet(*this); }

void CCorvantiFrame::OpenFileCommand() {
  RegisterPageStrings();
  m_pages.ForgetDialogFolders();
  const QString folder = QFile::decodeName(GetProgramFolder().string().c_str());
  const QString filters = UiText(FileFilterToDialogFilters(LoadResString(IDS_OPEN_FILE_FILTER)));
  const QString title = QStringLiteral("Open File");
  const QString chosen = m_pages.ChooseOpenFile(this, title, filters, folder, QString());
  if (chosen.isEmpty()) return;
  OpenPageFile(LocalPath(chosen), std::string(), EPageName::kChosen);
}

// Differs from OpenFileCommand in that the chosen file is always read as a full page, whatever its
// name or kind word says.
void CCorvantiFrame::OpenViewCommand() {
  RegisterPageStrings();
  const QString folder = QFile::decodeName(GetProgramFolder().string().c_str());
  const QString filters = QString::fromLatin1(FileFilterToDialogFilters(kOpenViewFilter).c_str());
  const QString title = QString::fromLatin1(kOpenViewTitle);
  const QString suffix = QString::fromLatin1(kOpenViewExtension);
  const QString chosen = m_pages.ChooseOpenFile(this, title, filters, folder, suffix);
  if (chosen.isEmpty()) return;

  const std::string fileName = LocalPath(chosen);
  const auto path = ResolvePagePath(GetProgramFolder(), fileName, EPageName::kChosen);
  const auto bytes = path ? ReadFileBounded(*path, kMaxPageFileBytes) : std::nullopt;
  // Held as a QPointer because placing the page can destroy this tree, and
  // DropPlaceholderLeftBehind then gets null and does nothing.
  const QPointer<CSplitExWnd> remembered = GetCurrentTree();
  // A full page saved on its own begins with its kind word; the view reads
  // what follows it.
  const int kind = bytes ? ReadPageKind(*bytes) : -1;
  const size_t offset = (kind == kPageKindFullpage || kind == kPageKindScrollPage) ? 2 : 0;
  CCorvantiView* view = bytes ? PlaceLoadedView(kFullPageView, &*bytes, offset, {}) : nullptr;
  if (view == nullptr) {
    // If the file was read but the class is missing, PlaceLoadedView has already shown its
    // message, so a second one is held back here.
    if (!bytes || CViewClassRegistry::Instance().IsRegistered(kFullPageView))
      GetPromptService().ShowMessage(this, ResText(IDS_FILE_NOT_FOUND), EPromptIcon::kWarning);
    return;
  }
  ActivatePageView(view);
  DropPlaceholderLeftBehind(remembered, view);
}

void CCorvantiFrame::PrintScreenCommand() {
  QScreen* screen = QGuiApplication::primaryScreen();
  // Window 0 stands for the whole screen. Without a screen an empty image is handed to the
  // printing.
  const QImage picture = screen != nullptr ? screen->grabWindow(0).toImage() : QImage();
  const int printed = m_pages.PrintPicture(this, picture);
  if (printed < 0)
    GetPromptService().ShowMessage(this, QStringLiteral("You have no default printer!"), EPromptIcon::kWarning);
}

// Builds the complete tree of splitters and empty views first and puts it in a tab only when that
// worked. A failure therefore deletes the new root and leaves the existing tabs as they were.
bool CCorvantiFrame::SplitActiveTab(int rows, int columns) {
  CSplitExWnd* current = GetCurrentTree();
  const QSize client = current != nullptr ? current->size() : TabWindow()->size();
  const CSplitPlan plan = MakeSplitPlan(rows, columns, client.width(), client.height());
  if (plan.root == nullptr) return false;
  CCorvantiView* active = GetActiveView();
  CCorvantiDoc* document =
      active != nullptr && active->GetDocument() != nullptr ? active->GetDocument() : GetDocument();

  // Every pane is an empty base view of the document; every splitter has two
  // panes, the first sized as the plan says.
  auto fill = [&](auto& self, CSplitExWnd* splitter, const CSplitPlanNode& node) -> bool {
    // Reached only when the whole plan is a single view, since views below a splitter are made in
    // the loop.
    if (node.kind == CSplitPlanNode::kView) {
      CCorvantiView* view = MakeView(kBaseView, splitter, document);
      return view != nullptr && splitter->SetPane(0, 0, view);
    }
    const bool stacked = node.kind == CSplitPlanNode::kRows;
    const CSplitPlanNode* halves[2] = {node.first.get(), node.second.get()};
    for (int i = 0; i < 2; ++i) {
      const int row = stacked ? i : 0, column = stacked ? 0 : i;
      if (halves[i]->kind == CSplitPlanNode::kView) {
        CCorvantiView* view = MakeView(kBaseView, splitter, document);
        if (view == nullptr || !splitter->SetPane(row, column, view)) return false;
        continue;
      }
      auto* nested = new CSplitExWnd(splitter);
      const bool nestedStacked = halves[i]->kind == CSplitPlanNode::kRows;
      if (!nested->CreateStatic(splitter, nestedStacked ? 2 : 1, nestedStacked ? 1 : 2)) {
        // Not yet a pane here, so it is deleted at once. Once set as a pane, it goes with the root
        // when a later step fails.
        delete nested;
        return false;
      }
      splitter->SetPane(row, column, nested);
      if (!self(self, nested, *halves[i])) return false;
    }
    if (stacked)
      splitter->SetRowInfo(0, node.firstSize, 0);
    else
      splitter->SetColumnInfo(0, node.firstSize, 0);
    return true;
  };
  const bool stacked = plan.root->kind == CSplitPlanNode::kRows;
  const bool single = plan.root->kind == CSplitPlanNode::kView;
  // A plan of rows gives a 2 by 1 root, a plan of columns 1 by 2, and a single view 1 by 1.
  CSplitExWnd* root = NewTree(stacked ? 2 : 1, stacked || single ? 1 : 2);
  if (root == nullptr) return false;
  if (!fill(fill, root, *plan.root)) {
    delete root;
    return false;
  }

  // The layout takes a placeholder tab's place; any other tab stays and the
  // layout comes as a new tab after the others.
  const bool replace = IsSinglePane() && IsPlaceholderTab(GetCurrentTab());
  PlaceNewTree(root, SplitLayoutTabName(rows, columns), replace, false);
  if (m_pDocument != nullptr) m_pDocument->SetModifiedFlag(true);
  root->RecalcLayout();
  ActivateFirstPane(0, 0);
  return true;
}

// True means the command was recognised, not that it succeeded: the result of SplitActiveTab is
// dropped, and a missing workspace list still counts as handled. False leaves the id to other
// handlers.
bool CCorvantiFrame::OnPageCommand(int id) {
  if (const CSplitLayoutCommand* layout = FindSplitLayoutCommand(id)) {
    SplitActiveTab(layout->rows, layout->columns);
    return true;
  }
  if (FindPageCommand(id) != nullptr) {
    ShowPageAction(id);
    return true;
  }
  switch (id) {
    case ID_FILE_OPEN_PAGE: OpenFileCommand(); return true;
    case ID_FILE_OPEN_VIEW: OpenViewCommand(); return true;
    case ID_FILE_PRINT_SCREEN: PrintScreenCommand(); return true;
    case ID_FILE_OPEN_WORKSPACE: {
      if (QWidget* list = m_pages.WorkspaceList()) {
        list->move(95, 70);
        list->show();
      }
      return true;
    }
    default: return false;
  }
}

bool CCorvantiFrame::IsCommandEnabled(int id) const {
  switch (id) {
    case ID_PREV_TAB:
    case ID_NEXT_TAB:
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
    case ID_TAB_ADD:
    case ID_TAB_LOAD:
    case ID_TAB_SAVE:
    case ID_TAB_DELETE:
    case ID_TABMENU_DELETE:
    case ID_TABMENU_INSERT:
    case ID_TABMENU_RENAME:
    case ID_FILE_OPEN_PAGE:
    case ID_FILE_OPEN_VIEW:
    case ID_FILE_PRINT_SCREEN:
    case ID_FILE_OPEN_WORKSPACE: return true;
    default: break;
  }
  // These ids are enabled without asking the active view, so a view cannot switch them off. The
  // predefined range includes both its ends.
  if ((id >= kFirstPredefinedPage && id <= kLastPredefinedPage) || FindSplitLayoutCommand(id) != nullptr ||
      FindPageCommand(id) != nullptr)
    return true;
  // Without a view (a frame being built) the main frame's own commands
  // must stay on: what nobody takes then says so when used.
  const CCorvantiView* view = GetActiveView();
  return view == nullptr || view->IsCommandEnabled(id);
}
