// The alert items a study watches its lines with, and the list a study (or
// the alert page, or the settings' default texts) keeps them in.
#pragma once

#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

class CArchive;

class CStudyMinderItem {
 public:
  // Conditions: a value crossed upwards, a line crossed upwards, a value
  // crossed downwards, a line crossed downwards.
  enum : int32_t { kValueUp = 0, kLineUp = 1, kValueDown = 2, kLineDown = 3 };

  CStudyMinderItem() = default;
  CStudyMinderItem(const CStudyMinderItem&) = default;
  CStudyMinderItem& operator=(const CStudyMinderItem&) = default;
  virtual ~CStudyMinderItem() = default;

  void SetValueCross(int32_t line, int32_t condition, double value, double bandFrom, double bandTo);
  void SetLineCross(int32_t line, int32_t condition, int32_t otherLine, double bandFrom, double bandTo);
  // Mode 0 or 1 and a condition 0-3.
  bool IsValid() const;
  // Reads the comma-terminated fields of one item of a default text; a
  // field without a following comma is not read.
  void Parse(std::string_view text);
  // The item as a default text writes it, "#" not included.
  std::string Format() const;
  // The 40-byte record of the chart file.
  void Serialize(CArchive& ar);
  // Whether the band is set (an end further than 0.00001 from 0).
  bool HasBand() const;

  int32_t m_mode = 1;  // 1 fixed value, 0 another line or the current price
  int32_t m_line = 0;
  int32_t m_condition = 0;
  double m_value = 0.0;
  int32_t m_otherLine = -1;  // the number of line names means the current price
  double m_bandFrom = 0.0;
  double m_bandTo = 0.0;
};

// Owns its items, in insertion order.
using CStudyMinderList = std::vector<std::unique_ptr<CStudyMinderItem>>;

// Copies of every item of `from` appended to `to`.
void CopyMinderItems(const CStudyMinderList& from, CStudyMinderList& to);
// The items of a default text ("item,#item,#..."): each piece before a "#"
// is parsed as one item, without a validity test.
void ParseMinderText(std::string_view text, CStudyMinderList& out);
// The default text of a list: each item formatted and followed by "#".
std::string FormatMinderText(const CStudyMinderList& items);
