/*
 * Keeps two lists of field captions and answers lookups in them by position, code or text. The
 * built-in list is made from a constant table whose column numbers become field ids from 128 to
 * 218; the file list comes from a tab-separated reference file, one entry to a line. An entry
 * holds its three languages side by side and the language setting is read at lookup time, so a
 * change of language needs no reload. A lookup by code goes to the built-in list below 256 and to
 * the file list from 256 up.
 */
#include "store/fields/field_names.h"

#include <algorithm>
#include <optional>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/textconv.h"
#include "settings/app_settings.h"
#include "store/reference/ref_text.h"

namespace {

// Load hands the three limits to ReadLines. 4u << 20 is 4,194,304 bytes, and 65536 is also the
// number of distinct codes that a 16-bit entry can carry.
constexpr size_t kMaxFieldFileBytes = 4u << 20;
constexpr size_t kMaxFieldLineBytes = 255;  // the longest line the file holds
constexpr size_t kMaxFieldLines = 65536;

// One row of the caption table. The column is not the stored code: LoadBuiltInNames turns it into
// the field id, which is the number that starts the comment beside the row.
struct BuiltInName {
  int column;
  const char* english;
  // A hex escape in C++ takes in every hex digit that follows it. Where the next byte is written
  // as a character such as C, e or 2, the literal is therefore split after the escape; joined, A7
  // and C would be read as the single number A7C. A character such as R or J needs no split.
  const char* traditional;  // Big5
  // Written out in the table, while file entries get their Simplified text from Big5ToGB.
  const char* simplified;   // GB
};

// Column captions of the built-in fields, in column order.
const BuiltInName kBuiltInNames[] = {
    {0, "GMT", "GMT", "GMT"},                                                         // 128 GMT
    {1, "Bid", "\xB6R\xA4J", "\xC2\xF2\xC8\xEB"},                                     // 129 Bid
    {2, "Ask", "\xBD\xE6\xA5X", "\xC2\xF4\xB3\xF6"},                                  // 130 Ask
    {3, "Bid/Ask", "\xB6R\xA4J/\xBD\xE6\xA5X", "\xC2\xF2\xC8\xEB/\xC2\xF4\xB3\xF6"},  // 131 Bid/Ask
    {4, "Mid", "\xA4\xA4\xB6\xA1\xBB\xF9", "\xD6\xD0\xBC\xE4\xBC\xDB"},               // 132 Mid
    {5, "L.Trade", "\xA6\xA8\xA5\xE6\xBB\xF9", "\xB3\xC9\xBD\xBB\xBC\xDB"},           // 133 L.Trade
    {6, "+/- %", "\xA4\xC9\xB6^%", "\xC9\xFD\xB5\xF8%"},                              // 139 +/- %
    {7, "+/- $", "\xA4\xC9\xB6^$", "\xC9\xFD\xB5\xF8$"},                              // 140 +/- $
    {8, "Market", "\xA5\xAB\xB3\xF5", "\xCA\xD0\xB3\xA1"},                            // 141 Market
    {9, "Name", "\xA6W\xBA\xD9", "\xC3\xFB\xB3\xC6"},                                 // 142 Name
    {10, "High", "\xB3\xCC\xB0\xAA", "\xD7\xEE\xB8\xDF"},                             // 144 High
    {11, "Low",
     "\xB3\xCC\xA7"
     "C",
     "\xD7\xEE\xB5\xCD"},  // 145 Low
    {12, "Hi/Low",
     "\xB3\xCC\xB0\xAA/\xB3\xCC\xA7"
     "C",
     "\xD7\xEE\xB8\xDF/\xD7\xEE\xB5\xCD"},                                             // 146 Hi/Low
    {13, "Volume", "\xC1`\xA6\xA8\xA5\xE6\xB6q", "\xD7\xDC\xB3\xC9\xBD\xBB\xC1\xBF"},  // 147 Volume
    {14, "T'over",
     "\xA6\xA8\xA5\xE6\xC3"
     "B",
     "\xB3\xC9\xBD\xBB\xB6\xEE"},                                            // 148 T'over
    {15, "Bid Vol", "\xB6R\xA4J\xB6q", "\xC2\xF2\xC8\xEB\xC1\xBF"},          // 151 Bid Vol
    {16, "Ask Vol", "\xBD\xE6\xA5X\xB6q", "\xC2\xF4\xB3\xF6\xC1\xBF"},       // 152 Ask Vol
    {17, "P.Close", "\xACQ\xA6\xAC\xBB\xF9", "\xD7\xF2\xCA\xD5\xBC\xDB"},    // 153 P.Close
    {18, "O.Price", "\xB6}\xA5\xAB\xBB\xF9", "\xBF\xAA\xCA\xD0\xBC\xDB"},    // 154 O.Price
    {19, "O.Int", "\xA5\xBC\xA5\xAD\xAD\xDC", "\xCE\xB4\xC6\xBD\xB2\xD6"},   // 155 O.Int
    {20, "Buy Q", "\xB6R\xA4J\xB6\xA4", "\xC2\xF2\xC8\xEB\xB6\xD3"},         // 156 Buy Q
    {21, "Sell Q", "\xBD\xE6\xA5X\xB6\xA4", "\xC2\xF4\xB3\xF6\xB6\xD3"},     // 157 Sell Q
    {22, "Buy Q-Vol", "\xB6R\xBDL\xB6q", "\xC2\xF2\xC5\xCC\xC1\xBF"},        // 158 Buy Q-Vol
    {23, "Sell Q-Vol", "\xBD\xE6\xBDL\xB6q", "\xC2\xF4\xC5\xCC\xC1\xBF"},    // 159 Sell Q-Vol
    {24, "Settle", "\xB5\xB2\xBA\xE2\xBB\xF9", "\xBD\xE1\xCB\xE3\xBC\xDB"},  // 160 Settle
    {25, "Time", "\xAE\xC9\xB6\xA1", "\xCA\xB1\xBC\xE4"},                    // 161 Time
    {26, "Last 1",
     "\xAB"
     "e\xA6\xA8 1",
     "\xC7\xB0\xB3\xC9"
     "1"},  // 134 Last 1
    {27, "Last 2",
     "\xAB"
     "e\xA6\xA8 2",
     "\xC7\xB0\xB3\xC9"
     "2"},  // 135 Last 2
    {28, "Last 3",
     "\xAB"
     "e\xA6\xA8 3",
     "\xC7\xB0\xB3\xC9"
     "3"},  // 136 Last 3
    {29, "Last 4",
     "\xAB"
     "e\xA6\xA8 4",
     "\xC7\xB0\xB3\xC9"
     "4"},  // 137 Last 4
    {30, "Last 5",
     "\xAB"
     "e\xA6\xA8 5",
     "\xC7\xB0\xB3\xC9"
     "5"},  // 170 Last 5
    {31, "Last 6",
     "\xAB"
     "e\xA6\xA8 6",
     "\xC7\xB0\xB3\xC9"
     "6"},  // 171 Last 6
    {32, "Last 7",
     "\xAB"
     "e\xA6\xA8 7",
     "\xC7\xB0\xB3\xC9"
     "7"},  // 172 Last 7
    {33, "Last 8",
     "\xAB"
     "e\xA6\xA8 8",
     "\xC7\xB0\xB3\xC9"
     "8"},  // 173 Last 8
    {34, "Last 9",
     "\xAB"
     "e\xA6\xA8 9",
     "\xC7\xB0\xB3\xC9"
     "9"},                                                                                 // 174 Last 9
    {35, "1 B/S Q", "\xA4@\xB6R\xBD\xE6\xB6\xA4", "\xD2\xBB\xC2\xF2\xC2\xF4\xB6\xD3"},     // 164 1 B/S Q
    {36, "2 B/S Q", "\xA4G\xB6R\xBD\xE6\xB6\xA4", "\xB6\xFE\xC2\xF2\xC2\xF4\xB6\xD3"},     // 165 2 B/S Q
    {37, "3 B/S Q", "\xA4T\xB6R\xBD\xE6\xB6\xA4", "\xC8\xFD\xC2\xF2\xC2\xF4\xB6\xD3"},     // 166 3 B/S Q
    {38, "4 B/S Q", "\xA5|\xB6R\xBD\xE6\xB6\xA4", "\xCB\xC4\xC2\xF2\xC2\xF4\xB6\xD3"},     // 167 4 B/S Q
    {39, "5 B/S Q", "\xA4\xAD\xB6R\xBD\xE6\xB6\xA4", "\xCE\xE5\xC2\xF2\xC2\xF4\xB6\xD3"},  // 168 5 B/S Q
    {40, "Traded Vol", "\xA6\xA8\xA5\xE6\xB6q", "\xB3\xC9\xBD\xBB\xC1\xBF"},               // 190 Traded Vol
    {41, "Bid 2", "\xB6R\xA4J2",
     "\xC2\xF2\xC8\xEB"
     "2"},  // 191 Bid 2
    {42, "Ask 2", "\xBD\xE6\xA5X2",
     "\xC2\xF4\xB3\xF6"
     "2"},  // 192 Ask 2
    {43, "Bid 3", "\xB6R\xA4J3",
     "\xC2\xF2\xC8\xEB"
     "3"},  // 193 Bid 3
    {44, "Ask 3", "\xBD\xE6\xA5X3",
     "\xC2\xF4\xB3\xF6"
     "3"},  // 194 Ask 3
    {45, "Bid 4", "\xB6R\xA4J4",
     "\xC2\xF2\xC8\xEB"
     "4"},  // 195 Bid 4
    {46, "Ask 4", "\xBD\xE6\xA5X4",
     "\xC2\xF4\xB3\xF6"
     "4"},  // 196 Ask 4
    {47, "Bid 5", "\xB6R\xA4J5",
     "\xC2\xF2\xC8\xEB"
     "5"},  // 197 Bid 5
    {48, "Ask 5", "\xBD\xE6\xA5X5",
     "\xC2\xF4\xB3\xF6"
     "5"},  // 198 Ask 5
    {49, "B-Vol 2", "\xB6R\xB6q2",
     "\xC2\xF2\xC1\xBF"
     "2"},  // 199 B-Vol 2
    {50, "A-Vol 2", "\xBD\xE6\xB6q2",
     "\xC2\xF4\xC1\xBF"
     "2"},  // 200 A-Vol 2
    {51, "B-Vol 3", "\xB6R\xB6q3",
     "\xC2\xF2\xC1\xBF"
     "3"},  // 201 B-Vol 3
    {52, "A-Vol 3", "\xBD\xE6\xB6q3",
     "\xC2\xF4\xC1\xBF"
     "3"},  // 202 A-Vol 3
    {53, "B-Vol 4", "\xB6R\xB6q4",
     "\xC2\xF2\xC1\xBF"
     "4"},  // 203 B-Vol 4
    {54, "A-Vol 4", "\xBD\xE6\xB6q4",
     "\xC2\xF4\xC1\xBF"
     "4"},  // 204 A-Vol 4
    {55, "B-Vol 5", "\xB6R\xB6q5",
     "\xC2\xF2\xC1\xBF"
     "5"},  // 205 B-Vol 5
    {56, "A-Vol 5", "\xBD\xE6\xB6q5",
     "\xC2\xF4\xC1\xBF"
     "5"},  // 206 A-Vol 5
    {57, "Nominal 1",
     "\xAA\xF1\xBB\xF9"
     "1",
     "\xBD\xFC\xBC\xDB"
     "1"},  // 207 Nominal 1
    {58, "Nominal 2",
     "\xAA\xF1\xBB\xF9"
     "2",
     "\xBD\xFC\xBC\xDB"
     "2"},  // 208 Nominal 2
    {76, "C/B Spread",
     "\xB0\xAA\xA7"
     "C\xA4\xF4",
     "\xB8\xDF\xB5\xCD\xCB\xAE"},  // 210 C/B Spread
    {77, "Strike/C. Ratio", "\xB4\xAB\xAA\xD1/\xA7I\xB4\xAB",
     "\xBB\xBB\xB9\xC9/\xB6\xD2\xBB\xBB"},                                         // 212 Strike/C. Ratio
    {78, "Strike Price", "\xB4\xAB\xAA\xD1\xBB\xF9", "\xBB\xBB\xB9\xC9\xBC\xDB"},  // 213 Strike Price
    {79, "C. Ratio", "\xA7I\xB4\xAB\xB2v", "\xB6\xD2\xBB\xBB\xC2\xCA"},            // 214 C. Ratio
    {80, "Premium/Gearing Ratio",
     "\xB7\xB8\xBB\xF9/\xBA"
     "b\xB1\xEC",
     "\xD2\xE7\xBC\xDB/\xB8\xDC\xB8\xCB"},                       // 215 Premium/Gearing Ratio
    {81, "Premium ", "\xB7\xB8\xBB\xF9 ", "\xD2\xE7\xBC\xDB "},  // 216 Premium
    {82, "Gearing Ratio",
     "\xBA"
     "b\xB1\xEC",
     "\xB8\xDC\xB8\xCB"},                                                         // 217 Gearing Ratio
    {83, "Expire Date", "\xA8\xEC\xB4\xC1\xA4\xE9", "\xB5\xBD\xC6\xDA\xC8\xD5"},  // 218 Expire Date
    {84, "EPS",
     "\xA8"
     "C\xAA\xD1\xAC\xD5\xA7Q",
     "\xC3\xBF\xB9\xC9\xD3\xAF\xC0\xFB"},                                    // 177 EPS
    {85, "P.E Ratio", "\xA5\xAB\xAC\xD5\xB2v", "\xCA\xD0\xD3\xAF\xC2\xCA"},  // 180 P.E Ratio
    {86, "Yield %", "\xB6g\xAE\xA7\xB2v", "\xD6\xDC\xCF\xA2\xC2\xCA"},       // 181 Yield %
    {87, "52W High/Low",
     "52\xB6g \xB0\xAA/\xA7"
     "C",
     "52\xD6\xDC \xB8\xDF/\xB5\xCD"},  // 183 52W High/Low
};

}  // namespace

