// The intraday detail sheet: a tool window beside a chart, monitor or full
// page with the focused symbol's transactions, their volume by price and the
// bid/ask queue. The host view owns it, loads it and feeds it; the sheet asks
// the host to reload and to filter through the base view's operations.
#pragma once

#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtWidgets/QSplitter>
#include <QtWidgets/QWidget>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "chart/chart_intraday.h"
#include "pages/intraday/intra_sheet_data.h"
#include "pages/intraday/ui/intraday_list_data.h"

class QDateEdit;
class QLabel;
class QPrinter;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QToolButton;
class CCorvantiView;
class CCVListCtrl;
class CDelayedClipboardText;

// Split "a,b,c," at the commas into at most `limit` captions.
QStringList IntraCaptions(const std::string& text, int limit);

// What a page prints: captions, the rows' cells and a last line.
struct CIntraPrintText {
  std::vector<std::string> captions;
  std::vector<std::vector<std::string>> rows;
  std::string lastLine;
};

// The transaction-detail page: an owner-data list over the entries and the
// summary line under it.
class CIntraDataProperty : public QWidget, public CChartTickPage {
  Q_OBJECT
 public:
  explicit CIntraDataProperty(QWidget* parent = nullptr);

  void SetItemCode(const std::string& code) { m_data.SetItemCode(code); }
  // CChartTickPage
  void AddTick(const CTickRecord& tick, int atFront) override;
  void RefreshList() override;
  void UpdateSummary() override;
  void ClearTicks() override;
  void LoadTicksNewestFirst(const CTickList& list) override;
  // Latest first, as after every load.
  void SortTicks() override;
  // A column header click.
  void SortTicks(int column);

  std::string GetSummaryText() const { return m_data.SummaryText(); }
  std::string CopyText() const { return m_data.CopyText(); }
  CIntraPrintText PrintText() const;
  const CIntraDetailList& Data() const { return m_data; }
  CCVListCtrl* List() const { return m_list; }
  QLabel* Status() const { return m_status; }

 private:
  CIntraDetailList m_data;
  CIntraTickListData m_rows{m_data.Store()};
  CCVListCtrl* m_list = nullptr;
  QLabel* m_status = nullptr;
};

// The bars of the distribution: one per price, split into B, A and X.
class CIntraBarView : public QWidget {
  Q_OBJECT
 public:
  explicit CIntraBarView(const CIntraVolDist& data, QWidget* parent = nullptr);
  // Rows change: the height follows them.
  void Changed();

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int RowHeight() const;
  int HeaderHeight() const;
  const CIntraVolDist& m_data;
};

// The volume-distribution page's frame: a splitter of two rows, the price
// list above the bars.
class CVolDistFrame : public QSplitter {
  Q_OBJECT
 public:
  explicit CVolDistFrame(QWidget* parent) : QSplitter(Qt::Vertical, parent) {
    setObjectName(QStringLiteral("VolDistFrame"));
  }
};

// The volume-distribution page: its frame and the status line under it.
class CIntraVolDistProperty : public QWidget, public CChartVolDistPage {
  Q_OBJECT
 public:
  explicit CIntraVolDistProperty(QWidget* parent = nullptr);

  // The status line repeats the transaction page's summary.
  void SetSummarySource(CIntraDataProperty* trades) { m_trades = trades; }
  // CChartVolDistPage
  void AddTick(const CTickRecord& tick, int updateTitle) override;
  void OnNewTick(CTickList& list, const CTickRecord& tick) override;
  void AlignPriceDecimals() override;
  void Clear() override;
  void BuildFromTicks(const CTickList& list) override;
  void SetTickSource(CTickList& list) override;
  void UpdateTitle() override;
  // Shown: builds from the source given meanwhile.
  void OnSetActive();

  std::string CopyText() const { return m_data.CopyText(); }
  CIntraPrintText PrintText() const;
  const CIntraVolDist& Data() const { return m_data; }
  CCVListCtrl* List() const { return m_list; }
  CIntraBarView* Bars() const { return m_bars; }
  CVolDistFrame* Frame() const { return m_frame; }

 private:
  class RowData;
  void Refresh();

  CIntraVolDist m_data;
  std::unique_ptr<RowData> m_rows;
  QPointer<CIntraDataProperty> m_trades;
  CVolDistFrame* m_frame = nullptr;
  CCVListCtrl* m_list = nullptr;
  CIntraBarView* m_bars = nullptr;
  QLabel* m_status = nullptr;

 public:
  ~CIntraVolDistProperty() override;
};

// The bid/ask queue page: five levels of both sides.
class CQueueInfoProperty : public QWidget {
  Q_OBJECT
 public:
  explicit CQueueInfoProperty(QWidget* parent = nullptr);

  // The status line repeats the transaction page's summary.
  void SetSummarySource(CIntraDataProperty* trades) { m_trades = trades; }
  void OnFieldUpdate(const std::string& value, int fieldId);
  // Every cell back to two blanks.
  void ResetQueue();
  void UpdateTitle();
  std::string CopyText() const { return BuildQueueCopyText(m_queue); }
  CIntraPrintText PrintText() const;
  const CIntraQueue& Queue() const { return m_queue; }
  CCVListCtrl* List() const { return m_list; }

 private:
  void Fill();
  CIntraQueue m_queue{32, true};
  QPointer<CIntraDataProperty> m_trades;
  CCVListCtrl* m_list = nullptr;
  QLabel* m_status = nullptr;
};

