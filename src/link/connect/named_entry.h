// What the connection-entry lists hold: a named entry with the text form of
// its file section. Connection profiles and dial scripts are entries.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "platform/archive.h"

class CEntryTextFile;

// A value as the INI forms write it. A private-profile line cannot hold a
// line break and loses the blanks around a value: a carriage return, line
// feed or NUL is written as its script escape (sent as the same byte), and
// a value with blanks at either end, or standing in a pair of quotes, is put
// in double quotes, which the reader takes off again.
std::string ToEntryIniValue(std::string_view value);
// A value as the platform's reader hands it over through a buffer of
// `bufferSize` characters (at most bufferSize - 1 of them).
std::string FromEntryIniValue(std::string value, size_t bufferSize);

class CNamedEntry : public CSerializable {
 public:
  ~CNamedEntry() override = default;

  const std::string& GetName() const { return m_strName; }
  void SetName(const std::string& name) { m_strName = name; }

  // Reads (save false) or writes (save true) the body of the entry's file
  // section; `name` becomes the entry's name in both directions. Writing
  // returns false when something could not be kept (see GetSaveStatus); the
  // lines are written in any case.
  virtual bool ReadWriteText(CEntryTextFile& file, const std::string& name, bool save) = 0;
  // Reads or writes the entry as the section `section` of the
  // private-profile file `fileName` (a relative name is taken inside the
  // program folder). False when the file could not be read or written.
  virtual bool ReadWriteIni(const std::string& fileName, const std::string& section, bool save) = 0;

  // Why the last write could not keep everything (empty when it did).
  const std::string& GetSaveStatus() const { return m_strSaveStatus; }

 protected:
  std::string m_strName;
  std::string m_strSaveStatus;
};
