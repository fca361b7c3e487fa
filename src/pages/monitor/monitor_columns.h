// Column codes of the monitor pages, the column catalogue a user picks a
// column's field from, and the column template "default.mtp".
//
// A column code is a 16-bit quote field id: below 256 a fixed field titled
// by the 88 fixed catalogue entries, 256 and above a server-defined field of
// the field table (CMonitorDBItemTable). A position code is 128 plus a
// catalogue position; positions 88 on are the server-defined fields in the
// table's order.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class CMonitorDBItemTable;

inline constexpr int kMonitorFixedColumns = 88;
inline constexpr uint16_t kFirstServerPositionCode = 216;

// Position code -> field id. A code past the end of the server-defined
// fields (or without a field table) gives 0.
uint16_t MapColumnCode(uint16_t code, const CMonitorDBItemTable* fields);
// Field id -> position code (for titles).
uint16_t ColumnPositionOf(uint16_t fieldId);

// The fixed title of catalogue position 0..87 in the interface language
// (2 Traditional, 3 Simplified, else English); "" outside.
std::string FixedColumnTitle(int position, int language);
// A column's title: for a field below 256 the fixed title of its position
// ("" when that is no fixed position, as for fields below 128); for 256 and
// above the field table's name ("" when unknown).
std::string GetColumnTitle(uint16_t fieldId, const CMonitorDBItemTable* fields, int language);
// The whole catalogue: the 88 fixed titles, then the server-defined fields.
std::vector<std::string> BuildColumnCatalogue(const CMonitorDBItemTable* fields, int language);
// What the column chooser offers: without "Market" (8) and the hidden
// positions 59..75.
std::vector<std::string> OfferedColumns(const std::vector<std::string>& catalogue);
// Whether the chooser offers catalogue position `position`.
bool IsOfferedColumnPosition(int position);

// The twelve columns of a new page without a template, as catalogue
// positions: Name, Time, L.Trade, Bid, Ask, O.Price, High, Low, P.Close,
// Volume, T'over, +/- %.
const std::vector<int>& DefaultColumnPositions();

// The key a cell sorts by, from its shown text (trimmed): volume texts of
// fields 264 and 265 ending in K or M count in units (2K sorts as 2000), a
// trade-side letter A or B after a last-trade (133) or opening (154) price
// is dropped; every other text sorts as it shows.
std::string MonitorSortKey(uint16_t fieldId, std::string_view cellText);

// ---- the column template ---------------------------------------------------

inline constexpr const char* kColumnTemplateFileName = "default.mtp";
// A page has saved widths for columns 0..70: a longer template is cut.
inline constexpr int kMaxTemplateColumns = 70;

struct MonitorColumnTemplate {
  struct Column {
    uint16_t code = 0;
    int32_t width = 0;  // 0..65535
    friend bool operator==(const Column&, const Column&) = default;
  };
  int32_t column0Width = 0;  // the row-header column
  std::vector<Column> columns;
  friend bool operator==(const MonitorColumnTemplate&, const MonitorColumnTemplate&) = default;
};

// "default.mtp" in the workspace folder (the program folder, where the
// workspaces are).
std::filesystem::path ColumnTemplatePath();
std::filesystem::path ColumnTemplatePath(const std::filesystem::path& workspaceFolder);
// Section "Column": "count", "column0" and "column1".."column<count>", each
// (width << 16) | code. nullopt when the file, the count or a positive
// count is missing; a count above 70 is cut to 70; missing column keys read
// as code 0, width 0.
std::optional<MonitorColumnTemplate> ReadColumnTemplate(const std::filesystem::path& file);
// Writes the keys (other lines and longer old lists stay); atomic. False
// with `error` when the file could not be written.
bool WriteColumnTemplate(const std::filesystem::path& file, const MonitorColumnTemplate& columns,
                         std::string* error = nullptr);
