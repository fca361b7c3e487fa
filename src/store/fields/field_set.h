// Quote field ids, feed field characters and the field set of one symbol.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "store/symbols/symbol_record.h"

// January to December.
inline constexpr char kFuturesMonthLetters[] = "FGHJKMNQUVXZ";

// Appends the byte unless the text already holds it.
void AddUniqueChar(std::string& text, unsigned char byte);

// True when the code, trailing blanks cut, ends in a futures month letter
// followed by a digit (the symbol then carries the contract month, 175).
bool HasFuturesMonthSuffix(const std::string& code);

// The ids 128..255 a symbol offers, one byte each, from its feed characters.
void BuildFieldIdList(const std::string& code, const std::string& feedChars, std::string& fieldIds);

// The feed character that stands for a field in export records; 0 for none.
char FieldIdToFeedChar(int fieldId);

// Value n (from 0) of a feed text whose values are separated by '/' (when it
// holds one) or blanks; a value in [brackets] may hold separators. Empty when
// the text has fewer values.
std::string GetDelimitedField(std::string_view text, int n);
// The same with the delimiter given ('/' when the text holds one, else a
// blank), as a view into the text.
std::string_view DelimitedFieldView(std::string_view text, int n, char sep);

// The field set of one symbol: its record (one use held while the set
// lives), its feed characters and its field id list. Not copyable.
class CSymbolFieldSet {
 public:
  CSymbolFieldSet() = default;
  // Looks the code up in the global symbol directory.
  explicit CSymbolFieldSet(const std::string& code);
  // The same from a record (its own code); null gives the empty set.
  static CSymbolFieldSet FromRecord(CSymbolRecord* record);
  ~CSymbolFieldSet();
  CSymbolFieldSet(CSymbolFieldSet&& other) noexcept;
  CSymbolFieldSet& operator=(CSymbolFieldSet&& other) noexcept;
  CSymbolFieldSet(const CSymbolFieldSet&) = delete;
  CSymbolFieldSet& operator=(const CSymbolFieldSet&) = delete;

  const std::string& GetFieldIds() const { return m_strFieldIds; }
  const std::string& GetFieldChars() const { return m_strFieldChars; }
  CSymbolRecord* GetRecord() const { return m_pRecord; }
  bool HasChar(char c) const { return m_strFieldChars.find(c) != std::string::npos; }
  bool HasFieldId(int fieldId) const;

  // Appends the feed characters to request so that the field gets a value.
  void GetSourceChars(int fieldId, std::string& chars) const;

 private:
  void Attach(CSymbolRecord* record);
  void Detach();

  CSymbolRecord* m_pRecord = nullptr;
  CSymbolRecordRef m_keepAlive;  // keeps a directory's record alive while held
  std::string m_strFieldChars;
  std::string m_strFieldIds;
};
