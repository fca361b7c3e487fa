// CCorvantiViewOption: the option chain page. A band with the code box,
// the mode box and the month arrows, the cash and futures table, the chain
// grid (calls left, strike, puts right) and the totals bar. The chain's
// rules live in COptionChain; this window feeds it from the data side.
#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <QtGui/QFont>
#include <QtGui/QPolygon>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "pages/option/option_chain.h"
#include "pages/option/option_print.h"
#include "shell/ui/grid/grid_widget.h"
#include "shell/ui/view/corvanti_view.h"

class QMenu;
class QPrinter;

// The chain grid: the page code, the series code of a right click, and the
// chart, monitor, export and copy commands.
class COptionGrid : public CGridWidget {
  Q_OBJECT
 public:
  enum : int { kCmdViewChart = 33382, kCmdAddToMonitor = 33384, kCmdExportData = 11003, kCmdCopy = 57634 };

  explicit COptionGrid(QWidget* parent);
  void SetChain(COptionChain* chain) { m_chain = chain; }

  void SetSymbol(const std::string& code) { m_strCode = code; }
  const std::string& GetSymbol() const { return m_strCode; }
  const std::string& GetSeriesCode() const { return m_strSeriesCode; }

  // The series code of a cell as a right click builds it; false (and no
  // code) for the band, captions, strike column or a row without a strike.
  bool PickSeries(int row, int column);
  // The menu of a right click on a series cell (null when none applies).
  std::unique_ptr<QMenu> BuildMenu();
  void RunCommand(int id);

  void OnViewChart();
  void OnAddToMonitor();
  // Asks for a file, then writes the chain; false when nothing was written.
  bool OnExportData();
  // Writes the chain to a path atomically; a failure is told.
  bool ExportTo(const std::string& path);
  void OnCopy();

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  COptionChain* m_chain = nullptr;
  std::string m_strCode;
  std::string m_strSeriesCode;
};

class CCorvantiViewOption : public CCorvantiView, private IOptionStrikeSink {
  Q_OBJECT
 public:
  static constexpr const char* kClassName = "CCorvantiViewOption";
  static constexpr int kPageKind = 1672;
  static constexpr int kUpdateTimerMs = 1000;
  static constexpr int kAnalysisTag = 10000;

  explicit CCorvantiViewOption(QWidget* parent = nullptr);
  ~CCorvantiViewOption() override;
  const char* GetRunTimeClassName() const override { return kClassName; }
  std::string GetSymbol() const override { return m_strOptionCode; }

  // Shows the chain of another option code (nothing for the current one).
  void SetUnderlying(const std::string& code);
  // Names the current tab: the text (or the option code), then ".O".
  void SetTabCaption(const std::string& text);
  // Completes (0) or steps an option code's month with the server date.
  static void ShiftMonth(std::string& code, int step);

