// The search sheet of a child frame: the symbol page, the holiday page and
// the stock filter page. The pages reach the program (the active child
// frame, the main frame's remembered market, the session) only through the
// host the composition hands them.
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "link/client/client_shell.h"
#include "pages/search/search_tables.h"
#include "pages/search/stock_filter.h"
#include "platform/ui/prompt.h"
#include "shell/controls/ui/striped_lists.h"

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;
class CDrawComboBox;
class CForwardEdit;
class CQuoteSession;
class CMonitorDBItemTable;

// What the search pages ask of the program.
class ISearchPageHost {
 public:
  virtual ~ISearchPageHost() = default;
  // Empty: no folder to read the reference files from.
  virtual std::filesystem::path ProgramFolder() = 0;
  virtual std::string RememberedMarket() = 0;
  virtual void RememberMarket(const std::string& key) = 0;
  // The session's data-managers-ready flag.
  virtual bool IsLoggedIn() = 0;
  virtual int ServerYear() = 0;
  // On the active child frame; false when there is none to act in.
  virtual bool OpenChart(const std::string& symbol) = 0;
  virtual bool OpenPage(const std::string& page, const std::string& symbol) = 0;
  virtual bool OpenMonitor(const std::vector<std::string>& symbols) = 0;
  virtual CQuoteSession* Session() = 0;
  virtual const CMonitorDBItemTable* FieldTable() = 0;
  // Runs a popup menu (tests answer it); the chosen action or null.
  virtual QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) = 0;
};

// Pages on their own: no folder, market memory, session or frame; menus run.
class CNullSearchPageHost : public ISearchPageHost {
 public:
  std::filesystem::path ProgramFolder() override { return {}; }
  std::string RememberedMarket() override { return {}; }
  void RememberMarket(const std::string&) override {}
  bool IsLoggedIn() override { return false; }
  int ServerYear() override { return 0; }
  bool OpenChart(const std::string&) override { return false; }
  bool OpenPage(const std::string&, const std::string&) override { return false; }
  bool OpenMonitor(const std::vector<std::string>&) override { return false; }
  CQuoteSession* Session() override { return nullptr; }
  const CMonitorDBItemTable* FieldTable() override { return nullptr; }
  QAction* ExecMenu(QMenu& menu, const QPoint& globalPos) override;
};

// The actions on a symbol that the symbol and stock filter pages share.
class CSymbolActions {
 public:
  explicit CSymbolActions(ISearchPageHost& host) : m_host(host) {}
  void OnViewChart();
  void OnViewFullpage();
  // `keys` are the selected rows' symbols.
  void OnAddToMonitor(QWidget* parent, const std::vector<std::string>& keys);
  void OpenPageOf(const CSearchData* node);
  // The popup of commands 33382-33384 for the right-clicked node.
  void RunMenu(QWidget* owner, const QPoint& globalPos, const std::function<std::vector<std::string>()>& keys);
  const CSearchData* m_pRightClicked = nullptr;

 private:
  ISearchPageHost& m_host;
};

class CSearchPage : public QWidget, private IReportListData {
  Q_OBJECT
 public:
  CSearchPage(int captionId, ISearchPageHost& host, QWidget* parent = nullptr);
  ~CSearchPage() override;

  int GetMode() const { return m_nMode; }
  bool IsHoliday() const { return m_nMode == kHolidayPageCaption; }
  const CSearchData* FindSymbolByCode(std::string_view code) const { return m_tables.FindSymbolByCode(code); }
  const CSearchTables& Tables() const { return m_tables; }
  const CSearchResults& Results() const { return m_results; }

  void OnMarketChange();
  void OnSectorChange();
  void OnSearchTextChange();
  void SortResults(int column);
  void OnRightClick(const QPoint& point);
  void OnDoubleClick(int row);
  CSymbolActions& Actions() { return m_actions; }

  CDrawComboBox* MarketCombo() const { return m_comboMarket; }
  CDrawComboBox* SectorCombo() const { return m_comboSector; }
  CDrawComboBox* SearchByCombo() const { return m_comboSearchBy; }
  QLineEdit* SearchEdit() const;
  CCVListCtrl* ResultList() const { return m_listResults; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString CellText(int row, int column) const override;
  QString DisplayName(const CSearchData& node) const;
  void LayoutControls();
  void FitColumns();
  void RunSearch(const std::string& query);
  void ShowResults();
  const CSearchData* SelectedMarket() const;

  ISearchPageHost& m_host;
  CSymbolActions m_actions;
  int m_nMode;
  CSearchTables m_tables;
  CSearchResults m_results;
  std::string m_strLastText;
  bool m_bInitialised = false;
  bool m_bSettingUp = true;
  bool m_bChineseNames = false;
  QFrame* m_band = nullptr;
  QLabel* m_labels[4] = {};
  CDrawComboBox* m_comboMarket = nullptr;
  CDrawComboBox* m_comboSector = nullptr;
  CDrawComboBox* m_comboSearchBy = nullptr;
  CForwardEdit* m_editText = nullptr;
  CCVListCtrl* m_listResults = nullptr;
};

class CStockSearchPage : public QWidget, public CStockSearchHook, private IReportListData {
  Q_OBJECT
 public:
  CStockSearchPage(ISearchPageHost& host, QWidget* parent = nullptr);
  ~CStockSearchPage() override;