// Each range of columns has its own offset because the ids do not follow column order: column 25
// gives 161, column 26 drops back to 134 and column 30 jumps to 170. Columns 59 to 75 have no id
// and give -1, as does anything outside 0 to 87. A new row in kBuiltInNames needs its column
// covered here, or LoadBuiltInNames leaves it out.
int ColumnIndexToFieldId(int n) {
  if (n >= 0 && n <= 5) return n + 128;
  if (n >= 6 && n <= 9) return n + 133;
  if (n >= 10 && n <= 14) return n + 134;
  if (n >= 15 && n <= 25) return n + 136;
  if (n >= 26 && n <= 29) return n + 108;
  if (n >= 30 && n <= 34) return n + 140;
  if (n >= 35 && n <= 39) return n + 129;
  if (n >= 40 && n <= 58) return n + 150;
  if (n == 76) return 210;
  if (n >= 77 && n <= 83) return n + 135;
  if (n == 84) return 177;
  if (n == 85 || n == 86) return n + 95;
  if (n == 87) return 183;
  return -1;
}

// The reference points into the entry, so it lasts no longer than the entry and changes with it.
const std::string& CMonitorDBItem::GetName(int language) const {
  if (language == 2) return traditionalName;
  if (language == 3) return simplifiedName;
  return englishName;
}

