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

void CNewsList::InsertSortedAll(std::vector<std::unique_ptr<CNewsRecord>> records) {
  std::erase(records, nullptr);
  if (records.empty()) return;
  const auto earlier = [](const std::unique_ptr<CNewsRecord>& a, const std::unique_ptr<CNewsRecord>& b) {
    return a->m_nTime < b->m_nTime;
  };
  // One insertion after another walks back from the newest record for each:
  // quadratic for records that arrive newest first. A stable sort gives the
  // same order, ties in arrival order, as long as the list itself is in
  // order; a list that is not (a page kept as the server sent it) keeps the
  // insertion's own result.
  if (!std::is_sorted(m_records.begin(), m_records.end(), earlier)) {
    for (auto& r : records) InsertSorted(std::move(r));
    return;
  }
  const auto held = static_cast<std::ptrdiff_t>(m_records.size());
  m_records.reserve(m_records.size() + records.size());
  std::move(records.begin(), records.end(), std::back_inserter(m_records));
  const auto added = m_records.begin() + held;
  if (!std::is_sorted(added, m_records.end(), earlier)) std::stable_sort(added, m_records.end(), earlier);
  // Records already held come before new ones of the same time.
  if (held > 0 && earlier(*added, *(added - 1))) std::inplace_merge(m_records.begin(), added, m_records.end(), earlier);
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
