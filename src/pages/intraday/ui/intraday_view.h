// The intraday page: a symbol's transactions over one or more trading days
// under a request bar, with a status line below. It shows the transaction
// list, the bid/ask queue or the volume by 15-minute period.
#pragma once

#include <QtCore/QTimer>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "pages/intraday/intraday_history.h"
#include "pages/intraday/intraday_page.h"
#include "pages/intraday/intraday_page_file.h"
#include "pages/intraday/intraday_store.h"
#include "pages/intraday/transaction_list.h"
#include "pages/intraday/ui/intraday_list_data.h"
#include "shell/ui/view/corvanti_view.h"

class CCVListCtrl;
class CLSListCtrl;
class CMarketProfileWnd;
class CPriceVolumeWnd;
class QSplitter;
class QPrinter;
class CColorStatic;
class CIntraDayBar;
class CSymbolRecord;

// The volume-at-price table's rows as the price list paints them.
class CPriceListData : public IReportListData {
 public:
  explicit CPriceListData(const CTransactionList& table) : m_table(table) {}
  QString CellText(int row, int column) const override;

 private:
  const CTransactionList& m_table;
};

class CCorvantiViewIntraDay : public CCorvantiView, private ITransactionListOwner {
  Q_OBJECT
 public:
  static constexpr const char* kClassName = "CCorvantiViewIntraDay";
  static constexpr int kPageKind = 1671;
  enum EMode { kModeTicks = 0, kModeVolumeAtPrice = 1, kModeProfile = 2, kModeQueue = 3, kModeVolumeByTime = 4 };
  static constexpr int kSymbolTimer = 778;
  static constexpr int kSymbolTimeoutMs = 60000;
  static constexpr uint16_t kQueueTag = 0xBEEF;
  static constexpr uint16_t kFirstTradeTag = 0xCCDD;

  explicit CCorvantiViewIntraDay(QWidget* parent = nullptr);
  ~CCorvantiViewIntraDay() override;

  const char* GetRunTimeClassName() const override { return kClassName; }
  std::string GetSymbol() const override { return m_strSymbol; }