// The built-in names do not depend on the file. The result of Load is not checked: if it returns
// 0, the table still works with an empty file list.
CMonitorDBItemTable::CMonitorDBItemTable() {
  LoadBuiltInNames();
  Load();
}

CMonitorDBItemTable::~CMonitorDBItemTable() = default;

// Read anew on each call, so that one lookup may answer in another language than the one before.
int CMonitorDBItemTable::CurrentLanguage() { return AppSettings().m_nLanguage; }

// List positions equal column numbers up to 58 only. Column 76 follows directly at position 59, so
// GetItemAt(59, 0, ...) gives code 210, and column 87 ends up at position 70. Nothing is cleared
// first, so a second call would add the same entries again.
int CMonitorDBItemTable::LoadBuiltInNames() {
  for (const BuiltInName& row : kBuiltInNames) {
    const int id = ColumnIndexToFieldId(row.column);
    // A negative id must not reach the cast below, which would turn -1 into 65535.
    if (id < 0) continue;
    CMonitorDBItem item;
    item.code = static_cast<uint16_t>(id);
    item.englishName = row.english;
    item.traditionalName = row.traditional;
    item.simplifiedName = row.simplified;
    m_builtInItems.push_back(std::move(item));
  }
  return 1;
}

// An empty column cannot be expressed, since a run of tabs counts as one: "300", two tabs and
// "ABC" put ABC into the second field, not the third. On false, out is left as it was.
bool CMonitorDBItemTable::ParseLine(std::string_view line, CMonitorDBItem& out) {
  // Split at tabs the way a tokenizer does: leading tabs skipped, a run of
  // tabs is one separator; fields after the fifth are ignored.
  std::string_view fields[5];
  size_t count = 0;
  size_t i = 0;
  while (count < 5) {
    while (i < line.size() && line[i] == '\t') ++i;
    if (i >= line.size()) break;
    // The find gives npos when no tab is left, and the min turns that into the end of the line.
    // The index then stays on the tab, which the skip loop of the next round passes over.
    const size_t end = std::min(line.find('\t', i), line.size());
    fields[count++] = line.substr(i, end - i);
    i = end;
  }
  if (count == 0) return false;
  const int64_t code = reftext::LeadingNumber(fields[0], true);
  // Checked in 64 bits before the cast, because 65536 would otherwise wrap to code 0.
  if (code < 0 || code > 0xFFFF) return false;
  // Clears what an earlier line may have left in a reused entry.
  out = CMonitorDBItem();
  out.code = static_cast<uint16_t>(code);
  // The Traditional text comes second in the line and the English one fourth. Fields the line
  // lacks stay empty, so a line with two fields has no English name.
  out.traditionalName = fields[1];
  out.secondText = fields[2];
  out.englishName = fields[3];
  out.extraText = fields[4];
  out.simplifiedName = Big5ToGB(out.traditionalName, true);
  out.secondTextSimplified = Big5ToGB(out.secondText, true);
  // There is no Simplified-Chinese system code page here, so the Traditional
  // texts are kept as read.
  return true;
}

