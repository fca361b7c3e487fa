// The headline page's data and rules, without a window: the headlines of
// one day (newest at the top), the news groups that may be hidden, the
// keyword and related-symbol filters, live headlines, stories, the page
// file and the printed lines.
//
// The page keeps copies of every record it shows: the display list owns
// them, the shown list and the rows point into it. Records handed in by the
// news cache are never kept.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "history/core/timekey.h"
#include "history/news/news_record.h"

class CArchive;

// What the page asks of its window, its search bar and the news services.
class IHeadlineHost {
 public:
  virtual ~IHeadlineHost() = default;
  virtual bool IsOnline() const = 0;
  // A page shown inside a full page's gadget.
  virtual bool IsHosted() const { return false; }
  virtual bool IsSymbolLocked() const { return false; }
  // The current exchange day at 00:00.
  virtual CTimeKey Today() const = 0;

  // ---- requests ----
  virtual void RequestAllNews(int32_t languageIndex, const CTimeKey& day) = 0;
  virtual void RequestSearch(const std::string& text, char scope, char match, char letter, int32_t fromTime,
                             int32_t toTime, int16_t limit) = 0;
  virtual void RequestStory(const CNewsRecord& record) = 0;
  virtual void StartLive() = 0;
  virtual void StopLive() = 0;
  virtual void ForgetPages(const CTimeKey& day) = 0;

  // ---- the list: rows changed wholesale, or one row inserted ----
  virtual void RowsReset() = 0;
  virtual void RowInserted(int index) = 0;

  // ---- the search bar ----
  virtual void BarSetDate(const CTimeKey&) {}
  virtual void BarEnableDatePicker() {}
  virtual void BarShowControls() {}
  virtual void BarHideControls() {}
  virtual void BarSetLanguage() {}
  virtual bool BarHasGroupButton(uint16_t, char) const { return false; }
  virtual void BarEnableGroupButton(char, uint16_t) {}
  virtual void BarDisableGroupButtons() {}
  virtual bool BarAddGroupButton(char, const std::string&, const std::string&, uint16_t, bool) { return false; }
  // The group's name in the application's group maps; null when none.
  virtual const std::string* GroupName(uint16_t, bool) const { return nullptr; }

  // ---- the user ----
  virtual void ShowWaitNotice() {}
  virtual void CloseWaitNotice() {}
  virtual void ShowStory(char letter, const std::string& title, const std::string& text) = 0;
  virtual void TellOfflineStory() = 0;
  virtual void TellWrongFile() = 0;
  virtual void PlayAlert() {}
  // A search batch for the page's own news search dialog.
  virtual void SearchDialogReply(const CNewsList*, const std::string&) {}
  virtual void FocusFirstRow() {}
};

class CHeadlinePage {
 public:
  static constexpr int32_t kPageKind = 1670;
  static constexpr int16_t kDefaultFontSize = 17;
  static constexpr int16_t kMinFontSize = 5;
  static constexpr int16_t kMaxFontSize = 23;
  static constexpr int32_t kSearchDays = 365;
  static constexpr int16_t kRelatedLimit = 10;
  static constexpr const char* kNoNewsEnglish = "No news be found";

  explicit CHeadlinePage(IHeadlineHost& host);
  CHeadlinePage(const CHeadlinePage&) = delete;
  CHeadlinePage& operator=(const CHeadlinePage&) = delete;

  // ---- coming online, going offline ----
  // The first time the page is shown online (or its tab activated).
  void OnAfterOnline();
  void OnOnline();
  void OnOffline();

  // ---- requests ----
  // All news of the page date; nothing offline or in code mode.
  void ShowAllNews();
  // Related-symbol search on or off (the quick bar's symbol link).
  void SetRelatedSymbol(bool on, const std::string& code);
  // The bar's symbol search (message "100, code"): the bar's group buttons
  // are disabled as well.
  void SearchSymbolFromBar(const std::string& code);
  // Leaves code mode: all news again.
  void LeaveCodeMode();
  // The local keyword filter over the loaded headlines.
  void ShowHeadlines(const std::string& text);
  // Leaves filter mode; the list stays as it is.
  void LeaveFilterMode();
  // A group button was clicked: shown or hidden.
  void OnGroupButton(uint16_t group, bool shown);
  // The symbol lock was switched.
  void ResetToAllNews(bool locked);
  // Retransmit: the day's pages are asked for again.
  int ResetDisplay();
  void ApplyLanguage(bool barShown);
  // The bar picked another day.
  void SetPageDate(const CTimeKey& day);

