// News records as the quote link delivers them: headline records of live
// news, headline replies and search replies, and the lists they travel in.
//
// Minimal for now: the fields and operations the link's reply handlers fill
// in. The news work completes these classes (body texts, archive form,
// views' look-ups).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CNewsRecord {
 public:
  CNewsRecord() = default;
  CNewsRecord(const CNewsRecord&) = default;
  CNewsRecord& operator=(const CNewsRecord&) = default;

  uint16_t m_nGroup = 0;
  char m_cLanguage = 0;
  char m_cFlag = 0;
  std::string m_strHeadline;  // bytes (Big5 for Chinese)
  int32_t m_nRecordNumber = 0;

  // Keeps the first 6 bytes of the source code field, up to its first NUL.
  void SetSourceCode(std::string_view code);
  const std::string& GetSourceCode() const { return m_strSource; }
  // Stores the related codes with blanks trimmed on both sides.
  void SetRelatedCodes(std::string_view codes);
  const std::string& GetRelatedCodes() const { return m_strRelated; }

 private:
  std::string m_strSource;
  std::string m_strRelated;
};

// An ordered list of news records; owns them.
class CNewsList {
 public:
  CNewsList() = default;
  CNewsList(const CNewsList&) = delete;
  CNewsList& operator=(const CNewsList&) = delete;

  void AddTail(std::unique_ptr<CNewsRecord> record);
  int32_t GetCount() const { return static_cast<int32_t>(m_records.size()); }
  // Null outside 0 .. count - 1.
  const CNewsRecord* GetAt(int32_t index) const;

 private:
  std::vector<std::unique_ptr<CNewsRecord>> m_records;
};
