#include "history.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>
#include <utility>

#include "civil_days.h"
#include "price_path.h"
#include "text.h"
#include "wire.h"

namespace qs {
namespace {

constexpr std::int64_t kDay = kSecondsPerDay;
constexpr int kTickSlotSeconds = 15;

unsigned DaysInMonth(std::int64_t y, unsigned m) {
  static const unsigned kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (m == 2 && ((y % 4 == 0 && y % 100 != 0) || y % 400 == 0)) return 29;
  return m >= 1 && m <= 12 ? kDays[m - 1] : 30;
}

const std::int64_t kFirstDataDay = FirstDataDay();

bool IsDailyLetter(char letter) { return letter == 'D' || letter == 'W' || letter == 'O'; }
bool IsTickLetter(char letter) { return letter == 'T' || letter == 'R'; }
int IntradayStep(char letter) {
  switch (letter) {
    case 'M': return 1;
    case 'V': return 5;
    case 'Q': return 15;
    case 'F': return 30;
    case 'H': return 60;
    default: return 0;
  }
}

// One bar or trade: its key time (exchange seconds; a date at 00:00 for the
// daily letters), the span it covers, and its first and last trading day.
struct Item {
  std::int64_t key;
  std::int64_t start;
  std::int64_t end;
  std::int64_t firstDay;
  std::int64_t lastDay;
};

class Generator {
 public:
  Generator(const Instrument& inst, std::int64_t now) : m_seed(inst.seed()), m_code(CodeHash(inst.code())), m_now(now) {
    if (inst.path().ready()) {
      m_path = &inst.path();
    } else {
      m_own = PricePath(inst.seed(), now);
      m_path = &m_own;
    }
  }

  // The items of one day, oldest first.
  std::vector<Item> DayItems(char letter, std::int64_t day) const {
    std::vector<Item> out;
    if (!IsTradingDay(day)) return out;
    const std::int64_t base = day * kDay;
    if (letter == 'D') {
      out.push_back({base, base + 570 * 60, base + 960 * 60, day, day});
    } else if (letter == 'W') {
      // A week's bar is keyed at its last trading day (a Friday holiday moves it).
      std::int64_t friday = day + (5 - Weekday(day));
      while (friday > day && !IsTradingDay(friday)) --friday;
      if (friday == day) {
        std::int64_t first = day - (Weekday(day) - 1);
        while (!IsTradingDay(first)) ++first;
        out.push_back({base, first * kDay + 570 * 60, base + 960 * 60, first, day});
      }
    } else if (letter == 'O') {
      std::int64_t y;
      unsigned m, d;
      CivilFromDays(day, y, m, d);
      const std::int64_t monthStart = DaysFromCivil(y, m, 1);
      const std::int64_t monthEnd = monthStart + DaysInMonth(y, m) - 1;
      std::int64_t last = monthEnd;
      while (!IsTradingDay(last)) --last;
      std::int64_t first = monthStart;
      while (!IsTradingDay(first)) ++first;
      if (day == last) out.push_back({base, first * kDay + 570 * 60, base + 960 * 60, first, day});
    } else if (const int step = IntradayStep(letter)) {
      for (const TradingSession& s : kTradingSessions) {
        for (int e = (s.start / step + 1) * step; e <= s.end; e += step) {
          const std::int64_t key = base + e * 60;
          out.push_back({key, base + std::max(s.start, e - step) * 60, key, day, day});
        }
      }
    } else if (IsTickLetter(letter)) {
      for (const TradingSession& s : kTradingSessions) {
        for (int slot = s.start * 60; slot < s.end * 60; slot += kTickSlotSeconds) {
          const std::uint64_t h = Noise(m_code, day, slot);
          if (h % 4 == 0) continue;  // nothing traded in this slot
          const std::int64_t t = base + slot + static_cast<std::int64_t>(h % kTickSlotSeconds);
          // The start day's trades stop at its last ended minute: the live
          // day volume is theirs.
          if (day == m_path->anchor_day() && t >= MinuteEnd(day, m_path->anchor_minute()) && t <= m_path->start())
            continue;
          out.push_back({t, t, t, day, day});
        }
      }
    }
    return out;
  }

