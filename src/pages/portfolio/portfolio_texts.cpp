/*
 * Makes the texts the portfolio page shows or exports: captions, cells, status and totals lines,
 * messages and CSV. Wording is fetched through PortfolioText, which registers the strings before
 * it looks one up, so callers need no set-up call. Table texts with placeholders are filled by
 * replacing the placeholder and are not used as printf formats; Printf gets literal formats only.
 * The figures come from the holdings as they stand, so RecalcHolding must have run before.
 */
#include "pages/portfolio/portfolio_texts.h"

#include <cmath>
#include <cstdio>

#include "platform/format.h"
#include "platform/strings.h"
#include "shell/view/quantity_text.h"

void RegisterPortfolioStrings() {
  // The initialiser of a local static runs once, even with several threads, so calling this before
  // each lookup is cheap.
  static const bool done = [] {
    static const CResString texts[] = {
        {kIdsPortfolioCaptions,
         "Symbol,Name,Trade,Size,Open Trade,Target($),Target Price,Now,Cost,Mkt Value,Profit,Profit %,Remark,", nullptr,
         nullptr},
        {kIdsBuy, "Buy", "\xB6\x52", "\xC2\xF2"},
        {kIdsSell, "Sell", "\xBD\xE6", "\xC2\xF4"},
        {kIdsTotalTradeProfit, "Total Trade Profit($): %.3f", nullptr, nullptr},
        {kIdsTotalCost, "Total Cost", nullptr, nullptr},
        {kIdsTotalMarketValue, "Total Market Value", nullptr, nullptr},
        {kIdsTotalProfit, "Total Profit", nullptr, nullptr},
        {kIdsTotalProfitRatio, "Total Profit Ratio", nullptr, nullptr},
        {kIdsAddTrade, "Add Trade", nullptr, nullptr},
        {kIdsModifyTrade, "Modify Trade", nullptr, nullptr},
        {kIdsRemoveTrade, "Remove trade %s at row %d?", nullptr, nullptr},
    };
    RegisterStrings(texts);
    // Shared with other pages: only when nobody gave them yet.
    static const CResString shared[] = {
        {kIdsItemNotYours, "Item %s is not available to you.", nullptr, nullptr},
        {kIdsItemNotFound, "Item %s is not found.", nullptr, nullptr},
        {kIdsItemNotAvailable, "Item %s is not available.", nullptr, nullptr},
    };
    RegisterMissingStrings(shared);
    return true;
  }();
  (void)done;
}

std::string PortfolioText(int id) {
  RegisterPortfolioStrings();
  return LoadResString(id);
}

std::vector<std::string> PortfolioCaptions() {
  const std::string text = PortfolioText(kIdsPortfolioCaptions);
  std::vector<std::string> captions;
  size_t from = 0;
  // Counts columns, not commas, so the result has exactly kPortfolioColumns entries. The comma
  // that ends the table text adds no extra caption.
  while (captions.size() < kPortfolioColumns) {
    const size_t comma = text.find(',', from);
    if (comma == std::string::npos) {
      captions.push_back(from < text.size() ? text.substr(from) : std::string());
      // Puts the start at the end of the text, so columns still without a caption get an empty
      // one.
      from = text.size();
    } else {
      captions.push_back(text.substr(from, comma - from));
      from = comma + 1;
    }
  }
  return captions;
}

namespace {

std::string Printf(const char* format, double value) {
  // Large enough for the longest case: the greatest double in "%.3f" takes 313 characters, or 314
  // with a minus sign.
  char buffer[512];
  std::snprintf(buffer, sizeof buffer, format, value);
  return buffer;
}

// A text with one "%s" and/or one "%d" filled in order.
std::string Fill(std::string text, const std::string& s) {
  // Only the first "%s" is replaced; a text without one comes back as it is.
  const size_t at = text.find("%s");
  if (at != std::string::npos) text.replace(at, 2, s);
  return text;
}

}  // namespace

std::string FormatPortfolioNumber(double value) {
  // "%g" keeps six significant digits, so 123456.7 shows as 123457. From a million on it would
  // turn to an exponent, as in 1.23457e+06, so larger values go on as whole numbers.
  if (!std::isfinite(value) || std::fabs(value) < 1000000.0) return Printf("%g", value);
  const double whole = std::trunc(value);
  // Beyond this the conversion to 64 bits would be undefined, so the exponent form is used after
  // all.
  if (std::fabs(whole) >= 9.2e18) return Printf("%g", value);
  return FormatQuantity(static_cast<int64_t>(whole));
}

