/*
 * Runs a page that lists either the symbols or the holidays of a chosen market, along with the
 * commands offered on a symbol. The constructor loads the tables, fills the market combo and calls
 * OnMarketChange, which fills m_results with pointers to nodes that m_tables owns. The list
 * control stores no texts and fetches them through CellText, so a change to m_results must be
 * followed by ShowResults. A sector choice rebuilds m_results and then applies the typed search
 * again, while a search replaces it with its hits. Right clicks and double clicks turn a row into
 * a node and hand it to CSymbolActions, which acts through the host when the session is logged in.
 */
#include <QtGui/QFontMetrics>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QFrame>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>

#include "pages/search/search_texts.h"
#include "pages/search/ui/search_sheet.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/draw_combo_box.h"
#include "shell/controls/ui/forward_edit.h"
#include "shell/text_helpers.h"

namespace {

// FitColumns subtracts this same 70 as a plain number when it shares out the rest of the width, so
// the two must change together.
constexpr int kFirstColumnWidth = 70;
// In pixels: OnMarketChange widens the name column when its estimate of the longest name goes
// beyond this.
constexpr int kWideNameLimit = 346;

// A text of the reference files in the code page the system shows: Big5
// as it stands, GB after conversion on a GB system.
std::string ForSystem(const std::string& big5) { return GetSystemCodePageKind() == 2 ? Big5ToGB(big5) : big5; }

// Names shown in a list cell carry "&&" for a plain "&" (the files' rule
// for menus and combos); a cell shows the plain text.
QString Cell(std::string_view bytes, int language) {
  QString text = UiText(bytes, language);
  text.replace(QStringLiteral("&&"), QStringLiteral("&"));
  return text;
}

}  // namespace

// Null comes back when the menu is closed without a choice.
QAction* CNullSearchPageHost::ExecMenu(QMenu& menu, const QPoint& globalPos) { return menu.exec(globalPos); }

// ---- the actions on symbols ----------------------------------------------

void CSymbolActions::OnViewChart() {
  // The node is taken and cleared before the login check, so one right click serves one command
  // even when nothing is opened.
  const CSearchData* node = m_pRightClicked;
  m_pRightClicked = nullptr;
  if (node && m_host.IsLoggedIn()) m_host.OpenChart(node->m_strKey);
}

void CSymbolActions::OnViewFullpage() {
  const CSearchData* node = m_pRightClicked;
  m_pRightClicked = nullptr;
  // The page name may carry padding; RunMenu greys the entry out when nothing but padding is left.
  if (node && m_host.IsLoggedIn()) m_host.OpenPage(std::string(Trim(node->m_strPageName)), node->m_strKey);
}

// The right-clicked node only acts as a gate here and is not cleared; the symbols come from the
// selected rows in `keys`.
void CSymbolActions::OnAddToMonitor(QWidget* parent, const std::vector<std::string>& keys) {
  if (!m_pRightClicked || keys.empty() || !m_host.IsLoggedIn()) return;
  // The yes/no question goes in as a callback, so it is up to TakeMonitorKeys whether the user is
  // asked. An empty result opens no monitor.
  const std::vector<std::string> taken = TakeMonitorKeys(keys, [parent] {
    return GetPromptService().AskYesNo(parent, ResText(kIdsAddToMonitor).remove(QLatin1Char('&')),
                                       QString::fromStdString(MonitorLimitQuestion()));
  });
  if (!taken.empty()) m_host.OpenMonitor(taken);
}

// The double-click path: it works on the node passed in and leaves m_pRightClicked alone. A node
// without a page name or key is passed over silently.
void CSymbolActions::OpenPageOf(const CSearchData* node) {
  if (!node || Trim(node->m_strPageName).empty() || node->m_strKey.empty() || !m_host.IsLoggedIn()) return;
  m_host.OpenPage(std::string(Trim(node->m_strPageName)), node->m_strKey);
}

