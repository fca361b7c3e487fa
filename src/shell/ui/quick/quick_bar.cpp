/*
 * Takes what is typed or picked in the symbol box and sends it to the active tab. Enter normalises
 * the text, puts it into the history and then sorts it three ways: a win/place code or a quinella
 * code fills a four-column layout of racing charts, and other text goes out as a plain symbol. The
 * layout is recognised by its shape and its chart symbols; an existing one is relinked in place,
 * otherwise one is built and then filled, in that order. An event filter on the bar, the box and
 * its line edit steers the keys.
 */
#include "shell/ui/quick/quick_bar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "history/series/bar_period.h"
#include "platform/trim.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/frame/frame_tabs.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/frame/frame_page_host.h"
#include "shell/ui/frame/tab_beam.h"
#include "shell/ui/quick/quick_chart_view.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"

namespace {

// Rows of the four columns of the two layouts (14 and 13 panes).
constexpr int kWinPlaceRows[4] = {3, 3, 4, 4};
// Thirteen panes, one fewer than win/place, because the code's own horse gets none: with horse 5
// left out, the panes show 1 to 4 and 6 to 14.
constexpr int kQuinellaRows[4] = {3, 3, 3, 4};
constexpr const char* kChartClass = "CCorvantiViewChart";
// The odds charts: a line of every tick over the volume with its study.
constexpr int16_t kRacingPricePane = 41;
constexpr int16_t kRacingVolumePane = 51;
constexpr int kRacingPanes = 6;

IQuickChartView* ChartOf(CCorvantiView* view) {
  return view != nullptr && std::string(view->GetRunTimeClassName()) == kChartClass
             ? dynamic_cast<IQuickChartView*>(view)
             : nullptr;
}

// The horse of the next pane: `n`, or the one after it when `n` is the
// quinella code's own horse (a win/place layout skips none).
int NextHorse(int n, int skipHorse) { return n == skipHorse ? n + 1 : n; }

}  // namespace

// A null host is replaced, so m_host can be used unchecked, and it has to be initialised before
// m_sender, which is built from it. The bar may be null, the combo box may not.
CQuickBar::CQuickBar(CCVToolBar* bar, QComboBox* combo, std::unique_ptr<IQuickBarHost> host, QObject* parent)
    : QObject(parent ? parent : bar),
      m_pBar(bar),
      m_comboSymbol(combo),
      m_host(host ? std::move(host) : std::make_unique<CNullQuickBarHost>()),
      m_sender(*m_host) {
  // The list only ever shows the history; entering a text must not add it
  // to the list behind our back.
  m_comboSymbol->setInsertPolicy(QComboBox::NoInsert);
  m_comboSymbol->installEventFilter(this);
  if (m_comboSymbol->lineEdit()) m_comboSymbol->lineEdit()->installEventFilter(this);
  if (m_pBar) m_pBar->installEventFilter(this);
  connect(m_comboSymbol, qOverload<int>(&QComboBox::activated), this, &CQuickBar::OnSymbolSelected);
}

void CQuickBar::SetSymbol(const std::string& symbol) {
  if (symbol.empty()) return;
  m_history.SetSymbol(symbol);
  // FillHistoryList puts the old text back, so the new one is set only after it. Selecting it lets
  // the next typing replace it.
  FillHistoryList();
  const QSignalBlocker block(m_comboSymbol);
  m_comboSymbol->setEditText(UiText(symbol));
  if (m_comboSymbol->lineEdit()) m_comboSymbol->lineEdit()->selectAll();
}

bool CQuickBar::SendSymbolToView(const std::string& symbol, CQuickNode* source) {
  return m_sender.SendSymbolToView(m_host->ActiveTab(), symbol, source);
}

