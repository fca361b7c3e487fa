#include "warrant_tab.h"

#include <array>
#include <vector>

#include "archive_writer.h"
#include "civil_days.h"
#include "object_pages.h"

namespace qs {
namespace {

constexpr const char* kSplitter = "CSplitExWnd";

// The base view's block in front of the monitor's record: version 3, no
// layout text, the default view mode, no size ratios, the symbol unlocked.
void WriteViewBlock(ArchiveWriter& ar) {
  ar.Word(3);
  ar.Guid("876E08D7-0565-479E-AD7E-4C85A7A30654");
  ar.String("");
  ar.Word(1);
  ar.Guid("88D78D13-2B3F-40C7-94E6-C46FB38EE766");
  ar.Double(-1.0);
  ar.Double(-1.0);
  ar.Guid("2102A7CF-506C-46F9-AF8D-2F58D9297209");
  ar.Int(0);
}

// The monitor of the warrants: its rows start empty, the warrant list of
// the share fills them.
void WriteMonitorBlock(ArchiveWriter& ar) {
  struct Column {
    std::uint16_t field;
    const char* title;
  };
  const Column columns[] = {{142, "Name"}, {133, "L.Trade"}, {139, "+/- %"}, {129, "Bid"},
                            {130, "Ask"},  {144, "High"},    {145, "Low"},   {147, "Volume"}};
  constexpr std::int32_t kRows = 8;
  constexpr std::int32_t kColumns = static_cast<std::int32_t>(std::size(columns));
  constexpr std::int32_t kHeaderWidth = 56, kColumnWidth = 80, kHeaderHeight = 23, kRowHeight = 20;
  // The grid colours in their order: grid, even rows, header, font, header
  // font, update, update background, up, down, bid/ask up font and
  // background, bid/ask down font and background, lines, X rows, X.
  const std::array<std::uint32_t, 16> colors = {0xA0FFFF, 0xA0FFFF, 0xAFAFAF, 0x000000, 0x000000, 0x0000FF,
                                                0xA0FFFF, 0x000000, 0x000000, 0x0000FF, 0xA0FFFF, 0x0000FF,
                                                0xA0FFFF, 0x808080, 0xA0FFFF, 0};
  WriteViewBlock(ar);
  ar.Int(1664);  // page kind
  ar.Int(2);     // version
  ar.Int(0xFFFFFF);
  ar.Int(0);  // page flag
  ar.Guid("7B9721C7-16EF-4EBB-8BD0-31E2B2EFCF50");
  ar.Int(kColumns);
  for (const Column& c : columns) ar.Word(c.field);
  ar.Int(-1);  // reserved
  ar.Int(kRowHeight);
  ar.Int(kColumns);
  for (const Column& c : columns) ar.String(c.title);
  // Row symbols, the header row's not stored; then per row the high and low
  // limits, the limit value and a reserved word.
  ar.Int(kRows + 1);
  for (int row = 0; row < kRows; ++row) ar.String("");
  ar.Int(kRows + 1);
  for (int row = 0; row <= kRows; ++row) ar.Float(1.0e8f);
  for (int list = 0; list < 2; ++list) {
    ar.Int(kRows + 1);
    for (int row = 0; row <= kRows; ++row) ar.Float(0.0f);
  }
  ar.Int(kRows + 1);
  for (int row = 0; row <= kRows; ++row) ar.Int(0);
  ar.Int(kRows);
  ar.Int(kColumns);
  ar.Float(1.0f);
  ar.Float(1.0f);
  auto widths = [&] {
    ar.Int(kHeaderWidth);
    for (int c = 0; c < kColumns; ++c) ar.Int(kColumnWidth);
  };
  widths();
  ar.Int(kHeaderHeight);
  for (int row = 0; row < kRows; ++row) ar.Int(kRowHeight);
  ar.String("");  // symbol text
  ar.Dword(colors[0]);
  ar.Guid("91201373-36CB-4B0B-9F37-F812FB801EC0");
  ar.Dword(colors[1]);
  for (std::size_t entry = 2; entry < 9; ++entry) ar.Dword(colors[entry]);
  ar.Guid("A42814D4-DBA8-40F1-95C7-C4EE2354AAE3");
  for (std::size_t entry = 9; entry < 13; ++entry) ar.Dword(colors[entry]);
  ar.Guid("1806CE0A-DEAA-4A98-B490-51E10BABF9D5");
  ar.Dword(colors[14]);
  ar.Dword(colors[15]);
  ar.Word(10);  // font size
  widths();     // the grid's own widths
  ar.Int(kHeaderHeight);
  ar.Guid("4CB45A2E-E112-4086-992E-F8824BA99614");
  ar.Int(0);  // no linked view
  ar.Guid("69F0C8EB-6B03-4AC5-AA61-0C5B45A0C9DA");
  ar.Int(5);  // warrant filter
  ar.Guid("32543612-584A-45BB-AC49-AACE61174A4A");
  ar.Dword(colors[13]);
  for (int i = 0; i < 4; ++i) ar.Int(0);
}

void WriteTimeKey(ArchiveWriter& ar, std::int64_t year, unsigned month, unsigned day) {
  for (std::int64_t v : {year, static_cast<std::int64_t>(month), static_cast<std::int64_t>(day), std::int64_t{0},
                         std::int64_t{0}, std::int64_t{0}})
    ar.Int(static_cast<std::int32_t>(v));
}

// A daily chart with no symbol (the layout gives it the share's) and no
// bars, as a new chart page is written.
void WriteChartBlock(ArchiveWriter& ar, std::int64_t now) {
  constexpr int kPanes = 6;
  constexpr std::int16_t kCandles = 44, kEmptyPane = 56;
  ar.Int(1656);  // kind
  ar.Int(8);     // version
  ar.String("");
  ar.Int(1);  // X grid
  ar.Int(0);  // Y grid
  for (std::int16_t v : {23, 1, 2, 19, 1, 2}) ar.Short(v);
  ar.Short(0);
  ar.Word(2);  // daily bars
  ar.Guid("B3D6E7CD-1BB3-4FBB-87CC-41BBFF82BBA7");
  ar.Int(0);
  ar.Int(200000);  // data bars shown, bars on screen: all
  ar.Int(200000);
  ar.Int(5);   // right margin
  ar.Int(-1);  // last visible bar
  ar.Short(3);
  const struct {
    std::int16_t side;
    std::uint32_t color1, color0;
  } series[] = {{11, 0xFF0000, 0x00FF00}, {10, 0xC800C8, 0xC800C8}, {11, 0x003CA0, 0x003CA0}};
  for (const auto& s : series) {
    for (int i = 0; i < 4; ++i) ar.String("");  // three names, the symbol
    ar.Short(1);                                // pen width
    ar.Short(s.side);
    ar.Dword(s.color1);
    ar.Dword(s.color0);
    ar.String("");
  }
  for (int p = 0; p < kPanes; ++p) ar.Int(0);  // series of the panes
  for (int p = 0; p < kPanes; ++p) {
    ar.Double(1.0);
    ar.Int(3);
    ar.Short(p == 0 ? kCandles : kEmptyPane);
  }
  ar.Double(-1.0);
  ar.Int(3);
  ar.Guid("05413EE0-643F-4CF3-8593-92F69A42A70C");
  ar.Double(-1.0);
  ar.Double(-1.0);
  for (int family = 0; family < 3; ++family)
    for (int p = 0; p < kPanes; ++p) ar.Short(0);  // drawing tools
  for (int p = 0; p < kPanes; ++p) ar.Int(0);      // studies
  ar.Int(250);                                     // stored setting
  ar.Int(0);                                       // data table
  ar.Int(0);                                       // auto update
  ar.Word(15);                                     // font size
  ar.Short(0);
  ar.Guid("98FD72C2-F536-4430-B609-B734660E0B21");
  ar.Int(0);  // new-period alarm
  std::int64_t y;
  unsigned m, d;
  CivilFromDays(FloorDiv(now, 86400), y, m, d);
  WriteTimeKey(ar, y - 2, m, 1);
  ar.Int(0);    // series with bars
  ar.Short(1);  // colour scheme
  ar.Int(300);  // bars to request
  ar.Int(1);    // history request
  ar.Int(0);    // manual pane layout
  for (int p = 0; p < kPanes; ++p)
    for (int i = 0; i < 4; ++i) ar.Int(0);
  ar.Guid("8C1C7908-9872-400C-9B52-BC5E1CD8F777");
  ar.Int(0);  // comments
}

void Splitter(ArchiveWriter& ar, int rows, int columns) {
  ar.String(kSplitter);
  ar.Int(rows);
  ar.Int(columns);
}

void PaneSize(ArchiveWriter& ar, int height, int width) {
  ar.Int(height);
  ar.Int(width);
}

}  // namespace

std::string WarrantLayoutShare(const Market& market) {
  for (const Instrument& inst : market.instruments()) {
    const SymbolSeed& s = inst.seed();
    if (s.market != "HKSE" || s.type != 'S') continue;
    const auto list = s.numbered.find(330);
    if (list == s.numbered.end() || list->second.empty()) continue;
    bool all = true;
    std::size_t start = 0;
    while (all && start <= list->second.size()) {
      std::size_t comma = list->second.find(',', start);
      if (comma == std::string::npos) comma = list->second.size();
      const Instrument* warrant = market.FindCode(list->second.substr(start, comma - start));
      all = warrant != nullptr && warrant->seed().type == 'W';
      start = comma + 1;
    }
    if (all) return s.code;
  }
  return {};
}

std::string MakeWarrantTab(const Market& market, std::int64_t now) {
  const std::string share = WarrantLayoutShare(market);
  if (share.empty()) return {};
  ArchiveWriter ar;
  Splitter(ar, 1, 1);
  Splitter(ar, 2, 1);
  Splitter(ar, 1, 2);
  ar.String("CCorvantiViewFullpage");
  WriteWarrantPageBlock(ar, share);
  PaneSize(ar, 380, 560);
  Splitter(ar, 1, 1);
  ar.String("CCorvantiViewChart");
  WriteChartBlock(ar, now);
  PaneSize(ar, 380, 460);   // the chart in its splitter
  PaneSize(ar, 380, 460);   // that splitter beside the page
  PaneSize(ar, 380, 1020);  // the top row
  ar.String("CCorvantiViewMonitor");
  WriteMonitorBlock(ar);
  PaneSize(ar, 260, 1020);
  PaneSize(ar, 640, 1020);  // the whole tree in the root
  return ar.Take();
}

}  // namespace qs
