// CCorvantiViewTrade: the trade list page. It lists the trade messages of
// news page "015" for the chosen date and the day before, newest first,
// keeps taking live ones while the chosen date is the exchange's today, and
// can be narrowed to one symbol, whose name and two prices its bar shows.
#pragma once

#include <QtCore/QTimer>
#include <memory>
#include <string>
#include <vector>

#include "history/core/timekey.h"
#include "history/news/news_record.h"
#include "shell/ui/view/corvanti_view.h"

class QTreeWidget;
class CTradeBar;

class CCorvantiViewTrade : public CCorvantiView {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "CCorvantiViewTrade";
  static constexpr int16_t kViewKind = 1669;
  static constexpr int kListId = 615;
  static constexpr int kWaitTimer = 757;
  static constexpr int kFirstWaitMs = 60000;
  static constexpr int kNextWaitMs = 6000;

  explicit CCorvantiViewTrade(QWidget* parent = nullptr);
  ~CCorvantiViewTrade() override;

  const char* GetRunTimeClassName() const override { return kClassName; }
  CTradeBar* Bar() const { return m_bar; }
  QTreeWidget* List() const { return m_list; }
  const std::string& GetSymbolFilter() const { return m_filter; }
  bool IsLoading() const { return m_bLoading; }
  bool IsActivated() const { return m_bActivated; }
  const CTimeKey& GetSelectedDate() const { return m_selected; }
  const CTimeKey& GetRequestDay() const { return m_requestDay; }
  size_t GetRecordCount() const { return m_records.size(); }
  bool IsWatchingLive() const { return m_bLive; }

  // ---- the page's operations ----
  void AddTradeRow(const CNewsRecord& record);
  void RefillList();
  void SetSymbolFilter(const std::string& text);
  void ClearSymbolFilter();
  void StopLive();
  void RequestSelectedDay();
  // The bar's date: a new selected date asked for from the day before.
  void SelectDate(const CTimeKey& day);

  // ---- the base view ----
  void ApplyLanguage() override;
  void OnOnline() override;
  void OnOffline() override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& item, uint16_t field, int kind,
                    const std::string& value) override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void OnAfterOnline() override;
  void OnServerTime() override;
  void ResetDisplay() override;
  // Refused while the days are still loading.
  bool CanRetransmit() const override { return !m_bLoading; }
  void OnNewsUpdate(const CNewsRecord* record) override;
  void OnRecordList(const CNewsList* list, const std::string& text) override;
  void Serialize(CArchive& ar) override;
  void OnDraw(QPainter&) override {}

  // The right-button menu of the page at a global point.
  void ShowPageMenu(const QPoint& globalPos);

 protected:
  void showEvent(QShowEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  bool IsOnline() const;
  CTimeKey Today() const;
  void RequestDay();
  void StartWaitTimer(int ms);
  void DropPrices();
  void AskForPrices();
  void FillFiltered();
  void TellMissingSymbol(const CSymbolRecord& record);
  void LayoutChildren();
  bool eventFilter(QObject* watched, QEvent* event) override;

  CTimeKey m_requestDay;
  CTimeKey m_selected;
  CTradeBar* m_bar = nullptr;
  QTreeWidget* m_list = nullptr;
  std::string m_filter;
  std::string m_names[3];
  // The page's own copies of the messages it holds, oldest first.
  std::vector<std::unique_ptr<CNewsRecord>> m_records;
  QTimer m_waitTimer;
  bool m_bLoading = false;
  bool m_bActivated = false;
  bool m_bRequested = false;
  bool m_bLive = false;
  bool m_bDatePicked = false;
};
