/*
 * Generates headlines, stories and trade messages from the date and clock, and answers a session's
 * news requests with them. NewsOfDay is the source for both pages and searches: it builds one
 * exchange day's items, and OnRQRR and SearchNews then cut them to the requested span. A story is
 * computed from language, time and group alone, so nothing has to be stored between a headline and
 * its story. The handlers put the request id and last flag in front of NewsRecordText's fields.
 * PushNews makes its own items for the keys OnRARN has collected in news_watch_.
 */
#include "news_desk.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "civil_days.h"
#include "session.h"
#include "text.h"

namespace qs {
namespace {

// Item and request times are UTC. This is added before finding the exchange day or clock text, and
// taken off again when an item's time is stored.
constexpr std::int64_t kOffset = 8 * 3600;
constexpr unsigned kTradeGroup = 15;
const char* const kRelated[] = {"00005", "00700", "00005,00700", "00388"};
// Trade messages name the London metals in turn.
const char* const kMetals[] = {"AL", "CU"};
const char* const kTopicsE[] = {"Bank results beat forecasts", "Property sales slow", "Exchange adds new index",
                                "Tech shares rally",           "Oil prices ease",     "Bond yields steady"};
const char* const kTopicsC[] = {"Bank results (C)", "Property sales (C)", "Index review (C)",
                                "Tech rally (C)",   "Oil prices (C)",     "Bond yields (C)"};

std::string Clock(std::int64_t exchange_seconds) {
  // The second modulo brings times before 1970 into range: -3600 becomes 82800, "23:00".
  const std::int64_t s = ((exchange_seconds % 86400) + 86400) % 86400;
  char buf[8];
  std::snprintf(buf, sizeof buf, "%02d:%02d", static_cast<int>(s / 3600), static_cast<int>(s / 60 % 60));
  return buf;
}

// "yy-mm-dd hh:mm METAL lots @ price BROKER Broker Full Name".
std::string TradeLine(const std::string& date, const std::string& clock, int n) {
  // An odd n gives CU and an even n AL. Callers fill the related field from the same parity, so
  // the two must change together. For n = 1 the line ends "CU 5 @ 8601.5 BRK1 Metal Broker 1".
  const char* metal = kMetals[static_cast<std::size_t>(n) % 2];
  char line[96];
  std::snprintf(line, sizeof line, "%s %s %s %d @ %d.5 BRK%d Metal Broker %d", date.c_str(), clock.c_str(), metal,
                5 * n, metal[0] == 'C' ? 8600 + n : 2200 + n, n, n);
  return line;
}

std::string Lower(std::string_view s) {
  std::string out(s);
  // tolower is undefined for negative values, which a plain char above 127 can have, hence the
  // cast.
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// Splits at blanks; leading, trailing and repeated blanks give no empty words, which would
// otherwise match every text.
std::vector<std::string> Words(std::string_view s) {
  std::vector<std::string> out;
  std::string cur;
  for (char c : s) {
    if (c == ' ') {
      if (!cur.empty()) out.push_back(cur);
      cur.clear();
    } else {
      cur.push_back(c);
    }
  }
  if (!cur.empty()) out.push_back(cur);
  return out;
}

// Ignores case. 'A' and 'O' count the words found, each as a substring, so "all" also hits
// "rally"; any other logic looks for the whole text, blanks included. For "bank sales" against
// "08:00 Bank results beat forecasts #1" one of two words hits: 'O' matches, 'A' does not. An
// empty text matches nothing.
bool Matches(std::string_view haystack_in, std::string_view text, char logic) {
  const std::string haystack = Lower(haystack_in);
  const std::string needle = Lower(text);
  if (logic != 'A' && logic != 'O') return !needle.empty() && haystack.find(needle) != std::string::npos;
  const std::vector<std::string> words = Words(needle);
  if (words.empty()) return false;
  int hits = 0;
  for (const std::string& w : words) hits += haystack.find(w) != std::string::npos ? 1 : 0;
  return logic == 'A' ? hits == static_cast<int>(words.size()) : hits > 0;
}

}  // namespace

std::vector<NewsItem> NewsOfDay(char language, unsigned group, std::int64_t utc, std::int64_t now_utc) {
  // 17:00 UTC is 01:00 of the next exchange day: 61200 + 28800 = 90000 seconds, which floors to
  // day 1.
  const std::int64_t day_start = FloorDiv(utc + kOffset, 86400) * 86400;  // exchange seconds
  std::vector<NewsItem> out;
  auto add = [&](std::int64_t exchange, unsigned g, std::string text, const char* related = nullptr) {
    NewsItem n;
    n.language = language == 'C' ? 'C' : 'E';
    n.time = exchange - kOffset;
    n.group = g;
    n.source = "QSNEWS";
    // A day has 72 slots of 1200 seconds, a multiple of 4, so 00:00 and 08:00 both take the first
    // entry and headline i below takes entry i % 4.
    n.related = related ? related : kRelated[(exchange / 1200) % 4];
    n.headline = std::move(text);
    if (n.time <= now_utc) out.push_back(std::move(n));
  };
  if (group == kTradeGroup) {
    std::int64_t y;
    unsigned m, d;
    CivilFromDays(day_start / 86400, y, m, d);
    for (int h = 9; h <= 16; ++h) {
      char date[16];
      std::snprintf(date, sizeof date, "%02d-%02u-%02u", static_cast<int>(y % 100), m, d);
      const std::int64_t t = day_start + h * 3600;
      // Each message's own metal: a message later than the clock is left out.
      add(t, kTradeGroup, TradeLine(date, Clock(t), h - 8), kMetals[static_cast<std::size_t>(h - 8) % 2]);
    }
    return out;
  }
  const char* const* topics = language == 'C' ? kTopicsC : kTopicsE;
  if (group == 0 || group == 1) add(day_start, 1, "00:00 Overnight summary");
  for (int i = 0; i < 36; ++i) {
    const std::int64_t t = day_start + 8 * 3600 + i * 1200;
    // The group filter skips items without renumbering them, so a headline keeps its text whether
    // its group or group 0 is asked for. With i = 4 it is 09:20, group 2, "#5".
    const unsigned g = 1 + static_cast<unsigned>(i % 3);
    if (group != 0 && group != g) continue;
    add(t, g, Clock(t) + " " + topics[i % 6] + " #" + std::to_string(i + 1));
  }
  return out;
}

std::string NewsStory(char language, std::int64_t time, unsigned group) {
  std::string s = language == 'C' ? "Story (C) of group " : "Story of group ";
  s += std::to_string(group) + " at " + Clock(time + kOffset) + ".\r\n";
  s += "Second line of the story.\r\n";
  s += "More at https://example.invalid/news/" + std::to_string(time) + "\r\n";
  return s;
}

std::vector<NewsItem> SearchNews(std::string_view text, char logic, char target, char language, std::int64_t from,
                                 std::int64_t to, int limit, std::int64_t now_utc) {
  if (from > to) std::swap(from, to);
  if (to > now_utc) to = now_utc;
  // Too long a span keeps its newest 62 days, counted back from the end already cut to the clock.
  if (to - from > static_cast<std::int64_t>(kMaxSearchDays) * 86400) from = to - kMaxSearchDays * 86400LL;
  if (limit <= 0 || limit > kMaxSearchResults) limit = kMaxSearchResults;
  std::vector<NewsItem> out;
  // The extra day makes sure the day holding `to` is visited when `from` has a later time of day.
  // From Monday 18:00 to Tuesday 09:00, the second step lands on Tuesday 18:00, past `to`; the
  // time check below drops what lies outside the span.
  for (std::int64_t day = from; day <= to + 86400 && static_cast<int>(out.size()) < limit; day += 86400) {
    for (NewsItem& n : NewsOfDay(language, 0, day, now_utc)) {
      if (n.time < from || n.time > to) continue;
      std::string hay = target == 'S' ? n.related : n.headline;
      if (target == 'B') hay += " " + NewsStory(n.language, n.time, n.group);
      // Related codes are matched by any word whatever logic was asked for.
      if (!Matches(hay, text, target == 'S' ? 'O' : logic)) continue;
      out.push_back(std::move(n));
      if (static_cast<int>(out.size()) >= limit) break;
    }
  }
  return out;
}

std::string NewsRecordText(const NewsItem& n) {
  std::string out(1, n.language);
  // A negative time would turn into a huge unsigned number, so it is written as 0.
  PutNumber(out, static_cast<std::uint64_t>(n.time < 0 ? 0 : n.time), 10);
  PutNumber(out, n.group, 3);
  PutText(out, n.source, 6);
  out += 'N';
  // The related codes vary in length; the '*' marks where they end and the headline begins.
  out += n.related;
  out += '*';
  out += n.headline;
  return out;
}

// ---- the session's handlers ----

void Session::OnRQRR(const FieldReader& r) {
  const std::uint16_t id = r.RequestId();
  const std::int64_t start = r.Number(5, 10);
  const char letter = r.Text(15, 1).empty() ? 'E' : r.Text(15, 1)[0];
  const unsigned group = r.Number(17, 3);
  const std::int64_t now = clock_.UtcNow();
  std::vector<NewsItem> items = NewsOfDay(letter, group, start, now);
  // The day's items begin at midnight, so those before the requested start are dropped and the
  // page runs from there to the day's end.
  std::erase_if(items, [&](const NewsItem& n) { return n.time < start; });
  if (items.empty()) {
    // Nothing yet: the client still needs an end, so the newest item of the
    // day before stands in.
    std::vector<NewsItem> before = NewsOfDay(letter, group, start - 86400, now);
    if (!before.empty()) items.push_back(before.back());
  }
  Detail("news page " + std::to_string(id) + ": " + std::to_string(items.size()) + " headlines");
  for (size_t i = 0; i < items.size(); ++i) {
    std::string rec;
    PutNumber(rec, id, 4);
    rec += i + 1 == items.size() ? 'Y' : 'N';
    rec += NewsRecordText(items[i]);
    Send(kDQRR, rec);
  }
}

// Echoes the requested language, time, group and source ahead of the text. The story is generated
// from these values without checking that such a headline exists.
void Session::OnRQRM(const FieldReader& r) {
  const std::uint16_t id = r.RequestId();
  const std::string_view lang = r.Text(5, 1);
  const std::int64_t time = r.Number(6, 10);
  const unsigned group = r.Number(16, 3);
  std::string rec;
  PutNumber(rec, id, 4);
  rec += lang.empty() ? 'E' : lang[0];
  PutNumber(rec, static_cast<std::uint64_t>(time), 10, '0');
  PutNumber(rec, group, 3);
  PutText(rec, r.Text(19, 6), 6);
  rec += NewsStory(lang.empty() ? 'E' : lang[0], time, group);
  Send(kDQRM, rec);
}

void Session::OnRQRE(const FieldReader& r) {
  const std::uint16_t id = r.RequestId();
  const std::int64_t from = r.Number(5, 10);
  const std::int64_t to = r.Number(15, 10);
  const std::string_view letter = r.Text(25, 1);
  const int limit = static_cast<int>(r.Number(26, 3));
  const std::string_view logic = r.Text(29, 1);
  const std::string_view target = r.Text(30, 1);
  const std::string_view text = r.Rest(31);
  // Anything but 'E', a missing letter included, searches the Chinese-letter items ('C'), whereas
  // a page request without a letter falls back to 'E'.
  const char lang = !letter.empty() && letter[0] == 'E' ? 'E' : 'C';
  const std::vector<NewsItem> found = SearchNews(text, logic.empty() ? 'E' : logic[0], target.empty() ? 'H' : target[0],
                                                 lang, from, to, limit, clock_.UtcNow());
  Detail("news search " + std::to_string(id) + " '" + Printable(text) + "': " + std::to_string(found.size()));
  for (const NewsItem& n : found) {
    std::string rec;
    PutNumber(rec, id, 4);
    // Even the last hit carries 'N', because the closing record below, sent also when nothing was
    // found, has the 'Y'.
    rec += 'N';
    rec += NewsRecordText(n);
    Send(kDQRE, rec);
  }
  // The end: a trade-group record, which the client counts as no result.
  NewsItem end;
  end.language = lang;
  end.time = clock_.UtcNow();
  end.group = kTradeGroup;
  end.source = "QSNEWS";
  end.headline = "00-01-01 00:00 end";
  std::string rec;
  PutNumber(rec, id, 4);
  rec += 'Y';
  rec += NewsRecordText(end);
  Send(kDQRE, rec);
}

void Session::OnRARN(const FieldReader& r) {
  const std::string key(r.Rest(8));
  if (key.empty() || key.size() > 16) return;
  // A key is kept once, so repeating a watch does not double the pushed headlines.
  if (std::find(news_watch_.begin(), news_watch_.end(), key) == news_watch_.end()) news_watch_.push_back(key);
  Detail("news watch " + Printable(key));
}

void Session::PushNews() {
  if (news_watch_.empty() || ticks_ % kNewsEveryTicks != 0) return;
  // Counted once per round, so all keys of a round show the same flash number; it stands still
  // while nothing is watched.
  ++news_pushed_;
  const std::int64_t now = clock_.UtcNow();
  for (const std::string& key : news_watch_) {
    NewsItem n;
    n.language = key[0] == 'C' ? 'C' : 'E';
    n.time = now;
    // Group 0 in a key such as "E000" becomes 1, as does a key too short to hold a group.
    n.group = key.size() >= 4 ? std::max(1u, LeadingNumber(key.substr(1, 3))) : 1;
    n.source = "QSNEWS";
    n.related = "00005";
    n.headline = Clock(now + kOffset) + " Flash " + std::to_string(news_pushed_);
    if (key == " 000") {
      // The live trade messages.
      std::int64_t y;
      unsigned m, d;
      CivilFromDays(FloorDiv(now + kOffset, 86400), y, m, d);
      char date[16];
      std::snprintf(date, sizeof date, "%02d-%02u-%02u", static_cast<int>(y % 100), m, d);
      n.group = kTradeGroup;
      n.related = kMetals[news_pushed_ % 2];
      // 100 is even, so adding it keeps the parity and the metal in the line agrees with
      // n.related: 100 gives AL, 101 gives CU.
      n.headline = TradeLine(date, Clock(now + kOffset), static_cast<int>(news_pushed_ % 2 + 100));
    }
    std::string rec = " ";
    rec += NewsRecordText(n);
    Send(kDUPN, rec);
  }
}

}  // namespace qs
