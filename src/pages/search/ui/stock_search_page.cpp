/*
 * Lets the user tick markets, put together conditions and send them as a stock filter query, then
 * lists the codes that come back; the sheet that holds all the search pages is built here too.
 * OnSearch joins the ticks and the condition text into a query for the session, and the answer
 * arrives later through the hook in OnSearchResult. FillStep turns the codes into rows in batches
 * and sorts them at the end, and the result list reads them through CellText. Names and symbol
 * nodes come from the tables of the symbol page, so SetSymbolPage has to be called before answers
 * can be listed.
 */
#include <QtCore/QFile>
#include <QtCore/QTimer>
#include <QtGui/QCloseEvent>
#include <QtGui/QKeyEvent>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <cstdio>

#include "link/session/quote_session.h"
#include "pages/search/search_texts.h"
#include "pages/search/ui/search_sheet.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/trim.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/draw_combo_box.h"
#include "shell/text_helpers.h"
#include "store/fields/field_names.h"

namespace {

// Rows added in one step of the fill; the rest follows on the next turn of
// the event loop.
constexpr size_t kFillStep = 500;
// Tree items carry their position in m_markets and in that market's children, which is how a
// changed box finds its way back to m_ticks.
constexpr int kMarketRole = Qt::UserRole + 1;
constexpr int kSectorRole = Qt::UserRole + 2;

QString FilterFileFilter() { return QStringLiteral("Stock Filter File(*.ssf)"); }

}  // namespace

