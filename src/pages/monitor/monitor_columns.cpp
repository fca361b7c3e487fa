/*
 * Converts between position codes, catalogue positions and field ids, finds column titles, makes
 * sort keys, and reads and writes the column template. A title lookup goes from a field id through
 * ColumnPositionOf to a catalogue position and on to FixedColumnTitle, while ids from 256 on are
 * searched in the field table. The catalogue keeps an entry for hidden positions too, because an
 * entry's index is its position, and 128 plus that index is the code MapColumnCode takes. Reading
 * and writing a template must agree on how code and width share one number.
 */
#include "pages/monitor/monitor_columns.h"

#include <climits>

#include "platform/files.h"
#include "platform/format.h"
#include "platform/profile.h"
#include "platform/trim.h"
#include "store/fields/field_names.h"

namespace {

constexpr const char* kSection = "Column";
// These bounds also index kHiddenTitles (position minus 59), so they and the table's 17 entries
// have to change together.
constexpr int kFirstHiddenPosition = 59;
constexpr int kLastHiddenPosition = 75;
constexpr int kMarketPosition = 8;

struct HiddenTitle {
  const char* english;
  const char* traditional;  // Big5
  const char* simplified;   // GB
};

// Positions 59..75 carry no field of the built-in field list (the chooser
// never offers them), so their titles live here.
const HiddenTitle kHiddenTitles[] = {
    {"", "\xB6\x52\xBD\x4C\xB2\xBC\xB6\x71", "\xC2\xF2\xC5\xCC\xC6\xB1\xC1\xBF"},            // 59
    {"AO Ask Vol", "\xBD\xE6\xBD\x4C\xB2\xBC\xB6\x71", "\xC2\xF4\xC5\xCC\xC6\xB1\xC1\xBF"},  // 60
    {"A Bid Size", "A Bid Size", "A Bid Size"},                                              // 61
    {"A Bid Size 2", "A Bid Size 2", "A Bid Size 2"},                                        // 62
    {"A Bid Size 3", "A Bid Size 3", "A Bid Size 3"},                                        // 63
    {"E Bid Size", "E Bid Size", "E Bid Size"},                                              // 64
    {"E Bid Size 2", "E Bid Size 2", "E Bid Size 2"},                                        // 65
    {"E Bid Size 3", "E Bid Size 3", "E Bid Size 3"},                                        // 66
    {"A Ask Size ", "A Ask Size", "A Ask Size"},                                             // 67
    {"A Ask Size 2", "A Ask Size 2", "A Ask Size 2"},                                        // 68
    {"A Ask Size 3", "A Ask Size 3", "A Ask Size 3"},                                        // 69
    {"E Ask Size", "E Ask Size", "E Ask Size"},                                              // 70
    {"E Ask Size 2", "E Ask Size 2", "E Ask Size 2"},                                        // 71
    {"E Ask Size 3", "E Ask Size 3", "E Ask Size 3"},                                        // 72
    {"Level", "\xA4\xF4\xA5\xAD", "\xCB\xAE\xC6\xBD"},                                       // 73
    {"Indication", "\xAB\xFC\xA5\xDC\xBE\xB9", "\xD6\xB8\xCA\xBE\xC6\xF7"},                  // 74
    {"Future Month", "\xB4\xC1\xB3\x66\xA4\xEB", "\xC6\xDA\xBB\xF5\xD4\xC2"},                // 75
};

// The built-in names when the page was given no field table.
const CMonitorDBItemTable& FallbackTable() {
  // Built on the first call and kept for the rest of the run, so references to it and its items
  // stay valid.
  static const CMonitorDBItemTable table;
  return table;
}

const CMonitorDBItemTable& TableOr(const CMonitorDBItemTable* fields) { return fields ? *fields : FallbackTable(); }

// The C library's decimal conversion: leading blanks, a sign, digits; no
// number gives 0. Values beyond 64 bits saturate.
long long LeadingInteger(std::string_view text) {
  text = TrimLeft(text);
  bool negative = false;
  if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  long long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // Tested before multiplying: up to this limit value * 10 + 9 still fits. Saturated negative
    // input gives -LLONG_MAX, so the negation cannot overflow either.
    if (value > (LLONG_MAX - 9) / 10) {
      value = LLONG_MAX;
      break;
    }
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

}  // namespace

uint16_t MapColumnCode(uint16_t code, const CMonitorDBItemTable* fields) {
  if (code < 134) return code;
  // 204 and 212..215 must be caught here. Further down, 204 would turn into 211, and 212..215
  // would be taken for server-defined codes and give 0.
  if (code <= 168 || code == 204 || (code >= 212 && code <= 215))
    return static_cast<uint16_t>(ColumnIndexToFieldId(code - 128));
  // 169..186 become 191..208.
  if (code <= 186) return static_cast<uint16_t>(code + 22);
  if (code <= 203) return code;
  // Just 205..211 get this far and become 212..218. ColumnPositionOf undoes this shift and the one
  // by 22.
  if (code <= 211) return static_cast<uint16_t>(code + 7);
  // Server-defined fields: a code past the end of the list names nothing.
  if (!fields) return 0;
  const auto& list = fields->GetItemList(1);
  const size_t index = static_cast<size_t>(code - kFirstServerPositionCode);
  return index < list.size() ? list[index].code : 0;
}

uint16_t ColumnPositionOf(uint16_t fieldId) {
  if (fieldId >= 191 && fieldId <= 208) return static_cast<uint16_t>(fieldId - 22);
  if (fieldId >= 212 && fieldId <= 218) return static_cast<uint16_t>(fieldId - 7);
  // Field ids and position codes overlap as numbers: field 134 has position code 154, while field
  // 154 has position code 146. Converting a value twice therefore gives another column. Fields not
  // listed, such as 133, are their own position code.
  static constexpr std::pair<uint16_t, uint16_t> kTable[] = {
      {134, 154}, {135, 155}, {136, 156}, {137, 157}, {139, 134}, {140, 135}, {141, 136}, {142, 137}, {144, 138},
      {145, 139}, {146, 140}, {147, 141}, {148, 142}, {151, 143}, {152, 144}, {153, 145}, {154, 146}, {155, 147},
      {156, 148}, {157, 149}, {158, 150}, {159, 151}, {160, 152}, {161, 153}, {164, 163}, {165, 164}, {166, 165},
      {167, 166}, {168, 167}, {170, 158}, {171, 159}, {172, 160}, {173, 161}, {174, 162}, {175, 203}, {177, 212},
      {180, 213}, {181, 214}, {183, 215}, {190, 168}, {210, 204}};
  for (const auto& [field, position] : kTable) {
    if (field == fieldId) return position;
  }
  return fieldId;
}

std::string MonitorSortKey(uint16_t fieldId, std::string_view cellText) {
  const std::string text(Trim(cellText));
  // A lone letter has no number in front of it, so it is kept as it is instead of being read as a
  // suffix.
  if (text.size() <= 1) return text;
  const char last = text.back();
  if (fieldId == 264 || fieldId == 265) {
    // A scale of 0 marks text without a unit, which is returned unchanged. "1.5M" gets the scale
    // 1000000 and becomes "1500000", so it sorts above "900K", which becomes "900000".
    const double scale = last == 'K' || last == 'k' ? 1000.0 : last == 'M' || last == 'm' ? 1000000.0 : 0.0;
    return scale > 0.0 ? FormatDouble("%.0f", AtofC(text) * scale) : text;
  }
  if ((fieldId == 133 || fieldId == 154) && (last == 'A' || last == 'a' || last == 'B'))
    return text.substr(0, text.size() - 1);
  return text;
}

std::string FixedColumnTitle(int position, int language) {
  if (position < 0 || position >= kMonitorFixedColumns) return {};
  // Hidden positions are answered first, since the search below goes by field id and they have no
  // field in the built-in list.
  if (position >= kFirstHiddenPosition && position <= kLastHiddenPosition) {
    const HiddenTitle& t = kHiddenTitles[position - kFirstHiddenPosition];
    return language == 2 ? t.traditional : language == 3 ? t.simplified : t.english;
  }
  const int fieldId = ColumnIndexToFieldId(position);
  for (const CMonitorDBItem& item : FallbackTable().GetItemList(0)) {
    if (item.code == fieldId) return item.GetName(language);
  }
  return {};
}

std::string GetColumnTitle(uint16_t fieldId, const CMonitorDBItemTable* fields, int language) {
  if (fieldId >= 256) {
    for (const CMonitorDBItem& item : TableOr(fields).GetItemList(1)) {
      if (item.code == fieldId) return item.GetName(language);
    }
    return {};
  }
  // Field 213 has position code 206, so it takes the title of position 78. A field below 128 gives
  // a negative position and so an empty title.
  return FixedColumnTitle(ColumnPositionOf(fieldId) - 128, language);
}

std::vector<std::string> BuildColumnCatalogue(const CMonitorDBItemTable* fields, int language) {
  std::vector<std::string> catalogue;
  catalogue.reserve(kMonitorFixedColumns);
  // Each position gets an entry, even one with an empty title. Skipping one would shift the
  // server-defined fields away from position 88, which code 216 refers to.
  for (int p = 0; p < kMonitorFixedColumns; ++p) catalogue.push_back(FixedColumnTitle(p, language));
  if (fields) {
    for (const CMonitorDBItem& item : fields->GetItemList(1)) catalogue.push_back(item.GetName(language));
  }
  return catalogue;
}

bool IsOfferedColumnPosition(int position) {
  // There is no upper bound, because server-defined fields from 88 on are offered too; the caller
  // keeps the position inside its catalogue.
  return position >= 0 && position != kMarketPosition &&
         (position < kFirstHiddenPosition || position > kLastHiddenPosition);
}

std::vector<std::string> OfferedColumns(const std::vector<std::string>& catalogue) {
  std::vector<std::string> offered;
  for (size_t p = 0; p < catalogue.size(); ++p) {
    // Indexes in the result are no longer catalogue positions: position 9 lands at index 8, and
    // position 76 at index 58.
    if (IsOfferedColumnPosition(static_cast<int>(p))) offered.push_back(catalogue[p]);
  }
  return offered;
}

const std::vector<int>& DefaultColumnPositions() {
  // These are positions, not codes: 5 stands for position code 133, which MapColumnCode returns as
  // field 133. The order is the order of the columns.
  static const std::vector<int> positions = {9, 25, 5, 1, 2, 18, 10, 11, 17, 13, 14, 6};
  return positions;
}

std::filesystem::path ColumnTemplatePath(const std::filesystem::path& workspaceFolder) {
  return workspaceFolder / kColumnTemplateFileName;
}

std::filesystem::path ColumnTemplatePath() { return ColumnTemplatePath(GetProgramFolder()); }

std::optional<MonitorColumnTemplate> ReadColumnTemplate(const std::filesystem::path& file) {
  CProfileFile profile;
  if (!profile.Load(file)) return std::nullopt;
  const long long count = LeadingInteger(profile.GetString(kSection, "count", ""));
  if (count <= 0) return std::nullopt;
  // The cut to 70 is made in 64 bits, before narrowing, so a huge count cannot wrap to a small or
  // negative int.
  const int columns = static_cast<int>(std::min<long long>(count, kMaxTemplateColumns));
  MonitorColumnTemplate result;
  result.column0Width = static_cast<int32_t>(LeadingInteger(profile.GetString(kSection, "column0", "")));
  for (int n = 1; n <= columns; ++n) {
    const long long value = LeadingInteger(profile.GetString(kSection, FormatC("column%d", n), ""));
    // Keeping the low 32 bits undoes the signed printing, and the unsigned shift keeps the width
    // positive. -1673527163 becomes 2621440133, which is width 40000 and code 133.
    const auto bits = static_cast<uint32_t>(value);
    result.columns.push_back({static_cast<uint16_t>(bits & 0xFFFF), static_cast<int32_t>(bits >> 16)});
  }
  return result;
}

bool WriteColumnTemplate(const std::filesystem::path& file, const MonitorColumnTemplate& columns, std::string* error) {
  CProfileFile profile;
  // The existing file is loaded first because Save writes out this profile; starting from an empty
  // one would lose the other lines.
  if (!profile.Load(file)) {
    if (error) *error = "the old template could not be read";
    return false;
  }
  profile.SetString(kSection, "count", FormatC("%d", static_cast<int>(columns.columns.size())));
  profile.SetString(kSection, "column0", FormatC("%d", columns.column0Width));
  int n = 1;
  for (const MonitorColumnTemplate::Column& c : columns.columns) {
    // Width in the high half, code in the low half, printed signed: widths
    // of 32768 and more come out negative, as the file has always had them.
    const uint32_t bits = ((static_cast<uint32_t>(c.width) & 0xFFFF) << 16) | c.code;
    // Numbering starts at 1 because "column0" holds the row-header width. Going through int32_t
    // gives the same negative text where long has 64 bits: width 40000 with code 133 is written as
    // -1673527163.
    profile.SetString(kSection, FormatC("column%d", n++),
                      FormatC("%ld", static_cast<long>(static_cast<int32_t>(bits))));
  }
  return profile.Save(error);
}
