// The full pages the server serves: text pages of the network's two forms
// (one layout for every language, "!@#$&*FullPage", and an English and a
// Chinese layout, "!@#$^*FullPage"), made from the seed's instruments and
// served as "corvanti32\<name>" with their revisions in "UpdatePagelist.txt".
//
// A page is a character screen: a header line (screen mode 8, background
// colour code, rows, columns), the records 88/1088 (market, description) and
// 99/1099 (revision at a fixed column, title), then one record per gadget:
//   text    2 row col width fg bg <label: the line's last `width` characters>
//   symbol  0 row col width fg bg hide input name mask action master 0 0 0 0
//   item    1 row col width fg bg justify kind number upfg upbg symbol 0 0 0 0
// Items show the field `number` (kind 0: a quote field id) of the symbol
// entry whose name they give.
#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "market.h"

namespace qs {

// Every page by its served name ("corvanti32\overview.fpg"), the tab file
// of the warrant layout ("corvanti32\Warrant.tab", warrant_tab.h) for the
// exchange clock's `now`, and "UpdatePagelist.txt" listing each of them with
// its revision.
std::map<std::string, std::string> MakeFullPages(const Market& market, std::int64_t now);

}  // namespace qs