// The tick model and the tree are both built from m_markets, so the menu file is read first.
// Without a program folder the tree stays empty, and without a field table the item and value
// combos do.
CStockSearchPage::CStockSearchPage(ISearchPageHost& host, QWidget* parent)
    : QWidget(parent), m_host(host), m_actions(host) {
  RegisterSearchStrings();
  auto* grid = new QGridLayout(this);
  m_treeMarkets = new QTreeWidget(this);
  m_treeMarkets->setHeaderHidden(true);
  m_comboItem = new CDrawComboBox(this);
  m_comboCompare = new CDrawComboBox(this);
  m_comboValue = new CDrawComboBox(this);
  // A value can be typed as well as picked from the field names; ReadInput tells the two apart.
  m_comboValue->setEditable(true);
  m_comboLogic = new CDrawComboBox(this);
  m_btnAdd = new QPushButton(ResText(kIdsAddCondition), this);
  m_btnModify = new QPushButton(ResText(kIdsModifyCondition), this);
  m_btnRemove = new QPushButton(ResText(kIdsRemoveCondition), this);
  m_listConditions = new CStripedListBox(this);
  QFont fixed(QStringLiteral("Courier New"));
  // Lets Qt fall back on another fixed-width font where Courier New is not installed.
  fixed.setStyleHint(QFont::Monospace);
  m_listConditions->setFont(fixed);
  m_btnSave = new QPushButton(ResText(kIdsSaveFilter), this);
  m_btnLoad = new QPushButton(ResText(kIdsLoadFilter), this);
  m_btnSearch = new QPushButton(ResText(kIdsSearch), this);
  m_btnSearch->setDefault(true);
  m_listResults = new CCVListCtrl(this);
  m_listResults->setObjectName(QStringLiteral("filterResults"));
  m_listResults->setHeaderLabels({ResText(kIdsSymbolColumn), ResText(kIdsNameColumn)});
  m_listResults->setColumnWidth(0, 100);
  m_listResults->setColumnWidth(1, 340);
  m_listResults->SetOwnerData(this);
  m_listResults->SetMultipleSelection(true);
  // One filter serves both lists; eventFilter tells them apart by their viewport.
  m_listResults->viewport()->installEventFilter(this);
  m_listConditions->viewport()->installEventFilter(this);

  grid->addWidget(new QLabel(ResText(kIdsMarket), this), 0, 0);
  grid->addWidget(m_treeMarkets, 1, 0, 6, 1);
  grid->addWidget(new QLabel(ResText(kIdsUnifyItem), this), 0, 1);
  grid->addWidget(m_comboItem, 0, 2);
  grid->addWidget(new QLabel(ResText(kIdsComp), this), 1, 1);
  grid->addWidget(m_comboCompare, 1, 2);
  grid->addWidget(new QLabel(ResText(kIdsValue), this), 2, 1);
  grid->addWidget(m_comboValue, 2, 2);
  grid->addWidget(new QLabel(ResText(kIdsLogic), this), 3, 1);
  grid->addWidget(m_comboLogic, 3, 2);
  auto* edits = new QHBoxLayout;
  for (QPushButton* b : {m_btnAdd, m_btnModify, m_btnRemove}) edits->addWidget(b);
  grid->addLayout(edits, 4, 1, 1, 2);
  grid->addWidget(m_listConditions, 5, 1, 1, 2);
  auto* files = new QHBoxLayout;
  for (QPushButton* b : {m_btnSave, m_btnLoad, m_btnSearch}) files->addWidget(b);
  grid->addLayout(files, 6, 1, 1, 2);
  grid->addWidget(m_listResults, 7, 0, 1, 3);
  // The result list's row takes up the extra height when the sheet grows.
  grid->setRowStretch(7, 1);

  // The market tree from the menu file, with the filter's own reader.
  if (const std::filesystem::path folder = m_host.ProgramFolder(); !folder.empty())
    if (auto text = ReadReferenceFile(folder, "lssymbols.menu")) m_markets = LoadFilterMenu(*text);
  // Made even when no menu was read, so the other methods can use m_ticks without testing it for
  // null.
  m_ticks = std::make_unique<CFilterTicks>(m_markets);
  FillMarketTree();
  connect(m_treeMarkets, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item) { OnTreeItemChanged(item); });

  const int language = GetUiLanguage();
  if (const CMonitorDBItemTable* table = m_host.FieldTable()) {
    for (const CFilterField& field : FilterFieldChoices(*table, language)) {
      // The field code travels as item data, and ReadInput takes it from there rather than from
      // the shown name.
      m_comboItem->addItem(UiText(field.name), field.code);
      m_comboValue->addItem(UiText(field.name), field.code);
    }
  }
  // The order matters to OnConditionDoubleClick, which takes the first entry that starts with the
  // operator: "<" has to stand before "<=", and ">" before ">=".
  for (const char* op : {"=", "<", "<=", ">", ">="}) m_comboCompare->addItem(QString::fromLatin1(op));
  const std::string logic = LoadResString(kIdsLogicItems);
  // One text holds both logic words. "X,Y" gives the entries "X" and "Y"; without a comma the
  // whole text becomes the first entry and the second is blank, so index 1 exists either way.
  const size_t comma = logic.find(',');
  m_comboLogic->addItem(UiText(logic.substr(0, comma)));
  m_comboLogic->addItem(comma == std::string::npos ? QString() : UiText(logic.substr(comma + 1)));
  m_comboItem->setCurrentIndex(m_comboItem->count() ? 0 : -1);
  m_comboLogic->setCurrentIndex(0);
  m_comboCompare->setCurrentIndex(0);
  // Starts with no value picked, while the other combos start on their first entry.
  m_comboValue->setCurrentIndex(-1);
  m_btnRemove->setEnabled(false);
  m_btnModify->setEnabled(false);

  connect(m_btnAdd, &QPushButton::clicked, this, [this] { OnAddCondition(); });
  connect(m_btnModify, &QPushButton::clicked, this, [this] { OnModifyCondition(); });
  connect(m_btnRemove, &QPushButton::clicked, this, [this] { OnRemoveCondition(); });
  connect(m_btnSave, &QPushButton::clicked, this, [this] { OnSaveFilter(); });
  connect(m_btnLoad, &QPushButton::clicked, this, [this] { OnLoadFilter(); });
  connect(m_btnSearch, &QPushButton::clicked, this, [this] { OnSearch(); });
  connect(m_listResults, &CStripedReportList::rightButtonDown, this, [this](QPoint point) { OnRightClick(point); });

  m_fillTimer = new QTimer(this);
  // An interval of 0 fires once the waiting events are handled, so painting and input get their
  // turn between two batches. FillStep starts and stops the timer itself.
  m_fillTimer->setInterval(0);
  connect(m_fillTimer, &QTimer::timeout, this, [this] { FillStep(); });
  // The page made last receives the answers.
  SetStockSearchHook(this);
}

