/*
 * Loads the trading timetable from a text file and answers, per market, with its sessions,
 * holidays, day starts and extra days. Load() reads the lines, CTimetableParser fills a fresh Data
 * section by section, BuildCaches() derives the lookup lists of each market kept, and only then
 * does the new Data replace the old one, so a failed load changes nothing. The getters hand out
 * pointers into the current Data; Load() and Clear() end their life. Session times are converted
 * to the user's time when a CTradingSession is made, while the stored texts keep the times as
 * written.
 */
#include "store/reference/timetable.h"

#include <algorithm>
#include <ctime>
#include <optional>

#include "history/core/clock_config.h"
#include "platform/files.h"
#include "platform/log.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"
#include "store/reference/ref_text.h"
#include "store/reference/timetable_data.h"

namespace ttime {

int32_t TimeZoneMinutes() { return ClockConfig().GetExchangeTimeZoneMinutes(); }

void ServerNow(int64_t& server, int64_t& user) {
  const CServerClock& clock = GetServerClock();
  if (ToSec(clock.serverTime, server) && ToSec(clock.userTime, user)) return;
  // No server time yet: the exchange clock, as the status bar shows it
  // (server time = user time + the setting).
  ExchangeNow().ToCivilSeconds(user);
  server = user + 60 * static_cast<int64_t>(TimeZoneMinutes());
}

}  // namespace ttime

namespace {

using reftext::IsAsciiLetter;
using reftext::IsDigit;

// Too large a file or too many lines makes the load fail and keeps the table in use; a line over
// its limit is only skipped and counted.
constexpr size_t kMaxTimetableFileBytes = 1u << 20;
constexpr size_t kMaxTimetableLineBytes = 1023;  // the file's line buffer holds 1024 bytes
constexpr size_t kMaxTimetableLines = 20000;
constexpr size_t kMaxNameBytes = 32;  // names of holiday entries

// Two digits as a number, 12 for position 5 of "0930-1200"; 0 when the position lies past the end.
int PairAt(std::string_view token, size_t pos) {
  if (pos >= token.size()) return 0;
  return static_cast<int>(reftext::LeadingNumber(token.substr(pos, 2)));
}

// A session token must carry four digits, a separator and four digits, with
// hours up to 24 and minutes up to 59; anything else is skipped.
bool IsValidToken(std::string_view token) {
  if (token.size() < 9) return false;
  // The digits are tested first because PairAt() also gives 0 where there is no digit.
  for (size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u})
    if (!IsDigit(token[i])) return false;
  return PairAt(token, 0) <= 24 && PairAt(token, 2) <= 59 && PairAt(token, 5) <= 24 && PairAt(token, 7) <= 59;
}

int32_t ToUserMinutes(int hour, int minute) {
  // The span may push the time over midnight, so it is wrapped into 0..1439: 00:30 with a span of
  // 60 minutes is -30 and becomes 1410, which is 23:30.
  const int64_t m = hour * 60 + minute - ExchangeSpanSeconds() / 60;
  return static_cast<int32_t>(((m % 1440) + 1440) % 1440);
}

// The file's dates carry no year; this one completes them. A year below 1900 means that the
// clock's user time cannot be used, so the exchange clock answers.
int CurrentYear() {
  const int32_t year = GetServerClock().userTime.year;
  if (year >= 1900) return year;
  return ExchangeNow().GetYear();
}

// The month is tested before its length is asked for, and the parts stay 64-bit until they are
// known to fit. The out value is untouched on false.
bool MakeDate(int year, int64_t month, int64_t day, CTimeKey& out) {
  if (month < 1 || month > 12 || day < 1 || day > CTimeKey::DaysInMonth(year, static_cast<int32_t>(month)))
    return false;
  out.Set(year, static_cast<int32_t>(month), static_cast<int32_t>(day), 0, 0, 0);
  return true;
}

// Text with every blank and tab removed.
std::string WithoutBlanks(std::string_view s) {
  std::string out;
  out.reserve(s.size());
  for (char c : s)
    if (c != ' ' && c != '\t') out.push_back(c);
  return out;
}

