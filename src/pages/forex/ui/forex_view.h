// CCorvantiViewForex: the forex page, live cross rates between up to 21
// currencies in one CForexGrid. Header cells show flags; a click on one
// opens the flag list to choose its currency; the right button offers the
// page's commands (property, add/remove a row or column, copy to a new
// tab, the currency board).
#pragma once

#include <QtCore/QPointer>
#include <memory>
#include <string>
#include <utility>

#include "pages/forex/forex_grid.h"
#include "pages/forex/forex_print.h"
#include "settings/grid_color_set.h"
#include "shell/ui/view/corvanti_view.h"

class CGridWidget;
#include "pages/forex/ui/flag_list.h"
class QMenu;
class QPrinter;

class CCorvantiViewForex : public CCorvantiView, public CGridStyleTarget, private IForexGridHost {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "CCorvantiViewForex";
  static constexpr int16_t kPageKind = 1657;
  enum ECommand {
    kCmdAddColumn = 11055,
    kCmdAddRow = 11056,
    kCmdDeleteRow = 11057,
    kCmdDeleteColumn = 11062,
    kCmdProperty = 11101,
    kCmdCopyToNewTab = 11165,
    kCmdDashBoard = 11170,
    kCmdFilePrint = 57607,
  };

  explicit CCorvantiViewForex(QWidget* parent = nullptr);
  ~CCorvantiViewForex() override;

  const char* GetRunTimeClassName() const override { return kClassName; }

  CForexGrid& Grid() { return *m_grid; }
  CGridWidget& GridWnd() { return *m_gridWnd; }
  const GridColorSet& GetGridStyle() const { return m_colors; }
  GridColorSet& GridStyle() { return m_colors; }
  void ApplyGridStyle() override;
  void CopyPageFrom(CCorvantiViewForex& source);

  // The grid's current cell as the commands see it (header cells included).
  void SetCurrentCell(int row, int col);
  int CurrentRow() const { return m_row; }
  int CurrentCol() const { return m_col; }
  bool IsForexCommandEnabled(int id) const { return IsCellCommandEnabled(id, m_row, m_col); }
  // The bars' buttons: enabled as the command would find the grid now.
  bool IsViewCommandEnabled(int id) const override;
  // Runs a page command; false when it is none of the page's.
  bool OnForexCommand(int id);
  // The page's right-button menu for header or inner cell (row, col).
  QMenu* MakeCellMenu(int row, int col, QWidget* parent);
  // Opens the flag list of header cell (row, col); null for inner cells.
  CFlagList* OpenFlagList(int row, int col);
  CFlagList* OpenList() const { return m_list; }

  void Serialize(CArchive& ar) override;
  void OnOnline() override;
  void OnOffline() override;
  void OnAfterOnline() override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value) override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void SetViewModeDefault() override;
  void SetViewModeFull() override;
  void IncreaseFont() override;
  void DecreaseFont() override;
  // The text size is the stored row height and column width, which only
  // the default mode shows: in full mode rows and columns share the window.
  bool HasOwnFont() const override { return GetViewMode() != 0; }
  bool OnViewCommand(int commandId) override;
  // Printing: bands of columns across, pages of rows down each band.
  int OnBeginPrinting(QPainter& painter, const QRect& pageRect);
  void OnPrint(QPainter& painter, const QRect& pageRect, int page) override;
  void OnEndPrinting() { m_print = CForexPrintLayout{}; }
  bool PrintPages(QPrinter& printer);
  void OnFilePrint();
  // The last print job's layout (the job's own is reset at its end).
  const CForexPrintLayout& GetLastPrintLayout() const { return m_lastPrint; }
  void ZoomToFit();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // IForexGridHost
  bool IsConnected() const override;
  void SubscribeRate(const std::string& symbol, int fieldId, int tag1) override;
  void UnsubscribeRate(const std::string& symbol, int fieldId, int tag1) override;
  void RequestSymbolRecord(const std::string& code, int tag1) override;
  bool HasCompleteSymbol(const std::string& code) const override;

  void RequestAllSymbols();
  void ReadCurrentCell();
  // The cell a command uses: the grid's current one, unless a header cell
  // was the last one used.
  std::pair<int, int> CommandCell() const;
  bool IsCellCommandEnabled(int id, int row, int col) const;
  void OpenProperty();
  void OpenDashBoard();
  void CopyToNewTab();
  void LayoutGrid();

  CGridWidget* m_gridWnd = nullptr;
  std::unique_ptr<CForexGrid> m_grid;
  GridColorSet m_colors;
  QPointer<CFlagList> m_list;
  int m_row = 0;
  int m_col = 0;
  int m_rowHeight = CForexGrid::kDefaultRowHeight;
  int m_colWidth = CForexGrid::kDefaultColWidth;
  bool m_activated = false;
  bool m_initialRequest = false;
  CForexPrintLayout m_print;
  // The print job's layout, kept after it for the caller.
  CForexPrintLayout m_lastPrint;
};