CStockSearchPage::~CStockSearchPage() {
  // A page made later may have taken over the hook, and its registration must stay.
  if (GetStockSearchHook() == this) SetStockSearchHook(nullptr);
  // The list outlives the members of this page, as child widgets are deleted in the QWidget
  // destructor. It must not ask for cells after that point.
  m_listResults->SetOwnerData(nullptr);
}

void CStockSearchPage::FillMarketTree() {
  const int language = GetUiLanguage();
  // Picks the name in the current language, converts it to GB on a GB system and passes the
  // matching code to UiText.
  const auto text = [language](const CFilterTreeEntry& e) {
    std::string name = language == 1
                           ? e.m_strEnglishName
                           : (GetSystemCodePageKind() == 2 ? Big5ToGB(e.m_strChineseName) : e.m_strChineseName);
    return UiText(TrimLeft(name), language == 1 ? 1 : (GetSystemCodePageKind() == 2 ? 3 : 2));
  };
  m_bSyncing = true;
  for (size_t m = 0; m < m_markets.size(); ++m) {
    auto* root = new QTreeWidgetItem(m_treeMarkets, {text(*m_markets[m])});
    root->setData(0, kMarketRole, static_cast<int>(m));
    // -1 marks the market itself, as against one of its sectors; m_ticks is asked with the same
    // value.
    root->setData(0, kSectorRole, -1);
    root->setCheckState(0, Qt::Unchecked);
    for (size_t s = 0; s < m_markets[m]->m_mapChildrenByIndex.size(); ++s) {
      auto* child = new QTreeWidgetItem(root, {text(*m_markets[m]->m_mapChildrenByIndex[s])});
      child->setData(0, kMarketRole, static_cast<int>(m));
      child->setData(0, kSectorRole, static_cast<int>(s));
      child->setCheckState(0, Qt::Unchecked);
    }
  }
  m_bSyncing = false;
}

// Copies the state of m_ticks into the boxes. setCheckState sends itemChanged, and without the
// flag each write would come back into OnTreeItemChanged as if the user had clicked. Top-level
// rows stand in the order of m_markets, so their row number serves as the market index.
void CStockSearchPage::SyncTicks() {
  m_bSyncing = true;
  for (int m = 0; m < m_treeMarkets->topLevelItemCount(); ++m) {
    QTreeWidgetItem* root = m_treeMarkets->topLevelItem(m);
    root->setCheckState(0, m_ticks->IsTicked(static_cast<size_t>(m), -1) ? Qt::Checked : Qt::Unchecked);
    for (int s = 0; s < root->childCount(); ++s)
      root->child(s)->setCheckState(0, m_ticks->IsTicked(static_cast<size_t>(m), s) ? Qt::Checked : Qt::Unchecked);
  }
  m_bSyncing = false;
}

void CStockSearchPage::OnTreeItemChanged(QTreeWidgetItem* item) {
  if (m_bSyncing || !item) return;
  const int market = item->data(0, kMarketRole).toInt();
  const int sector = item->data(0, kSectorRole).toInt();
  if (market < 0) return;
  // itemChanged reports other changes than ticks as well, so the model is toggled only when the
  // box and m_ticks disagree.
  const bool wanted = item->checkState(0) == Qt::Checked;
  if (m_ticks->IsTicked(static_cast<size_t>(market), sector) != wanted)
    m_ticks->Toggle(static_cast<size_t>(market), sector);
  // The whole tree is refreshed from the model, so ticks that Toggle changed on other rows show up
  // too.
  SyncTicks();
}

