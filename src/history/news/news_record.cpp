#include "history/news/news_record.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <iterator>

#include "platform/archive.h"
#include "settings/app_settings.h"

namespace {
constexpr int64_t kExchangeOffsetSeconds = 8 * 3600;
}

void CNewsRecord::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    ar.WriteByte(static_cast<uint8_t>(m_cLanguage));
    ar.WriteByte(static_cast<uint8_t>(m_cFlag));
    ar.WriteWord(m_nGroup);
    ar.WriteInt(m_nTime);
    ar.WriteString(m_strSource);
    ar.WriteString(m_strHeadline);
    ar.WriteInt(m_bHasStory);
    ar.WriteString(m_strRelated);
    if (m_bHasStory != 0) ar.WriteString(m_strStory);
    return;
  }
  m_cLanguage = static_cast<char>(ar.ReadByte());
  m_cFlag = static_cast<char>(ar.ReadByte());
  m_nGroup = ar.ReadWord();
  m_nTime = ar.ReadInt();
  m_strSource = ar.ReadString();
  m_strHeadline = ar.ReadString();
  m_bHasStory = ar.ReadInt();
  m_strRelated = ar.ReadString();
  if (m_bHasStory != 0)
    m_strStory = ar.ReadString();
  else
    m_strStory.clear();
}

void CNewsRecord::SetRelatedCodes(std::string_view codes) {
  // Leading blanks are padding of the wire field, never part of a code.
  while (!codes.empty() && (codes.front() == ' ' || codes.front() == '\t')) codes.remove_prefix(1);
  while (!codes.empty() && (codes.back() == ' ' || codes.back() == '\t')) codes.remove_suffix(1);
  m_strRelated.assign(codes);
}

bool CNewsRecord::HasCode(std::string_view code) const {
  if (code.empty() || m_strRelated.empty()) return false;
  // Whole entries only: "AB" must not match inside "AB5" or "XAB".
  std::string_view rest = m_strRelated;
  while (true) {
    const size_t comma = rest.find(',');
    std::string_view entry = rest.substr(0, comma);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry == code) return true;
    if (comma == std::string_view::npos) return false;
    rest.remove_prefix(comma + 1);
  }
}

void CNewsRecord::SetSourceText(std::string_view text) {
  text = text.substr(0, 6);
  const size_t nul = text.find('\0');
  if (nul != std::string_view::npos) text = text.substr(0, nul);
  m_strSource.assign(text);
}

void CNewsRecord::SetStory(std::string story) {
  m_strStory = std::move(story);
  m_bHasStory = 1;
}

std::string CNewsRecord::GetKey() const {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%u%" PRId32, static_cast<unsigned>(m_nGroup), m_nTime);
  std::string key = buf;
  if (m_cLanguage != '\0') key.push_back(m_cLanguage);
  key += m_strSource;
  return key;
}

CTimeKey CNewsRecord::GetDay() const {
  CTimeKey t = CTimeKey::FromCivilSeconds(static_cast<int64_t>(m_nTime) + kExchangeOffsetSeconds);
  return CTimeKey(t.year, t.month, t.day);
}

int32_t CurrentNewsLanguage() {
  const CAppSettings& s = AppSettings();
  int32_t lang = s.m_nNewsLanguage;
  if (lang < 1 || lang > 3) lang = s.m_nLanguage;
  if (lang < 1 || lang > 3) lang = 1;
  return lang;
}

int32_t CurrentNewsLanguageIndex() { return CurrentNewsLanguage() - 1; }

CNewsList::CNewsList() : m_nLanguage(CurrentNewsLanguageIndex()) {}

void CNewsList::AddTail(std::unique_ptr<CNewsRecord> record) {
  if (record) m_records.push_back(std::move(record));
}

void CNewsList::AddHead(std::unique_ptr<CNewsRecord> record) {
  if (record) m_records.insert(m_records.begin(), std::move(record));
}

int32_t CNewsList::InsertSorted(std::unique_ptr<CNewsRecord> record) {
  if (!record) return -1;
  const int32_t n = GetCount();
  if (n == 0 || record->m_nTime >= m_records.back()->m_nTime) {
    m_records.push_back(std::move(record));
    return n;
  }
  // Walk back to the last record not later than the new one, so records of
  // equal time keep their arrival order.
  int32_t j = n - 1;
  while (j >= 0 && record->m_nTime < m_records[static_cast<size_t>(j)]->m_nTime) --j;
  m_records.insert(m_records.begin() + (j + 1), std::move(record));
  return j + 1;
}

