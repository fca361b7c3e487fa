/*
 * Holds the alert items a page edits as a working copy, apart from the study, until Apply hands
 * them over. Load fills the copy from the slot's default text or from the study, Add and Update
 * both build an item through MakeItem, and the row and field getters turn items back into text.
 * Items store line indexes, not names, so SetLineNames has to supply the study's names in line
 * order before items are built or shown. The condition codes tie it together: 0 is a value crossed
 * upwards, 1 a line upwards, 2 a value downwards, 3 a line downwards.
 */
#include "studies/framework/minder_page_data.h"

#include <cmath>
#include <memory>

#include "platform/format.h"
#include "platform/strings.h"
#include "settings/app_settings.h"
#include "studies/framework/study.h"

namespace {

// An empty resource text counts as missing, and the English fallback takes its place.
std::string Text(int id, const char* fallback) {
  std::string text = LoadResString(id);
  return text.empty() ? std::string(fallback) : text;
}

// Puts `a` and `b` in place of the first two "%s" of `pattern`; any other
// "%" stays as it is, so a translated text cannot upset the formatting.
std::string FillTwo(const std::string& pattern, const std::string& a, const std::string& b) {
  // With "K" and "D", "%s crossed %s upwards" becomes "K crossed D upwards". Inserted text is not
  // scanned again, so a line name that itself holds "%s" comes through unchanged.
  std::string out;
  const std::string* args[] = {&a, &b};
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    if (next < 2 && pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's') {
      out += *args[next++];
      // Steps onto the "s"; the loop's own increment then moves past it.
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

// Folds ASCII letters only, so the result does not depend on the locale; other bytes, such as
// those of accented letters, must match exactly.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// The result is a view into the caller's text, not a copy, so that text has to stay alive while it
// is used.
std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsCSpace(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsCSpace(text.back())) text.remove_suffix(1);
  return text;
}

// These two tests split the condition codes 0 to 3 in two ways: 0 and 2 compare with a number, 0
// and 1 cross upwards.
bool IsValueCondition(int32_t condition) { return condition == 0 || condition == 2; }
bool IsUpCondition(int32_t condition) { return condition == 0 || condition == 1; }

}  // namespace

void RegisterMinderPageStrings() {
  // The constructor and the static GetConditionNames both call this, so repeated calls have to
  // cost nothing.
  static bool registered = false;
  if (registered) return;
  registered = true;
  const CResString texts[] = {
      {IDS_MINDER_CROSSED_DOWN, "%s crossed %s downwards", nullptr, nullptr},
      {IDS_MINDER_CROSSED_UP, "%s crossed %s upwards", nullptr, nullptr},
      {IDS_MINDER_UP_CROSS, "Up Cross", nullptr, nullptr},
      {IDS_MINDER_DOWN_CROSS, "Down Cross", nullptr, nullptr},
      {IDS_MINDER_CURRENT_PRICE, "Current Price", nullptr, nullptr},
  };
  // Texts the resources already hold are theirs to keep.
  RegisterMissingStrings(texts);
}

CStudyMinderPageData::CStudyMinderPageData(CStudy* study, int slot, CStudyMinderList* target, bool defaultsMode)
    : m_pStudy(study), m_slot(slot), m_pTarget(target), m_defaultsMode(defaultsMode) {
  RegisterMinderPageStrings();
  // Even without names the list gets its "Current Price" entry. GetLineListNames relies on that,
  // because it steps back one from the end.
  SetLineNames({});
}

void CStudyMinderPageData::SetLineNames(const std::vector<std::string>& names) {
  m_lineNames = names;
  m_lineNames.push_back(Text(IDS_MINDER_CURRENT_PRICE, "Current Price"));
}

std::vector<std::string> CStudyMinderPageData::GetLineListNames() const {
  return {m_lineNames.begin(), m_lineNames.end() - 1};
}

std::vector<std::string> CStudyMinderPageData::GetConditionNames() {
  RegisterMinderPageStrings();
  return {Text(IDS_MINDER_UP_CROSS, "Up Cross"), Text(IDS_MINDER_DOWN_CROSS, "Down Cross")};
}

void CStudyMinderPageData::Load(const CAppSettings& settings) {
  m_items.clear();
  // Without a study the slot's default text is the only source, whatever the mode. A slot outside
  // the table leaves the list empty.
  if (m_defaultsMode || !m_pStudy) {
    if (m_slot >= 0 && m_slot < kStudyMinderSlotCount)
      ParseMinderText(settings.m_strStudyMinders[static_cast<size_t>(m_slot)], m_items);
    m_popupNotice = 0;
    m_soundAlarm = 0;
    return;
  }
  CopyMinderItems(m_pStudy->GetMinderItems(), m_items);
  m_popupNotice = m_pStudy->GetPopupNotice() ? 1 : 0;
  m_soundAlarm = m_pStudy->GetSoundAlarm() ? 1 : 0;
}

// The character test comes first so that forms such as "1e5", "+3" or "nan" are refused whatever
// ParseDouble would make of them.
bool CStudyMinderPageData::ReadValueText(std::string_view text, double& value) {
  text = Trim(text);
  if (text.empty()) return false;
  for (char c : text)
    if (!(c >= '0' && c <= '9') && c != '.' && c != '-') return false;
  // Digits, points and minus signs alone still make texts such as "-",
  // "1-2" or "1.2.3", which are no number: the whole text must be one.
  size_t used = 0;
  return ParseDouble(text, value, &used) && used == text.size();
}

// Writes to `item` only when it returns kDone. An incomplete entry is kIgnored; a text that is
// neither a name nor a number is kInvalidValue, so the caller can tell the two apart.
CStudyMinderPageData::EditResult CStudyMinderPageData::MakeItem(const Fields& fields, CStudyMinderItem& item) const {
  const int lineCount = static_cast<int>(m_lineNames.size()) - 1;
  if (fields.line < 0 || fields.line >= lineCount) return EditResult::kIgnored;
  if (fields.condition != 0 && fields.condition != 1) return EditResult::kIgnored;
  const std::string_view text = Trim(fields.value);
  if (text.empty()) return EditResult::kIgnored;
  const bool up = fields.condition == 0;
  // Names are tried before numbers, so a line called "14" wins over the value 14. The search
  // includes "Current Price", and the first of two equal names is taken.
  for (size_t i = 0; i < m_lineNames.size(); ++i) {
    if (EqualNoCase(text, m_lineNames[i])) {
      item.SetLineCross(fields.line, up ? CStudyMinderItem::kLineUp : CStudyMinderItem::kLineDown,
                        static_cast<int32_t>(i), fields.bandFrom, fields.bandTo);
      return EditResult::kDone;
    }
  }
  double value = 0.0;
  if (!ReadValueText(text, value)) return EditResult::kInvalidValue;
  item.SetValueCross(fields.line, up ? CStudyMinderItem::kValueUp : CStudyMinderItem::kValueDown, value,
                     fields.bandFrom, fields.bandTo);
  return EditResult::kDone;
}

CStudyMinderPageData::EditResult CStudyMinderPageData::Add(const Fields& fields) {
  auto item = std::make_unique<CStudyMinderItem>();
  const EditResult result = MakeItem(fields, *item);
  if (result == EditResult::kDone) m_items.push_back(std::move(item));
  return result;
}

CStudyMinderPageData::EditResult CStudyMinderPageData::Update(int index, const Fields& fields) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return EditResult::kIgnored;
  // Built in a temporary so that a refused edit leaves the old item as it was; a good one is
  // assigned into the existing object, which keeps its place in the list.
  CStudyMinderItem item;
  const EditResult result = MakeItem(fields, item);
  if (result == EditResult::kDone) *m_items[static_cast<size_t>(index)] = item;
  return result;
}