// Collects the combos into one input for Add and Modify; whether it makes a complete condition is
// for m_conditions to decide.
CConditionInput CStockSearchPage::ReadInput() const {
  CConditionInput in;
  // No choice (-1) counts as the first logic word.
  in.logicIndex = m_comboLogic->currentIndex() <= 0 ? 0 : 1;
  in.logicText = UiBytes(m_comboLogic->currentText());
  if (m_comboItem->currentIndex() >= 0) {
    in.itemCode = static_cast<uint16_t>(m_comboItem->currentData().toUInt());
    in.itemName = UiBytes(m_comboItem->currentText());
  }
  in.compare = UiBytes(m_comboCompare->currentText());
  in.valueText = UiBytes(m_comboValue->currentText());
  // Text that equals a field name also gets that field's code, so a field can be compared with a
  // field. A typed "100" matches no entry and goes on as text alone.
  const int v = m_comboValue->findText(m_comboValue->currentText(), Qt::MatchExactly);
  if (v >= 0 && !in.valueText.empty()) in.valueCode = static_cast<uint16_t>(m_comboValue->itemData(v).toUInt());
  return in;
}

// Rebuilds the list from m_lines, so a list row is also the index that Modify and Remove expect.
// Clearing the list loses the current row.
void CStockSearchPage::ShowConditions() {
  m_listConditions->clear();
  for (const std::string& line : m_conditions.m_lines) m_listConditions->addItem(UiText(line));
}

void CStockSearchPage::OnAddCondition() {
  // A refused input changes nothing, neither the list nor the buttons.
  if (!m_conditions.Add(ReadInput())) return;
  ShowConditions();
  m_btnRemove->setEnabled(true);
  // Modify is switched on by a double click on a condition and nowhere else; any change to the
  // conditions switches it off again.
  m_btnModify->setEnabled(false);
}

void CStockSearchPage::OnModifyCondition() {
  const int row = m_listConditions->currentRow();
  if (row < 0 || !m_conditions.Modify(static_cast<size_t>(row), ReadInput())) return;
  ShowConditions();
  // ShowConditions dropped the current row, so the edited line is marked again.
  m_listConditions->setCurrentRow(row);
  m_btnModify->setEnabled(false);
}

void CStockSearchPage::OnRemoveCondition() {
  const int row = m_listConditions->currentRow();
  if (row < 0) return;
  m_conditions.Remove(static_cast<size_t>(row));
  ShowConditions();
  // The last condition may just have gone, and then there is nothing left to remove.
  m_btnRemove->setEnabled(!m_conditions.m_lines.empty());
  m_btnModify->setEnabled(false);
}

// Loads a condition back into the combos by taking its line apart at the blanks. The first line
// has no logic word, so "Price > 10" gives item, operator and value, while a later "X Price > 10"
// gives the logic word X first.
void CStockSearchPage::OnConditionDoubleClick(int row) {
  if (row < 0 || static_cast<size_t>(row) >= m_conditions.m_lines.size()) return;
  const QStringList words =
      UiText(m_conditions.m_lines[static_cast<size_t>(row)]).split(QLatin1Char(' '), Qt::SkipEmptyParts);
  int w = 0;
  // `w` moves on with each word used. A line that is too short leaves the remaining combos as they
  // are.
  if (row > 0 && w < words.size())
    m_comboLogic->setCurrentIndex(m_comboLogic->findText(words[w++], Qt::MatchStartsWith));
  if (w < words.size()) m_comboItem->setCurrentIndex(m_comboItem->findText(words[w++], Qt::MatchStartsWith));
  if (w < words.size()) m_comboCompare->setCurrentIndex(m_comboCompare->findText(words[w++], Qt::MatchStartsWith));
  if (w < words.size()) {
    // A value that starts no field name, such as a number, is put into the edit part as text.
    const int v = m_comboValue->findText(words[w], Qt::MatchStartsWith);
    if (v >= 0)
      m_comboValue->setCurrentIndex(v);
    else
      m_comboValue->setEditText(words[w]);
  }
  // Modify works on the current row, so the line that was loaded has to be that row.
  m_listConditions->setCurrentRow(row);
  m_btnModify->setEnabled(true);
}

