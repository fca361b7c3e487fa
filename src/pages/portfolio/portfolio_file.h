// The portfolio page's own stored form (page files ".pfl" and workspaces):
// the holdings, their remarks and names behind section tags, and the grid's
// font size and row heights. It does not begin with the base view's block.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "pages/portfolio/portfolio_holding.h"

class CArchive;

struct CPortfolioFileView {
  int16_t fontSize = 10;
  int32_t rowCount = 0;
  int32_t colCount = 0;
  std::vector<int32_t> rowHeights;  // rows 0 to rowCount
  std::vector<int32_t> colWidths;   // columns 0 to colCount
};

struct CPortfolioFileData {
  CPortfolioHoldings holdings;
  // Present only when the file held the view section.
  std::optional<CPortfolioFileView> view;
};

// Smallest stored holding: empty texts, the integers, the doubles and the word.
constexpr size_t kPortfolioMinRecordBytes = 1 + 4 + 4 + 11 * 8 + 4 + 2 * 8 + 2 + 2 * 8 + 1 + 1 + 4;
constexpr size_t kPortfolioMaxText = 65535;

void WritePortfolio(CArchive& ar, const CPortfolioHoldings& holdings, const CPortfolioFileView& view);
// Reads everything before anything is handed back: a file that ends inside
// a holding or a present section, or whose counts exceed the bytes left,
// throws CArchiveException.
CPortfolioFileData ReadPortfolio(CArchive& ar);
