// CCorvantiViewFilter: the large-trade filter page. It collects the day's
// large trades from the feed item "HX784" while it shows the current day,
// keeps each day in a "YYYYMMDD.flt" file of the program folder, and lists
// the trades that pass the conditions of its CFilterConditionDlg, newest
// first.
#pragma once

#include <QtCore/QDate>
#include <string>

#include "pages/filter/large_trade_book.h"
#include "shell/ui/view/corvanti_view.h"

class CFilterConditionDlg;

class CCorvantiViewFilter : public CCorvantiView {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "CCorvantiViewFilter";
  static constexpr const char* kFeedItem = "HX784";
  static constexpr const char* kDefaultPage = "hkexs.fpg";
  static constexpr int kTitleString = 16608;

  explicit CCorvantiViewFilter(QWidget* parent = nullptr);
  ~CCorvantiViewFilter() override;

  const char* GetRunTimeClassName() const override { return kClassName; }

  CLargeTradeBook& Book() { return m_book; }
  const CLargeTradeBook& Book() const { return m_book; }
  CFilterConditionDlg& Dialog() { return *m_dlg; }
  QDate GetDate() const { return m_date; }

  bool PassesFilter(const CFilterTrade& trade) const { return m_book.PassesFilter(trade); }
  void Refilter();
  void SetDate(const QDate& date);
  // Reads the day's file; a damaged one is moved aside and said so.
  void LoadDay(const QDate& date);
  // Writes the day's file atomically; a failure is reported and the old
  // file stays. False on failure.
  bool SaveDay(const QDate& date);
  void UnsubscribeFeed();
  bool NotInOtherCodes(const std::string& code) const { return m_book.NotInOtherCodes(code); }
  void RequestSymbolPage(const std::string& code);
  // Today on the exchange clock; `known` says whether the server has told
  // its time (until then the day comes from the computer's clock).
  static QDate Today(bool* known = nullptr);

  void ApplyLanguage() override;
  void OnOnline() override;
  void OnOffline() override;
  void OnServerTime() override;
  void OnAfterOnline() override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value) override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void Serialize(CArchive& ar) override;

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  bool IsConnected() const;
  void ReadSymbolLists();
  void AdoptServerDate();

  CLargeTradeBook m_book;
  CFilterConditionDlg* m_dlg = nullptr;
  QDate m_date;
  bool m_activated = false;
  bool m_requested = false;
  // The date was taken before the server told its time.
  bool m_provisionalDate = false;
};
