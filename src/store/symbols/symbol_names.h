// English and Chinese names of symbol codes from the symbol name files that
// the server distributes ("lssymbols.hkse" and the other "lssymbols." files).
// One list lives for the whole run; loading several files merges them.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

class CSymbolNameList {
 public:
  static constexpr const char* kDefaultFile = "lssymbols.hkse";

  // Empty maps, then Load().
  CSymbolNameList();
  virtual ~CSymbolNameList();
  CSymbolNameList(const CSymbolNameList&) = delete;
  CSymbolNameList& operator=(const CSymbolNameList&) = delete;

  // LoadFile("lssymbols.hkse").
  bool Load();
  // Adds the lines of a file of the program folder (a bare name) to both maps;
  // a code already named keeps its first name. A file that cannot be read adds
  // nothing and returns false.
  bool LoadFile(const std::string& fileName);

  // The name of the code (trimmed) in the Chinese map for 'C' or 'c', in the
  // English map for any other letter; empty when unknown.
  std::string GetName(std::string_view code, char language) const;

  size_t GetCount() const { return m_english.size(); }
  void RemoveAll();

 private:
  bool AddLine(std::string_view line, std::map<std::string, std::string, std::less<>>& english,
               std::map<std::string, std::string, std::less<>>& chinese);

  std::map<std::string, std::string, std::less<>> m_english;
  std::map<std::string, std::string, std::less<>> m_chinese;
};