// What the sheet asks of the program.
class IIntraSheetHost {
 public:
  virtual ~IIntraSheetHost() = default;
  // The main frame's active view; the sheet hides when it is another view
  // than the owner. Null: the sheet stays.
  virtual CCorvantiView* ActiveView() = 0;
  // The block-volume question: its text, none when cancelled.
  virtual std::optional<std::string> AskBlockVolume(QWidget* parent) = 0;
  // The print dialog: false when cancelled.
  virtual bool ChoosePrinter(QWidget* parent, QPrinter& printer) = 0;
};

// A sheet on its own: it stays shown, and the block-volume dialog and the
// desktop's print dialog run.
class CNullIntraSheetHost : public IIntraSheetHost {
 public:
  CCorvantiView* ActiveView() override { return nullptr; }
  std::optional<std::string> AskBlockVolume(QWidget* parent) override;
  bool ChoosePrinter(QWidget* parent, QPrinter& printer) override;
  static CNullIntraSheetHost& Instance();
};

// What the sheet asks of the view that owns it: reload up to the day's end
// (date mode), ask whether today may be reloaded (today mode), filter the
// transaction page (0) or the distribution page (1), and forget that the
// sheet is shown.
class IIntraSheetOwner {
 public:
  virtual ~IIntraSheetOwner() = default;
  virtual void ReloadData(const CTimeKey& end) = 0;
  virtual void CanReload(const CTimeKey& end) = 0;
  virtual void SetTradeFilter(int page, const CTradeFilter& filter) = 0;
  virtual void SheetClosed() = 0;
};

// An owner that is asked nothing: no owner answers whether today may be
// reloaded (each keeps its sheet in date mode, whose Request reloads), and
// closing only hides the sheet and starts the owner's recorder timers.
class CNullIntraSheetOwner : public IIntraSheetOwner {
 public:
  void ReloadData(const CTimeKey&) override {}
  void CanReload(const CTimeKey&) override {}
  void SetTradeFilter(int, const CTradeFilter&) override {}
  void SheetClosed() override {}
};

class CIntraSheet : public QWidget, public CChartIntraSheet {
  Q_OBJECT
 public:
  // Made by the host (its owner), hidden; page 0 selected. `host` outlives
  // the sheet; the sheet keeps `ops` (null: the owner is asked nothing).
  explicit CIntraSheet(CCorvantiView* owner, IIntraSheetHost& host = CNullIntraSheetHost::Instance(),
                       std::unique_ptr<IIntraSheetOwner> ops = nullptr);
  ~CIntraSheet() override;

  CCorvantiView* GetOwnerView() const { return m_owner; }

  // CChartIntraSheet
  void SetDayRange(int maxDays) override;
  void SetTodayMode(bool today) override;
  void SetDate(const CTimeKey& day) override;
  int GetDayCount() const override { return m_rules.GetDayCount(); }
  void SetSymbol(const std::string& code) override;
  bool IsSheetVisible() const override { return isVisible(); }
  void ShowOnTop() override;
  int GetActivePage() const override;
  CChartTickPage& TransactionPage() override { return *m_dataPage; }
  CChartVolDistPage& VolDistPage() override { return *m_distPage; }
  void ResetQueue() override;

  CIntraDataProperty* DataPage() const { return m_dataPage; }
  CIntraVolDistProperty* DistPage() const { return m_distPage; }
  CQueueInfoProperty* QueuePage() const { return m_queuePage; }
  QTabWidget* Tabs() const { return m_tabs; }
  void SetActivePage(int page);
  std::string GetSummaryText() const;
  const CIntraSheetRules& Rules() const { return m_rules; }

  // The strip's controls and commands.
  QDateEdit* DatePicker() const { return m_date; }
  QSpinBox* DaySpin() const { return m_days; }
  QPushButton* BlockButton() const { return m_block; }
  QToolButton* RequestButton() const { return m_request; }
  void OnRequestCommand();
  // Offers the active page's text on the clipboard, made when it is pasted.
  void OnCopyCommand();
  // The text of the page the last copy or print named.
  std::string RenderClipboard() const;
  void OnPrintCommand();
  // Prints the page the last copy or print named; false when it failed.
  bool PrintTo(QPrinter& printer);
  void OnBlockCommand(bool checked);
  // The 100 ms check: another view active hides the sheet.
  void OnTimer();

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Escape closes the sheet as its close box does.
  void keyPressEvent(QKeyEvent* event) override;

 private:
  // The first showing puts the sheet beside its owner, on the owner's
  // screen; after that it stays where the user leaves it.
  void PlaceBesideOwner();
  void OnPageActivated(int page);
  void UpdateRequestButton();

  CCorvantiView* m_owner = nullptr;
  bool m_placed = false;
  IIntraSheetHost& m_host;
  std::unique_ptr<IIntraSheetOwner> m_ops;
  CIntraSheetRules m_rules;
  // The enabled flag sent to the owner for the transaction and distribution pages.
  int32_t m_blockOn[2] = {0, 0};
  int m_copyPage = 0;
  QTimer m_timer;
  QPointer<CDelayedClipboardText> m_offered;
  QTabWidget* m_tabs = nullptr;
  CIntraDataProperty* m_dataPage = nullptr;
  CIntraVolDistProperty* m_distPage = nullptr;
  CQueueInfoProperty* m_queuePage = nullptr;
  QPushButton* m_block = nullptr;
  QDateEdit* m_date = nullptr;
  QSpinBox* m_days = nullptr;
  QToolButton* m_request = nullptr;
  QToolButton* m_copy = nullptr;
  QToolButton* m_print = nullptr;
};