  void SetSymbolPage(CSearchPage* page) { m_pSymbolPage = page; }
  // CStockSearchHook: an answer of the server (or its refusal).
  void OnSearchResult(const std::string& result, int last, int error) override;

  void OnAddCondition();
  void OnModifyCondition();
  void OnRemoveCondition();
  void OnConditionDoubleClick(int row);
  void OnSaveFilter();
  void OnLoadFilter();
  void OnSearch();
  void OnRightClick(const QPoint& point);
  void OnDoubleClick(int row);

  QTreeWidget* MarketTree() const { return m_treeMarkets; }
  CDrawComboBox* ItemCombo() const { return m_comboItem; }
  CDrawComboBox* ValueCombo() const { return m_comboValue; }
  CDrawComboBox* LogicCombo() const { return m_comboLogic; }
  CDrawComboBox* CompareCombo() const { return m_comboCompare; }
  CStripedListBox* ConditionList() const { return m_listConditions; }
  CCVListCtrl* ResultList() const { return m_listResults; }
  QPushButton* SearchButton() const { return m_btnSearch; }
  const CFilterConditions& Conditions() const { return m_conditions; }
  // The rows shown: code and name.
  const std::vector<std::pair<std::string, std::string>>& Rows() const { return m_rows; }
  bool IsFilling() const;
  CSymbolActions& Actions() { return m_actions; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString AskFilterFile(CFileQuestion::Kind kind, int captionId);
  QString CellText(int row, int column) const override;
  void FillMarketTree();
  void SyncTicks();
  void OnTreeItemChanged(QTreeWidgetItem* item);
  CConditionInput ReadInput() const;
  void ShowConditions();
  void FillStep();
  std::string NameOf(const std::string& code) const;

  ISearchPageHost& m_host;
  CSymbolActions m_actions;
  CSearchPage* m_pSymbolPage = nullptr;
  CFilterMarkets m_markets;
  std::unique_ptr<CFilterTicks> m_ticks;
  CFilterConditions m_conditions;
  std::vector<std::pair<std::string, std::string>> m_rows;
  std::vector<std::string> m_pending;
  size_t m_nNextPending = 0;
  QTimer* m_fillTimer = nullptr;
  bool m_bSyncing = false;
  QTreeWidget* m_treeMarkets = nullptr;
  CDrawComboBox* m_comboItem = nullptr;
  CDrawComboBox* m_comboValue = nullptr;
  CDrawComboBox* m_comboLogic = nullptr;
  CDrawComboBox* m_comboCompare = nullptr;
  CStripedListBox* m_listConditions = nullptr;
  CCVListCtrl* m_listResults = nullptr;
  QPushButton* m_btnAdd = nullptr;
  QPushButton* m_btnModify = nullptr;
  QPushButton* m_btnRemove = nullptr;
  QPushButton* m_btnSave = nullptr;
  QPushButton* m_btnLoad = nullptr;
  QPushButton* m_btnSearch = nullptr;
};

// The modeless sheet: OK, Cancel and the close box only hide it; Enter
// never closes it.
class CSearchSheet : public QDialog {
  Q_OBJECT
 public:
  // `host` outlives the sheet.
  CSearchSheet(ISearchPageHost& host, QWidget* parent);
  ~CSearchSheet() override;

  CSearchPage* SymbolPage() const { return m_pSymbolPage; }
  CSearchPage* HolidayPage() const { return m_pHolidayPage; }
  CStockSearchPage* StockPage() const { return m_pStockPage; }
  QTabWidget* Tabs() const { return m_tabs; }
  ISearchPageHost& Host() { return m_host; }

 protected:
  void closeEvent(QCloseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 private:
  ISearchPageHost& m_host;
  QTabWidget* m_tabs = nullptr;
  CSearchPage* m_pSymbolPage = nullptr;
  CSearchPage* m_pHolidayPage = nullptr;
  CStockSearchPage* m_pStockPage = nullptr;
};