// The ".ssf" file the user chooses in the program folder; empty when cancelled.
QString CStockSearchPage::AskFilterFile(CFileQuestion::Kind kind, int captionId) {
  CFileQuestion q;
  q.kind = kind;
  // The button text is reused as the caption, so its "&" mnemonic marks are taken out.
  q.caption = ResText(captionId).remove(QLatin1Char('&'));
  q.folder = QFile::decodeName(m_host.ProgramFolder().c_str());
  q.filters = {FilterFileFilter()};
  q.defaultSuffix = QStringLiteral("ssf");
  const QStringList chosen = GetPromptService().AskFiles(this, q);
  return chosen.isEmpty() ? QString() : chosen.front();
}

void CStockSearchPage::OnSaveFilter() {
  const QString file = AskFilterFile(CFileQuestion::kSave, kIdsSaveFilter);
  // An empty name means the user cancelled, which is not an error and gets no message.
  if (file.isEmpty()) return;
  std::string error;
  if (!SaveFilterFile(std::filesystem::path(QFile::encodeName(file).toStdString()), m_conditions, &error))
    GetPromptService().ShowMessage(this,
                                   QStringLiteral("%1 could not be saved: %2").arg(file, QString::fromStdString(error)),
                                   EPromptIcon::kError);
}

void CStockSearchPage::OnLoadFilter() {
  const QString file = AskFilterFile(CFileQuestion::kOpen, kIdsLoadFilter);
  if (file.isEmpty()) return;
  std::string error;
  // The file is read completely before m_conditions is touched, so a file that cannot be opened
  // leaves the present filter in place.
  const auto text = ReadFilterFile(std::filesystem::path(QFile::encodeName(file).toStdString()), &error);
  if (!text) {
    GetPromptService().ShowMessage(
        this, QStringLiteral("%1 could not be opened: %2").arg(file, QString::fromStdString(error)),
        EPromptIcon::kError);
    return;
  }
  const CMonitorDBItemTable* table = m_host.FieldTable();
  // Load gets a callback that turns a field code into a name, and the second logic word from the
  // combo. Without a field table the names come out empty.
  m_conditions.Load(
      *text, [table](uint16_t code) { return table ? table->GetItemName(code) : std::string(); },
      UiBytes(m_comboLogic->itemText(1)));
  ShowConditions();
  // The file may hold no conditions, so the button follows what was loaded.
  m_btnRemove->setEnabled(!m_conditions.m_lines.empty());
  m_btnModify->setEnabled(false);
}

// The checks run from login through query to session, and the old results are cleared only when
// all of them have passed. A search that cannot be sent leaves the list as it was.
void CStockSearchPage::OnSearch() {
  if (!m_host.IsLoggedIn()) {
    GetPromptService().ShowMessage(this, ResText(kIdsOnlineFirst), EPromptIcon::kWarning);
    return;
  }
  // No query comes back when the ticks and conditions do not make up a usable one, and the user is
  // asked to complete them.
  const auto query = MakeFilterQuery(BuildMarketText(m_markets, *m_ticks), m_conditions.ConditionText());
  if (!query) {
    GetPromptService().ShowMessage(this, ResText(kIdsSelectCondition), EPromptIcon::kWarning);
    return;
  }
  CQuoteSession* session = m_host.Session();
  if (!session) return;
  // A fill from an earlier answer may still be running; it has to stop before its pending codes
  // are cleared.
  m_fillTimer->stop();
  m_pending.clear();
  m_rows.clear();
  m_listResults->SetItemCount(0);
  std::printf("Search stock - Market: %s, Query condition:%s\n", query->market.c_str(), query->condition.c_str());
  // This sends the request and does not wait for rows; the list stays empty until OnSearchResult
  // is called.
  session->SendRSS(0, query->market, query->condition);
}

// Empty when the symbol page is missing or its tables do not hold the code; the row is then listed
// with its code alone. The choice of bytes here must match the decoding in CellText.
std::string CStockSearchPage::NameOf(const std::string& code) const {
  const CSearchData* node = m_pSymbolPage ? m_pSymbolPage->FindSymbolByCode(code) : nullptr;
  if (!node) return {};
  if (GetUiLanguage() == 1) return node->m_strEnglishName;
  return GetSystemCodePageKind() == 2 ? Big5ToGB(node->m_strChineseName) : node->m_strChineseName;
}