  // The path's minutes of a trading day (the last day asked for is kept).
  const std::array<PathMinute, kTradingMinutes>& Minutes(std::int64_t day) const {
    if (day != m_cachedDay) {
      m_path->Day(day, m_minutes);
      m_cachedDay = day;
    }
    return m_minutes;
  }

  struct Bar {
    std::int64_t open = 0, high = 0, low = 0, close = 0, volume = 0;
    bool any = false;
  };
  // The minutes of the trading days firstDay..lastDay that end after `from`
  // and by `to` and have begun by the clock, as one bar.
  Bar Aggregate(std::int64_t firstDay, std::int64_t lastDay, std::int64_t from, std::int64_t to) const {
    Bar bar;
    const std::int64_t nowDay = FloorDiv(m_now, kDay);
    for (std::int64_t day = firstDay; day <= lastDay && day <= nowDay; ++day) {
      if (!IsTradingDay(day)) continue;
      const std::int64_t base = day * kDay;
      // Minute k ends at MinuteEnd(day, k): the first ending after `from`, the last by `to`.
      const int first = from <= base ? 1 : TradingMinuteAt(from - base - 1) + 1;
      int last = to - base >= kDay ? kTradingMinutes : to <= base ? 0 : TradingMinuteAt(to - base - 1);
      // Today: the minutes ended by the clock, and in the first minute that one.
      if (day == nowDay)
        last = std::min(last, TradingMinuteAt(m_now - base) > 0 ? std::max(1, EndedMinutesAt(m_now - base)) : 0);
      if (first > last) continue;
      // Whole days from their summaries (a reply of years of daily bars
      // stays fast); parts of days minute by minute.
      std::array<PathMinute, kTradingMinutes> one;
      const std::array<PathMinute, kTradingMinutes>* minutes = &one;
      int low = first, high = last;
      if (first == 1) {
        one[0] = m_path->Summary(day, last);
        low = high = 1;
      } else {
        minutes = &Minutes(day);
      }
      for (int k = low; k <= high; ++k) {
        const PathMinute& m = (*minutes)[static_cast<std::size_t>(k - 1)];
        if (!bar.any) {
          bar.open = m.open;
          bar.high = m.high;
          bar.low = m.low;
          bar.any = true;
        }
        bar.high = std::max(bar.high, m.high);
        bar.low = std::min(bar.low, m.low);
        bar.close = m.close;
        bar.volume += m.volume;
      }
    }
    return bar;
  }

  // The price of a trade at `t`, inside its minute of the path.
  std::int64_t TradePrice(std::int64_t t, std::uint64_t noise) const {
    const std::int64_t day = FloorDiv(t, kDay);
    const std::int64_t secs = t - day * kDay;
    return m_path->PriceInside(Minutes(day), std::max(1, TradingMinuteAt(secs)), static_cast<int>(secs % 60), noise);
  }

  std::string Price(std::int64_t units) const { return Hex(static_cast<std::uint64_t>(units)) + Digit(); }

  static std::string Amount(std::uint64_t v) {
    if (v <= 0xFFFFFFFFull) return Hex(v) + "0";
    if (v / 1000 <= 0xFFFFFFFFull) return Hex(v / 1000) + "T";
    return Hex(std::min<std::uint64_t>(v / 1000000, 0xFFFFFFFFull)) + "M";
  }

