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

class ArchiveWriter;

inline constexpr const char* kWarrantTabName = "Warrant.tab";

// Every object page by its served name ("corvanti32\hkquote.fpg").
std::map<std::string, std::string> MakeObjectPages(const Market& market);

// The full page of the warrant layout as the full-page view's block of a tab
// file: the body version, then the object page body. It keeps the name
// "Warrant.tab", under which a share's own page never replaces it; its entry
// starts on `share`.
void WriteWarrantPageBlock(ArchiveWriter& ar, const std::string& share);

}  // namespace qs
