// The rules of the news search dialog and the story window, kept apart from
// the widgets: reading the criteria the user typed, collecting the results,
// the status texts, and preparing a story's text for showing.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/news/news_record.h"

// The criteria of one search as the owner receives them.
struct CNewsSearchCriteria {
  std::string keyword;
  char target = 'H';  // H headlines, B headlines and stories, S related symbols
  char logic = 'E';   // E exact phrase, A all words, O any word
  int32_t fromTime = 0;
  int32_t toTime = 0;
  int16_t limit = 0;  // 0: as many as the server gives
};

class CNewsSearchState {
 public:
  static constexpr int32_t kMonthSeconds = 2592000;  // 30 days
  static constexpr int32_t kMaxLimit = 999;

  enum class ECheck { kOk, kOffline, kNoKeyword, kLimitTooLarge };

  // Builds the criteria from what the dialog shows: the keyword (blanks
  // trimmed), the target and logic selections (0-2), the limit box text and
  // the two times (swapped when from is later).
  static ECheck MakeCriteria(bool connected, std::string_view keyword, int targetIndex, int logicIndex,
                             std::string_view limitText, int32_t fromTime, int32_t toTime, CNewsSearchCriteria& out);
  // The number the limit text starts with; 0 when none ("All").
  static int32_t LimitFromText(std::string_view text);

  // A search is starting: the results go.
  void Begin();
  // One reply of the search (null list: nothing found or a failure). Each
  // record is copied into the results by time; `inserted` gets, per record,
  // the row it takes in a list shown newest first. True once the search
  // has ended.
  bool OnSearchResult(const CNewsList* list, const std::string& status, std::vector<int32_t>* inserted = nullptr);
  // The text the status line shows now: "Searching" with 0-2 dots while
  // searching (one more at every call of Tick), else the final text.
  std::string Tick();

  bool IsSearching() const { return m_bSearching; }
  const std::string& GetStatus() const { return m_strStatus; }
  const CNewsList& GetResults() const { return m_results; }
  // The record shown at a row of the newest-first list, or null.
  const CNewsRecord* GetRecordAtRow(int32_t row) const;

 private:
  CNewsList m_results;
  bool m_bSearching = false;
  std::string m_strStatus = "Ready";
  int m_nDots = 0;
};

// The story's text as the story window shows it: every lone line feed or
// carriage return becomes a CR LF pair, and the text is indented by four
// blanks and ends with CR LF.
std::string PrepareStoryText(std::string_view text);
// The code page a story in `language` ('C', 'E', 'S') is shown through for
// the interface language (1-3), and whether its characters are changed
// first: 1 Big5 to simplified GB, 2 GB to traditional forms, 0 none. 0 for
// the code page: set the text as it stands.
int StoryCodePage(char language, int32_t interfaceLanguage, int* conversion);
