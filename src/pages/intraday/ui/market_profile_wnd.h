// The market-profile window of the intraday page: it owns the profile model,
// draws its price column, day headers and day columns through three memory
// pictures made for the current size, and scrolls by pixels. The page reaches
// the profile through the operations below and hears of the interval and of
// the Brief display through the two signals, always after the operation that
// changed them has finished.
#pragma once

#include <QtGui/QFont>
#include <QtGui/QImage>
#include <QtWidgets/QAbstractScrollArea>
#include <ctime>
#include <memory>
#include <string>

#include "pages/intraday/market_profile.h"

class QPainter;
class CTickList;

class CMarketProfileWnd : public QAbstractScrollArea, public IMarketProfileView {
  Q_OBJECT

 public:
  static constexpr int kId = 633;

  explicit CMarketProfileWnd(QWidget* parent = nullptr);
  ~CMarketProfileWnd() override;

  // Places the window in its parent, hidden; true when it exists.
  bool Create(QWidget* parent, const QRect& rect);
  // Makes the drawing objects for the current size (after creation and on
  // every resize); from then on notices reach the page.
  void AttachDrawing();
  bool HasDrawingObjects() const { return m_bDrawing; }

  // ---- the profile's operations ----
  void ClearPrices() { m_profile.ClearPrices(); }
  bool Init(const std::string& symbol, int dayCount, std::time_t start, std::time_t end) {
    return m_profile.Init(symbol, dayCount, start, end);
  }
  void AddTicks(CTickList* ticks, int reset) { m_profile.AddTicks(ticks, reset); }
  void AddLiveTick(double price, double volume, std::time_t time, const std::string& text) {
    m_profile.AddLiveTick(price, volume, time, text);
  }
  static uint32_t TradingDayKey(const std::string& symbol, std::time_t t, uint32_t marketId) {
    return CMarketProfile::TradingDayKey(symbol, t, marketId);
  }
  void SetUserInterval(double interval) { m_profile.SetUserInterval(interval); }
  void ResetInterval() { m_profile.ResetInterval(); }
  int SetBracketMinutes(int minutes) { return m_profile.SetBracketMinutes(minutes); }
  void SetDisplayMode(int mode) { m_profile.SetDisplayMode(mode); }
  void SetGrouped(int flag) { m_profile.SetGrouped(flag); }
  const CMarketProfile& Profile() const { return m_profile; }

  // ---- what the profile asks of its window ----
  bool HasWindow() const override { return true; }
  int TextWidth(const std::string& text) const override;
  void PostIntervalNotice(double interval) override;
  void PostGroupedNotice(int grouped) override;
  // Both bars from the content size; every update returns to the top left.
  void UpdateScrollBars() override;
  void Repaint(bool erase) override;
  void ResetVerticalScroll() override;
  void ShowMessage(const std::string& text) override;

 signals:
  // The interval in use; 0 when every price is its own row.
  void IntervalChanged(double interval);
  // 1 when the Brief display exists (the page offers "Detail"), 0 when not.
  void GroupedChanged(int grouped);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void scrollContentsBy(int dx, int dy) override;
  // Once attached, the pictures follow the size even when the page does not ask.
  void resizeEvent(QResizeEvent* event) override;

 private:
  void ReleaseDrawingObjects();
  void DrawPriceColumn();
  void DrawHeader();
  void DrawBody();
  // Calls `each(day, left, width)` for every drawn column, oldest at the left.
  template <class Each>
  void ForEachColumn(Each each) const;

  CMarketProfile m_profile;
  bool m_bAttached = false;
  bool m_bDrawing = false;
  QFont m_font;
  QImage m_body;
  QImage m_header;
  QImage m_prices;
};
