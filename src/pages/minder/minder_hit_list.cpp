/*
 * Turns the hit lines into CR LF text for an atomic file write, and splits grid and hit lines over
 * printed pages by counting alone, with no drawing.
 */
#include "pages/minder/minder_hit_list.h"

#include <algorithm>

#include "platform/files.h"

namespace minder {

std::string HitListBytes(const std::vector<std::string>& lines) {
  std::string bytes;
  for (const std::string& line : lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

bool SaveHitList(const std::string& path, const std::vector<std::string>& lines, std::string* error) {
  if (path.empty()) {
    if (error) *error = "no file name";
    return false;
  }
  return AtomicWriteFile(path, HitListBytes(lines), error);
}

int LinesPerPage(int pageHeight, int lineHeight) {
  // Guards the division; 6 lines less the 5 that PlanPrint takes off still leaves room for 1.
  if (lineHeight <= 0) return 6;
  return std::max(6, pageHeight / lineHeight - 10);
}

std::vector<CPrintPage> PlanPrint(int gridLines, int hitLines, int linesPerPage) {
  const int room = std::max(1, linesPerPage - 5);
  gridLines = std::max(0, gridLines);
  hitLines = std::max(0, hitLines);
  std::vector<CPrintPage> pages;
  int grid = 0;
  int hit = 0;
  bool ruled = hitLines == 0;
  do {
    CPrintPage page;
    page.firstGridLine = grid;
    page.firstHitLine = hit;
    int left = room;
    const int g = std::min(left, gridLines - grid);
    page.gridLines = g;
    grid += g;
    left -= g;
    // The rule needs a free line, so a grid that exactly fills its page pushes it to the next.
    // With 20 grid lines, 10 hits and room for 15, the pages hold 15 grid; 5 grid, rule, 9 hits; 1
    // hit.
    if (grid == gridLines && left > 0 && !ruled) {
      ruled = true;
      --left;
    }
    if (ruled) {
      const int h = std::min(left, hitLines - hit);
      page.hitLines = h;
      hit += h;
    }
    pages.push_back(page);
  } while (grid < gridLines || hit < hitLines);
  return pages;
}

}  // namespace minder
