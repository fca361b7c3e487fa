/*
 * Holds ticks the list owns, lets callers walk them through one shared cursor, merges in other
 * lists and turns text reply records into ticks. The cursor, m_pos, is the index of the tick that
 * the next step call returns, or -1 when the walk is over, so two walks cannot run at once.
 * Inserting and removing shift it to keep it on the same tick. The merges compare times at the
 * ends of both lists, so they rely on time order, which the adding methods do not check.
 */
#include "history/ticks/tick_list.h"

#include <cmath>
#include <vector>

#include "history/core/timekey.h"
#include "history/series/bar_period.h"
#include "platform/digits.h"

CTickRecord* CTickList::GetFirstTick() {
  if (m_ticks.empty()) {
    m_pos = -1;
    return nullptr;
  }
  // With a single tick there is no second one to step to, so the walk is already over.
  m_pos = m_ticks.size() > 1 ? 1 : -1;
  return m_ticks.front().get();
}

CTickRecord* CTickList::GetNextTick() {
  if (m_pos < 0 || m_pos >= static_cast<int64_t>(m_ticks.size())) {
    m_pos = -1;
    return nullptr;
  }
  CTickRecord* t = m_ticks[static_cast<size_t>(m_pos)].get();
  m_pos = m_pos + 1 < static_cast<int64_t>(m_ticks.size()) ? m_pos + 1 : -1;
  return t;
}

CTickRecord* CTickList::GetLastTick() {
  if (m_ticks.empty()) {
    m_pos = -1;
    return nullptr;
  }
  // For one tick this gives -1, which ends the backward walk.
  m_pos = static_cast<int64_t>(m_ticks.size()) - 2;
  return m_ticks.back().get();
}

CTickRecord* CTickList::GetPrevTick() {
  if (m_pos < 0 || m_pos >= static_cast<int64_t>(m_ticks.size())) {
    m_pos = -1;
    return nullptr;
  }
  CTickRecord* t = m_ticks[static_cast<size_t>(m_pos)].get();
  // After the tick at 0 the cursor becomes -1, so the following call returns null.
  --m_pos;
  return t;
}

CTickRecord* CTickList::GetTickAt(int32_t index) {
  if (index < 0 || index >= GetCount()) {
    m_pos = -1;
    return nullptr;
  }
  // The cursor stays on this tick rather than beside it, so the next GetNextTick or GetPrevTick
  // returns the same tick again.
  m_pos = index;
  return m_ticks[static_cast<size_t>(index)].get();
}

const CTickRecord* CTickList::PeekTick(int32_t index) const {
  if (index < 0 || index >= GetCount()) return nullptr;
  return m_ticks[static_cast<size_t>(index)].get();
}

void CTickList::AddTail(std::unique_ptr<CTickRecord> tick) {
  if (tick) m_ticks.push_back(std::move(tick));
}

void CTickList::AddHead(std::unique_ptr<CTickRecord> tick) {
  if (!tick) return;
  m_ticks.push_front(std::move(tick));
  if (m_pos >= 0) ++m_pos;
}

bool CTickList::InsertAfter(int32_t index, std::unique_ptr<CTickRecord> tick) {
  if (!tick || index < 0 || index >= GetCount()) return false;
  m_ticks.insert(m_ticks.begin() + index + 1, std::move(tick));
  // A cursor at or before index still points to its tick; those behind it have moved up by one.
  if (m_pos > index) ++m_pos;
  return true;
}

void CTickList::RemoveFirst() {
  if (m_ticks.empty()) return;
  m_ticks.pop_front();
  // If the tick at 0 was due next, the cursor drops to -1 and the walk ends.
  if (m_pos >= 0) --m_pos;
}

void CTickList::RemoveAll() {
  m_ticks.clear();
  m_pos = -1;
}

// Stores its own copy, at the tail for a nonzero flag and at the head for 0; the caller keeps its
// tick.
int CTickList::AddCopy(const CTickRecord* tick, int flag) {
  if (!tick) return 0;
  if (flag) {
    AddTail(std::make_unique<CTickRecord>(*tick));
  } else {
    AddHead(std::make_unique<CTickRecord>(*tick));
  }
  return 1;
}

int32_t CTickList::FindNotEarlier(std::time_t t) const {
  for (size_t i = 0; i < m_ticks.size(); ++i)
    if (m_ticks[i]->GetTime() >= t) return static_cast<int32_t>(i);
  return -1;
}