// The market id before '=' and the position after '='; false for a line
// without '=' or with an id that does not fit.
bool SplitMarketLine(std::string_view line, uint32_t& market, size_t& afterEq) {
  // "12=0930-1200" gives market 12 and position 3.
  const size_t eq = line.find('=');
  if (eq == std::string_view::npos) return false;
  const int64_t id = reftext::LeadingNumber(line.substr(0, eq));
  if (id > 0xFFFFFFFFLL) return false;
  market = static_cast<uint32_t>(id);
  afterEq = eq + 1;
  return true;
}

// Fills the given Data, which must outlive the parser. The year is taken once, so the dates of one
// load share it.
class CTimetableParser {
 public:
  explicit CTimetableParser(CTimetable::Data& data) : m_data(data), m_year(CurrentYear()) {}

  // False when the file holds no section header at all.
  bool Parse(const std::vector<std::string>& lines) {
    size_t i = 0;
    while (i < lines.size() && !StartsWith(lines[i], '[')) ++i;
    if (i == lines.size()) return false;
    ++i;
    // Sections are told apart by their order alone; the text of a header is not read. When the
    // lines run out, the sections left stay empty.
    for (int section = 1; section <= 5; ++section) {
      bool ended = false;
      bool endedByHeader = false;
      while (i < lines.size()) {
        const std::string& line = lines[i++];
        // The line is already consumed here, so after a header the next section begins with the
        // line below it. An empty line ends a section too.
        if (!Belongs(section, line)) {
          ended = true;
          endedByHeader = StartsWith(line, '[');
          break;
        }
        ParseLine(section, line);
      }
      if (ended && !endedByHeader) {
        // Lines between a section's end and the next header are ignored.
        while (i < lines.size() && !StartsWith(lines[i++], '[')) {
        }
      }
      // A header right after a section's last line starts the next section.
    }
    return true;
  }

  size_t GetSkipped() const { return m_skipped; }

 private:
  static bool StartsWith(std::string_view line, char c) { return !line.empty() && line[0] == c; }

  // A '#' line keeps sections 3 to 5 open without being parsed, but ends sections 1 and 2.
  static bool Belongs(int section, std::string_view line) {
    if (line.empty()) return false;
    const char c = line[0];
    switch (section) {
      case 3:
      case 5: return IsDigit(c) || c == '#';
      case 4: return IsAsciiLetter(c) || c == '#';
      default: return IsDigit(c);
    }
  }

  void ParseLine(int section, std::string_view line) {
    switch (section) {
      case 1: ParseSessions(line); break;
      case 2: ParseHolidays(line); break;
      case 3:
        if (line[0] != '#') ParseDayStarts(line);
        break;
      case 5:
        if (line[0] != '#') ParseExtraDays(line);
        break;
      default: break;  // the weekend lists: no query uses them
    }
  }

  void ParseSessions(std::string_view line) {
    uint32_t market;
    size_t p;
    if (!SplitMarketLine(line, market, p)) {
      ++m_skipped;
      return;
    }
    while (p < line.size() && (line[p] == ' ' || line[p] == '\t')) ++p;
    CMarketTimes& m = m_data.markets[market];
    if (p < line.size() && IsDigit(line[p])) {
      m.hasSessionText = true;
      m.sessionText = std::string(line.substr(p));
    }
    std::vector<CTradingSession> sessions;
    auto groups = std::make_unique<CSessionGroupMap>();
    while (p < line.size() && IsDigit(line[p])) {
      std::string_view token;
      // The character after the nine decides. In "0930-1200,1300-1600AB" the first token has ','
      // there and is plain, the second has 'A' and is named AB.
      if (p + 9 < line.size() && IsAsciiLetter(line[p + 9])) {
        // Named: runs to the next ',' or to the line end.
        const size_t comma = line.find(',', p + 9);
        if (comma == std::string_view::npos) {
          token = line.substr(p);
          p = line.size();
        } else {
          token = line.substr(p, comma - p);
          p = comma + 1;
        }
      } else {
        // Plain: nine characters and one separator.
        token = line.substr(p, 9);
        // May step past the line's end after a last token without a separator; the loop's bound
        // test comes before the next read.
        p += 10;
      }
      if (!IsValidToken(token)) {
        ++m_skipped;
        continue;
      }
      sessions.emplace_back(token);
      // The groups get copies, so the day shifts set later in them do not reach the market's own
      // session list.
      groups->AddSession(sessions.back());
    }
    // List and groups are replaced together or not at all, so a line without a valid session keeps
    // those of an earlier line.
    if (!sessions.empty()) {
      m.sessions = std::move(sessions);
      m.groups = std::move(groups);
    }
  }

