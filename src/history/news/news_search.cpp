/*
 * Turns what the search dialog holds into checked criteria, gathers the replies and prepares a
 * story for display. A search runs from Begin, which empties the results, through one or more
 * OnSearchResult calls, until a null list or the finishing status clears the searching flag. Tick
 * reads that flag to choose between the moving text and the final status. Results are stored
 * oldest first but shown newest first, so row numbers are mirrored on the way out.
 */
#include "history/news/news_search.h"

#include <charconv>

namespace {
std::string_view Trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}
}  // namespace

// Reads an optional sign and then digits, stopping at the first other character: "12 items" gives
// 12, "-5" gives -5 and "All" gives 0.
int32_t CNewsSearchState::LimitFromText(std::string_view text) {
  text = Trim(text);
  int64_t v = 0;
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > 1000000) v = 1000000;  // far past the largest limit: stays "too large"
  }
  if (negative) v = -v;
  return static_cast<int32_t>(v);
}

CNewsSearchState::ECheck CNewsSearchState::MakeCriteria(bool connected, std::string_view keyword, int targetIndex,
                                                        int logicIndex, std::string_view limitText, int32_t fromTime,
                                                        int32_t toTime, CNewsSearchCriteria& out) {
  // The checks run in the order their results matter to the user, and `out` is written only after
  // the last one passes, so a refused search leaves it untouched.
  if (!connected) return ECheck::kOffline;
  keyword = Trim(keyword);
  if (keyword.empty()) return ECheck::kNoKeyword;
  int32_t limit = LimitFromText(limitText);
  // A negative limit counts as 0, which means no limit.
  if (limit < 0) limit = 0;
  if (limit > kMaxLimit) return ECheck::kLimitTooLarge;
  static const char kTargets[] = {'H', 'B', 'S'};
  static const char kLogic[] = {'E', 'A', 'O'};
  out.keyword.assign(keyword);
  out.target = kTargets[targetIndex >= 0 && targetIndex < 3 ? targetIndex : 0];
  out.logic = kLogic[logicIndex >= 0 && logicIndex < 3 ? logicIndex : 0];
  out.limit = static_cast<int16_t>(limit);
  out.fromTime = fromTime <= toTime ? fromTime : toTime;
  out.toTime = fromTime <= toTime ? toTime : fromTime;
  return ECheck::kOk;
}

void CNewsSearchState::Begin() {
  m_results.DeleteAll();
  m_bSearching = true;
}

bool CNewsSearchState::OnSearchResult(const CNewsList* list, const std::string& status,
                                      std::vector<int32_t>* inserted) {
  if (!list) {
    m_strStatus = "No news be found";
    m_bSearching = false;
    return true;
  }
  for (int32_t i = 0; i < list->GetCount(); ++i) {
    const int32_t before = m_results.GetCount();
    // The dialog keeps copies: the list stays the sender's.
    const int32_t index = m_results.InsertSorted(std::make_unique<CNewsRecord>(*list->GetAt(i)));
    // With 5 records held, an insert at index 5 is the newest and takes row 0, while index 0 takes
    // row 5. A row holds at the moment of its own insert, so the rows must be applied in this
    // order.
    if (inserted) inserted->push_back(before - index);
  }
  if (status == "SN_FINISH") {
    m_strStatus = std::to_string(m_results.GetCount()) + " news be found";
    m_bSearching = false;
    return true;
  }
  return false;
}

std::string CNewsSearchState::Tick() {
  if (!m_bSearching) return m_strStatus;
  std::string s = "Searching" + std::string(static_cast<size_t>(m_nDots), '.');
  // Cycles 0, 1, 2 and back to 0 dots.
  m_nDots = (m_nDots + 1) % 3;
  return s;
}

const CNewsRecord* CNewsSearchState::GetRecordAtRow(int32_t row) const {
  const int32_t n = m_results.GetCount();
  if (row < 0 || row >= n) return nullptr;
  return m_results.GetAt(n - 1 - row);
}

std::string PrepareStoryText(std::string_view text) {
  std::string out = "    ";
  out.reserve(text.size() + 8);
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '\r') {
      out += "\r\n";
      // Steps over the line feed of a CR LF pair, which would otherwise come out as two line ends.
      if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
    } else if (c == '\n') {
      out += "\r\n";
    } else {
      out.push_back(c);
    }
  }
  out += "\r\n";
  return out;
}

int StoryCodePage(char language, int32_t interfaceLanguage, int* conversion) {
  int conv = 0;
  int page = 0;
  switch (language) {
    case 'C':
      if (interfaceLanguage == 3) {
        conv = 1;
        // The page belongs to the text after conversion, so Big5 turned into GB is shown through
        // 936 and not 950.
        page = 936;
      } else {
        page = 950;
      }
      break;
    case 'E': page = 1252; break;
    case 'S':
      if (interfaceLanguage == 2) conv = 2;
      page = 936;
      break;
    default: break;
  }
  if (conversion) *conversion = conv;
  return page;
}
