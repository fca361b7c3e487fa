// The intraday detail sheet of a page that shows one (the monitor page's
// current row, the full page's symbol): shared by those pages' install steps.
#pragma once

#include <cstdint>

class CCorvantiView;
class CMonitorDetailTicks;
class CProgramFrameRef;
class IIntraSheetHost;

// The tags a view's intraday loader asks under: the per-tick history and
// its recorder, the live transaction ticker, the queue fields.
struct CDetailSheetTags {
  uint16_t history = 0;
  uint16_t ticker = 0;
  uint16_t queue = 0;
};
// A view's intraday loader reaches its sheet (made beside the view on first
// use, asking `sheets`), the view's data client and `frame`'s receiving
// display; both outlive it.
void WireDetailSheet(CCorvantiView& view, CMonitorDetailTicks& detail, const CDetailSheetTags& tags,
                     IIntraSheetHost& sheets, const CProgramFrameRef& frame);