// Builds the new list aside and swaps it in at the end, so that a failed read cannot leave a
// half-filled list. A file that reads well but has no usable line does replace the old list, with
// an empty one.
int CMonitorDBItemTable::Load() {
  const std::optional<std::filesystem::path> path = ProgramFile(kFileName);
  // Without a path there is nothing to report on, so this return writes no report, unlike a failed
  // read.
  if (!path) return 0;
  reftext::LineFile file;
  const reftext::ReadResult result =
      reftext::ReadLines(*path, kMaxFieldFileBytes, kMaxFieldLineBytes, kMaxFieldLines, file);
  if (result != reftext::ReadResult::kOk) {
    reftext::ReportFile(kFileName, result);
    return 0;
  }
  std::vector<CMonitorDBItem> items;
  // Starts from the lines the reader itself left out, so the report gives one total for both
  // stages. Blank lines are not counted.
  size_t skipped = file.skippedLines;
  for (const std::string& line : file.lines) {
    if (reftext::Trim(line).empty()) continue;
    CMonitorDBItem item;
    if (ParseLine(line, item)) {
      items.push_back(std::move(item));
    } else {
      ++skipped;
    }
  }
  reftext::ReportFile(kFileName, result, skipped);
  // The old entries now sit in the local vector and die on return. References into the former file
  // list must not be kept across a Load.
  m_fileItems.swap(items);
  return 1;
}