void CSymbolActions::RunMenu(QWidget* owner, const QPoint& globalPos,
                             const std::function<std::vector<std::string>()>& keys) {
  // A click that hit no known symbol leaves m_pRightClicked null, and then no menu appears at all.
  if (!m_pRightClicked || !m_host.IsLoggedIn()) return;
  QMenu menu(owner);
  QAction* chart = menu.addAction(ResText(kIdsViewChart));
  QAction* page = menu.addAction(ResText(kIdsViewFullpage));
  page->setEnabled(!Trim(m_pRightClicked->m_strPageName).empty());
  QAction* monitor = menu.addAction(ResText(kIdsAddToMonitor));
  // A dismissed menu gives null, which matches none of the three branches below.
  QAction* chosen = m_host.ExecMenu(menu, globalPos);
  if (chosen == chart) {
    OnViewChart();
  } else if (chosen == page && page->isEnabled()) {
    OnViewFullpage();
  } else if (chosen == monitor) {
    // The selection is read here, after the choice, so the work of collecting keys is spared for
    // the other two commands.
    OnAddToMonitor(owner, keys());
  }
}

// ---- the symbol and holiday page ----------------------------------------

namespace {

constexpr int kFontCellHeight = 15;

}  // namespace

// The sector combo, the search edit, the search-by combo and three of the labels exist on the
// symbol page only. They stay null on the holiday page, so shared code has to test the pointer or
// the mode first.
CSearchPage::CSearchPage(int captionId, ISearchPageHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_actions(host), m_nMode(captionId), m_tables(captionId == kHolidayPageCaption) {
  RegisterSearchStrings();
  const bool holiday = IsHoliday();
  const bool symbol = m_nMode == kSymbolPageCaption;
  m_band = new QFrame(this);
  m_band->setFrameShape(QFrame::Box);
  m_labels[0] = new QLabel(ResText(holiday ? kIdsRegion : kIdsMarket), this);
  if (symbol) {
    m_labels[1] = new QLabel(ResText(kIdsSector), this);
    m_labels[2] = new QLabel(ResText(kIdsSearch), this);
    m_labels[3] = new QLabel(ResText(kIdsCondition), this);
  }
  for (QLabel* label : m_labels)
    if (label) label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  m_comboMarket = new CDrawComboBox(this);
  if (symbol) {
    m_comboSector = new CDrawComboBox(this);
    m_editText = new CForwardEdit(this);
    m_comboSearchBy = new CDrawComboBox(this);
  }
  m_listResults = new CCVListCtrl(this);
  m_listResults->setObjectName(QStringLiteral("searchResults"));
  // Both modes start with two columns; OnMarketChange adds the third one for Chinese names on the
  // symbol page.
  QStringList columns{ResText(holiday ? kIdsDateColumn : kIdsSymbolColumn),
                      ResText(holiday ? kIdsHolidayColumn : kIdsNameColumn)};
  m_listResults->setHeaderLabels(columns);
  m_listResults->setColumnWidth(0, kFirstColumnWidth);
  // The holiday list has no sorting connected below, so its header does not react to clicks.
  if (holiday) m_listResults->header()->setSectionsClickable(false);
  // From here the list calls CellText for its contents; the destructor has to undo this.
  m_listResults->SetOwnerData(this);
  m_listResults->SetMultipleSelection(!holiday);
  // Mouse events of an item view arrive at its viewport, so the filter must sit there to see
  // double clicks.
  m_listResults->viewport()->installEventFilter(this);

  // The tables stay as read now; files downloaded later are seen by a new sheet.
  if (const std::filesystem::path folder = m_host.ProgramFolder(); !folder.empty()) m_tables.LoadFromFolder(folder);

  m_comboMarket->CreateTip();
  if (m_comboSector) m_comboSector->CreateTip();
  // Each entry shows a name but carries the market key as its data, and that key is what later
  // lookups use.
  for (const std::string& key : m_tables.MarketKeys()) {
    const CSearchData* node = m_tables.FindMarket(key);
    if (!node || key.empty()) continue;
    m_comboMarket->addItem(DisplayName(*node), QByteArray::fromStdString(key));
  }
  if (m_comboMarket->count() > 0) {
    const std::string remembered = m_host.RememberedMarket();
    // findData gives -1 when the remembered market is not in these tables, and the first market is
    // taken instead.
    const int at = m_comboMarket->findData(QByteArray::fromStdString(remembered));
    m_comboMarket->setCurrentIndex(at >= 0 ? at : 0);
  }
  // "Arial" of height 15: the height of the character cell, not of the em
  // (the labels' 14-pixel rows of the layout hold it).
  QFont font(QStringLiteral("Arial"));
  // Counts down from 15 until the whole line height fits. If size 15 measured 17 pixels high, 14
  // measured 16 and 13 measured 15, the loop would stop at 13. The lower bound of 1 guarantees an
  // end.
  int pixels = kFontCellHeight;
  font.setPixelSize(pixels);
  while (pixels > 1 && QFontMetrics(font).height() > kFontCellHeight) font.setPixelSize(--pixels);
  // Null entries are the controls the holiday page lacks.
  for (QWidget* w : std::initializer_list<QWidget*>{m_comboMarket, m_labels[0], m_comboSector, m_comboSearchBy,
                                                    m_editText, m_labels[1], m_labels[2], m_labels[3]})
    if (w) w->setFont(font);
  if (m_comboSearchBy) {
    for (int id : {kIdsFuzzySearch, kIdsByWholeSymbol, kIdsByWholeName, kIdsByPartOfName})
      m_comboSearchBy->addItem(ResText(id));
    m_comboSearchBy->setCurrentIndex(0);
    m_editText->GetEdit()->setFocus();
  }
  // `activated` is sent for choices by the user, not for setCurrentIndex, so filling the combos in
  // code does not call these handlers again.
  connect(m_comboMarket, qOverload<int>(&QComboBox::activated), this, [this] { OnMarketChange(); });
  if (symbol) {
    connect(m_comboSector, qOverload<int>(&QComboBox::activated), this, [this] { OnSectorChange(); });
    connect(m_comboSearchBy, qOverload<int>(&QComboBox::activated), this, [this] { OnSearchTextChange(); });
    // Unlike `activated`, textChanged also fires when code sets the text.
    connect(m_editText->GetEdit(), &QLineEdit::textChanged, this, [this] { OnSearchTextChange(); });
    connect(m_listResults, &CStripedReportList::columnClicked, this, [this](int column) { SortResults(column); });
    connect(m_listResults, &CStripedReportList::rightButtonDown, this, [this](QPoint point) { OnRightClick(point); });
  }
  // FitColumns returns at once until this is set, so it has to come before the first
  // LayoutControls.
  m_bInitialised = true;
  LayoutControls();
  OnMarketChange();
  // Cleared after the first fill, so from now on a market picked on the holiday page is remembered
  // too.
  m_bSettingUp = false;
}

// The list is a child widget and is deleted in the QWidget destructor, when m_results is already
// gone. It must stop asking this page for texts before that.
CSearchPage::~CSearchPage() { m_listResults->SetOwnerData(nullptr); }

QLineEdit* CSearchPage::SearchEdit() const { return m_editText ? m_editText->GetEdit() : nullptr; }

// A node whose name is empty or blank in the current language is shown by its key, so no combo
// entry ends up without text.
QString CSearchPage::DisplayName(const CSearchData& node) const {
  const int language = GetUiLanguage();
  std::string name = language == 1 ? node.m_strEnglishName : ForSystem(node.m_strChineseName);
  name = std::string(Trim(name));
  if (name.empty()) name = node.m_strKey;
  // The second argument must match the bytes chosen above: 1 goes with the English name, 3 with
  // text converted to GB and 2 with Big5 left as it stands.
  return UiText(name, language == 1 ? 1 : (GetSystemCodePageKind() == 2 ? 3 : 2))
      .replace(QStringLiteral("&&"), QStringLiteral("&"));
}

// Called back by the list for a cell. The range check covers a request for a row that m_results no
// longer has.
QString CSearchPage::CellText(int row, int column) const {
  if (row < 0 || static_cast<size_t>(row) >= m_results.size()) return {};
  const CSearchData& node = *m_results[static_cast<size_t>(row)];
  const int language = GetUiLanguage();
  const int kind = GetSystemCodePageKind();
  switch (column) {
    case 0: return Cell(node.m_strKey, 1);
    case 1:
      // The holiday page has no third column, so its second one switches to the Chinese name. The
      // symbol page keeps the English name here and puts the Chinese one in column 2.
      if (IsHoliday() && language != 1) return Cell(ForSystem(node.m_strChineseName), kind == 2 ? 3 : 2);
      return Cell(node.m_strEnglishName, 1);
    case 2:
      if (kind == 1) return Cell(node.m_strChineseName, 2);
      if (kind == 2) return Cell(Big5ToGB(node.m_strChineseName), 3);
      return {};
  }
  return {};
}

void CSearchPage::LayoutControls() {
  const int language = GetUiLanguage();
  // L is the width of the left labels, M of the left combos and S of the second label column. With
  // 47, 120 and 60 the market combo runs from 52 to 172, its neighbour label from 177 to 237, and
  // the sector combo starts at 242.
  const int L = language == 1 ? 47 : 35, M = language == 1 ? 120 : 140, S = language == 1 ? 60 : 30;
  const int W = width();
  const auto place = [](QWidget* w, int l, int t, int r, int b) {
    // Takes edges rather than sizes and skips null controls. On a narrow page the right edge can
    // fall left of the left one, and the size is then held at 0.
    if (w) w->setGeometry(l, t, std::max(0, r - l), std::max(0, b - t));
  };
  place(m_band, 0, 0, W, 52);
  place(m_labels[0], 5, 9, L, 23);
  place(m_labels[2], 5, 30, L, 44);
  place(m_comboMarket, L + 5, 3, L + 5 + M, 24);  // the drop-down part opens on its own
  place(m_comboSearchBy, L + 5, 25, L + 5 + M, 46);
  place(m_labels[1], L + M + 10, 9, L + M + 10 + S, 23);
  place(m_labels[3], L + M + 10, 30, L + M + 10 + S, 44);
  place(m_comboSector, L + M + S + 15, 3, W - 5, 24);
  place(m_editText, L + M + S + 15, 27, W - 5, 48);
  place(m_listResults, 0, 54, W, height());
  FitColumns();
}

// Shares out the width left of the first column, keeping 16 pixels more free when the rows
// overflow. At a width of 480 with three columns, the other two get (480 - 70) / 2 = 205 each, or
// (480 - 86) / 2 = 197 with overflow.
void CSearchPage::FitColumns() {
  if (!m_bInitialised) return;
  const int W = width();
  const int rows = static_cast<int>(m_results.size());
  const bool overflow = height() < m_listResults->header()->height() + m_listResults->OwnerRowHeight() * rows;
  const int columns = m_listResults->columnCount();
  m_listResults->setColumnWidth(0, kFirstColumnWidth);
  if (columns == 2) {
    m_listResults->setColumnWidth(1, std::max(0, W - (overflow ? 86 : 70)));
  } else if (columns == 3) {
    const int each = std::max(0, (W - (overflow ? 86 : 70)) / 2);
    m_listResults->setColumnWidth(1, each);
    m_listResults->setColumnWidth(2, each);
  }
}

void CSearchPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  LayoutControls();
}