  void OnOnline() override;
  void OnOffline() override;
  void OnAfterOnline() override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& code, uint16_t fieldId, int kind,
                    const std::string& value) override;
  // A new interface language: the label, the mode box, the captions of
  // both grids and the painted texts (the underlying's name, the totals).
  void ApplyLanguage() override;
  void GetCaption() override;
  // The underlying's name as the page shows and prints it: the English
  // name in the English interface, else the Traditional Chinese one (made
  // GB on a GB desktop).
  QString ShownName() const;
  // The page file and the workspace's block: the base view's part, then the
  // codes, names, layout and the carried per-field data. A file of another
  // kind is told; any read failure leaves the page without a layout and
  // goes on to the caller (the workspace loader) as the archive's exception.
  void Serialize(CArchive& ar) override;
  // The band (arrows, name) and the totals bar, where the painter's clip
  // box reaches them.
  void OnDraw(QPainter& painter) override;

  // ---- printing ----
  enum : int { kCmdFilePrint = 57607 };
  // Sets the pages up for a printer page; returns their number.
  int OnBeginPrinting(QPainter& painter, const QRect& pageRect);
  void OnPrint(QPainter& painter, const QRect& pageRect, int page) override;
  bool PrintPages(QPrinter& printer);
  void OnFilePrint();
  bool OnViewCommand(int commandId) override;
  const COptionPrintLayout& GetPrintLayout() const { return m_printLayout; }

  // The timer's step: pending series values whose time has come.
  void ApplyPendingUpdates();
  void SetMode(int mode);

  // Tests: the parts, and another tick source for the throttle.
  COptionChain& Chain() { return *m_chain; }
  COptionGrid* Grid() const { return m_grid; }
  CGridWidget* Table() const { return m_table; }
  QLineEdit* CodeBox() const { return m_codeBox; }
  QComboBox* ModeBox() const { return m_modeBox; }
  const std::string& GetCashCode() const { return m_strCashCode; }
  const std::string& GetFuturesCode() const { return m_strFuturesCode; }
  int GetItemCount() const { return m_nItemCount; }
  int GetLanguageIndex() const { return m_nLanguageIndex; }
  QLabel* Label() const { return m_label; }
  const std::vector<std::string>& GetFieldTexts() const { return m_fieldTexts; }
  const std::map<uint16_t, std::vector<std::string>>& GetRowTable() const { return m_rowTable; }
  bool IsUpHover() const { return m_bUpHover; }
  bool IsDownHover() const { return m_bDownHover; }
  static void SetTickSourceForTesting(std::function<uint32_t()> ticks);
  // The arrows' regions in client pixels.
  static QPolygon UpArrow();
  static QPolygon DownArrow();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  // A page asks for its data once it has been shown while online.
  void showEvent(QShowEvent* event) override;

 private:
  void LoadChain();
  void RequestSeries(const std::string& strike, int row);
  // IOptionStrikeSink: each strike of the chain asks for its series.
  void OnStrike(const std::string& strike, int row) override { RequestSeries(strike, row); }
  void ApplyValue(uint16_t tag1, uint16_t tag2, const std::string& value);
  void ShowCode();
  void FillModeBox();
  void ClearAll();
  // The column widths of both grids for the page's width, while the
  // widths-set flag is clear and the page is shown.
  void SetColumnWidths();
  void DrawBand(QPainter& painter);
  void DrawTotals(QPainter& painter);
  QRect TotalsRect() const;
  void ResetCarriedData();

  COptionGrid* m_grid = nullptr;
  CGridWidget* m_table = nullptr;
  std::unique_ptr<COptionChain> m_chain;
  QLineEdit* m_codeBox = nullptr;
  QComboBox* m_modeBox = nullptr;
  QLabel* m_label = nullptr;
  QTimer m_updateTimer;
  // The totals bar's repaint after records, and the time since the last.
  QFont m_totalsFont{QStringLiteral("Arial")};
  QTimer m_totalsTimer;
  QElapsedTimer m_sinceTotals;
  std::unique_ptr<COptionThrottle> m_throttle;

  std::string m_strOptionCode;
  std::string m_strCashCode;
  std::string m_strFuturesCode;
  std::string m_strNames[3];
  int32_t m_nLanguageIndex = 0;
  int32_t m_nItemCount = 0;
  // Carried from a page file to the next, never shown.
  std::vector<std::string> m_fieldTexts;
  std::vector<int32_t> m_fieldFlags;
  std::vector<int32_t> m_fieldPositions;
  std::map<uint16_t, std::vector<std::string>> m_rowTable;
  COptionPrintLayout m_printLayout;
  int32_t m_bWidthsSet = 0;
  std::set<int> m_requestedStrikes;
  // The codes asked for again after an unusual answer, since the last code
  // change: each at most once, so that the same answer cannot loop.
  std::set<std::string> m_retriedCodes;
  int32_t m_bActivated = 0;
  int32_t m_bRequested = 0;
  bool m_bUpHover = false;
  bool m_bDownHover = false;
};