void CStockSearchPage::OnSearchResult(const std::string& result, int /*last*/, int error) {
  // Answers can follow each other, so whatever an earlier one left unfinished is dropped first.
  m_fillTimer->stop();
  m_pending.clear();
  m_nNextPending = 0;
  m_rows.clear();
  if (result.empty() || error) {
    // The message is shown as an ordinary row with an empty code and the text in the name column.
    // An error takes precedence over an empty answer.
    m_rows.emplace_back(std::string(), LoadResString(error ? kIdsPermissionDenied : kIdsNoResult));
    m_listResults->SetItemCount(1);
    m_listResults->viewport()->update();
    return;
  }
  if (!m_pSymbolPage) return;
  // The codes wait here until FillStep has looked up their names.
  m_pending = SplitAnswerCodes(result);
  m_listResults->SetItemCount(0);
  // A long answer fills in steps, so the sheet stays responsive without
  // running the event loop from inside the fill.
  FillStep();
}

// True between two batches. An answer of up to 500 codes is finished in the first step, so it
// never shows as filling.
bool CStockSearchPage::IsFilling() const { return m_fillTimer->isActive(); }

void CStockSearchPage::FillStep() {
  // 1200 codes take three steps, ending at 500, 1000 and 1200. The first two leave the timer
  // running, and the third goes on to the sort.
  const size_t end = std::min(m_pending.size(), m_nNextPending + kFillStep);
  for (; m_nNextPending < end; ++m_nNextPending) {
    const std::string& code = m_pending[m_nNextPending];
    m_rows.emplace_back(code, NameOf(code));
  }
  if (m_nNextPending < m_pending.size()) {
    // Rows found so far are shown at once, in the order of the answer.
    m_listResults->SetItemCount(static_cast<int>(m_rows.size()));
    m_fillTimer->start();
    return;
  }
  m_fillTimer->stop();
  m_pending.clear();
  m_nNextPending = 0;
  // Sorted once, after the last batch, so rows may change places when the fill ends. The stable
  // sort keeps codes that compare equal in the order of the answer.
  if (m_rows.size() > 1)
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [](const auto& a, const auto& b) { return CompareResultCodes(a.first, b.first); });
  m_listResults->SetItemCount(static_cast<int>(m_rows.size()));
  m_listResults->viewport()->update();
}

QString CStockSearchPage::CellText(int row, int column) const {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size()) return {};
  const auto& r = m_rows[static_cast<size_t>(row)];
  // Codes are decoded with 1, like the symbol keys on the symbol page, whatever the language.
  if (column == 0) return UiText(r.first, 1);
  if (column != 1) return {};
  const int language = GetUiLanguage();
  QString text = UiText(r.second, language == 1 ? 1 : (GetSystemCodePageKind() == 2 ? 3 : 2));
  return text.replace(QStringLiteral("&&"), QStringLiteral("&"));
}

void CStockSearchPage::OnRightClick(const QPoint& point) {
  const QPoint at = m_listResults->viewport()->mapFrom(this, point);
  const int row = m_listResults->GetTopRow() + at.y() / std::max(1, m_listResults->OwnerRowHeight());
  // A negative y lies above the first row, and the division would round a small one to the top
  // row.
  const bool hit = at.y() >= 0 && row >= 0 && static_cast<size_t>(row) < m_rows.size();
  // The node belongs to the symbol page's tables. A code they do not hold gives null, and RunMenu
  // then shows no menu although the row is selected below.
  m_actions.m_pRightClicked =
      hit && m_pSymbolPage ? m_pSymbolPage->FindSymbolByCode(m_rows[static_cast<size_t>(row)].first) : nullptr;
  if (hit) m_listResults->SelectForContextMenu(row);
  // Runs only if the monitor command is chosen. Rows carry codes, so each one is translated into
  // the key that the tables use.
  m_actions.RunMenu(this, mapToGlobal(point), [this]() {
    std::vector<std::string> keys;
    if (!m_pSymbolPage) return keys;
    for (const int selected : m_listResults->GetSelectedRows()) {
      if (static_cast<size_t>(selected) >= m_rows.size()) continue;
      // A code the tables do not hold has no key to pass on.
      if (const CSearchData* node = m_pSymbolPage->FindSymbolByCode(m_rows[static_cast<size_t>(selected)].first))
        keys.push_back(node->m_strKey);
    }
    return keys;
  });
}

