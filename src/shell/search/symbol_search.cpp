/*
 * Loads instrument name files into one list per mode and narrows a list to the rows that match a
 * typed text. Show picks the list, fills and sorts it if it is empty, and forgets earlier matches;
 * OnEditChange then finds matches, and GetChosenCode reads the code of the selected one. Matches
 * are indexes into the current list, so they hold only until that list is sorted, cleared or
 * swapped for the other. Initials are worked out at load, which leaves a search with plain byte
 * comparisons.
 */
#include "shell/search/symbol_search.h"

#include <algorithm>
#include <array>

#include "platform/files.h"
#include "platform/textconv.h"
#include "platform/trim.h"
#include "resources/pinyin_initials.h"

namespace {

// GB2312 orders its level-1 characters by reading: the first code of each
// initial's run, paired with the initials in order.
constexpr std::array<int, 23> kLevel1Bounds = {1601, 1637, 1833, 2078, 2274, 2302, 2433, 2594, 2787, 3106, 3212, 3472,
                                               3635, 3722, 3730, 3858, 4027, 4086, 4390, 4558, 4684, 4925, 5249};
constexpr std::string_view kLevel1Letters = "ABCDEFGHJKLMNOPQRSTWXYZ";
// 行 sits in the X run but is mostly read "hang" in names (banks).
constexpr int kHangCode = 4848;

// Takes a zone and position counted from 1 and returns 0 where there is no letter to add. Code
// 1700 lies between 1637 (B) and 1833 (C), so upper_bound stops at C and the step back gives B.
char InitialOfCode(int zone, int position) {
  const int code = zone * 100 + position;
  if (code > 1600 && code < 5590) {
    if (code == kHangCode) return 'H';
    const auto it = std::upper_bound(kLevel1Bounds.begin(), kLevel1Bounds.end(), code);
    return kLevel1Letters[static_cast<size_t>(it - kLevel1Bounds.begin()) - 1];
  }
  // Level 2 starts at zone 56 with 94 positions to a zone, so zone 57, position 1 is index 94. The
  // symbol zones below 16 come out negative and yield no letter.
  const int index = (zone - 56) * 94 + (position - 1);
  if (index < 0 || index >= static_cast<int>(kPinyinLevel2Count)) return 0;
  const std::string_view table = PinyinLevel2Initials();
  if (static_cast<size_t>(index) >= table.size()) return 0;
  const char letter = table[static_cast<size_t>(index)];
  return letter == ' ' ? 0 : letter;
}

// At most `limit` bytes of a double-byte text, never cutting a character.
std::string_view CutAtChar(std::string_view s, size_t limit) {
  if (s.size() <= limit) return s;
  size_t i = 0;
  while (i < limit) {
    const size_t step = static_cast<unsigned char>(s[i]) >= 0x80 ? 2 : 1;
    if (i + step > limit) break;
    i += step;
  }
  return s.substr(0, i);
}

std::string UpperAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace

// A round adds at most one byte, so the size test in the loop is enough to hold the limit. The
// bytes 58 B0 A1 give "XA": X is copied, and the pair is zone 16, position 1, code 1601, an A.
std::string MakeSearchInitials(std::string_view gb, size_t limit) {
  std::string out;
  size_t i = 0;
  while (i < gb.size() && out.size() < limit) {
    const auto lead = static_cast<unsigned char>(gb[i]);
    if (lead == 0) break;  // the end of a zero-terminated field
    if (lead <= 127) {
      out += static_cast<char>(lead);
      ++i;
      continue;
    }
    if (i + 1 >= gb.size()) break;  // a lead byte cut off at the end
    const auto trail = static_cast<unsigned char>(gb[i + 1]);
    // Step over the whole pair before judging it, so the trail byte of a skipped pair is not read
    // as a new character.
    i += 2;
    // Only a real GB2312 pair has a zone and a position; a GBK extension
    // would otherwise alias into the level-1 ranges.
    if (lead < 0xA1 || lead > 0xFE || trail < 0xA1 || trail > 0xFE) continue;
    if (const char letter = InitialOfCode(lead - 0xA0, trail - 0xA0)) out += letter;
  }
  return out;
}

uint64_t SymbolCodeNumber(std::string_view code) {
  uint64_t value = 0;
  for (char c : code) {
    // "00700" and "700" give the same number, and "12A3" stops at 12.
    if (c < '0' || c > '9') break;
    if (value > (UINT64_MAX - 9) / 10) break;  // absurdly long digit runs stop growing
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return value;
}

bool ContainsAtCharBoundary(std::string_view text, std::string_view needle) {
  if (needle.empty()) return true;
  size_t i = 0;
  while (i + needle.size() <= text.size()) {
    if (text[i] == needle[0] && text.compare(i, needle.size(), needle) == 0) return true;
    // A Big5 trail byte can equal an ASCII letter, so the scan steps over it instead of comparing
    // there.
    i += static_cast<unsigned char>(text[i]) >= 0x80 ? 2 : 1;
  }
  return false;
}

std::vector<std::string> SymbolSearchFiles(int mode) {
  if (mode == kSymbolSearchHongKong) return {"lssymbols.hkse"};
  return {"lssymbols.shse.new", "lssymbols.szse.new"};
}

std::string FormatSymbolSearchLine(const SymbolSearchEntry& entry, int mode) {
  // Widths count bytes: a name of four double-byte characters uses 8 of the 12 and gets 4 blanks.
  // Longer fields are not cut but push the rest of the line to the right.
  const size_t codeWidth = mode == kSymbolSearchHongKong ? 6 : 10;
  const size_t nameWidth = mode == kSymbolSearchHongKong ? 0 : 12;
  std::string line = entry.code;
  if (line.size() < codeWidth) line.append(codeWidth - line.size(), ' ');
  line += entry.nameChinese;
  if (entry.nameChinese.size() < nameWidth) line.append(nameWidth - entry.nameChinese.size(), ' ');
  line += "  ";
  line += entry.initials;
  return line;
}

// ---- CSymbolSearchList ----

bool CSymbolSearchList::LoadNameFile(const std::filesystem::path& path, int codePageKind) {
  ReadStatus status = ReadStatus::kOk;
  const std::optional<std::string> bytes = ReadFileBounded(path, kMaxFileBytes, &status);
  if (!bytes) return status == ReadStatus::kNotFound;  // no file: nothing to add
  return LoadNameBytes(*bytes, codePageKind);
}

bool CSymbolSearchList::LoadNameBytes(std::string_view bytes, int codePageKind) {
  // A skipped section at the end of one file must not swallow the start of the next.
  m_bSkipSection = false;
  size_t pos = 0;
  while (pos < bytes.size()) {
    size_t end = bytes.find('\n', pos);
    if (end == std::string_view::npos) end = bytes.size();
    // A line longer than the reader's buffer is cut; its tail is dropped,
    // never read as a line of its own.
    const std::string_view line = bytes.substr(pos, std::min(end - pos, kMaxLineLength));
    pos = end + 1;
    if (!AddLine(line, codePageKind)) return false;
  }
  return true;
}

bool CSymbolSearchList::AddLine(std::string_view raw, int codePageKind) {
  const std::string_view line = Trim(raw);
  if (line.empty() || line.front() == '#') return true;
  if (line.front() == '[') {
    m_bSkipSection = line.find("Warrant") != std::string_view::npos;
    return true;
  }
  if (m_bSkipSection) return true;

  std::array<std::string_view, 3> fields{};
  size_t count = 0;
  size_t i = 0;
  // "1=ABC,DEF" gives the fields 1, ABC and DEF. A run of separators counts as one, and text after
  // the third field is ignored. Big5 trail bytes start at 0x40, above both separators, so
  // splitting by bytes cuts no character.
  while (i < line.size() && count < fields.size()) {
    while (i < line.size() && (line[i] == '=' || line[i] == ',')) ++i;
    const size_t start = i;
    while (i < line.size() && line[i] != '=' && line[i] != ',') ++i;
    if (i > start) fields[count++] = Trim(line.substr(start, i - start));
  }
  if (count == 0 || fields[0].empty()) return true;  // a line of separators only

  if (m_entries.size() >= kMaxEntries) return false;
  SymbolSearchEntry entry;
  entry.code.assign(fields[0].substr(0, SymbolSearchEntry::kCodeSize));
  entry.name.assign(fields[1].substr(0, SymbolSearchEntry::kNameSize));
  entry.nameChinese.assign(CutAtChar(fields[2], SymbolSearchEntry::kNameChineseSize));
  if (!entry.nameChinese.empty()) {
    // The initials need GB text whatever the code page, and must be made before the name itself
    // may turn into GB below, as both conversions start from Big5.
    const std::string gb = Big5ToGBByTable(entry.nameChinese);
    entry.initials = MakeSearchInitials(CutAtChar(gb, SymbolSearchEntry::kNameChineseSize));
    if (codePageKind == 2)
      entry.nameChinese.assign(CutAtChar(Big5ToGB(entry.nameChinese), SymbolSearchEntry::kNameChineseSize));
  }
  // The first entry of a code wins, whatever its case: after "ab1", "AB1" is dropped. The mode is
  // tested first, so the mainland list never fills the set and keeps repeats.
  if (m_nMode == kSymbolSearchHongKong && !m_upperCodes.insert(UpperAscii(entry.code)).second) return true;
  m_lines.push_back(FormatSymbolSearchLine(entry, m_nMode));
  m_entries.push_back(std::move(entry));
  return true;
}

void CSymbolSearchList::SortByCode() {
  // Sorts indexes, then applies the one order to entries and lines alike, so a line stays at the
  // index of its entry. Codes without leading digits have key 0 and move to the front.
  std::vector<size_t> order(m_entries.size());
  std::vector<uint64_t> keys(m_entries.size());
  for (size_t i = 0; i < order.size(); ++i) {
    order[i] = i;
    keys[i] = SymbolCodeNumber(m_entries[i].code);
  }
  std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return keys[a] < keys[b]; });
  std::vector<SymbolSearchEntry> entries;
  std::vector<std::string> lines;
  entries.reserve(order.size());
  lines.reserve(order.size());
  for (size_t i : order) {
    entries.push_back(std::move(m_entries[i]));
    lines.push_back(std::move(m_lines[i]));
  }
  m_entries = std::move(entries);
  m_lines = std::move(lines);
}