bool CStudyMinderPageData::Delete(int index) {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
  // The items behind it move down by one, so an index held from before no longer fits.
  m_items.erase(m_items.begin() + index);
  return true;
}

std::string CStudyMinderPageData::NameOf(int index) const {
  return index >= 0 && index < static_cast<int>(m_lineNames.size()) ? m_lineNames[static_cast<size_t>(index)]
                                                                    : std::string();
}

bool CStudyMinderPageData::GetItemFields(int index, Fields& fields) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return false;
  const CStudyMinderItem& item = *m_items[static_cast<size_t>(index)];
  const int lineCount = static_cast<int>(m_lineNames.size()) - 1;
  // A line the list does not have becomes -1, which MakeItem ignores if the fields are sent back
  // unchanged.
  fields.line = item.m_line >= 0 && item.m_line < lineCount ? item.m_line : -1;
  // Folds the four codes into the page's two choices: 0 and 1 give 0 (up), 2 and 3 give 1 (down).
  // The value text then carries whether it was a number or a line.
  fields.condition = item.m_condition >= 0 && item.m_condition <= 3 ? (IsUpCondition(item.m_condition) ? 0 : 1) : -1;
  fields.value = IsValueCondition(item.m_condition) ? FormatValue(item.m_value) : NameOf(item.m_otherLine);
  fields.bandFrom = item.m_bandFrom;
  fields.bandTo = item.m_bandTo;
  return true;
}

std::string CStudyMinderPageData::GetRowText(int index) const {
  if (index < 0 || index >= static_cast<int>(m_items.size())) return {};
  const CStudyMinderItem& item = *m_items[static_cast<size_t>(index)];
  const std::string pattern = IsUpCondition(item.m_condition)
                                  ? Text(IDS_MINDER_CROSSED_UP, "%s crossed %s upwards")
                                  : Text(IDS_MINDER_CROSSED_DOWN, "%s crossed %s downwards");
  const std::string what = IsValueCondition(item.m_condition) ? FormatValue(item.m_value) : NameOf(item.m_otherLine);
  // The pattern's first "%s" is the item's own line, the second what it crosses; the band follows
  // as " At ", its start, " - " and its end.
  return FillTwo(pattern, NameOf(item.m_line), what) + " At " + FormatValue(item.m_bandFrom) + " - " +
         FormatValue(item.m_bandTo);
}

std::string CStudyMinderPageData::FormatValue(double value) { return CStudy::FormatValue(value); }

bool CStudyMinderPageData::Apply(CAppSettings& settings) {
  bool saved = true;
  // The items become the default of the slot in both modes, so the next
  // new study of the type starts with them.
  if (m_slot >= 0 && m_slot < kStudyMinderSlotCount) {
    settings.m_strStudyMinders[static_cast<size_t>(m_slot)] = FormatMinderText(m_items);
    // A failed save is only remembered for the return value; the target list and the flags below
    // are still set.
    saved = settings.SaveChart();
  }
  if (m_pTarget) {
    // Cleared first: Apply and then OK leave one copy of each item.
    m_pTarget->clear();
    CopyMinderItems(m_items, *m_pTarget);
  }
  // The study itself takes just the flags here; the items go to the target list.
  if (m_pStudy) {
    m_pStudy->SetPopupNotice(m_popupNotice != 0);
    m_pStudy->SetSoundAlarm(m_soundAlarm != 0);
  }
  return saved;
}

// Touches the working copy only; what an earlier Apply wrote stays.
void CStudyMinderPageData::Cancel() { m_items.clear(); }