// Thirteen digits keep a price like 1234567.125 whole, where "%g" would round it.
std::string FormatPortfolioPrice(double value) { return Printf("%.13g", value); }

std::string PortfolioCellText(const CPortfolioHolding& h, int column) {
  // Column numbers follow the caption order and those of SortHoldings; a change to one needs the
  // others changed too.
  switch (column) {
    case 0: return h.m_strSymbol;
    case 1: return h.m_strName;
    case 2: return PortfolioText(h.m_nSide == 1 ? kIdsSell : kIdsBuy);
    case 3: return FormatPortfolioNumber(h.m_nQuantity);
    case 4: return FormatPortfolioPrice(h.m_dOpenPrice);
    case 5: return FormatPortfolioNumber(h.m_dTargetAmount);
    case 6: return FormatPortfolioNumber(h.m_dTargetPrice);
    case 7: return FormatPortfolioPrice(h.m_dCurrentPrice);
    case 8: return FormatPortfolioNumber(h.m_dCost);
    case 9: return FormatPortfolioNumber(h.m_dMarketValue);
    case 10: return FormatPortfolioNumber(h.m_dProfit);
    // The sign is written for gains as well: 5 shows as "+5.00%".
    case 11: return Printf("%+.2f%%", h.m_dProfitPercent);
    case 12: return h.m_strRemark;
    default: return {};
  }
}

std::string PortfolioItemFailureText(int status, const std::string& code) {
  // Any status other than 1 and 2 gets the general "not available" text.
  const int id = status == 1 ? kIdsItemNotYours : (status == 2 ? kIdsItemNotFound : kIdsItemNotAvailable);
  return Fill(PortfolioText(id), code);
}

CPortfolioTotals SumHoldings(const CPortfolioHoldings& holdings) {
  CPortfolioTotals t;
  for (const auto& h : holdings) {
    if (!h) continue;
    t.cost += h->m_dCost;
    t.marketValue += h->m_dMarketValue;
    t.profit += h->m_dProfit;
  }
  return t;
}

std::string PortfolioStatusText(double totalProfit) {
  const std::string format = PortfolioText(kIdsTotalTradeProfit);
  const size_t at = format.find("%.3f");
  std::string text = format;
  // The number is formatted on its own and put in place of the exact characters "%.3f"; a table
  // text without them is shown without the profit.
  if (at != std::string::npos) text.replace(at, 4, Printf("%.3f", totalProfit));
  return text;
}

std::string PortfolioTotalsLine(const CPortfolioTotals& totals) {
  std::string line = PortfolioText(kIdsTotalCost) + " : " + Printf("%.2f", totals.cost) + " ; " +
                     PortfolioText(kIdsTotalMarketValue) + " : " + Printf("%.2f", totals.marketValue) + " ; " +
                     PortfolioText(kIdsTotalProfit) + " : " + Printf("%.2f", totals.profit);
  // The ratio is left out when the cost is zero, negative or next to nothing, which also avoids
  // dividing by zero. A cost of 2000 with a profit of 150 gives 7.50%.
  if (totals.cost > 0.0001)
    line +=
        " ; " + PortfolioText(kIdsTotalProfitRatio) + " : " + Printf("%.2f", totals.profit / totals.cost * 100) + "%";
  return line;
}

std::string RemoveTradeQuestion(const std::string& symbol, int row) {
  std::string text = Fill(PortfolioText(kIdsRemoveTrade), symbol);
  const size_t at = text.find("%d");
  if (at != std::string::npos) text.replace(at, 2, std::to_string(row));
  return text;
}

std::string BuildPortfolioCsv(const std::vector<std::vector<std::string>>& rows) {
  std::string out;
  for (const auto& row : rows) {
    for (const auto& cell : row) {
      out += cell;
      // A comma follows the last cell too, so a row of A and B becomes "A,B," and a line feed.
      out += ',';
    }
    out += '\n';
  }
  return out;
}

bool IsCsvName(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  // The extension includes its point, so ".csv" has four characters. "a.CSV" passes and
  // "a.csv.bak" does not; a file named only ".csv" has no extension and is refused.
  if (ext.size() != 4) return false;
  std::string lower;
  for (char c : ext) lower.push_back(c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c);
  return lower == ".csv";
}
