// The minder page's hit list as a text file, and its print plan.
#pragma once

#include <string>
#include <vector>

namespace minder {

// The file's bytes: every line in list order (newest first), each ending
// with CR LF.
std::string HitListBytes(const std::vector<std::string>& lines);

// Writes the file atomically (the old file stays whole on failure); false
// with the reason in `error`.
bool SaveHitList(const std::string& path, const std::vector<std::string>& lines, std::string* error);

// One printed page: the grid lines (rows with a symbol, by their index in
// the list of such rows) and the hit-list lines it holds.
struct CPrintPage {
  int firstGridLine = 0;
  int gridLines = 0;
  int firstHitLine = 0;
  int hitLines = 0;
};

// Lines of a page as the printer's page height allows: the page height over
// the line height, less 10 for the header and the captions; at least 6, so
// that every page prints at least one line.
int LinesPerPage(int pageHeight, int lineHeight);

// Splits the grid lines and then the hit-list lines over pages of
// `linesPerPage - 5` printed lines (at least 1); the rule before the hit
// list takes a line of its own. Always one page at least.
std::vector<CPrintPage> PlanPrint(int gridLines, int hitLines, int linesPerPage);

}  // namespace minder