// Copies the other list, oldest first, as one block behind, before or between the ticks held.
// Returns 0, with nothing changed, when it is empty or fits no single gap.
int CTickList::MergeList(const CTickList& other) {
  const auto& o = other.m_ticks;
  if (o.empty()) return 0;
  if (m_ticks.empty() || o.front()->GetTime() >= m_ticks.back()->GetTime()) {
    for (const auto& t : o) AddTail(std::make_unique<CTickRecord>(*t));
    return 1;
  }
  if (o.back()->GetTime() <= m_ticks.front()->GetTime()) {
    // Goes backwards because each AddHead lands in front of the one before.
    for (auto it = o.rbegin(); it != o.rend(); ++it) AddHead(std::make_unique<CTickRecord>(**it));
    return 1;
  }
  const int32_t i = FindNotEarlier(o.back()->GetTime());
  // -1 means the other list ends after the newest tick here, yet it also starts before that tick,
  // so the two overlap.
  if (i <= 0) return 0;
  // The other list must fit the gap; one that overlaps the ticks before it
  // would leave the list out of time order.
  if (o.front()->GetTime() < m_ticks[static_cast<size_t>(i - 1)]->GetTime()) return 0;
  int32_t after = i - 1;
  // With times 10, 20, 30 and another list of 22, 25, i is 2: 22 goes in after index 1 and 25
  // after index 2.
  for (const auto& t : o) InsertAfter(after++, std::make_unique<CTickRecord>(*t));
  return 1;
}

int CTickList::MergeListReverse(const CTickList& other) {
  const auto& o = other.m_ticks;  // newest first
  if (o.empty()) return 0;
  if (m_ticks.empty()) {
    for (auto it = o.rbegin(); it != o.rend(); ++it) AddTail(std::make_unique<CTickRecord>(**it));
    return 1;
  }
  const std::time_t oldest = o.back()->GetTime();
  const std::time_t newest = o.front()->GetTime();
  if (oldest >= m_ticks.back()->GetTime()) {
    // Ticks here at the other list's oldest time give way to its ticks for that time, so they are
    // not held twice.
    while (!m_ticks.empty() && m_ticks.back()->GetTime() == oldest) {
      m_ticks.pop_back();
      if (m_pos >= static_cast<int64_t>(m_ticks.size())) m_pos = -1;
    }
    for (auto it = o.rbegin(); it != o.rend(); ++it) AddTail(std::make_unique<CTickRecord>(**it));
    return 1;
  }
  if (newest <= m_ticks.front()->GetTime()) {
    while (!m_ticks.empty() && m_ticks.front()->GetTime() == newest) RemoveFirst();
    for (const auto& t : o) AddHead(std::make_unique<CTickRecord>(*t));
    return 1;
  }
  const int32_t i = FindNotEarlier(newest);
  if (i <= 0) return 0;
  if (oldest < m_ticks[static_cast<size_t>(i - 1)]->GetTime()) return 0;  // must fit the gap
  // The index stays fixed: the source runs newest first, so each older tick pushes the newer ones
  // back and the result is in ascending order.
  for (const auto& t : o) InsertAfter(i - 1, std::make_unique<CTickRecord>(*t));
  return 1;
}

// The last character is the scale and the rest hexadecimal digits: "4D22" is 0x4D2 = 1234 with two
// decimals, so 12.34. Any other scale character leaves the number as it is. On failure value is 0.
bool ParseTickValue(std::string_view token, double& value) {
  value = 0;
  if (token.empty()) return false;
  const std::string_view digits = token.substr(0, token.size() - 1);
  const char scale = token.back();
  uint32_t v = 0;
  if (!ReadHexDigits(digits, v)) return false;
  double f = 1.0;
  if (scale >= '0' && scale <= '9') {
    f = std::pow(10.0, -(scale - '0'));
  } else if (scale == 'M') {
    f = 1000000.0;
  } else if (scale == 'T') {
    f = 1000.0;
  }
  value = static_cast<double>(v) * f;
  return true;
}

int CTickList::AddReplyRecord(std::string_view record) {
  if (record.empty() || record[0] != 'R') return 0;
  const size_t blank = record.find(' ');
  const std::string_view keyText =
      record.substr(1, blank == std::string_view::npos ? std::string_view::npos : blank - 1);
  CTimeKey key;
  if (!CTimeKey::Parse(keyText, key)) return 0;
  key.AdjustForPeriod(kPeriod1Minute);
  const std::time_t time = key.GetTime(0);

  double price = 0, volume = 0;
  char suffix = ' ', type = ' ';
  // Without a blank there are no tokens; the loop is skipped and the zero price refuses the
  // record.
  size_t pos = blank;
  while (pos != std::string_view::npos && pos < record.size()) {
    while (pos < record.size() && record[pos] == ' ') ++pos;
    if (pos >= record.size()) break;
    size_t end = record.find(' ', pos);
    const std::string_view token =
        record.substr(pos, end == std::string_view::npos ? std::string_view::npos : end - pos);
    pos = end;
    // The token has at least one character, since blanks were skipped, so rest may be empty but
    // token[0] exists.
    const std::string_view rest = token.substr(1);
    switch (token[0]) {
      case 'C':
        if (!ParseTickValue(rest, price)) return 0;
        break;
      case 'V':
        if (!ParseTickValue(rest, volume)) return 0;
        break;
      case 'F':
        if (!rest.empty()) type = rest[0];
        break;
      case 'T':
        if (!rest.empty()) suffix = rest[0];
        break;
      default: break;
    }
  }
  // Also refuses a record with no C token, while a missing V just leaves the volume 0.
  if (!(price > 0)) return 0;
  AddTail(std::make_unique<CTickRecord>(price, volume, time, suffix, type));
  return 1;
}