  void ParseHolidays(std::string_view raw) {
    const std::string line = WithoutBlanks(raw);
    uint32_t market;
    size_t p;
    if (!SplitMarketLine(line, market, p)) {
      ++m_skipped;
      return;
    }
    std::vector<CDayEntry> entries;
    const std::string_view s(line);
    while (p < s.size()) {
      if (p + 4 > s.size() || !IsDigit(s[p]) || !IsDigit(s[p + 1]) || !IsDigit(s[p + 2]) || !IsDigit(s[p + 3])) {
        ++m_skipped;  // the list stops at an entry that does not fit
        break;
      }
      const int64_t month = reftext::LeadingNumber(s.substr(p, 2));
      const int64_t day = reftext::LeadingNumber(s.substr(p + 2, 2));
      p += 4;
      size_t end = s.find(',', p);
      if (end == std::string_view::npos) end = s.size();
      const std::string_view name = reftext::CutOnCharBoundary(s.substr(p, end - p), kMaxNameBytes);
      p = end < s.size() ? end + 1 : end;
      CDayEntry entry;
      // Unlike a malformed entry, a date that does not exist costs only itself and the list goes
      // on.
      if (!MakeDate(m_year, month, day, entry.date)) {
        ++m_skipped;
        continue;
      }
      entry.name = std::string(reftext::TrimRight(name));
      entries.push_back(std::move(entry));
    }
    if (!entries.empty()) m_data.markets[market].holidays = std::move(entries);
  }

  void ParseDayStarts(std::string_view line) {
    uint32_t market;
    size_t p;
    if (!SplitMarketLine(line, market, p)) {
      ++m_skipped;
      return;
    }
    CMarketTimes& m = m_data.markets[market];
    const std::string_view text = line.substr(p);
    m.hasDayStartText = true;
    m.dayStartText = std::string(text);
    // Offsets can only be applied to groups that section 1 has built, so that section must come
    // first. Without groups the text alone is kept for BuildCaches().
    if (!m.groups) return;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(',', start);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view item = text.substr(start, end - start);
      start = end + 1;
      const int64_t offset = reftext::LeadingNumber(item, true);
      if (offset < -1440 || offset > 1440) {
        ++m_skipped;
        continue;
      }
      // "-60A" gives offset -60 and name A. Without a letter the name is empty and meets the group
      // of unnamed sessions.
      size_t letter = 0;
      while (letter < item.size() && !IsAsciiLetter(item[letter])) ++letter;
      const std::string_view name = reftext::TrimRight(item.substr(letter));
      m.groups->ApplyDayStart(name, static_cast<int32_t>(offset));
    }
  }

  void ParseExtraDays(std::string_view line) {
    uint32_t market;
    size_t p;
    if (!SplitMarketLine(line, market, p)) return;  // lines without '=' are passed over
    const std::string_view text = line.substr(p);
    std::vector<CDayEntry> entries;
    size_t start = 0;
    while (start <= text.size()) {
      size_t end = text.find(',', start);
      if (end == std::string_view::npos) end = text.size();
      const std::string_view item = reftext::TrimLeft(text.substr(start, end - start));
      start = end + 1;
      // Month and day as one number: "0501" reads as 501, so 501 / 100 is month 5 and 501 % 100 is
      // day 1.
      const int64_t mmdd = reftext::LeadingNumber(item);
      if (mmdd <= 0) continue;  // an item without a date of its own
      CDayEntry entry;
      if (!MakeDate(m_year, mmdd / 100, mmdd % 100, entry.date)) {
        ++m_skipped;
        continue;
      }
      if (item.size() > 4 && IsAsciiLetter(item[4]))
        entry.name = std::string(reftext::TrimRight(reftext::CutOnCharBoundary(item.substr(4), kMaxNameBytes)));
      entries.push_back(std::move(entry));
    }
    if (!entries.empty()) m_data.markets[market].extraDays = std::move(entries);
  }

  CTimetable::Data& m_data;
  int m_year;
  size_t m_skipped = 0;
};