// The index is a position in the list, not a column or a code. It is unsigned, so a negative
// number passed in becomes a huge one and is turned away.
int CMonitorDBItemTable::GetItemAt(size_t index, int flag, uint16_t& code, std::string& name) const {
  const std::vector<CMonitorDBItem>& list = GetItemList(flag);
  if (index >= list.size()) return 0;
  code = list[index].code;
  name = list[index].GetName(CurrentLanguage());
  return 1;
}

std::string CMonitorDBItemTable::GetItemName(uint16_t code) const { return GetItemName(code, CurrentLanguage()); }

std::string CMonitorDBItemTable::GetItemName(uint16_t code, int language) const {
  // Built-in ids end at 218, so 256 divides the lists. A file entry with a lower code is reached
  // by GetItemAt or FindCodeByName, which choose the list by flag.
  const std::vector<CMonitorDBItem>& list = code < 256 ? m_builtInItems : m_fileItems;
  for (const CMonitorDBItem& item : list) {
    if (item.code == code) return item.GetName(language);
  }
  return {};
}

// A name taken from GetItemAt is found again only while the language stays the same. Spaces count:
// the built-in English caption of column 81 is "Premium " with a trailing space. Where two entries
// share a caption, the earlier one wins.
uint16_t CMonitorDBItemTable::FindCodeByName(std::string_view text, int flag) const {
  const int language = CurrentLanguage();
  for (const CMonitorDBItem& item : GetItemList(flag)) {
    if (item.GetName(language) == text) return item.code;
  }
  return 0;
}