// Null when no market is chosen or its key is not in the tables; callers have to test for it.
const CSearchData* CSearchPage::SelectedMarket() const {
  if (m_comboMarket->currentIndex() < 0) return nullptr;
  return m_tables.FindMarket(m_comboMarket->currentData().toByteArray().toStdString());
}

void CSearchPage::ShowResults() {
  // The list knows just the number of rows. The explicit update repaints them when the contents
  // changed but the count did not.
  m_listResults->SetItemCount(static_cast<int>(m_results.size()));
  m_listResults->viewport()->update();
}

void CSearchPage::OnMarketChange() {
  const bool symbol = m_nMode == kSymbolPageCaption;
  if (m_comboMarket->currentIndex() >= 0) {
    m_comboMarket->SetTipText(m_comboMarket->currentText());
    m_results.clear();
    // Row numbers refer to the old results, so the selection is dropped together with them.
    m_listResults->SetSelectedRow(-1);
    const std::string key = m_comboMarket->currentData().toByteArray().toStdString();
    // The sheet makes its pages together; the holiday page's first choice
    // must not take the symbol page's remembered market away.
    if (!(IsHoliday() && m_bSettingUp)) m_host.RememberMarket(key);
    if (const CSearchData* market = m_tables.FindMarket(key)) {
      if (IsHoliday()) {
        // The market keeps ownership of its children. The raw pointers stay good because m_tables
        // is loaded once, in the constructor.
        for (const auto& row : market->m_listChildren) m_results.push_back(row.get());
        ShowResults();
        const int year = m_host.ServerYear();
        const int i = FindYearRow(m_results, year, GetUiLanguage());
        if (i >= 0) {
          m_listResults->SetSelectedRow(i);
          const int count = static_cast<int>(m_results.size());
          // Asks for the last row that fits below row i, so the years after it show as well. With
          // 40 rows, 10 visible and i = 12 this is row 21; with i = 35 it is 35 + 5 - 1 = 39, the
          // last row.
          m_listResults->EnsureRowVisible(i + std::min(count - i, m_listResults->VisibleRowCount()) - 1);
        }
      } else if (symbol) {
        m_comboSector->clear();
        // The empty key stands for the whole market: OnSectorChange and RunSearch read it as no
        // sector. That is why sectors with an empty key are skipped below.
        m_comboSector->addItem(ResText(kIdsAll), QByteArray());
        for (const std::string& sectorKey : market->m_arrChildKeys) {
          const CSearchData* sector = market->Child(sectorKey);
          if (sectorKey.empty() || !sector) continue;
          m_comboSector->addItem(DisplayName(*sector), QByteArray::fromStdString(sectorKey));
        }
        m_comboSector->setCurrentIndex(0);
        m_results = AllMarketSymbols(*market);
        // Taken from the whole market before a search narrows the list, so the third column does
        // not come and go with the typed text.
        m_bChineseNames = HasChineseNames(m_results);
        ShowResults();
        // Text typed earlier stays in force when the market changes.
        const std::string text(TrimLeft(UiBytes(m_editText->text())));
        if (!text.empty()) RunSearch(std::string(Trim(text)));
      }
      size_t longest = 0;
      // Measures one run of "A" as long as the longest name in bytes, instead of every name. At 8
      // pixels per letter, 50 bytes give 400, which is over the limit and becomes the width.
      for (const CSearchData* n : m_results) longest = std::max(longest, n->m_strEnglishName.size());
      const int estimate = m_listResults->fontMetrics().horizontalAdvance(QString(static_cast<int>(longest), 'A'));
      if (estimate > kWideNameLimit) m_listResults->setColumnWidth(1, estimate);
    }
  }
  if (symbol) {
    const int kind = GetSystemCodePageKind();
    const int columns = m_listResults->columnCount();
    // The column count is tested so that the header is rebuilt only when the third column has to
    // appear or go. System kinds other than 1 and 2 get no such column, as CellText would leave it
    // empty.
    if (m_bChineseNames && columns == 2 && (kind == 1 || kind == 2)) {
      QStringList labels{ResText(kIdsSymbolColumn), ResText(kIdsNameColumn),
                         kind == 2 ? QStringLiteral("名称") : QStringLiteral("名稱")};
      m_listResults->setHeaderLabels(labels);
    } else if (!m_bChineseNames && columns == 3) {
      m_listResults->setColumnCount(2);
    }
    FitColumns();
  }
}