// The text items of a session or day-start text: blanks and tabs removed,
// then the pieces ended by ','.
std::vector<std::string> SplitItems(std::string_view text) {
  std::string prepared = WithoutBlanks(reftext::TrimRight(text));
  // The added ',' ends the last piece, so "A,B" and "A,B," both give two items, and an empty text
  // gives one empty item.
  if (prepared.empty() || prepared.back() != ',') prepared.push_back(',');
  std::vector<std::string> items;
  size_t start = 0;
  for (size_t comma; (comma = prepared.find(',', start)) != std::string::npos; start = comma + 1)
    items.emplace_back(prepared.substr(start, comma - start));
  return items;
}

// Not owned: nothing here deletes it, and it is null until SetTimetable() is called.
CTimetable* g_pTimetable = nullptr;

}  // namespace

// ---------------------------------------------------------------------------
// CTradingSession

CTradingSession::CTradingSession(std::string_view token) {
  if (token.size() > 9) name = std::string(reftext::TrimRight(token.substr(9)));
  const int32_t start = ToUserMinutes(PairAt(token, 0), PairAt(token, 2));
  const int32_t end = ToUserMinutes(PairAt(token, 5), PairAt(token, 7));
  startHour = start / 60;
  startMinute = start % 60;
  endHour = end / 60;
  endMinute = end % 60;
  // Judged after the shift to user time: 17:00 to 03:00 is 1020 > 180, so 1; equal times give 0.
  crossesMidnight = start > end ? 1 : 0;
}

void CTradingSession::GetBounds(const CTimeKey& t, CTimeKey& start, CTimeKey& end, int force) const {
  int64_t ts;
  if (!ttime::ToSec(t, ts)) {
    start = end = CTimeKey();
    return;
  }
  const int64_t day = ttime::DayStart(ts);
  int64_t s = day + StartMinutes() * int64_t{60};
  int64_t e = day + EndMinutes() * int64_t{60};
  // The day shift applies to times before the session's start, or to all when forced. With
  // dayShift -1 and a start at 22:00, 10:00 on the 5th gives a start on the 4th, while 23:00 keeps
  // the 5th.
  if (force || ts < s) {
    s += dayShift * ttime::kDay;
    e += dayShift * ttime::kDay;
  }
  start = ttime::ToKey(s);
  end = ttime::ToKey(e);
}

// ---------------------------------------------------------------------------
// CSessionGroupMap

void CSessionGroupMap::AddSession(std::string_view token) { AddSession(CTradingSession(token)); }

// Groups stay in the order of their first session, which decides in FindGroup() when several names
// match.
void CSessionGroupMap::AddSession(const CTradingSession& session) {
  for (auto& [name, list] : m_groups) {
    if (name == session.name) {
      list.push_back(session);
      return;
    }
  }
  m_groups.emplace_back(session.name, SessionList{session});
}

// The first group whose name begins the given one wins: with A before AB, "AB1" gets A. The
// unnamed group is the fallback, and null is returned without one.
const CSessionGroupMap::SessionList* CSessionGroupMap::FindGroup(std::string_view name) const {
  const SessionList* plain = nullptr;
  for (const auto& [key, list] : m_groups) {
    if (key.empty()) {
      plain = &list;
    } else if (name.substr(0, key.size()) == key) {
      return &list;
    }
  }
  return plain;
}