namespace {

bool Earlier(const std::unique_ptr<CNewsRecord>& a, const std::unique_ptr<CNewsRecord>& b) {
  return a->m_nTime < b->m_nTime;
}

// Puts the records in time order, equal times in the order they stand: as
// inserting them one by one from an empty list would.
void StableSortByTime(std::vector<std::unique_ptr<CNewsRecord>>::iterator begin,
                      std::vector<std::unique_ptr<CNewsRecord>>::iterator end) {
  if (std::is_sorted(begin, end, Earlier)) return;
  const auto later = [](const auto& a, const auto& b) { return Earlier(b, a); };
  if (std::is_sorted(begin, end, later)) {
    // Newest first (as a page may be stored): turned round, then each run
    // of one time turned back into its arrival order.
    std::reverse(begin, end);
    for (auto run = begin; run != end;) {
      const int32_t time = (*run)->m_nTime;
      const auto stop = std::find_if(run, end, [time](const auto& r) { return r->m_nTime != time; });
      std::reverse(run, stop);
      run = stop;
    }
    return;
  }
  // Sorted by small keys rather than through the records, which lie apart
  // in memory; the position breaks ties.
  struct Key {
    int32_t time;
    uint32_t at;
  };
  std::vector<Key> keys;
  keys.reserve(static_cast<size_t>(end - begin));
  for (auto it = begin; it != end; ++it) keys.push_back({(*it)->m_nTime, static_cast<uint32_t>(it - begin)});
  std::sort(keys.begin(), keys.end(),
            [](const Key& a, const Key& b) { return a.time != b.time ? a.time < b.time : a.at < b.at; });
  std::vector<std::unique_ptr<CNewsRecord>> sorted;
  sorted.reserve(keys.size());
  for (const Key& k : keys) sorted.push_back(std::move(begin[k.at]));
  std::move(sorted.begin(), sorted.end(), begin);
}

}  // namespace

void CNewsList::InsertSortedAll(std::vector<std::unique_ptr<CNewsRecord>> records) {
  std::erase(records, nullptr);
  if (records.empty()) return;
  // One insertion after another walks back from the newest record for each:
  // quadratic for records that arrive newest first. A stable sort gives the
  // same order, ties in arrival order, as long as the list itself is in
  // order; a list that is not (a page kept as the server sent it) keeps the
  // insertion's own result.
  if (!std::is_sorted(m_records.begin(), m_records.end(), Earlier)) {
    for (auto& r : records) InsertSorted(std::move(r));
    return;
  }
  const auto held = static_cast<std::ptrdiff_t>(m_records.size());
  m_records.reserve(m_records.size() + records.size());
  std::move(records.begin(), records.end(), std::back_inserter(m_records));
  const auto added = m_records.begin() + held;
  StableSortByTime(added, m_records.end());
  // Records already held come before new ones of the same time.
  if (held > 0 && Earlier(*added, *(added - 1))) std::inplace_merge(m_records.begin(), added, m_records.end(), Earlier);
}

bool CNewsList::InsertAt(int32_t index, std::unique_ptr<CNewsRecord> record) {
  if (!record || index < 0 || index >= GetCount()) return false;
  m_records.insert(m_records.begin() + (index + 1), std::move(record));
  return true;
}

void CNewsList::RemoveFirst() {
  if (!m_records.empty()) m_records.erase(m_records.begin());
}

std::unique_ptr<CNewsRecord> CNewsList::TakeFirst() {
  if (m_records.empty()) return nullptr;
  std::unique_ptr<CNewsRecord> r = std::move(m_records.front());
  m_records.erase(m_records.begin());
  return r;
}

std::vector<std::unique_ptr<CNewsRecord>> CNewsList::TakeAll() {
  std::vector<std::unique_ptr<CNewsRecord>> all = std::move(m_records);
  m_records.clear();
  m_nPosition = -1;
  return all;
}

CNewsRecord* CNewsList::GetAt(int32_t index) const {
  // Indexes are 16-bit in the list's callers; anything else is out of range.
  if (index < 0 || index > 0xFFFF || index >= GetCount()) return nullptr;
  return m_records[static_cast<size_t>(index)].get();
}

CNewsRecord* CNewsList::GetFirst() {
  m_nPosition = 0;
  return GetAt(m_nPosition);
}

CNewsRecord* CNewsList::GetNext() {
  if (m_nPosition < 0 || m_nPosition >= GetCount()) return nullptr;
  ++m_nPosition;
  return GetAt(m_nPosition);
}

CNewsRecord* CNewsList::GetLast() {
  m_nPosition = GetCount() - 1;
  return GetAt(m_nPosition);
}

CNewsRecord* CNewsList::GetPrev() {
  if (m_nPosition < 0) return nullptr;
  --m_nPosition;
  return GetAt(m_nPosition);
}

void CNewsList::DeleteAll() {
  m_records.clear();
  m_nPosition = -1;
}