  // The volumes of a day's trades (its tick items, oldest first): each
  // minute's volume of the path shared out among the minute's trades (at
  // most four) in whole lots; a minute without trades hands its volume to
  // the next trade.
  std::vector<std::uint64_t> TradeVolumes(const std::vector<Item>& items, std::int64_t day) const {
    std::vector<std::uint64_t> out(items.size(), 0);
    if (items.empty()) return out;
    const std::array<PathMinute, kTradingMinutes>& minutes = Minutes(day);
    std::array<int, kTradingMinutes + 1> trades{};
    auto minuteOf = [&](const Item& it) { return std::max(1, TradingMinuteAt(it.key - day * kDay)); };
    for (const Item& it : items) ++trades[static_cast<std::size_t>(minuteOf(it))];
    const std::int64_t lot = std::max<std::int64_t>(1, m_seed.lot);
    std::int64_t carry = 0;
    std::size_t next = 0;
    for (int k = 1; k <= kTradingMinutes && next < items.size(); ++k) {
      const std::int64_t volume = minutes[static_cast<std::size_t>(k - 1)].volume + carry;
      const int n = trades[static_cast<std::size_t>(k)];
      carry = n == 0 ? volume : 0;
      // Uneven shares, many small trades and a few large ones; the lots
      // left by rounding down go with the minute's last trade.
      double weights = 0;
      std::array<double, 60> weight{};
      for (int j = 0; j < n && j < 60; ++j) {
        const double u = static_cast<double>(Noise(m_code, items[next + static_cast<std::size_t>(j)].key, 5) >> 11) /
                         9007199254740992.0;
        weights += weight[static_cast<std::size_t>(j)] = u * u * u + 0.02;
      }
      std::int64_t left = volume / lot;
      for (int j = 0; j < n; ++j, ++next) {
        const std::int64_t lots =
            j == n - 1 ? left
                       : static_cast<std::int64_t>(static_cast<double>(volume / lot) *
                                                   weight[static_cast<std::size_t>(std::min(j, 59))] / weights);
        left -= lots;
        out[next] = static_cast<std::uint64_t>(lots * lot + (j == n - 1 ? volume % lot : 0));
      }
    }
    return out;
  }

  // The side of a tick bar: 'B', 'A' or 0, as the symbol's trades have sides.
  char TickBarSide(const Item& it) const {
    if (!m_seed.sides) return 0;
    const std::uint64_t side = (Noise(m_code, it.key, 2) >> 40) % 10;
    return side < 4 ? 'B' : side < 8 ? 'A' : 0;
  }

  // An intraday bar's own volume and turnover.
  std::pair<std::uint64_t, std::uint64_t> BarAmounts(const Item& it) const {
    const Bar bar = Aggregate(it.firstDay, it.lastDay, it.start, it.end);
    const auto volume = static_cast<std::uint64_t>(bar.volume);
    return {volume,
            volume * static_cast<std::uint64_t>(bar.close) / static_cast<std::uint64_t>(PowerOfTen(m_seed.decimals))};
  }

  // cumVolume: for 'R' bars and the intraday periods, the day's volume up
  // to and with this bar (cumTurnover its turnover, intraday periods only):
  // the client takes a bar's own amounts as the differences of these.
  std::string BarTokens(const Item& it, char letter, std::string_view fields, std::uint64_t cumVolume = 0,
                        std::uint64_t cumTurnover = 0) const {
    const std::uint64_t h = Noise(m_code, it.key, 2);
    Bar bar;
    if (IsTickLetter(letter)) {
      bar.close = TradePrice(it.key, h);
    } else if (IsDailyLetter(letter)) {
      bar = Aggregate(it.firstDay, it.lastDay, it.firstDay * kDay, (it.lastDay + 1) * kDay);
    } else {
      bar = Aggregate(it.firstDay, it.lastDay, it.start, it.end);
    }
    const std::int64_t open = bar.open, high = bar.high, low = bar.low, close = bar.close;
    const bool running = letter == 'R' || IntradayStep(letter) > 0;
    const std::uint64_t volume = running ? cumVolume : static_cast<std::uint64_t>(bar.volume);
    const std::uint64_t turnover =
        IntradayStep(letter) > 0
            ? cumTurnover
            : volume * static_cast<std::uint64_t>(close) / static_cast<std::uint64_t>(PowerOfTen(m_seed.decimals));
    std::string out;
    std::string seen;
    for (char f : fields) {
      if (seen.find(f) != std::string::npos) continue;
      seen.push_back(f);
      if (letter == 'R' && f == 'F') {
        if (const char side = TickBarSide(it)) out += std::string(" F") + side;
        continue;
      }
      if (IsTickLetter(letter) && f != 'C' && f != 'V') continue;  // such bars carry no range
      switch (f) {
        case 'O': out += " O" + Price(open); break;
        case 'H': out += " H" + Price(high); break;
        case 'L': out += " L" + Price(low); break;
        case 'C': out += " C" + Price(close); break;
        case 'V': out += " V" + Amount(volume); break;
        case 'T': out += " T" + Amount(turnover); break;
        case 'I':
          if (m_seed.open_interest > 0)
            out +=
                " I" +
                Amount(static_cast<std::uint64_t>(m_seed.open_interest + static_cast<std::int64_t>((h >> 24) % 1000)));
          break;
        default: break;
      }
    }
    return out;
  }