  // ---- view protocol ----
  void OnOnline() override;
  void OnOffline() override;
  void OnAfterOnline() override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId, int kind,
                    const std::string& value) override;
  void OnSymbolNotice(CTickList* ticks) override;
  // Tick-bar pages of symbols the tick service does not serve (and of date
  // ranges), and the live bars that follow them.
  void OnHistoryData(uint16_t tag1, uint16_t tag2, CPriceSeries* series) override;
  void OnHistoryBars(uint16_t tag1, uint16_t tag2, CPriceBar* bar, int32_t a, int32_t b) override;
  void LoadHistoryTicksByDays(CPriceSeries& series);
  void LoadHistoryTicksByRange(CPriceSeries& series);
  // The samples recorded since the request as transactions; 1 when it
  // replayed.
  int ReplayRecordedTicks();
  void ResetDisplay() override;
  bool CanRetransmit() const override { return true; }
  void GetCaption() override;
  void ApplyLanguage() override;
  // The page part of workspaces and "*.ind" files after the base view's.
  void Serialize(CArchive& ar) override;

  // ---- operations of the bar and the frame ----
  int Request(const std::string& symbol);
  int RequestSymbolData(const std::string& symbol);
  void SetLinkedSymbol(const std::string& symbol);
  // Names the frame's current tab after the code (the page symbol when
  // empty) followed by ".I".
  void SetTabCaption(const std::string& code);
  CBlockFilter* GetBlockFilter(int which) { return which == 0 ? &m_tickFilter : &m_tableFilter; }
  void SetBlockFilter(const CBlockFilter& filter);
  void ShowTickList();
  void ShowVolumeAtPrice();
  // Nothing for flag 0.
  void ShowMarketProfile(int flag);
  void ShowOrderQueue();
  void ShowVolumeByTime();
  // The transaction list's column click (display 0).
  void SortTicks(int column);
  void UpdateStatusLine();
  void UpdateQueue(const std::string& value, int fieldId);
  // The clipboard text (bytes): the transactions (flag non-zero) or the
  // volume-at-price table (flag 0); empty without transactions.
  std::string RenderClipboardText(int flag) const;
  // ---- printing the visible list ----
  void OnBeginPrinting(QPainter& painter, const QRect& pageRect);
  void OnPrint(QPainter& painter, const QRect& pageRect, int page) override;
  // Every page to the printer; false (and told) when the printer could not
  // be used or refused a page, which stops the job.
  bool PrintPages(QPrinter& printer);
  void OnFilePrint();
  bool OnViewCommand(int commandId) override;
  int GetPrintPageCount() const { return m_printLayout.pages; }

  // ---- what tests and the program read ----
  int GetDisplayMode() const { return m_nDisplayMode; }
  const CIntraTickStore& Store() const { return m_store; }
  const CIntraDownload& Download() const { return m_download; }
  const CIntraHistoryLoader& History() const { return m_history; }
  const CIntraQueue& Queue() const { return m_queue; }
  CIntraDayBar* Bar() const { return m_bar; }
  CCVListCtrl* TickList() const { return m_tickList; }
  CCVListCtrl* QueueList() const { return m_queueList; }
  CCVListCtrl* BucketList() const { return m_bucketList; }
  CLSListCtrl* PriceList() const { return m_priceList; }
  CPriceVolumeWnd* PriceBars() const { return m_priceBars; }
  CMarketProfileWnd* ProfileWindow() const { return m_profileWnd; }
  const CTransactionList& Table() const { return *m_table; }
  QString StatusText() const;
  const std::string& GetTickSizeText() const { return m_strTickSize; }
  bool IsToday() const { return m_bToday != 0; }
  bool IsReceiving() const { return m_bReceiving; }
  std::time_t GetStartTime() const { return m_start; }
  std::time_t GetEndTime() const { return m_end; }

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void CreateChildWindows();
  // The saved widths put on the lists' columns (missing entries leave a
  // column as it is).
  void ApplyColumnWidths();
  void LayOutChildren();
  void LoadCaptions();
  void RequestData(const CSymbolRecord& record);
  void RequestDateRange(const CSymbolRecord& record);
  // The tick-bar request of a range, with the live samples recorded when
  // the range reaches today.
  void RequestHistoryRange(const CSymbolRecord& record, bool recordLive);
  void LoadHistoryTicks(CPriceSeries& series, bool byDays);
  void FinishHistory(CIntraHistoryLoader::CPage& page, bool byDays);
  void RefreshHistoryDisplay(const CTickList& newestFirst);
  void StartHistoryLiveBars();
  // Live bars, the price series and the outstanding pages of the page go.
  void DropHistory();
  // A live transaction shown like the stream's (`shownTime` empty: its own
  // date-time text).
  void ShowLiveTick(const CTickRecord& tick, const std::string& shownTime);
  void ReleaseRequests();
  void ShowNoData();
  void OnLiveLine(const std::string& value);
  void SetItemCounts();
  void FillQueueList();
  void SetStatus(const std::string& text);
  void BeginReceiving();
  void EndReceiving();
  void StepProgress();
  bool IsLocalMarket() const;
  bool IsClosed(std::time_t day) const;
  // What the volume-at-price table asks of the page.
  void SetPriceListItemCount(int count) override;
  void RefreshStatusLine() override { UpdateStatusLine(); }
  void ShowPriceControls(bool show) override;

  std::string m_strSymbol;
  // Of the page's price series; kept through the page file.
  std::string m_strTickSize;
  // Column widths as saved: 611 ticks, 614 prices, 616 queue, 619 periods.
  std::vector<uint16_t> m_widths611;
  std::vector<uint16_t> m_widths614;
  std::vector<uint16_t> m_widths616;
  std::vector<uint16_t> m_widths619;
  // Of the symbol's record at the last data request.
  uint16_t m_nMarketId = 0;
  int32_t m_nItemId = 0;
  std::string m_strRecordCode;
  bool m_bHasRecord = false;

  CIntraDayBar* m_bar = nullptr;
  CCVListCtrl* m_tickList = nullptr;
  CCVListCtrl* m_queueList = nullptr;
  CCVListCtrl* m_bucketList = nullptr;
  CColorStatic* m_status = nullptr;
  QSplitter* m_priceSplitter = nullptr;
  CLSListCtrl* m_priceList = nullptr;
  CPriceVolumeWnd* m_priceBars = nullptr;
  CMarketProfileWnd* m_profileWnd = nullptr;
  CIntraTickStore m_store;
  CIntraTickListData m_tickRows{m_store};
  CIntraBucketListData m_bucketRows{m_store};
  CIntraDownload m_download;
  CIntraHistoryLoader m_history;
  std::unique_ptr<CTransactionList> m_table;
  std::unique_ptr<CPriceListData> m_priceRows;
  CIntraQueue m_queue;
  CBlockFilter m_tickFilter;
  CBlockFilter m_tableFilter;
  QTimer m_symbolTimer;
  // What a print job prints: 0 transactions, 1 prices, 2 queue, 3 periods,
  // -1 nothing of the page's own.
  int m_nPrintList = -1;
  CIntraPrintLayout m_printLayout;

  int m_nDisplayMode = kModeTicks;
  std::time_t m_start = 0;
  std::time_t m_end = 0;
  int m_nDayCount = 1;
  int32_t m_bByDays = 1;
  int32_t m_bToday = 0;
  int32_t m_bActivated = 0;
  int32_t m_bRequested = 0;
  bool m_bReceiving = false;
  int m_nStatusHeight = 20;
};
