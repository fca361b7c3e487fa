// The monitor page's record in workspaces and "*.mon" files, after the base
// view's own block: its columns, rows, limits, sizes, colours, linked view,
// warrant filter and event tracker. Blocks added after the first layout
// carry a 16-byte tag of their own and may be absent.
//
// Pages are shared between users, so the record is untrusted: every count
// is bounded by the bytes left, and a record declaring more than 70 data
// columns or 9999 rows is refused (CArchiveException) before anything
// reaches the page.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pages/monitor/event_tracker.h"
#include "platform/archive.h"
#include "settings/grid_color_set.h"

namespace monitor_file {

extern const CGuid kColumnsTag;
extern const CGuid kEvenRowsTag;
extern const CGuid kBidAskTag;
extern const CGuid kRowGroupsTag;
extern const CGuid kLinkedViewTag;
extern const CGuid kWarrantFilterTag;
extern const CGuid kGridLinesTag;
extern const CGuid kEventTrackerTag;

inline constexpr int32_t kPageKind = 1664;
inline constexpr int32_t kVersion = 2;
inline constexpr int32_t kMaxColumns = 70;
inline constexpr int32_t kMaxRows = 9999;
// Longest text of the record (titles, symbols, keys, event texts).
inline constexpr size_t kMaxText = 4096;

}  // namespace monitor_file

struct CMonitorPageRecord {
  int32_t version = monitor_file::kVersion;
  int32_t viewColor = 0x00FFFFFF;  // carried for other readers; the page does not use it
  int32_t pageFlag = 0;
  std::vector<uint16_t> columnFields;
  int32_t layoutReserved = -1;
  int32_t rowHeight = 20;
  std::vector<std::string> columnTitles;
  // Entry 0 belongs to the header row and is not stored.
  std::vector<std::string> rowSymbols;
  std::vector<float> highLimits;
  std::vector<float> lowLimits;
  std::vector<float> limitValues;
  std::vector<int32_t> rowReserved;
  int32_t rowCount = 0;
  int32_t columnCount = 0;
  float scaleX = 1.0f;
  float scaleY = 1.0f;
  // Entries 0..columnCount and 0..rowCount.
  std::vector<int32_t> savedColumnWidths;
  std::vector<int32_t> savedRowHeights;
  std::string symbolText;
  GridColorSet colors;
  uint16_t fontSize = 10;
  // The grid's widths of columns 0..columnCount and its header height, as
  // stored (readers take the saved tables instead).
  std::vector<int32_t> currentWidths;
  int32_t headerHeight = 0;
  bool hasLinkedView = false;
  std::string linkedViewKey;
  bool hasWarrantFilter = false;
  int32_t warrantFilter = 5;
  // The tracker block: written when the page has a tracker; read back a
  // tracker exists only when it holds definitions.
  bool hasTracker = false;
  bool trackerPopup = true;
  std::vector<CTrackerEvent> events;
};

void WriteMonitorPageRecord(CArchive& ar, const CMonitorPageRecord& record);
// Reads a record into `record`, whose colours are the page's construction
// colours (blocks absent from the file keep them). False when the record is
// not a monitor page's (only its kind and version were read). Throws
// CArchiveException on a truncated or hostile record.
bool ReadMonitorPageRecord(CArchive& ar, CMonitorPageRecord& record);