// Rebuilds the list for the chosen sector, or for the whole market when the key is empty.
// OnSearchTextChange also calls it to bring the full list back after the search text is cleared.
void CSearchPage::OnSectorChange() {
  if (!m_comboSector || m_comboMarket->currentIndex() < 0 || m_comboSector->currentIndex() < 0) return;
  const CSearchData* market = SelectedMarket();
  m_results.clear();
  m_listResults->SetSelectedRow(-1);
  if (market) {
    const std::string sectorKey = m_comboSector->currentData().toByteArray().toStdString();
    const CSearchData* sector = sectorKey.empty() ? nullptr : market->Child(sectorKey);
    if (sector) {
      m_comboSector->SetTipText(m_comboSector->currentText());
      AppendSectorSymbols(*sector, m_results);
      // The direction is read once, so the comparison stays the same throughout the sort.
      const bool up = SearchSortFlag();
      std::sort(m_results.begin(), m_results.end(),
                [up](const CSearchData* a, const CSearchData* b) { return CompareSymbolCodes(a, b, up); });
    } else {
      m_results = AllMarketSymbols(*market);
    }
  }
  ShowResults();
  const std::string text(Trim(UiBytes(m_editText->text())));
  if (!text.empty()) RunSearch(text);
}

// Expects a trimmed, non-empty query and the symbol page's controls. It searches the market or
// sector again rather than the rows shown, so shortening the query brings rows back.
void CSearchPage::RunSearch(const std::string& query) {
  const CSearchData* market = SelectedMarket();
  if (!market || m_comboSector->currentIndex() < 0) return;
  const std::string sectorKey = m_comboSector->currentData().toByteArray().toStdString();
  const CSearchData* sector = sectorKey.empty() ? nullptr : market->Child(sectorKey);
  m_listResults->SetSelectedRow(-1);
  CSearchOptions options;
  options.toGB = GetSystemCodePageKind() == 2;
  // The combo index is cast straight to ESearchBy, so the order in which the constructor adds the
  // four entries must follow that enum.
  m_results = SearchSymbols(*market, sector, query,
                            static_cast<ESearchBy>(std::max(0, m_comboSearchBy->currentIndex())), options);
  ShowResults();
}