CSessionGroupMap::SessionList* CSessionGroupMap::FindGroupMutable(std::string_view name) {
  return const_cast<SessionList*>(FindGroup(name));
}

const CSessionGroupMap::SessionList* CSessionGroupMap::GetGroup(std::string_view exactName) const {
  for (const auto& [key, list] : m_groups)
    if (key == exactName) return &list;
  return nullptr;
}

void CSessionGroupMap::ApplyDayStart(std::string_view name, int32_t offset) {
  SessionList* group = FindGroupMutable(name);
  if (!group || offset == 0) return;
  // The hour of midnight + offset (on the previous day for a negative one).
  const int32_t h = (((offset % 1440) + 1440) % 1440) / 60;
  for (CTradingSession& s : *group) {
    s.dayStartOffset = offset;
    // Reset first, so a later offset replaces an earlier one. Offset -120 gives hour 22 and a
    // start at 23:00 gets -1; offset 360 gives hour 6 and a start at 05:00 gets 1.
    s.dayShift = 0;
    if (s.startHour > h && offset < 0) s.dayShift = -1;
    if (s.startHour <= h && offset > 0) s.dayShift = 1;
  }
  // Orders by the shifted start: 23:00 with shift -1 counts as -60 and comes before 09:00 at 540.
  std::stable_sort(group->begin(), group->end(), [](const CTradingSession& a, const CTradingSession& b) {
    return a.StartMinutes() + a.dayShift * 1440 < b.StartMinutes() + b.dayShift * 1440;
  });
}

// ---------------------------------------------------------------------------
// CMarketTimes

void CMarketTimes::BuildCaches() {
  spanItems.clear();
  if (hasSessionText) {
    for (const std::string& item : SplitItems(sessionText)) {
      // The tokens the session list skipped give no open or close time either.
      if (!IsValidToken(item)) continue;
      CSpanItem span;
      span.named = item.size() > 9;
      if (span.named) span.name = item.substr(9);
      // The digits as written, 930 for "0930", without the shift to user time.
      span.open = static_cast<uint16_t>(reftext::LeadingNumber(std::string_view(item).substr(0, 4)));
      span.close = static_cast<uint16_t>(reftext::LeadingNumber(std::string_view(item).substr(5, 4)));
      spanItems.push_back(std::move(span));
    }
  }
  offsetItems.clear();
  if (hasDayStartText && !dayStartText.empty()) {
    for (const std::string& item : SplitItems(dayStartText)) {
      COffsetItem o;
      // The number may exceed 32 bits, so it is clamped before the narrowing; the limit of 1440
      // from ParseDayStarts() is not applied here.
      o.number = static_cast<int32_t>(std::clamp<int64_t>(reftext::LeadingNumber(item, true), INT32_MIN, INT32_MAX));
      size_t p = 0;
      if (p < item.size() && (item[p] == '-' || item[p] == '+' || IsDigit(item[p]))) ++p;
      while (p < item.size() && IsDigit(item[p])) ++p;
      o.name = item.substr(p);
      o.named = !o.name.empty();
      offsetItems.push_back(std::move(o));
    }
  }
  // Keeps the order of the entries, so index i of the numbers belongs to index i of the list.
  auto dayNumbers = [](const std::vector<CDayEntry>& list, std::vector<int64_t>& out) {
    out.clear();
    for (const CDayEntry& e : list) {
      int64_t t = 0;
      ttime::ToSec(e.date, t);
      out.push_back(ttime::DayOf(t));
    }
  };
  dayNumbers(holidays, holidayDays);
  dayNumbers(extraDays, extraDayNumbers);
  namedGroups.clear();
  plainSessions.clear();
  for (const CTradingSession& s : sessions) {
    if (s.name.empty()) {
      plainSessions.push_back(s);
      continue;
    }
    auto it =
        std::find_if(namedGroups.begin(), namedGroups.end(), [&](const CListGroup& g) { return g.name == s.name; });
    if (it == namedGroups.end()) {
      namedGroups.push_back({s.name, {}});
      // Adding a group may void the old iterator, so it is taken anew.
      it = namedGroups.end() - 1;
    }
    it->sessions.push_back(s);
  }
}