void CStockSearchPage::OnDoubleClick(int row) {
  if (row < 0 || static_cast<size_t>(row) >= m_rows.size() || !m_pSymbolPage) return;
  m_actions.m_pRightClicked = m_pSymbolPage->FindSymbolByCode(m_rows[static_cast<size_t>(row)].first);
  // OpenPageOf accepts null, so a code missing from the tables simply opens nothing.
  m_actions.OpenPageOf(m_actions.m_pRightClicked);
}

// Takes double clicks on the two lists and passes everything else on. A handled click stops here
// and does not reach the list.
bool CStockSearchPage::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    if (watched == m_listResults->viewport()) {
      OnDoubleClick(m_listResults->GetTopRow() +
                    static_cast<int>(mouse->position().y()) / std::max(1, m_listResults->OwnerRowHeight()));
      return true;
    }
    if (watched == m_listConditions->viewport()) {
      // Null below the last condition, where a double click has no line to load.
      if (QListWidgetItem* item = m_listConditions->itemAt(mouse->position().toPoint()))
        OnConditionDoubleClick(m_listConditions->row(item));
      return true;
    }
  }
  return QWidget::eventFilter(watched, event);
}

// ---- the sheet ------------------------------------------------------------

CSearchSheet::CSearchSheet(ISearchPageHost& host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      m_host(host) {
  RegisterSearchStrings();
  setObjectName(QStringLiteral("searchSheet"));
  setWindowTitle(ResText(kIdsSearch));
  // The sheet stays open beside the rest of the program instead of blocking it.
  setModal(false);
  auto* layout = new QVBoxLayout(this);
  m_tabs = new QTabWidget(this);
  m_pSymbolPage = new CSearchPage(kSymbolPageCaption, m_host, m_tabs);
  m_pHolidayPage = new CSearchPage(kHolidayPageCaption, m_host, m_tabs);
  m_pStockPage = new CStockSearchPage(m_host, m_tabs);
  // Both pages share one set of symbol tables this way. Without the link, OnSearchResult would
  // drop the codes it receives.
  m_pStockPage->SetSymbolPage(m_pSymbolPage);
  m_tabs->addTab(m_pSymbolPage, ResText(kIdsSymbolPage));
  m_tabs->addTab(m_pHolidayPage, ResText(kIdsHolidayPage));
  m_tabs->addTab(m_pStockPage, ResText(kIdsStockFilter));
  layout->addWidget(m_tabs);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  for (const QString& text : {QStringLiteral("OK"), QStringLiteral("Cancel")}) {
    auto* b = new QPushButton(text, this);
    // Push buttons in a QDialog are auto-default by nature and could take over Enter; this turns
    // that off.
    b->setAutoDefault(false);
    // Both buttons do the same, as the pages hold no changes that would need applying or undoing.
    connect(b, &QPushButton::clicked, this, &QWidget::hide);
    buttons->addWidget(b);
  }
  layout->addLayout(buttons);
  resize(480, 480);
}

CSearchSheet::~CSearchSheet() = default;

void CSearchSheet::closeEvent(QCloseEvent* event) {
  // The close box only hides the sheet; the frame destroys it.
  event->ignore();
  // The pages live on while hidden, so their tables, conditions and results are there when the
  // sheet is shown again.
  hide();
}

// QDialog would answer Enter by clicking the default button, so the key is stopped before the base
// class sees it.
void CSearchSheet::keyPressEvent(QKeyEvent* event) {
  // Enter goes to the focused control; Escape hides the sheet.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) return;
  if (event->key() == Qt::Key_Escape) {
    // A plain hide, without the reject() that QDialog would call for Escape.
    hide();
    return;
  }
  QDialog::keyPressEvent(event);
}
