// The option page's own part of its page file (after the base view's part):
// kind 1672, version 1, the codes and names, the language index, item count
// and number of fields, three per-field arrays carried from file to file,
// the layout and the row table. Integers are 32-bit little-endian, texts the
// archive's strings.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "pages/option/option_chain.h"

class CArchive;

struct COptionPageRecord {
  static constexpr int32_t kKind = 1672;
  static constexpr int32_t kVersion = 1;
  std::string optionCode;
  std::string cashCode;
  std::string futuresCode;
  // English, Traditional Chinese, Simplified Chinese.
  std::string names[3];
  int32_t languageIndex = 0;
  int32_t itemCount = 0;
  int32_t fieldCount = 0;
  std::vector<std::string> fieldTexts;
  std::vector<int32_t> fieldFlags;
  std::vector<int32_t> fieldPositions;
  // With its closing pair.
  std::vector<COptionField> layout;
  // Each entry holds fieldCount texts.
  std::map<uint16_t, std::vector<std::string>> rowTable;
};

void WriteOptionPageRecord(CArchive& ar, const COptionPageRecord& record);
// Reads the whole record. False (record untouched) for another kind; any
// other failure (truncated data, a count larger than the bytes left, a
// negative count or field count) throws the archive's exception, also with
// the record untouched.
bool ReadOptionPageRecord(CArchive& ar, COptionPageRecord& record);