// Matches like FindGroup(), but answers with a possibly empty list instead of null, built from the
// sessions that ApplyDayStart() does not touch.
const std::vector<CTradingSession>& CMarketTimes::FindListGroup(std::string_view code) const {
  for (const CListGroup& g : namedGroups)
    if (code.substr(0, g.name.size()) == g.name) return g.sessions;
  return plainSessions;
}

// ---------------------------------------------------------------------------
// CTimetable: tables and loading

CTimetable::CTimetable() : m_data(std::make_unique<Data>()) {}

CTimetable::~CTimetable() = default;

void CTimetable::Clear() { m_data = std::make_unique<Data>(); }

bool CTimetable::Load() {
  const std::optional<std::filesystem::path> path = ProgramFile(kFileName);
  if (!path) return false;
  reftext::LineFile file;
  const reftext::ReadResult result =
      reftext::ReadLines(*path, kMaxTimetableFileBytes, kMaxTimetableLineBytes, kMaxTimetableLines, file);
  if (result != reftext::ReadResult::kOk) {
    reftext::ReportFile(kFileName, result);
    return false;
  }
  auto data = std::make_unique<Data>();
  CTimetableParser parser(*data);
  if (!parser.Parse(file.lines)) {
    WriteLog(std::string("Reference file ") + kFileName + " has no section header, previous table kept");
    return false;
  }
  for (auto it = data->markets.begin(); it != data->markets.end();) {
    if (it->second.IsEmpty()) {
      // erase() returns the next entry, so only the other branch steps on.
      it = data->markets.erase(it);
    } else {
      it->second.BuildCaches();
      ++it;
    }
  }
  reftext::ReportFile(kFileName, result, file.skippedLines + parser.GetSkipped());
  m_data = std::move(data);
  return true;
}

size_t CTimetable::GetMarketCount() const { return m_data->markets.size(); }

// Null for an unknown market as well as for an empty list, so a result holds at least one session.
const std::vector<CTradingSession>* CTimetable::GetSessions(uint32_t market) const {
  const CMarketTimes* m = m_data->Find(market);
  return m && !m->sessions.empty() ? &m->sessions : nullptr;
}

const CSessionGroupMap* CTimetable::GetSessionGroups(uint32_t market) const {
  const CMarketTimes* m = m_data->Find(market);
  return m ? m->groups.get() : nullptr;
}

const std::string* CTimetable::GetSessionText(uint32_t market) const {
  const CMarketTimes* m = m_data->Find(market);
  return m && m->hasSessionText ? &m->sessionText : nullptr;
}

const std::vector<CDayEntry>* CTimetable::GetHolidays(uint32_t market) const {
  const CMarketTimes* m = m_data->Find(market);
  return m && !m->holidays.empty() ? &m->holidays : nullptr;
}

// The text may be empty, when the line had nothing after '='.
const std::string* CTimetable::GetDayStartText(uint32_t market) const {
  const CMarketTimes* m = m_data->Find(market);
  return m && m->hasDayStartText ? &m->dayStartText : nullptr;
}

const std::vector<CDayEntry>* CTimetable::GetExtraDays(uint32_t market) const {
  const CMarketTimes* m = m_data->Find(market);
  return m && !m->extraDays.empty() ? &m->extraDays : nullptr;
}

int CTimetable::HasSessionGroups(uint32_t market) const { return GetSessionGroups(market) ? 1 : 0; }

CTimetable* GetTimetable() { return g_pTimetable; }
void SetTimetable(CTimetable* timetable) { g_pTimetable = timetable; }