namespace {

bool EntryMatches(const SymbolSearchEntry& e, std::string_view text, bool english) {
  return e.code.find(text) != std::string::npos || e.initials.find(text) != std::string::npos ||
         (english ? e.name.find(text) != std::string::npos : ContainsAtCharBoundary(e.nameChinese, text));
}

}  // namespace

void CSymbolSearchList::FindMatches(std::string_view text, int language, std::vector<uint32_t>& out) const {
  out.clear();
  const bool english = language == 1;
  for (size_t i = 0; i < m_entries.size(); ++i)
    if (EntryMatches(m_entries[i], text, english)) out.push_back(static_cast<uint32_t>(i));
}

void CSymbolSearchList::FilterMatches(std::string_view text, int language, const std::vector<uint32_t>& within,
                                      std::vector<uint32_t>& out) const {
  // The output is cleared before the input is read, so the two must be different vectors.
  out.clear();
  const bool english = language == 1;
  for (uint32_t i : within)
    if (i < m_entries.size() && EntryMatches(m_entries[i], text, english)) out.push_back(i);
}

void CSymbolSearchList::Clear() {
  m_entries.clear();
  m_lines.clear();
  // The seen codes have to go with the entries, or a reload of the Hong Kong list would drop its
  // codes as repeats.
  m_upperCodes.clear();
  m_bSkipSection = false;
}

