// The intraday page's rules without its windows: the walk over closed days
// that places a request, the download of a local-market symbol's
// transactions day by day with the live trades held until it ends, the
// bid/ask queue cells and the texts of a live transaction.
#pragma once

#include <array>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <string>

#include "history/ticks/tick_list.h"

class CIntraTickStore;

// Whether the day holding a time is closed for the page's market.
using IntraClosedDay = std::function<bool(std::time_t day)>;

// The timetable is a downloaded file: a walk over closed days stops after
// this many steps, so one that closes every day cannot hang the page.
constexpr int kMaxClosedDayWalk = 366;
constexpr std::time_t kSecondsPerDay = 86400;

// The same calendar day at hh:mm:ss (local time).
std::time_t IntraDayAt(std::time_t t, int hour, int minute, int second);
// The time itself while its day is open, else stepped back a day at a time
// until an open day (at most kMaxClosedDayWalk steps).
std::time_t StepBackWhileClosed(std::time_t t, const IntraClosedDay& closed);
// The first of `days` open days that end with the day of `end` (counted
// backwards, closed days skipped; at most kMaxClosedDayWalk steps), at 00:00.
std::time_t StartOfOpenDays(std::time_t end, int days, const IntraClosedDay& closed);

// A live transaction's shown date-time: "dd/mm hh:mm:ss" of its time
// followed by whatever its text carries after the date and time (its mark).
std::string LiveDateTimeText(const CTickRecord& tick);

// The five rows of the bid/ask queue: columns 0 "B.Qty", 1 "Buy", 2 "#",
// 3 "#", 4 "Sell", 5 "Sell.Qty" (and an empty seventh).
class CIntraQueue {
 public:
  static constexpr int kRows = 5;
  static constexpr int kColumns = 7;
  // The fields the page subscribes, in order.
  static constexpr std::array<int, 14> kFields = {129, 130, 156, 157, 158, 159, 191, 192, 193, 194, 195, 196, 197, 198};

  // `pieceLimit`: the bytes a level keeps (the page 31, the detail sheet
  // 32); `wholePrices`: a single-level price field shows its whole value
  // (the detail sheet) rather than its first level.
  explicit CIntraQueue(size_t pieceLimit = 31, bool wholePrices = false)
      : m_pieceLimit(pieceLimit), m_wholePrices(wholePrices) {
    Clear();
  }
  // Every cell back to two blanks.
  void Clear();
  // Puts a field's value into its cells; false for a field the queue does
  // not show. Level lists are split at '/' (at most five parts), and every
  // part is kept to 31 characters.
  bool Update(const std::string& value, int field);
  const std::string& Cell(int row, int column) const;

 private:
  std::array<std::array<std::string, kColumns>, kRows> m_cells;
  size_t m_pieceLimit = 31;
  bool m_wholePrices = false;
};

// The transactions of one request of a local-market symbol, as they arrive
// in batches, newest day first, and the live trades held meanwhile.
class CIntraDownload {
 public:
  enum class EStep {
    kWaiting,      // more batches of this day to come
    kPreviousDay,  // this day is complete: ask for `previousDay`
    kComplete,     // every day has arrived: the live trades are shown
  };
  struct CStep {
    EStep step = EStep::kWaiting;
    std::time_t previousDay = 0;  // 23:59:00 of the day to ask for next
  };

  CIntraDownload();
  ~CIntraDownload();
  CIntraDownload(const CIntraDownload&) = delete;
  CIntraDownload& operator=(const CIntraDownload&) = delete;

  // A new request of `days` trading days, the first asked up to `firstDay`:
  // live trades are held from now on.
  void Begin(int days, std::time_t firstDay);
  // The tick source goes to the deferred-delete queue; nothing is held.
  void Release();
  // Takes transactions read from a page file as the tick source (the old
  // one released); no download runs.
  void Adopt(std::unique_ptr<CTickList> source);

  // One batch (null: the request ended without data). The batch is merged
  // into `store` and the tick source when its day is complete; on the last
  // day the held live trades follow.
  CStep OnBatch(const CTickList* batch, CIntraTickStore& store, const IntraClosedDay& closed);

  // The tick source of a history download, made when missing; that road
  // holds no live trades.
  CTickList& HistorySource();

  // A live trade: held (false) while the download runs, else taken into the
  // tick source (true) for the caller to show.
  bool OnLiveTick(const CTickRecord& tick);

  bool IsLiveShown() const { return m_bLiveShown != 0; }
  int RemainingDays() const { return m_nDayCount; }
  std::time_t EarliestDate() const { return m_earliest; }
  // Every transaction received for the page, oldest first (null before the
  // first batch).
  const CTickList* Source() const { return m_source.get(); }
  CTickList* Source() { return m_source.get(); }
  const CTickList& HeldLive() const { return m_side; }

 private:
  void CountDays(const CTickList& batch);
  void ShowHeldLive(CIntraTickStore& store);

  std::unique_ptr<CTickList> m_source;
  std::unique_ptr<CTickList> m_dayBatch;
  CTickList m_side;
  std::time_t m_earliest = 0;
  std::time_t m_requestedDay = 0;
  int m_nDayCount = 1;
  int32_t m_bLiveShown = 1;
  int32_t m_bCountedThisRequest = 0;  // a batch of the current request counted a day
};

// ---- the request bar's rules ----

// A symbol the user typed may be requested: after trimming it is not empty,
// holds at most 20 bytes and no blank or control character (bytes of a
// Chinese name, 0x80 and above, are allowed).
bool IsRequestableSymbol(const std::string& text);
// The block filter's minimum volume from the dialog's text: trimmed; a last
// "K" or "M" (any case) multiplies the number before it by 1000 or 1000000;
// read without the locale, cut to 32 bits (saturating); 0 when no number.
int32_t ParseBlockVolume(const std::string& text);
// A date range of the request bar: 0 fine, 1 start not before end, 2 more
// than 120 hours.
int CheckRequestRange(std::time_t start, std::time_t end);
