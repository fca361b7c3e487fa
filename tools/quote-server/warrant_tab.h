// "Warrant.tab", the tab file of the ready-made warrant layout: one splitter
// tree in the class library's archive form, as the terminal writes a tab of
// its workspace. The root holds a splitter of two rows: on top a splitter of
// two columns, the full page of a share beside a splitter holding a chart;
// below it a monitor page. The terminal links the three, so the share's
// warrant list fills the monitor and its history the chart.
//
// A splitter is its class name "CSplitExWnd", its rows and columns, then per
// pane (rows outer) a nested splitter or a view's class name and block, each
// followed by the pane's row height and column width. The views' blocks:
//   full page  the body version, then the object page body (object_pages.h)
//   monitor    the base view block, then the monitor page record (page kind
//              1664, version 2): columns, rows, limits, sizes, colours and
//              its tagged sections
//   chart      the chart record (kind 1656, version 8) up to its comment
//              count, without bars: the later sections are optional
#pragma once

#include <cstdint>
#include <string>

#include "market.h"

namespace qs {

// The share of the layout: the first Hong Kong share whose warrant list
// (field 330) names only warrants the market holds; empty when none does.
std::string WarrantLayoutShare(const Market& market);

// The file, for the exchange clock's `now` (the chart asks from two years
// before its date); empty when the market has no such share.
std::string MakeWarrantTab(const Market& market, std::int64_t now);

}  // namespace qs