// ---- CSymbolSearchModel ----

std::vector<std::string> CSymbolSearchModel::Show(int mode) {
  m_nMode = mode == kSymbolSearchHongKong ? kSymbolSearchHongKong : kSymbolSearchMainland;
  m_pCurrentList = &GetList(m_nMode);
  ClearMatches();
  std::vector<std::string> failed;
  // A list with entries is not read again, so the folder and code page kind must be set before a
  // mode is first shown. A list left empty by a failed read is tried again at the next Show.
  if (m_pCurrentList->IsEmpty()) {
    for (const std::string& file : SymbolSearchFiles(m_nMode))
      if (!m_pCurrentList->LoadNameFile(m_folder / file, m_nCodePageKind)) failed.push_back(file);
    m_pCurrentList->SortByCode();
  }
  return failed;
}

void CSymbolSearchModel::ClearMatches() {
  m_matches.clear();
  m_nSelection = -1;
  m_lastText.clear();
}

CSymbolSearchModel::EEditAction CSymbolSearchModel::OnEditChange(std::string_view text, int language) {
  text = CutAtChar(text, kMaxTextBytes);
  if (text.empty()) return EEditAction::kNone;
  // Matches and selection stay as they are, so GetChosenCode still gives the row picked for the
  // text before the line feed.
  if (text.back() == '\n') return EEditAction::kChoose;
  // Typing on from the last text (the usual keystroke) can only drop
  // matches: a match of the longer text contains the shorter one at the
  // same character boundary.
  if (!m_lastText.empty() && language == m_nLastLanguage && text.size() > m_lastText.size() &&
      text.substr(0, m_lastText.size()) == m_lastText) {
    // The result goes to m_scratch because m_matches is the input; the swap keeps both buffers for
    // the next key.
    m_pCurrentList->FilterMatches(text, language, m_matches, m_scratch);
    m_matches.swap(m_scratch);
  } else {
    m_pCurrentList->FindMatches(text, language, m_matches);
  }
  m_lastText.assign(text);
  m_nLastLanguage = language;
  m_nSelection = m_matches.empty() ? -1 : 0;
  return EEditAction::kRefilled;
}

