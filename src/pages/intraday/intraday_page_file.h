// The intraday page's own part of workspaces and "*.ind" page files, and the
// two plain-text tables the page puts on the clipboard.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "history/ticks/tick_record.h"

class CArchive;
class CTickList;
class CTransactionList;

// What the page part holds. Reading fills only what the file carries; the
// flags say which optional sections were there.
struct CIntraPageFile {
  static constexpr int32_t kKind = 1671;
  static constexpr int32_t kVersion = 2;
  // A width array longer than this is not a page of ours.
  static constexpr uint32_t kMaxWidths = 64;
  static constexpr int kModes = 5;

  std::vector<uint16_t> widths614;
  std::vector<uint16_t> widths611;
  std::vector<uint16_t> widths616;
  std::vector<uint16_t> widths619;
  std::string symbol;
  std::string tickSize;
  // Oldest first.
  std::vector<CTickRecord> ticks;
  int32_t displayMode = 0;

  int32_t version = kVersion;
  bool hasListWidths = false;  // 614, 611 and 616 were read
  bool hasModeSection = false;
  bool modeValid = false;  // the display mode read lies in 0-4

  // The widths of the volume-by-time list when the file has none.
  static std::vector<uint16_t> DefaultBucketWidths() { return {110, 120, 120, 120, 30}; }

  // Writes kind, version and every section. `ticks` (oldest first) may be
  // null: no transactions.
  void Write(CArchive& ar, const CTickList* source) const;
  // Reads the part. False, with nothing read past the version, when the kind
  // is not the intraday page's; damaged data throws CArchiveException.
  bool Read(CArchive& ar);
};

// The current widths put into a saved array: the first `count` entries are
// replaced (or added), any further ones kept.
void PutWidths(std::vector<uint16_t>& array, const std::vector<int>& current);

// A line of `width` blanks and CR LF with each text laid in at its column; a
// text runs on until the next one covers it but never past the line's end.
std::string LayLine(size_t width, std::initializer_list<std::pair<size_t, std::string>> texts);

// Clipboard text of the transactions: a 50-character header line, one line
// per transaction from the newest (time at 0, volume at 15, price at 30,
// type at 45), two blank lines and the summary cut to 83 characters. Each
// line is 50 characters and CR LF; a text never runs past its line's end.
std::string BuildTickClipboardText(const CTickList* source, const std::string& summary);
// Clipboard text of the volume-at-price table: a header and one line per row
// with columns 0-4 at 0, 12, 24, 36 and 48, each line 60 characters and
// CR LF. Empty when the table has no rows.
std::string BuildPriceClipboardText(const CTransactionList& table);

// Pages of a printed list: a line is the printer font's height and leading;
// a page holds the page height in lines less ten (at least one line).
struct CIntraPrintLayout {
  int lineHeight = 1;
  int linesPerPage = 1;
  int pages = 0;
  static CIntraPrintLayout Make(int pageHeight, int lineHeight, int items);
  // The tick source index (oldest first) printed on row `row` of page
  // `page` (1-based), newest first; -1 when the row stays empty.
  int TickIndex(int tickCount, int page, int row) const;
  // The list item printed on row `row` of page `page`; -1 past the end.
  int ItemIndex(int itemCount, int page, int row) const;
};