  std::string TickTokens(const Item& it, std::uint64_t volume) const {
    const std::uint64_t h = Noise(m_code, it.key, 3);
    const std::int64_t price = TradePrice(it.key, h);
    std::string out = " C" + Price(price) + " V" + Amount(volume);
    if (m_seed.sides) {
      // Four in ten at the bid, four at the ask, the rest between; one in
      // 25 marked 'D' (shown, not counted).
      const std::uint64_t side = (h >> 16) % 10;
      if (side < 4)
        out += " FB";
      else if (side < 8)
        out += " FA";
      if ((h >> 24) % 25 == 0) out += " TD";
      return out;
    }
    if ((h >> 16) % 10 == 0) out += " FA";  // now and then an auction trade
    return out;
  }

 private:
  static std::string Hex(std::uint64_t v) {
    static const char* digits = "0123456789abcdef";
    std::string out;
    do {
      out.insert(out.begin(), digits[v & 15]);
      v >>= 4;
    } while (v != 0);
    return out;
  }
  std::string Digit() const { return std::string(1, static_cast<char>('0' + std::clamp(m_seed.decimals, 0, 9))); }

  const SymbolSeed& m_seed;
  std::uint64_t m_code;
  std::int64_t m_now;
  PricePath m_own;
  const PricePath* m_path = nullptr;
  mutable std::int64_t m_cachedDay = INT64_MIN;
  mutable std::array<PathMinute, kTradingMinutes> m_minutes{};
};

struct KeyParts {
  std::int64_t y = -1;
  int mo = -1, d = -1, h = -1, mi = -1, s = -1;
};

// The compact key form; `shifted` undoes the hour + 2 and minute + 6 of
// history keys ('Q' keys carry the quarter).
bool ReadKey(std::string_view text, char letter, bool shifted, KeyParts& k) {
  if (text.size() != 5 && text.size() != 7) return false;
  auto part = [&](std::size_t i) { return static_cast<int>(static_cast<unsigned char>(text[i])) - 'A'; };
  k.y = text[0] == '*' ? -1 : part(0) + 1980;
  k.mo = part(1) + 1;
  k.d = part(2) + 1;
  k.h = part(3);
  k.mi = part(4);
  if (text.size() == 7) {
    if (!ParseUnsigned(text.substr(5, 2), k.s, 99)) return false;
  }
  if (shifted) {
    k.h -= 2;
    k.mi = letter == 'Q' ? (static_cast<int>(static_cast<unsigned char>(text[4])) - 'C') * 15 : k.mi - 6;
  }
  return true;
}

// Exchange seconds of a key: unset parts as the latest (an end) or the
// earliest (a start) moment they allow; no year is `now` for an end.
std::int64_t KeySeconds(const KeyParts& k, bool end, std::int64_t now) {
  if (k.y < 1980) return end ? now : kFirstDataDay * kDay;
  const unsigned mo = k.mo >= 1 && k.mo <= 12 ? static_cast<unsigned>(k.mo) : (end ? 12u : 1u);
  const unsigned dim = DaysInMonth(k.y, mo);
  const unsigned d = k.d >= 1 && k.d <= static_cast<int>(dim) ? static_cast<unsigned>(k.d) : (end ? dim : 1u);
  const std::int64_t day = DaysFromCivil(k.y, mo, d);
  if (k.h < 0 || k.mi < 0) return day * kDay + (end ? kDay - 1 : 0);
  return day * kDay + k.h * 3600 + k.mi * 60 + std::max(0, k.s);
}

char Part(std::int64_t v) { return static_cast<char>(static_cast<unsigned char>('A' + v)); }

std::string ReplyKey(char letter, std::int64_t t) {
  const std::int64_t days = FloorDiv(t, kDay);
  const std::int64_t secs = t - days * kDay;
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(days, y, m, d);
  const int hh = static_cast<int>(secs / 3600), mm = static_cast<int>(secs / 60 % 60), ss = static_cast<int>(secs % 60);
  std::string k;
  k.push_back(Part(y - 1980));
  k.push_back(Part(m - 1));
  k.push_back(Part(d - 1));
  if (IsDailyLetter(letter)) {
    k += "AA";
  } else if (letter == 'H') {
    k.push_back(Part(hh + 2));
    k.push_back(Part(mm));
  } else if (letter == 'F') {
    k.push_back(Part(mm == 0 ? hh + 1 : hh + 2));
    k.push_back(mm == 0 ? 'B' : 'A');
  } else if (letter == 'Q') {
    k.push_back(Part(hh + 2));
    k.push_back(Part(mm / 15 + 2));
  } else {
    k.push_back(Part(hh + 2));
    k.push_back(Part(mm + 6));
    if (IsTickLetter(letter)) {
      k.push_back(static_cast<char>('0' + ss / 10));
      k.push_back(static_cast<char>('0' + ss % 10));
    }
  }
  return k;
}

std::vector<std::string_view> Words(std::string_view s) {
  std::vector<std::string_view> out;
  std::size_t i = 0;
  while (i < s.size()) {
    while (i < s.size() && s[i] == ' ') ++i;
    const std::size_t start = i;
    while (i < s.size() && s[i] != ' ') ++i;
    if (i > start) out.push_back(s.substr(start, i - start));
  }
  return out;
}

bool ReadCount(std::string_view word, char mark, int& out) {
  if (word.size() < 2 || word[0] != mark || word.size() > 8) return false;
  return ParseUnsigned(word.substr(1), out, 9999999) && out > 0;
}

const Instrument* FindSymbol(const Market& market, std::string_view symbol) {
  if (const Instrument* i = market.FindCode(symbol)) return i;
  for (const Instrument& i : market.instruments())
    if (!i.seed().alt.empty() && i.seed().alt == symbol) return &i;
  return nullptr;
}

// Replies of a request that has items: a status, the records in blocks, the end.
void AddReplies(HistoryAnswer& a, const std::string& id, const std::vector<std::string>& records, int perBlock) {
  if (!records.empty()) {
    std::string status = "DS" + id + "+ ";
    PutDecimal(status, static_cast<std::int64_t>(records.size()));
    a.texts.push_back(status);
  }
  for (std::size_t i = 0; i < records.size(); i += static_cast<std::size_t>(perBlock)) {
    std::string text = "DT" + id + "+ ";
    for (std::size_t j = i; j < records.size() && j < i + static_cast<std::size_t>(perBlock); ++j) {
      if (j > i) text.push_back(' ');
      text += records[j];
    }
    a.texts.push_back(std::move(text));
  }
  a.texts.push_back("DT" + id + "-");
}

}  // namespace

HistoryAnswer AnswerHistoryRequest(std::string_view text, const Market& market, std::int64_t now) {
  HistoryAnswer a;
  const std::string id = text.size() >= 4 ? std::string(text.substr(2, 2)) : std::string("  ");
  auto refuse = [&](const std::string& why) {
    a.texts = {"??" + id + "-"};
    a.refused = true;
    a.note = "history request refused (" + why + "): '" + Printable(text, 60) + "'";
    return a;
  };
  if (text.size() < 5 || text.substr(0, 2) != "DR" || text[4] != ' ') return refuse("not a DR request");
  const std::vector<std::string_view> w = Words(text.substr(5));
  if (w.size() < 4) return refuse("too few words");

  const Instrument* inst = FindSymbol(market, w[0]);
  const bool tick = w[1] == ";";
  if (!inst) {
    a.texts = {"DS" + id + "- 0"};
    a.refused = true;
    a.note = std::string(tick ? "tick" : "history") + " request for unknown symbol '" + Printable(w[0], 60) + "'";
    return a;
  }
  const Generator gen(*inst, now);

  if (tick) {
    int count = 0;
    KeyParts k;
    if (!ReadCount(w[2], '#', count) || !ReadKey(w[3], ' ', false, k)) return refuse("bad tick request");
    count = std::min(count, kMaxTicksPerRequest);
    const std::int64_t end = std::min(KeySeconds(k, true, now), now);
    const std::vector<Item> day = gen.DayItems('R', FloorDiv(end, kDay));
    const std::vector<std::uint64_t> volumes = gen.TradeVolumes(day, FloorDiv(end, kDay));
    std::vector<std::string> records;
    for (std::size_t i = day.size(); i-- > 0 && static_cast<int>(records.size()) < count;)
      if (day[i].key <= end) records.push_back("R" + ReplyKey('R', day[i].key) + gen.TickTokens(day[i], volumes[i]));
    std::reverse(records.begin(), records.end());
    AddReplies(a, id, records, kTicksPerBlock);
    a.note = "ticks of " + inst->code() + ": " + std::to_string(records.size());
    return a;
  }

  if (w[1].size() != 1) return refuse("bad period");
  const char letter = w[1][0];
  if (!IsDailyLetter(letter) && !IntradayStep(letter) && !IsTickLetter(letter)) return refuse("unknown period");
  const bool range = !w[2].empty() && w[2][0] == '@';
  int count = kMaxBarsPerRequest;
  KeyParts endKey, startKey;
  if (range) {
    if (!ReadKey(w[2].substr(1), letter, true, startKey)) return refuse("bad start key");
  } else if (!ReadCount(w[2], '#', count)) {
    return refuse("bad count");
  }
  if (!ReadKey(w[3], letter, true, endKey)) return refuse("bad end key");
  const std::string_view fields = w.size() > 4 ? w[4] : std::string_view("OHLCVT");
  count = std::min(count, kMaxBarsPerRequest);

  const std::int64_t end = std::min(KeySeconds(endKey, true, now), now);
  const std::int64_t start = range ? KeySeconds(startKey, false, now) : kFirstDataDay * kDay;
  const std::int64_t endDay = FloorDiv(end, kDay), startDay = FloorDiv(start, kDay);
  // Tick bars of a range come a page at a time, the newest first: the
  // client asks again up to the oldest bar it got.
  if (range && letter == 'R') count = kBarsPerBlock;
  std::vector<Item> picked;  // newest first
  // The day's running volume (and, intraday, turnover) of each picked bar.
  std::vector<std::pair<std::uint64_t, std::uint64_t>> cumulative;
  const bool running = letter == 'R' || IntradayStep(letter) > 0;
  // A weekly or monthly bar lies on a later day than the request's end while
  // its period runs: look that far ahead.
  const std::int64_t ahead = letter == 'O' ? 31 : letter == 'W' ? 6 : 0;
  for (std::int64_t day = endDay + ahead; day >= kFirstDataDay && static_cast<int>(picked.size()) < count; --day) {
    const std::vector<Item> items = gen.DayItems(letter, day);
    std::vector<std::pair<std::uint64_t, std::uint64_t>> dayCum;
    if (letter == 'R') {
      std::uint64_t sum = 0;
      for (std::uint64_t v : gen.TradeVolumes(items, day)) dayCum.push_back({sum += v, 0});
    } else if (running) {
      std::uint64_t volume = 0, turnover = 0;
      for (const Item& item : items) {
        const auto [v, t] = gen.BarAmounts(item);
        dayCum.push_back({volume += v, turnover += t});
      }
    }
    bool before = false;
    for (auto it = items.rbegin(); it != items.rend() && static_cast<int>(picked.size()) < count; ++it) {
      if (it->start > now) continue;  // not begun yet
      if (IsDailyLetter(letter) ? it->firstDay > endDay : it->key > end) continue;
      if (IsDailyLetter(letter) ? it->lastDay < startDay : it->key < start) {
        before = true;
        break;
      }
      picked.push_back(*it);
      if (running) cumulative.push_back(dayCum[static_cast<std::size_t>(items.rend() - it - 1)]);
    }
    if (before) break;
  }
  std::vector<std::string> records;
  records.reserve(picked.size());
  for (std::size_t i = picked.size(); i-- > 0;)
    records.push_back("R" + ReplyKey(letter, picked[i].key) +
                      gen.BarTokens(picked[i], letter, fields, running ? cumulative[i].first : 0,
                                    running ? cumulative[i].second : 0));
  AddReplies(a, id, records, kBarsPerBlock);
  a.note =
      "history of " + inst->code() + " " + std::string(1, letter) + ": " + std::to_string(records.size()) + " bars";
  return a;
}

}  // namespace qs