void CSymbolSearchModel::SetSelection(int row) {
  m_nSelection = row >= 0 && static_cast<size_t>(row) < m_matches.size() ? row : -1;
}

bool CSymbolSearchModel::MoveSelection(int delta) {
  if (m_matches.empty()) return false;
  const int last = static_cast<int>(m_matches.size()) - 1;
  // With nothing selected, either direction starts at the first row. Among five matches, a delta
  // of 10 from row 2 stops at row 4.
  int row = m_nSelection < 0 ? 0 : m_nSelection + delta;
  m_nSelection = std::clamp(row, 0, last);
  return true;
}

std::optional<std::string> CSymbolSearchModel::GetChosenCode() const {
  if (m_nSelection < 0 || static_cast<size_t>(m_nSelection) >= m_matches.size()) return std::nullopt;
  return GetMatchEntry(static_cast<size_t>(m_nSelection)).code;
}

// ---- placing ----

int SymbolSearchModeForKey(bool isChart, bool isFullPage, bool pinYinInput, const std::vector<std::string>& tabPages) {
  auto holds = [&](std::string_view page) {
    return std::any_of(tabPages.begin(), tabPages.end(), [&](const std::string& p) { return EqualNoCase(p, page); });
  };
  if (isChart && holds("mainland.fpg")) return kSymbolSearchMainland;
  if (isFullPage && pinYinInput && (holds("hkexs.fpg") || holds("hkexw.fpg") || holds("warrant.tab")))
    return kSymbolSearchHongKong;
  return -1;
}

CSymbolSearchPlace SymbolSearchPlace(int clientLeft, int clientTop, int clientWidth, int clientHeight) {
  CSymbolSearchPlace place;
  // A client area of 1000 by 800 at 0,0 gives 798,585, so the popup ends 2 pixels from the right
  // edge and 35 above the bottom.
  place.x = clientLeft + clientWidth - 202;
  place.y = clientTop + clientHeight - 215;
  return place;
}

CSymbolSearchLayout SymbolSearchLayout(int mode, int width, int height) {
  const bool hongKong = mode == kSymbolSearchHongKong;
  CSymbolSearchLayout layout;
  layout.list = {0, 0, width, height - 20};
  // At a width of 200, the Hong Kong mode has an edit of 160 with a button of 40 beside it; in the
  // mainland mode the edit takes all 200 and the button is zero wide.
  layout.edit = {0, height - 22, hongKong ? width - 40 : width, 20};
  layout.closeButton = {width - 40, height - 22, hongKong ? 40 : 0, 20};
  return layout;
}