void CQuickBar::FillHistoryList() {
  const QString text = m_comboSymbol->currentText();
  const QSignalBlocker block(m_comboSymbol);
  m_comboSymbol->clear();
  for (const std::string& entry : m_history.Entries()) {
    if (!entry.empty()) m_comboSymbol->addItem(UiText(entry));
  }
  // The current entry follows the text, so the combo box sees nothing new
  // to pick when the focus leaves it.
  m_comboSymbol->setCurrentIndex(m_comboSymbol->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
  // Comes last because changing the index rewrites the edit field, and an index of -1 empties it.
  m_comboSymbol->setEditText(text);
}

void CQuickBar::EnterText() {
  const std::string text = NormaliseQuickText(UiBytes(m_comboSymbol->currentText()));
  if (text.empty()) return;
  SetSymbol(text);
  const bool loggedIn = m_host->LoggedIn();
  int horse = -1;
  if (IsWinPlaceCode(text)) {
    // By now the code is already in the history and the box; only the layout needs a login.
    if (!loggedIn) return;
    if (HasWinPlaceLayout()) {
      RelinkWinPlaceCharts(text);
    } else {
      // Filling finds the panes through the active tab, which the build has just switched to.
      BuildWinPlaceLayout(text);
      FillWinPlaceCharts(text);
    }
  } else if (IsQuinellaCode(text, horse)) {
    if (!loggedIn) return;
    if (HasQuinellaLayout()) {
      RelinkQuinellaCharts(text, horse);
    } else {
      BuildQuinellaLayout(text);
      FillQuinellaCharts(text, horse);
    }
  } else {
    SendSymbolToView(text, nullptr);
  }
}

// ---- racing layouts ----

bool CQuickBar::IsWinPlaceCode(const std::string& text) { return ::IsWinPlaceCode(text); }
bool CQuickBar::IsQuinellaCode(const std::string& text, int& horse) { return ::IsQuinellaCode(text, horse); }
bool CQuickBar::HasWinPlaceLayout() const { return HasLayout(kWinPlaceRows, false); }
bool CQuickBar::HasQuinellaLayout() const { return HasLayout(kQuinellaRows, true); }
void CQuickBar::BuildWinPlaceLayout(const std::string& code) { BuildLayout(code, kWinPlaceRows); }
void CQuickBar::BuildQuinellaLayout(const std::string& code) { BuildLayout(code, kQuinellaRows); }
void CQuickBar::FillWinPlaceCharts(const std::string& code) { FillCharts(code, kWinPlaceRows, -1); }
void CQuickBar::FillQuinellaCharts(const std::string& code, int horse) { FillCharts(code, kQuinellaRows, horse); }
void CQuickBar::RelinkWinPlaceCharts(const std::string& code) { RelinkCharts(code, kWinPlaceRows, -1); }
void CQuickBar::RelinkQuinellaCharts(const std::string& code, int horse) { RelinkCharts(code, kQuinellaRows, horse); }

// Returns the panes column by column, each from top to bottom, which is also the order of the
// horses: in the win/place layout horse 7 sits at the top of the third column. The result is empty
// when the shape differs, and single entries may be null when a pane is no CCorvantiView.
std::vector<CCorvantiView*> CQuickBar::LayoutPanes(const int (&rows)[4]) const {
  CCorvantiFrame* child = m_host->ActiveFrame();
  CSplitExWnd* outer = child != nullptr ? child->GetCurrentTree() : nullptr;
  if (outer == nullptr || outer->RowCount() != 1 || outer->ColumnCount() != 4) return {};
  std::vector<CCorvantiView*> panes;
  for (int column = 0; column < 4; ++column) {
    auto* nested = qobject_cast<CSplitExWnd*>(outer->GetPane(0, column));
    if (nested == nullptr || nested->ColumnCount() != 1 || nested->RowCount() != rows[column]) return {};
    for (int row = 0; row < rows[column]; ++row) panes.push_back(qobject_cast<CCorvantiView*>(nested->GetPane(row, 0)));
  }
  return panes;
}

// Tells whether the current tab is such a layout for any code, not just the one entered: the first
// symbol found has to be of the right kind and the others have to share its code. Charts without a
// symbol are passed over, so a layout with none at all counts too.
bool CQuickBar::HasLayout(const int (&rows)[4], bool quinella) const {
  const std::vector<CCorvantiView*> panes = LayoutPanes(rows);
  if (panes.empty()) return false;
  std::string kept;
  for (CCorvantiView* pane : panes) {
    IQuickChartView* chart = ChartOf(pane);
    if (chart == nullptr) return false;
    std::string symbol = NormaliseQuickText(chart->GetSeriesSymbol(0));
    if (symbol.empty()) continue;
    // A horse's series: the code, a full stop and one or two digits.
    const std::size_t dot = symbol.rfind('.');
    // The difference counts the stop itself: 2 for ".5" and 3 for ".12".
    if (dot == std::string::npos || symbol.size() - dot < 2 || symbol.size() - dot > 3) return false;
    symbol.resize(dot);
    if (kept.empty()) {
      int horse = -1;
      if (!(quinella ? ::IsQuinellaCode(symbol, horse) : ::IsWinPlaceCode(symbol))) return false;
      kept = symbol;
    } else if (symbol != kept) {
      return false;
    }
  }
  return true;
}

void CQuickBar::BuildLayout(const std::string& code, const int (&rows)[4]) {
  CCorvantiFrame* child = m_host->ActiveFrame();
  if (child == nullptr) return;
  CSplitExWnd* before = child->GetCurrentTree();
  const QSize client = before != nullptr ? before->size() : child->TabWindow()->size();
  const int width = std::max(0, (client.width() - 21) / 4);
  CCorvantiView* active = child->GetActiveView();
  CCorvantiDoc* document =
      active != nullptr && active->GetDocument() != nullptr ? active->GetDocument() : child->GetDocument();

  auto* outer = new CSplitExWnd();
  if (!outer->CreateStatic(child->TabWindow(), 1, 4)) {
    delete outer;
    return;
  }
  for (int column = 0; column < 4; ++column) {
    outer->SetColumnInfo(column, width, 0);
    auto* nested = new CSplitExWnd(outer);
    if (!nested->CreateStatic(outer, rows[column], 1)) {
      delete nested;
      delete outer;
      return;
    }
    outer->SetPane(0, column, nested);
    // At a client height of 621 a column of four gets (621 - 21) / 4 = 150 a row, and one of three
    // (621 - 14) / 3 = 202.
    const int height = rows[column] == 3 ? (client.height() - 14) / 3 : (client.height() - 21) / 4;
    for (int row = 0; row < rows[column]; ++row) {
      CCorvantiView* view = child->MakeView(std::string(kBaseViewClass), nested, document);
      if (view == nullptr) {
        delete outer;
        return;
      }
      nested->SetPane(row, 0, view);
      nested->SetRowInfo(row, std::max(0, height), 0);
    }
  }

  // A single empty page named as the placeholder gives the layout its
  // place; else the layout comes as a new tab and an empty tab that was
  // active goes.
  const int current = child->GetCurrentTab();
  const std::string title = current >= 0 ? child->GetTabName(current) : std::string();
  const bool replace = child->IsSinglePane() && EqualNoCase(title, child->GetPlaceholderName());
  child->PlaceNewTree(outer, code, replace, false);
  // The old empty tab goes only after the new tree is in, and by the pointer taken at the start,
  // as the current tab may have changed by then.
  if (!replace && before != nullptr && title == child->GetPlaceholderName()) child->RemoveTab(before);
  child->ActivateTab(outer);
  outer->RecalcLayout();
  child->ActivateFirstPane(0, 0);
}

void CQuickBar::FillCharts(const std::string& code, const int (&rows)[4], int skipHorse) {
  CCorvantiFrame* child = m_host->ActiveFrame();
  const std::vector<CCorvantiView*> panes = LayoutPanes(rows);
  if (child == nullptr || panes.empty()) return;
  // Without the chart class the placeholders stay empty.
  if (!CViewClassRegistry::Instance().IsRegistered(kChartClass)) return;
  int n = 1;
  for (CCorvantiView* pane : panes) {
    if (pane == nullptr) continue;
    CViewCreateContext context;
    context.viewClass = kChartClass;
    context.document = pane->GetDocument();
    context.frame = child;
    // ReplaceActivePaneView works on the active pane, so each pane is made active first. The old
    // view's document is read before that, while the view is still there.
    child->SetActiveView(pane);
    auto* view = qobject_cast<CCorvantiView*>(child->ReplaceActivePaneView(kChartClass, &context, nullptr));
    IQuickChartView* chart = ChartOf(view);
    // A pane without a chart uses up no horse number; the next chart takes it.
    if (chart == nullptr) continue;
    // Skipping horse 3 gives the charts 1, 2, 4, 5 and so on.
    n = NextHorse(n, skipHorse);
    chart->SetSeriesSymbol(0, RacingSeriesName(code, n), 1);
    ++n;
    for (int j = 0; j < kRacingPanes; ++j) chart->AddPaneSeries(j, 0);
    chart->SetBarPeriod(CBarPeriod(kPeriodPerTick, 1));
    chart->SetPaneKind(0, kRacingPricePane);
    chart->SetPaneKind(1, kRacingVolumePane);
    chart->SetAutoUpdate(true, true);
    chart->SetBarCount(static_cast<int>(AppSettings().m_nChartItemCount));
    chart->InitialUpdate();
    child->PageHost().AddLoadingChart(view);
  }
}

// Keeps the charts and changes only their symbols, counting horses in the same pane order as
// FillCharts, then names the tab after the new code.
void CQuickBar::RelinkCharts(const std::string& code, const int (&rows)[4], int skipHorse) {
  CCorvantiFrame* child = m_host->ActiveFrame();
  if (child == nullptr) return;
  int n = 1;
  for (CCorvantiView* pane : LayoutPanes(rows)) {
    IQuickChartView* chart = ChartOf(pane);
    if (chart == nullptr) continue;
    n = NextHorse(n, skipHorse);
    chart->LinkSymbol(0, RacingSeriesName(code, n), 1);
    chart->Redraw(1);
    ++n;
  }
  child->SetTabName(child->GetCurrentTab(), code);
  child->TabBeam()->update();
}

void CQuickBar::OnSymbolSelected(int index) {
  // Leaving the box with a history text in it is not a choice: only Enter
  // or the list sends.
  if (index < 0 || m_bLeaving) return;
  // A chosen entry goes as it stands: not moved in the history and not
  // taken for a racing code.
  const std::string text = UiBytes(m_comboSymbol->itemText(index));
  if (m_comboSymbol->lineEdit()) m_comboSymbol->lineEdit()->selectAll();
  SendSymbolToView(text, nullptr);
}

bool CQuickBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pBar) {
    // Typing while the bar itself has the focus goes into the combo box.
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      // Return and other control keys have no printable text and are left to the bar. The flag
      // stops a loop: a key the line edit does not accept travels up to its parents and would
      // arrive here again.
      if (!m_bForwarding && !key->text().isEmpty() && key->text().at(0).isPrint()) {
        m_comboSymbol->setFocus();
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        m_bForwarding = true;
        QCoreApplication::sendEvent(m_comboSymbol->lineEdit() ? static_cast<QObject*>(m_comboSymbol->lineEdit())
                                                              : static_cast<QObject*>(m_comboSymbol),
                                    &copy);
        m_bForwarding = false;
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
  if (event->type() == QEvent::FocusOut && watched == m_comboSymbol->lineEdit()) {
    // The box can report its text as activated while the focus leaves; OnSymbolSelected ignores
    // that as long as the flag is up, so the event is delivered here by hand between the two
    // settings.
    m_bLeaving = true;
    const bool handled = static_cast<QObject*>(watched)->event(event);
    m_bLeaving = false;
    return handled;
  }
  if (event->type() == QEvent::MouseButtonPress && watched == m_comboSymbol) {
    // The list is filled from the history each time it drops down.
    FillHistoryList();
  }
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    // True keeps the key from the combo box, whose own handling of Enter could activate an entry
    // as well.
    case Qt::Key_Enter: EnterText(); return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (m_comboSymbol->view() && m_comboSymbol->view()->isVisible()) break;  // moving in the open list
      // With the list closed the arrows belong to the host, so Left and Right do not move the
      // cursor in the text.
      m_host->ForwardArrowKey(key->key());
      return true;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}