// Going from "AB" to an empty text restores the full list. Typing a blank into an empty edit trims
// to empty both before and after, so the list is left as it is.
void CSearchPage::OnSearchTextChange() {
  if (!m_editText) return;
  const std::string query(Trim(UiBytes(m_editText->text())));
  if (!query.empty()) {
    RunSearch(query);
  } else if (!m_strLastText.empty()) {
    OnSectorChange();
  }
  m_strLastText = query;
}

// The leading "::" picks the free function; without it the member would hide that one.
void CSearchPage::SortResults(int column) {
  ::SortResults(m_results, column, GetUiLanguage());
  m_listResults->viewport()->update();
}

void CSearchPage::OnRightClick(const QPoint& point) {
  // `point` is in page coordinates, while rows are counted from the top of the viewport.
  const QPoint at = m_listResults->viewport()->mapFrom(this, point);
  // With row 20 on top, rows 16 pixels high and y = 40, this is 20 + 2 = 22.
  const int row = m_listResults->GetTopRow() + at.y() / std::max(1, m_listResults->OwnerRowHeight());
  // The test on y is needed because division rounds toward zero: a click 5 pixels above the
  // viewport would otherwise count as the top row.
  const bool hit = at.y() >= 0 && row >= 0 && static_cast<size_t>(row) < m_results.size();
  m_actions.m_pRightClicked = hit ? m_results[static_cast<size_t>(row)] : nullptr;
  // Done before the menu opens, so that the keys collected below come from the updated selection.
  if (hit) m_listResults->SelectForContextMenu(row);
  m_actions.RunMenu(this, mapToGlobal(point), [this]() {
    std::vector<std::string> keys;
    for (const int selected : m_listResults->GetSelectedRows())
      if (static_cast<size_t>(selected) < m_results.size())
        keys.push_back(m_results[static_cast<size_t>(selected)]->m_strKey);
    return keys;
  });
}

void CSearchPage::OnDoubleClick(int row) {
  // The event filter is installed on the holiday page too, whose rows have no page to open.
  if (m_nMode != kSymbolPageCaption || row < 0 || static_cast<size_t>(row) >= m_results.size()) return;
  m_actions.OpenPageOf(m_results[static_cast<size_t>(row)]);
}

bool CSearchPage::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_listResults->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    const int row = m_listResults->GetTopRow() +
                    static_cast<int>(mouse->position().y()) / std::max(1, m_listResults->OwnerRowHeight());
    OnDoubleClick(row);
    // The double click ends here and does not reach the list, whether or not a page was opened.
    return true;
  }
  return QWidget::eventFilter(watched, event);
}
