// The full pages the server serves in the binary object form: the page kind
// 12040 and the body version, seven header lines, the base view block, the
// page's colours, sizes and zoom, then the English and the Chinese layout
// as object lists in the class library's archive encoding (a count, then
// each object behind its class tag: 0xFFFF, schema, name on a class's first
// use, 0x8000 | its index after). Each layout object is its rectangle,
// shape, colours, font, name, label, text, border and hidden flag, then its
// kind's own fields.
#pragma once

#include <map>
#include <string>

#include "market.h"

namespace qs {

// Every object page by its served name ("corvanti32\hkquote.fpg").
std::map<std::string, std::string> MakeObjectPages(const Market& market);

}  // namespace qs
