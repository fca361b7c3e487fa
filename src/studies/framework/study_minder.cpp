/*
 * Converts a study's alert items to and from settings text and archive records. An item's text is
 * a run of comma-terminated fields, and a list's text is a run of items that each end in "#".
 * ParseMinderText cuts the list and hands each piece to Parse, while FormatMinderText joins what
 * Format returns. The mode decides what the fourth field holds, so Parse and Format have to branch
 * on it alike. Reading does not check the result; IsValid is a separate call.
 */
#include "studies/framework/study_minder.h"

#include <cmath>
#include <string>

#include "platform/archive.h"
#include "platform/format.h"
#include "studies/framework/study_params.h"

void CStudyMinderItem::SetValueCross(int32_t line, int32_t condition, double value, double bandFrom, double bandTo) {
  m_mode = 1;
  m_line = line;
  m_condition = condition;
  m_value = value;
  m_bandFrom = bandFrom;
  m_bandTo = bandTo;
}

void CStudyMinderItem::SetLineCross(int32_t line, int32_t condition, int32_t otherLine, double bandFrom,
                                    double bandTo) {
  m_mode = 0;
  m_line = line;
  m_condition = condition;
  m_otherLine = otherLine;
  m_bandFrom = bandFrom;
  m_bandTo = bandTo;
}

bool CStudyMinderItem::IsValid() const {
  return (m_mode == 0 || m_mode == 1) && m_condition >= kValueUp && m_condition <= kLineDown;
}

// Sorting the ends first makes the order of the band irrelevant. A band from 5 to 0 gives lo 0 and
// hi 5; hi lies outside the tolerance, so the band counts as set.
bool CStudyMinderItem::HasBand() const {
  const double lo = std::fmin(m_bandFrom, m_bandTo);
  const double hi = std::fmax(m_bandFrom, m_bandTo);
  return !(lo > -0.00001 && lo < 0.00001) || !(hi > -0.00001 && hi < 0.00001);
}

void CStudyMinderItem::Parse(std::string_view text) {
  const std::vector<std::string> fields = SplitParamValues(text);
  const size_t n = fields.size();
  // The mode has to be read first because it chooses the target of field 3. A short text leaves
  // the remaining members as they were: "1,0,2,50," sets the value to 50 and keeps both band ends.
  if (n > 0) m_mode = ParamToInt(fields[0]);
  if (n > 1) m_line = ParamToInt(fields[1]);
  if (n > 2) m_condition = ParamToInt(fields[2]);
  if (n > 3) {
    if (m_mode != 0)
      m_value = ParamToDouble(fields[3]);
    else
      m_otherLine = ParamToInt(fields[3]);
  }
  if (n > 4) m_bandFrom = ParamToDouble(fields[4]);
  if (n > 5) m_bandTo = ParamToDouble(fields[5]);
}

std::string CStudyMinderItem::Format() const {
  // Six decimals as "%f" prints them, but always with a "." whatever the
  // locale (the text is saved and read back by Parse) and without a length
  // limit for huge values.
  std::string text = std::to_string(m_mode) + ',' + std::to_string(m_line) + ',' + std::to_string(m_condition) + ',';
  if (m_mode != 0)
    text += FormatFixedC(m_value, 6) + ',';
  else
    text += std::to_string(m_otherLine) + ',';
  text += FormatFixedC(m_bandFrom, 6) + ',' + FormatFixedC(m_bandTo, 6) + ',';
  return text;
}

void CStudyMinderItem::Serialize(CArchive& ar) {
  // Value and other line are both stored whatever the mode, which keeps the record at four ints
  // and three doubles. The reads below must follow the same order as these writes.
  if (ar.IsStoring()) {
    ar.WriteInt(m_mode);
    ar.WriteInt(m_line);
    ar.WriteInt(m_condition);
    ar.WriteDouble(m_value);
    ar.WriteInt(m_otherLine);
    ar.WriteDouble(m_bandFrom);
    ar.WriteDouble(m_bandTo);
  } else {
    m_mode = ar.ReadInt();
    m_line = ar.ReadInt();
    m_condition = ar.ReadInt();
    m_value = ar.ReadDouble();
    m_otherLine = ar.ReadInt();
    m_bandFrom = ar.ReadDouble();
    m_bandTo = ar.ReadDouble();
  }
}

void CopyMinderItems(const CStudyMinderList& from, CStudyMinderList& to) {
  for (const auto& item : from) to.push_back(std::make_unique<CStudyMinderItem>(*item));
}

void ParseMinderText(std::string_view text, CStudyMinderList& out) {
  size_t start = 0;
  while (start < text.size()) {
    // Text after the last "#" is dropped, so "1,0,0,5,#1,1," yields one item.
    const size_t hash = text.find('#', start);
    // An empty piece ends the list: a text that starts with "#" has none.
    if (hash == std::string_view::npos || hash == start) break;
    auto item = std::make_unique<CStudyMinderItem>();
    item->Parse(text.substr(start, hash - start));
    out.push_back(std::move(item));
    start = hash + 1;
  }
}

std::string FormatMinderText(const CStudyMinderList& items) {
  std::string text;
  for (const auto& item : items) text += item->Format() + "#";
  return text;
}
