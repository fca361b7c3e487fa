/*
 * Turns news batches and live headlines into the list rows a window draws, and sends requests out
 * through the host interface. A request leaves by ShowAllNews or SetRelatedSymbol; its replies
 * come back through OnRecordList and TakeBatch, while single live headlines enter by OnNewsUpdate.
 * Both paths copy the record into m_display, which owns it, and the rows, m_shown and m_pending
 * hold bare pointers into that list, so they must be emptied before it is. The filter and code
 * mode flags decide which copies become rows. The host learns of row changes only through
 * ResetRows or RowInserted, after the rows themselves have changed.
 */
#include "pages/news/headline_page.h"

#include <algorithm>
#include <cctype>
#include <memory>

#include "history/core/civil_days.h"
#include "platform/archive.h"
#include "platform/textconv.h"

namespace {

// Eight hours, 28800 seconds, taken off the page day's midnight in PageDayStartTime.
constexpr int64_t kExchangeOffset = 8 * 3600;

// Section marks of the page file. Serialize writes them in the order A to D and, on loading, takes
// a section only when its mark matches, so changing a byte here makes existing files lose that
// section.
const CGuid kTagA{{0xeb, 0xd0, 0xa4, 0x47, 0x15, 0x5a, 0xdd, 0x4d, 0x94, 0x95, 0x32, 0xa1, 0x1b, 0x62, 0xb2, 0x12}};
const CGuid kTagB{{0xdc, 0x63, 0x42, 0x1a, 0x5a, 0x28, 0x71, 0x41, 0x9b, 0x9e, 0x02, 0x14, 0xb1, 0x7a, 0x31, 0x3a}};
const CGuid kTagC{{0xce, 0xbc, 0xd1, 0xa7, 0xd2, 0xef, 0x84, 0x4a, 0x84, 0x50, 0x8f, 0x92, 0x9c, 0xd2, 0x4b, 0x73}};
const CGuid kTagD{{0x57, 0xf8, 0x55, 0xd2, 0xec, 0x93, 0x33, 0x43, 0x91, 0x46, 0xfa, 0xc5, 0xc2, 0x3b, 0x07, 0xcc}};

std::string Upper(std::string_view text) {
  std::string out(text);
  // The cast matters: toupper is undefined for negative values, which the high bytes of Big5 and
  // GB text are wherever char is signed.
  for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string Lower(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

std::string Trim(std::string_view text) {
  // Text that is blank throughout gives an empty string: the first loop stops at e, and the second
  // then has nothing left to drop.
  size_t b = 0, e = text.size();
  while (b < e && std::isspace(static_cast<unsigned char>(text[b]))) ++b;
  while (e > b && std::isspace(static_cast<unsigned char>(text[e - 1]))) --e;
  return std::string(text.substr(b, e - b));
}

bool SameDay(const CTimeKey& a, const CTimeKey& b) {
  return a.GetYear() == b.GetYear() && a.GetMonth() == b.GetMonth() && a.GetDay() == b.GetDay();
}

// Drops the time of day. Values pass through here before they are stored in m_day, so the page
// date is a plain day.
CTimeKey DayOnly(const CTimeKey& k) { return CTimeKey(k.GetYear(), k.GetMonth(), k.GetDay()); }

// The range of first bytes of a double-byte character, wide enough for both Big5 and GBK.
bool IsLeadByte(unsigned char c) { return c >= 0x81 && c <= 0xFE; }

}  // namespace

CHeadlinePage::CHeadlinePage(IHeadlineHost& host) : m_host(host) {
  // The host is called during construction, so it must already be able to answer Today().
  m_day = DayOnly(m_host.Today());
  m_display.m_nLanguage = LanguageIndex();
}

// News language 1, 2 or 3 becomes index 0, 1 or 2; a language of 0 also gives 0 instead of -1.
int32_t CHeadlinePage::LanguageIndex() const { return std::max(0, CurrentNewsLanguage() - 1); }

char CHeadlinePage::LanguageLetter(int32_t newsLanguage) {
  return newsLanguage == 2 ? 'C' : newsLanguage == 3 ? 'S' : 'E';
}

std::string CHeadlinePage::NoNewsText(int32_t newsLanguage) {
  // The text is held once, as Big5 bytes, and converted for language 3, so there is one string to
  // maintain.
  static const char kBig5[] = "\xa7\xe4\xa4\xa3\xa8\xec\xac\xdb\xb2\xc5\xaa\xba\xb7\x73\xbb\x44";
  if (newsLanguage == 2) return kBig5;
  if (newsLanguage == 3) return Big5ToGB(kBig5);
  return kNoNewsEnglish;
}

// ---------------------------------------------------------------- rows

const std::string& CHeadlinePage::GetRowText(int index) const {
  // Static, because the method returns a reference that must outlive the call.
  static const std::string empty;
  if (index < 0 || index >= GetRowCount()) return empty;
  // Rows are stored bottom first, so the index is mirrored: with 5 rows, index 0 reads element 4
  // and index 4 reads element 0.
  return m_rows[m_rows.size() - 1 - static_cast<size_t>(index)].text;
}

const CNewsRecord* CHeadlinePage::GetRowRecord(int index) const {
  if (index < 0 || index >= GetRowCount()) return nullptr;
  return m_rows[m_rows.size() - 1 - static_cast<size_t>(index)].record;
}

std::vector<std::string> CHeadlinePage::GetRowTexts() const {
  std::vector<std::string> out;
  out.reserve(m_rows.size());
  for (auto it = m_rows.rbegin(); it != m_rows.rend(); ++it) out.push_back(it->text);
  return out;
}

// Out-of-range indexes are pulled to the nearest end, and a null record gives a blank row. The
// host is not told; the caller follows with ResetRows or RowInserted.
void CHeadlinePage::InsertRow(int index, const CNewsRecord* record) {
  const int n = GetRowCount();
  index = std::clamp(index, 0, n);
  Row row;
  row.text = record ? ItemText(FormatHeadline(record)) : std::string();
  row.record = record;
  // With 5 rows, index 0 appends at the end of the vector, while index 2 inserts before element 3,
  // leaving two rows above the new one.
  m_rows.insert(m_rows.begin() + (n - index), std::move(row));
}

void CHeadlinePage::ClearRows() { m_rows.clear(); }

void CHeadlinePage::ResetRows() { m_host.RowsReset(); }

std::string CHeadlinePage::ItemText(std::string_view headline) {
  std::string out(headline);
  // "A&B" becomes "A&&B", and "A&B&C" becomes "A&&B&C".
  const size_t amp = out.find('&');
  if (amp != std::string::npos) out.insert(amp, 1, '&');
  return out;
}

// Converts only between the two Chinese encodings. A record already in the reader's language, or
// any record when the language is neither 2 nor 3, comes back with its stored bytes.
std::string CHeadlinePage::FormatHeadline(const CNewsRecord* record) const {
  if (!record) return {};
  const int32_t language = CurrentNewsLanguage();
  if (language == 3 && record->m_cLanguage == 'C') return Big5ToGB(record->m_strHeadline);
  if (language == 2 && record->m_cLanguage == 'S') return GBToBig5(record->m_strHeadline);
  return record->m_strHeadline;
}

void CHeadlinePage::FillList() {
  ClearRows();
  // The display list runs from oldest to newest, so putting each record at the top leaves the
  // newest in row 0.
  for (int32_t i = 0; i < m_display.GetCount(); ++i) InsertRow(0, m_display.GetAt(i));
  ResetRows();
}

void CHeadlinePage::RefillByGroups() {
  ClearRows();
  for (int32_t i = 0; i < m_display.GetCount(); ++i) {
    const CNewsRecord* r = m_display.GetAt(i);
    if (IsGroupShown(r->m_nGroup)) InsertRow(0, r);
  }
  ResetRows();
}

// Raising the flag also stops OnRecordList from clearing the page at its next batch; Serialize
// lowers it again after loading headlines.
void CHeadlinePage::ReleaseShownList() {
  // The copies belong to the display list: releasing forgets the pointers.
  m_bFirstReplyTaken = true;
  m_shown.clear();
}

// The order is essential: rows, shown list and pending stories point at records that DeleteAll
// destroys. Emptying m_pending also means that a story reply still on its way is ignored by
// OnNewsText. The host is not told here.
void CHeadlinePage::ClearAll() {
  ClearRows();
  m_shown.clear();
  m_pending.clear();
  m_display.DeleteAll();
  ReleaseShownList();
}

// ---------------------------------------------------------------- groups and keywords

bool CHeadlinePage::IsGroupShown(uint16_t group) const {
  // Only hidden groups are recorded, so a group the page has not met before counts as shown.
  return std::find(m_hidden.begin(), m_hidden.end(), group) == m_hidden.end();
}

void CHeadlinePage::OnGroupButton(uint16_t group, bool shown) {
  auto it = std::find(m_hidden.begin(), m_hidden.end(), group);
  if (shown) {
    if (it != m_hidden.end()) m_hidden.erase(it);
  } else if (it == m_hidden.end()) {
    m_hidden.push_back(group);
  }
  RefillByGroups();
}

void CHeadlinePage::RegisterGroupButton(const CNewsRecord& record, bool enabled) {
  if (m_host.IsHosted()) return;
  // A button belongs to a group and a language together. In code mode an existing one is enabled
  // again, since SearchSymbolFromBar disables them all before the results arrive.
  if (m_host.BarHasGroupButton(record.m_nGroup, record.m_cLanguage)) {
    if (m_nCodeMode) m_host.BarEnableGroupButton(record.m_cLanguage, record.m_nGroup);
    return;
  }
  const std::string* name = m_host.GroupName(record.m_nGroup, CurrentNewsLanguage() != 1);
  if (!name) return;
  std::string caption = *name, tooltip;
  // The name may carry a tooltip after its first comma: "Metals,Gold and silver" gives the caption
  // "Metals" and the tooltip "Gold and silver". Without a comma the tooltip is empty.
  const size_t comma = caption.find(',');
  if (comma != std::string::npos) {
    tooltip = caption.substr(comma + 1);
    caption.resize(comma);
  }
  m_host.BarAddGroupButton(record.m_cLanguage, caption, tooltip, record.m_nGroup, enabled);
}

// A space, '+' or '-' ends a word, and that same character sets the sign of the next one. "gold
// -oil+hk" gives GOLD '+', OIL '-' and HK '+'. A hyphen inside a word splits it too: "t-bill"
// gives T '+' and BILL '-'.
std::map<std::string, char> CHeadlinePage::ParseKeywords(std::string_view textIn) {
  const std::string text = Upper(textIn);
  std::map<std::string, char> out;
  char sign = !text.empty() && text[0] == '-' ? '-' : '+';
  std::string piece;
  auto take = [&] {
    std::string word = Trim(piece);
    // Neighbouring separators, such as the space and '-' in "gold -oil", leave an empty piece,
    // which is dropped. For a repeated word the last sign wins.
    if (!word.empty()) out[word] = sign;
    piece.clear();
  };
  for (char c : text) {
    if (c == ' ' || c == '+' || c == '-') {
      take();
      sign = c == '-' ? '-' : '+';
    } else {
      piece.push_back(c);
    }
  }
  // The last word has no separator after it, so it is taken here.
  take();
  return out;
}

// A match needs every '+' word present, at least one of them, and no '-' word. With GOLD '+' and
// OIL '-', "Gold rises" matches and "Gold and oil fall" does not. The test runs on the converted
// headline, so keywords are compared with the text the reader sees.
bool CHeadlinePage::MatchesKeywords(const CNewsRecord& record) const {
  if (m_keywords.empty()) return false;
  const std::string text = Lower(FormatHeadline(&record));
  bool result = false;
  for (const auto& [keyword, sign] : m_keywords) {
    const bool contained = text.find(Lower(keyword)) != std::string::npos;
    if (contained && sign == '-') return false;
    if (contained) result = true;
    if (!contained && sign == '+') return false;
  }
  return result;
}

void CHeadlinePage::ShowHeadlines(const std::string& text) {
  if (m_nCodeMode || text.empty()) return;
  m_keywords = ParseKeywords(text);
  ClearRows();
  // The whole text is kept as well, because HasCode tests it as a stock code while MatchesKeywords
  // uses the separate words.
  m_strSearch = Upper(text);
  m_bFilterStarted = false;
  m_nFilterMode = 1;
  const bool hosted = m_host.IsHosted();
  for (int32_t i = 0; i < m_display.GetCount(); ++i) {
    const CNewsRecord* r = m_display.GetAt(i);
    // A hosted page matches by code alone; keywords count only on a page of its own.
    const bool match = r->HasCode(m_strSearch) || (!hosted && MatchesKeywords(*r));
    if (!match) continue;
    InsertRow(0, r);
    m_bFilterStarted = true;
  }
  // The notice row has no record, so opening it does nothing. m_bFilterStarted stays false, which
  // makes the first later match clear the notice before adding its own row.
  if (!m_bFilterStarted) {
    Row row;
    row.text = NoNewsText(CurrentNewsLanguage());
    m_rows.push_back(std::move(row));
  }
  ResetRows();
}

void CHeadlinePage::LeaveFilterMode() {
  m_nFilterMode = 0;
  m_nCodeMode = 0;
}

// ---------------------------------------------------------------- online

void CHeadlinePage::OnAfterOnline() {
  if (m_bActivated) return;
  m_bActivated = true;
  OnOnline();
}

void CHeadlinePage::OnOnline() {
  m_day = DayOnly(m_host.Today());
  if (!m_bActivated) return;
  // m_bRequested limits this to one request per connection; OnOffline lowers it so the next
  // connection asks again.
  if (!m_bRequested) {
    if (m_nCodeMode) {
      SetRelatedSymbol(true, m_strSearch);
    } else {
      m_host.ShowWaitNotice();
      // Compared before the assignment below overwrites the old index. Clearing here matters
      // because ShowAllNews returns without clearing when the host is offline.
      if (LanguageIndex() != m_display.m_nLanguage) {
        ClearAll();
        ResetRows();
        m_host.BarSetLanguage();
      }
      m_display.m_nLanguage = LanguageIndex();
      ShowAllNews();
    }
  }
  m_bRequested = true;
}

void CHeadlinePage::OnOffline() {
  m_bActivated = false;
  m_bRequested = false;
}

void CHeadlinePage::ShowAllNews() {
  if (!m_host.IsOnline() || m_nCodeMode) return;
  ClearAll();
  ResetRows();
  // Live headlines stay off while the day loads; OnRecordList starts them again at the end if the
  // page shows today.
  m_host.StopLive();
  m_display.m_nLanguage = LanguageIndex();
  // Raised before the request, so a reply delivered inside that call can still lower it.
  m_bLoading = true;
  m_host.BarSetDate(m_day);
  m_host.RequestAllNews(m_display.m_nLanguage, m_day);
}

// Midnight of the page day in exchange time, as seconds: a day count of 1 gives 86400 - 28800 =
// 57600.
int32_t CHeadlinePage::PageDayStartTime() const {
  const int64_t days = civil::DaysFromCivil(m_day.GetYear(), m_day.GetMonth(), m_day.GetDay());
  return static_cast<int32_t>(days * 86400 - kExchangeOffset);
}

void CHeadlinePage::SetRelatedSymbol(bool on, const std::string& code) {
  const bool online = m_host.IsOnline();
  if (on && online) {
    ClearAll();
    ResetRows();
  }
  // Modes and code are stored even when offline, so OnOnline can send the search once a connection
  // exists.
  m_nFilterMode = on ? 1 : 0;
  m_nCodeMode = on ? 1 : 0;
  m_strSearch = code;
  m_bFilterStarted = false;
  if (!online) return;
  if (on && !code.empty()) {
    // The search range ends at the start of the page day and reaches back 365 * 86400 = 31536000
    // seconds. An empty code sends no request.
    const int32_t to = PageDayStartTime();
    m_host.RequestSearch(code, 'S', 'E', LanguageLetter(CurrentNewsLanguage()), to - kSearchDays * 86400, to,
                         kRelatedLimit);
  } else if (!on) {
    ShowAllNews();
  }
}

void CHeadlinePage::SearchSymbolFromBar(const std::string& code) {
  if (m_host.IsOnline()) {
    ClearAll();
    ResetRows();
  }
  m_host.BarDisableGroupButtons();
  SetRelatedSymbol(true, code);
}

void CHeadlinePage::LeaveCodeMode() { SetRelatedSymbol(false, m_strSearch); }

void CHeadlinePage::ResetToAllNews(bool locked) {
  if (locked) return;
  ReleaseShownList();
  // Both modes must be lowered before ShowAllNews, which refuses to run in code mode.
  m_nFilterMode = 0;
  m_nCodeMode = 0;
  ShowAllNews();
}

// Returns 1 when a load is running or has just been started, and 0 when the host is offline and
// nothing is loading.
int CHeadlinePage::ResetDisplay() {
  if (!m_host.IsOnline() || m_bLoading) return m_bLoading ? 1 : 0;
  m_host.StopLive();
  m_host.ForgetPages(m_day);
  ShowAllNews();
  return 1;
}

void CHeadlinePage::ApplyLanguage(bool barShown) {
  if (barShown) {
    m_host.BarSetLanguage();
    m_host.BarHideControls();
  }
  // A page not yet activated sends nothing; OnOnline later notices the changed language index and
  // clears the old headlines.
  if (m_bActivated) ShowAllNews();
}

void CHeadlinePage::SetPageDate(const CTimeKey& day) {
  m_day = DayOnly(day);
  ShowAllNews();
}

// ---------------------------------------------------------------- replies

void CHeadlinePage::OnRecordList(const CNewsList* list, const std::string& text) {
  // Tests for the prefix "SN", which marks a search reply. Without a filter on the page, such a
  // reply belongs to the search dialog.
  if (text.rfind("SN", 0) == 0) {
    if (m_nFilterMode == 0) {
      m_host.SearchDialogReply(list, text);
      return;
    }
    // The related-symbol search: a batch of an earlier code is stale.
    if (list && list->GetCount() > 0 && list->GetAt(0)->GetRelatedCodes().find(m_strSearch) == std::string::npos)
      return;
  }
  if (list) {
    // Headlines loaded from a page file are replaced by the first batch. ClearAll raises the flag,
    // so later batches add to the list instead.
    if (!m_bFirstReplyTaken) {
      ClearAll();
    }
    m_bActivated = true;
    m_host.CloseWaitNotice();
    TakeBatch(*list);
  } else {
    m_host.BarEnableDatePicker();
    m_host.CloseWaitNotice();
    m_bLoading = false;
  }
  m_host.FocusFirstRow();
  if (m_host.IsOnline() && (text == "FINISH" || text == "No news found")) {
    m_host.BarEnableDatePicker();
    // Live headlines are started only for the current exchange day; a page on an older day stays
    // as loaded.
    if (SameDay(m_day, m_host.Today())) m_host.StartLive();
    m_host.BarShowControls();
    m_bLoading = false;
  }
}

void CHeadlinePage::TakeBatch(const CNewsList& list) {
  bool first = true;
  const bool hosted = m_host.IsHosted();
  for (int32_t i = 0; i < list.GetCount(); ++i) {
    const CNewsRecord* source = list.GetAt(i);
    if (!source || source->m_nGroup == CNewsRecord::kTradeGroup) continue;
    if (first) {
      first = false;
      // The first usable record decides the page date. Search results in code mode span many days,
      // so they leave it alone.
      const CTimeKey day = source->GetDay();
      if (!SameDay(day, m_day) && m_nCodeMode == 0) {
        m_day = DayOnly(day);
        m_host.BarSetDate(m_day);
      }
    }
    RegisterGroupButton(*source, true);
    auto copy = std::make_unique<CNewsRecord>(*source);
    // Taken before the move below, which leaves copy null.
    const CNewsRecord* record = copy.get();
    m_display.InsertSorted(std::move(copy));
    if (!IsGroupShown(record->m_nGroup)) continue;
    const int n = static_cast<int>(m_shown.size());
    // upper_bound puts a record after those of equal time. For shown times 10, 20, 20, 30 and a
    // new 20, p is 3 and n is 4, so the row goes to index 1, just below the 30. This counts on the
    // rows mirroring m_shown.
    auto pos = std::upper_bound(m_shown.begin(), m_shown.end(), record->m_nTime,
                                [](int32_t t, const CNewsRecord* r) { return t < r->m_nTime; });
    const int p = static_cast<int>(pos - m_shown.begin());
    m_shown.insert(pos, record);
    if (m_nFilterMode == 0) {
      InsertRow(n - p, record);
      continue;
    }
    // In code mode the batch is already the search result, so no local test is made.
    if (!m_nCodeMode && (hosted || !MatchesKeywords(*record))) continue;
    if (!m_bFilterStarted) {
      m_bFilterStarted = true;
      ClearRows();
    }
    // Before the first row older than this one: equal times keep their
    // arrival order.
    int index = GetRowCount();
    // Filtered rows are a subset of the shown list, so the position found there is of no use and
    // the rows are searched from the top.
    for (int k = 0; k < GetRowCount(); ++k) {
      const CNewsRecord* r = GetRowRecord(k);
      if (r && r->m_nTime < record->m_nTime) {
        index = k;
        break;
      }
    }
    InsertRow(index, record);
  }
  // One reset covers the whole batch, unlike a live headline, which reports its single row.
  ResetRows();
}

void CHeadlinePage::OnNewsUpdate(const CNewsRecord* record) {
  // A null record wipes the page, including the choice of hidden groups, which ClearAll by itself
  // leaves alone.
  if (!record) {
    ClearAll();
    ResetRows();
    m_host.BarSetLanguage();
    m_host.BarHideControls();
    m_hidden.clear();
    return;
  }
  if (Trim(record->m_strHeadline).empty() || record->m_nGroup == CNewsRecord::kTradeGroup) return;
  const CNewsRecord* newest = m_display.GetAt(m_display.GetCount() - 1);
  const CTimeKey day = record->GetDay();
  // A headline of a later day moves the page date forward, as happens when live news runs past
  // midnight.
  if (m_nCodeMode == 0 && (!newest || day > newest->GetDay())) {
    m_day = DayOnly(day);
    m_host.BarSetDate(m_day);
  }
  auto copy = std::make_unique<CNewsRecord>(*record);
  const CNewsRecord* kept = copy.get();
  m_display.InsertSorted(std::move(copy));
  bool insert = false;
  if (m_nFilterMode) {
    RegisterGroupButton(*kept, false);
    // In code mode only the code counts; under a keyword filter either the code or the words will
    // do.
    insert = kept->HasCode(m_strSearch) || (!m_nCodeMode && MatchesKeywords(*kept));
    if (insert && !m_bFilterStarted) {
      m_bFilterStarted = true;
      ClearRows();
      ResetRows();
    }
  } else {
    RegisterGroupButton(*kept, true);
    insert = IsGroupShown(kept->m_nGroup);
  }
  if (!insert) return;
  InsertRow(0, kept);
  // Called after the row exists, so the host can read row 0 from inside the call.
  m_host.RowInserted(0);
  if (m_bAlarm) m_host.PlayAlert();
}

// ---------------------------------------------------------------- stories

void CHeadlinePage::OpenStory(const CNewsRecord& source) {
  if (source.m_cFlag != 'N' && source.m_cFlag != 'n') return;
  // A record of the list is the page's own copy; one from the search
  // dialog is copied in so the story can be kept with it.
  CNewsRecord* record = nullptr;
  for (int32_t i = 0; i < m_display.GetCount() && !record; ++i)
    if (m_display.GetAt(i) == &source) record = m_display.GetAt(i);
  if (!record) {
    auto copy = std::make_unique<CNewsRecord>(source);
    record = copy.get();
    m_display.InsertSorted(std::move(copy));
  }
  const std::string key = record->GetKey();
  // Must come before OnNewsText, which shows a story only when its key is pending. A story already
  // held then takes the same path as one that arrives later.
  m_pending[key] = record;
  if (record->HasStory()) {
    OnNewsText(key, record->GetStory());
  } else if (m_host.IsOnline()) {
    m_host.RequestStory(*record);
  } else {
    m_host.TellOfflineStory();
  }
}

void CHeadlinePage::OpenRowStory(int index) {
  const CNewsRecord* record = GetRowRecord(index);
  if (record) OpenStory(*record);
}

void CHeadlinePage::OnNewsText(const std::string& key, const std::string& text) {
  // An unknown key is ignored: its story was already delivered, or the page was cleared in the
  // meantime.
  auto it = m_pending.find(key);
  if (it == m_pending.end()) return;
  CNewsRecord* record = it->second;
  m_pending.erase(it);
  // Kept with the record, so opening it again needs no request.
  if (!record->HasStory()) record->SetStory(text);
  m_host.ShowStory(record->m_cLanguage, FormatHeadline(record), text);
}

// ---------------------------------------------------------------- fonts

bool CHeadlinePage::IncreaseFont() {
  if (m_nFontSize >= kMaxFontSize) return false;
  ++m_nFontSize;
  return true;
}

bool CHeadlinePage::DecreaseFont() {
  if (m_nFontSize <= kMinFontSize) return false;
  --m_nFontSize;
  return true;
}

// ---------------------------------------------------------------- page file

void CHeadlinePage::Serialize(CArchive& ar) {
  // Fields have no names in the file, so the writing order here and the reading order below must
  // change together.
  if (ar.IsStoring()) {
    ar.WriteInt(kPageKind);
    ar.WriteInt(1);
    ar.WriteGuid(kTagA);
    ar.WriteShort(m_nFontSize);
    ar.WriteGuid(kTagB);
    ar.WriteInt(m_bBarShown ? 1 : 0);
    ar.WriteGuid(kTagC);
    ar.WriteInt(static_cast<int32_t>(m_hidden.size()));
    for (uint16_t g : m_hidden) ar.WriteWord(g);
    ar.WriteInt(m_bAlarm ? 1 : 0);
    ar.WriteInt(m_display.GetCount());
    for (int32_t i = 0; i < m_display.GetCount(); ++i) m_display.GetAt(i)->Serialize(ar);
    ar.WriteGuid(kTagD);
    ar.WriteString(m_strSearch);
    return;
  }
  // The kind is tested before any section: a file of another kind changes
  // nothing of the page.
  const int32_t kind = ar.ReadInt();
  ar.ReadInt();  // version: every version reads alike
  if (kind != kPageKind) {
    m_host.TellWrongFile();
    throw CArchiveException(CArchiveException::kBadIndex, "not a headline page");
  }
  // Reading goes into locals first: an exception from a damaged file then leaves the page as it
  // was.
  int16_t fontSize = m_nFontSize;
  bool barShown = m_bBarShown;
  std::vector<uint16_t> hidden = m_hidden;
  if (ar.ReadGuidTag(kTagA)) fontSize = std::clamp<int16_t>(ar.ReadShort(), kMinFontSize, kMaxFontSize);
  if (ar.ReadGuidTag(kTagB)) barShown = ar.ReadInt() != 0;
  bool alarm = m_bAlarm;
  if (ar.ReadGuidTag(kTagC)) {
    const int32_t n = ar.ReadInt();
    // Each group takes two bytes, so with 10 bytes left a count above 5 cannot be true. Rejecting
    // it here avoids a long loop on a damaged count.
    if (n < 0 || static_cast<size_t>(n) > ar.GetRemaining() / 2)
      throw CArchiveException(CArchiveException::kBadCount, "hidden group count larger than the data left");
    for (int32_t i = 0; i < n; ++i) hidden.push_back(ar.ReadWord());
    alarm = ar.ReadInt() != 0;
  }
  const int32_t count = ar.ReadInt();
  // The same bound by the smallest record size; it must precede the reserve below, which would
  // otherwise allocate for whatever count the file claims.
  if (count < 0 || static_cast<size_t>(count) > ar.GetRemaining() / CNewsRecord::kMinArchiveBytes)
    throw CArchiveException(CArchiveException::kBadCount, "headline count larger than the data left");
  std::vector<std::unique_ptr<CNewsRecord>> records;
  records.reserve(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    auto r = std::make_unique<CNewsRecord>();
    r->Serialize(ar);
    records.push_back(std::move(r));
  }
  std::string search = m_strSearch;
  bool haveSearch = false;
  // The search section is optional; a file may end after its headlines.
  if (!ar.AtEnd() && ar.ReadGuidTag(kTagD)) {
    search = ar.ReadString();
    haveSearch = true;
  }
  // Everything read: the page takes it.
  m_nFontSize = fontSize;
  m_bBarShown = barShown;
  m_hidden = std::move(hidden);
  m_bAlarm = alarm;
  // A file without headlines leaves those on the page in place. The flag is lowered after ClearAll
  // because ClearAll raises it. Rows are not built here; that takes FillList or RefillByGroups.
  if (count > 0) {
    ClearAll();
    m_bFirstReplyTaken = false;
    for (auto& r : records) {
      const CNewsRecord* kept = r.get();
      m_display.AddTail(std::move(r));
      m_shown.push_back(kept);
    }
  }
  if (haveSearch) {
    m_strSearch = search;
    // A page locked to a symbol goes straight into code mode and, when online, searches for the
    // loaded code.
    if (m_host.IsSymbolLocked()) SetRelatedSymbol(true, m_strSearch);
  }
}

// ---------------------------------------------------------------- printing

std::vector<std::string> CutPrintLines(const std::vector<std::string>& lines, int width) {
  std::vector<std::string> out;
  // At least 2, the size of a double-byte character. With a width of 1 such a character would
  // never fit, end would stay at start and the outer loop would not finish.
  width = std::max(width, 2);
  for (const std::string& line : lines) {
    if (line.empty()) {
      out.emplace_back();
      continue;
    }
    size_t start = 0;
    while (start < line.size()) {
      size_t end = start;
      while (end < line.size()) {
        // A lead byte at the very end of the line has no partner and counts as one byte, so end
        // cannot pass the line.
        const size_t step =
            IsLeadByte(static_cast<unsigned char>(line[end])) && end + 1 < line.size() ? size_t{2} : size_t{1};
        // With width 5, "AB" and two double-byte characters are cut after 4 bytes, since the next
        // character would make 6; the second piece holds the remaining 2.
        if (end + step - start > static_cast<size_t>(width)) break;
        end += step;
      }
      out.push_back(line.substr(start, end - start));
      start = end;
    }
  }
  return out;
}

std::vector<std::string> SplitStoryLines(std::string_view text) {
  std::vector<std::string> out;
  size_t start = 0;
  while (true) {
    const size_t crlf = text.find("\r\n", start);
    // The remainder is added even when empty: text ending in CR LF gives a final empty line, and
    // empty text gives one empty line. A lone LF does not split.
    if (crlf == std::string_view::npos) {
      out.emplace_back(text.substr(start));
      break;
    }
    out.emplace_back(text.substr(start, crlf - start));
    start = crlf + 2;
  }
  return out;
}

void PrintPageRange(int lineCount, int linesPerPage, int page, int& first, int& last) {
  linesPerPage = std::max(linesPerPage, 1);
  // For 25 lines at 10 per page, page 3 gives 20 to 25, and page 4 gives the empty range 25 to 25.
  // The later limits turn page 0 into 0 to 0 instead of negative values.
  first = std::min(lineCount, (page - 1) * linesPerPage);
  last = std::min(lineCount, page * linesPerPage);
  first = std::max(first, 0);
  last = std::max(last, first);
}

int PrintPageCount(int lineCount, int linesPerPage) {
  linesPerPage = std::max(linesPerPage, 1);
  // Rounds up: 25 lines at 10 per page give 34 / 10 = 3 pages. No lines give 9 / 10 = 0, raised to
  // 1.
  return std::max(1, (lineCount + linesPerPage - 1) / linesPerPage);
}