  // ---- the news services ----
  void OnRecordList(const CNewsList* list, const std::string& text);
  void OnNewsUpdate(const CNewsRecord* record);
  void OnNewsText(const std::string& key, const std::string& text);

  // ---- stories ----
  void OpenStory(const CNewsRecord& record);
  // The story of the row at `index` (a double click or Enter).
  void OpenRowStory(int index);

  // ---- fonts ----
  bool IncreaseFont();
  bool DecreaseFont();
  int16_t GetFontSize() const { return m_nFontSize; }

  // ---- what the list shows, top row first ----
  int GetRowCount() const { return static_cast<int>(m_rows.size()); }
  const std::string& GetRowText(int index) const;
  const CNewsRecord* GetRowRecord(int index) const;
  std::vector<std::string> GetRowTexts() const;

  // ---- rules ----
  bool IsGroupShown(uint16_t group) const;
  bool MatchesKeywords(const CNewsRecord& record) const;
  std::string FormatHeadline(const CNewsRecord* record) const;
  // The item text: the headline with its first "&" doubled.
  static std::string ItemText(std::string_view headline);
  // The keyword map a keyword text gives (upper-cased keys, '+' or '-').
  static std::map<std::string, char> ParseKeywords(std::string_view text);
  // The text shown when the keyword filter matched nothing.
  static std::string NoNewsText(int32_t newsLanguage);
  // The record's language letter for the news language.
  static char LanguageLetter(int32_t newsLanguage);

  // ---- the page file, after the base view's block ----
  void Serialize(CArchive& ar);

  // ---- state ----
  bool IsLoading() const { return m_bLoading; }
  bool IsActivated() const { return m_bActivated; }
  void SetActivated(bool on) { m_bActivated = on; }
  bool IsRequested() const { return m_bRequested; }
  int GetFilterMode() const { return m_nFilterMode; }
  int GetCodeMode() const { return m_nCodeMode; }
  const std::string& GetSearchText() const { return m_strSearch; }
  const CTimeKey& GetPageDate() const { return m_day; }
  bool IsAlarmOn() const { return m_bAlarm; }
  void SetAlarm(bool on) { m_bAlarm = on; }
  bool IsBarShown() const { return m_bBarShown; }
  void SetBarShown(bool shown) { m_bBarShown = shown; }
  const std::vector<uint16_t>& GetHiddenGroups() const { return m_hidden; }
  const CNewsList& GetDisplayList() const { return m_display; }
  size_t GetShownCount() const { return m_shown.size(); }
  size_t GetPendingStoryCount() const { return m_pending.size(); }

  // Refills the rows from the display list (no group or filter test), and
  // by the shown groups.
  void FillList();
  void RefillByGroups();

 private:
  void ClearAll();
  void ReleaseShownList();
  void RegisterGroupButton(const CNewsRecord& record, bool enabled);
  // Inserts a row at a top-first index.
  void InsertRow(int index, const CNewsRecord* record);
  void ResetRows();
  void ClearRows();
  int32_t LanguageIndex() const;
  void TakeBatch(const CNewsList& list);
  int32_t PageDayStartTime() const;

  IHeadlineHost& m_host;
  bool m_bLoading = false;
  bool m_bActivated = false;
  bool m_bRequested = false;
  bool m_bFirstReplyTaken = false;
  bool m_bAlarm = false;
  bool m_bFilterStarted = false;
  bool m_bBarShown = true;
  int m_nFilterMode = 0;
  int m_nCodeMode = 0;
  int16_t m_nFontSize = kDefaultFontSize;
  CTimeKey m_day;
  std::map<std::string, char> m_keywords;
  std::string m_strSearch;
  // Owns the copies; ascending time.
  CNewsList m_display;
  // The records of shown groups, ascending time.
  std::vector<const CNewsRecord*> m_shown;
  std::map<std::string, CNewsRecord*> m_pending;
  std::vector<uint16_t> m_hidden;
  struct Row {
    std::string text;
    const CNewsRecord* record = nullptr;
  };
  // Bottom row first, so the usual insert at the top is an append.
  std::vector<Row> m_rows;
};

// ---- printing ----
// Lines of at most `width` bytes, each piece cut at a character boundary
// (a Big5 or GB double-byte character is never split); an empty line stays
// one empty line.
std::vector<std::string> CutPrintLines(const std::vector<std::string>& lines, int width);
// A story's text split at each CR LF.
std::vector<std::string> SplitStoryLines(std::string_view text);
// The range [first, last) of the lines page `page` (from 1) prints.
void PrintPageRange(int lineCount, int linesPerPage, int page, int& first, int& last);
// Pages for the lines, at least 1.
int PrintPageCount(int lineCount, int linesPerPage);
