// News records as the quote link delivers them (live news, headline pages,
// search replies, the trade page's messages in group 15) and the ordered
// lists they travel and are kept in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "history/core/timekey.h"

class CArchive;

class CNewsRecord {
 public:
  // The trade page's messages travel as news of this group.
  static constexpr uint16_t kTradeGroup = 15;

  CNewsRecord() = default;
  CNewsRecord(const CNewsRecord&) = default;
  CNewsRecord& operator=(const CNewsRecord&) = default;
  virtual ~CNewsRecord() = default;

  // Language character, flag character, group, time, source text, headline,
  // has-story flag, related codes, and the story only when the flag is set.
  // A record read without a story gets an empty story. Throws
  // CArchiveException on truncated data.
  virtual void Serialize(CArchive& ar);
  // The smallest archived record: two characters, group, time, three empty
  // strings and the story flag (what a stored count is checked against).
  static constexpr size_t kMinArchiveBytes = 1 + 1 + 2 + 4 + 1 + 1 + 4 + 1;

  // Stores the codes with leading and trailing blanks removed.
  void SetRelatedCodes(std::string_view codes);
  const std::string& GetRelatedCodes() const { return m_strRelated; }
  // True when `code` is one whole entry of the comma-separated related
  // codes; false when either text is empty.
  bool HasCode(std::string_view code) const;

  // Keeps the first 6 bytes of the text, up to its first NUL.
  void SetSourceText(std::string_view text);
  std::string GetSourceText() const { return m_strSource; }
  std::string GetHeadline() const { return m_strHeadline; }

  // The story and whether one is held; a record without a story keeps a
  // single blank until one is set.
  void SetStory(std::string story);
  const std::string& GetStory() const { return m_strStory; }
  bool HasStory() const { return m_bHasStory != 0; }

  // The key its story is kept under: group and time as "%u%ld", then the
  // language character, then the source text.
  std::string GetKey() const;
  // The exchange day (UTC+8) the record was published on.
  CTimeKey GetDay() const;

  uint16_t m_nGroup = 0;
  char m_cLanguage = 0;       // 'E', 'C' or 'S'
  char m_cFlag = 0;           // kept and archived, not interpreted
  int32_t m_nTime = 0;        // C time value of publication; orders the records
  std::string m_strHeadline;  // bytes (Big5 for Chinese)
  CTimeKey m_timeKey;         // unset; the news protocol does not use it

 private:
  std::string m_strSource;
  std::string m_strRelated;
  std::string m_strStory = " ";
  int32_t m_bHasStory = 0;
};

// A list of news records kept oldest first. The list owns its records: a
// record belongs to exactly one list, and handing it on moves it.
class CNewsList {
 public:
  CNewsList();
  CNewsList(const CNewsList&) = delete;
  CNewsList& operator=(const CNewsList&) = delete;
  virtual ~CNewsList() = default;

  void AddTail(std::unique_ptr<CNewsRecord> record);
  void AddHead(std::unique_ptr<CNewsRecord> record);
  // Inserts by time after any records of the same time; returns the new
  // index of the record (-1 for a null record).
  int32_t InsertSorted(std::unique_ptr<CNewsRecord> record);
  // Inserts the records into the list as InsertSorted would one after the
  // other, in the order given, without walking the list for each: the
  // result is the list followed by the records, stably sorted by time. Null
  // records are dropped.
  void InsertSortedAll(std::vector<std::unique_ptr<CNewsRecord>> records);
  // Inserts after the record at `index`; false (the record is dropped)
  // when no record has that index.
  bool InsertAt(int32_t index, std::unique_ptr<CNewsRecord> record);
  // Deletes the oldest record; nothing on an empty list.
  void RemoveFirst();
  // Takes the oldest record out of the list and hands it over.
  std::unique_ptr<CNewsRecord> TakeFirst();
  // Takes every record out of the list, oldest first.
  std::vector<std::unique_ptr<CNewsRecord>> TakeAll();
  // Null outside 0 .. count - 1.
  CNewsRecord* GetAt(int32_t index) const;
  int32_t GetCount() const { return static_cast<int32_t>(m_records.size()); }
  bool IsEmpty() const { return m_records.empty(); }

  // Iteration; each returns null past the end.
  CNewsRecord* GetFirst();
  CNewsRecord* GetNext();
  CNewsRecord* GetLast();
  CNewsRecord* GetPrev();

  // Deletes every record.
  void DeleteAll();
  // Empties the list; with owned records this deletes them as well.
  void Clear() { DeleteAll(); }

  // 0 English, 1 traditional, 2 simplified Chinese: the news language (or
  // the interface language when it is Auto) minus one at construction.
  int32_t m_nLanguage = 0;
  std::string m_strText1;
  std::string m_strText2;

 private:
  std::vector<std::unique_ptr<CNewsRecord>> m_records;
  int32_t m_nPosition = -1;
};

// The language index a new list gets from the settings.
int32_t CurrentNewsLanguageIndex();
// The news language 1-3: the "News Language" setting, or the interface
// language when that is Auto (0) or out of range.
int32_t CurrentNewsLanguage();
