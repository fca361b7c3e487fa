#include "full_pages.h"

#include "object_pages.h"
#include "warrant_tab.h"

#include <string_view>
#include <vector>

#include "text.h"

namespace qs {
namespace {

// Every page is at this revision; a page whose text changes steps it, so
// clients holding an older copy fetch the new one.
constexpr int kRevision = 1;

// Colour codes of the text pages (an update shows yellow on black a moment).
enum : int { kBlack = 0, kRed = 12, kGreen = 10, kYellow = 14, kWhite = 15, kGrey = 7 };

// Quote field ids the rows show.
enum : int {
  kBid = 129,
  kAsk = 130,
  kLast = 133,
  kChangePercent = 139,
  kChange = 140,
  kName = 142,
  kHigh = 144,
  kLow = 145,
  kVolume = 147,
  kPrevClose = 153,
  kTime = 161
};

// Justify codes: 3 right-aligns a number, 0 leaves a text on the left.
constexpr int kLeft = 0, kRight = 3;

class TextPage {
 public:
  // `twoLayouts`: an English layout and a Chinese one (rows from 1000).
  TextPage(bool twoLayouts, int rows, int columns) {
    const std::string header = std::string(twoLayouts ? "!@#$^*FullPage" : "!@#$&*FullPage") + " 8 0 " +
                               std::to_string(kBlack) + " 0 0 0 0 0 0 0 " + std::to_string(rows) + " " +
                               std::to_string(columns);
    Line(header);
    if (twoLayouts) Line(header);
  }

  // The market and description (the page list's group) and the title; the
  // revision stands at the column the page-list check reads.
  void Header(std::string_view market, std::string_view description, std::string_view title, bool chinese = false) {
    Line((chinese ? "1088 " : "88 ") + std::string(market) + " " + std::string(description));
    std::string revision = std::to_string(kRevision);
    revision.resize(8, ' ');
    Line((chinese ? "1099 " : "99 ") + revision + " " + std::string(title));
  }

  void Text(int row, int col, std::string_view label, int fg = kWhite, int width = 0) {
    std::string text(label);
    if (width > static_cast<int>(text.size())) text.append(static_cast<std::size_t>(width) - text.size(), ' ');
    Line(Common(2, row, col, static_cast<int>(text.size()), fg, kBlack) + " " + text);
  }

  // A symbol entry named `name` on `code`; hidden ones only carry a row's code.
  void Symbol(int row, int col, int width, std::string_view name, std::string_view code, bool hidden) {
    Line(Common(0, row, col, width, kYellow, kBlack) + " " + (hidden ? "1" : "0") + " 1 " + std::string(name) + " * " +
         std::string(code) + " _ 0 0 0 0");
  }

  void Item(int row, int col, int width, int field, std::string_view symbol, int justify = kRight, int fg = kGreen) {
    Line(Common(1, row, col, width, fg, kBlack) + " " + std::to_string(justify) + " 0 " + std::to_string(field) + " " +
         std::to_string(kYellow) + " " + std::to_string(kBlack) + " " + std::string(symbol) + " 0 0 0 0");
  }

  const std::string& Bytes() const { return out_; }

 private:
  std::string Common(int kind, int row, int col, int width, int fg, int bg) const {
    return std::to_string(kind) + " " + std::to_string(row) + " " + std::to_string(col) + " " + std::to_string(width) +
           " " + std::to_string(fg) + " " + std::to_string(bg);
  }
  void Line(std::string_view text) {
    out_ += text;
    out_ += "\r\n";
  }

  std::string out_;
};

struct Column {
  const char* caption;
  const char* captionChinese;  // Big5 as hex
  int field;
  int width;
  int justify;
};

// A table of the instruments: a hidden entry per row carrying its code,
// the code as text and the columns' items.
void Rows(TextPage& page, int firstRow, const std::vector<const SymbolSeed*>& rows, const std::vector<Column>& columns,
          bool chinese, int rowOffset = 0) {
  int col = 2;
  page.Text(firstRow - 1 + rowOffset, col, chinese ? FromHex("A54EB8B9") : "Code", kGrey, 7);
  col += 7;
  for (const Column& c : columns) {
    page.Text(firstRow - 1 + rowOffset, col, chinese ? FromHex(c.captionChinese) : c.caption, kGrey, c.width);
    col += c.width + 1;
  }
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const int row = firstRow + static_cast<int>(i) + rowOffset;
    const std::string name = "R" + std::to_string(i + 1);
    page.Text(row, 2, rows[i]->code, kYellow, 7);
    page.Symbol(row, 2, 7, name, rows[i]->code, true);
    col = 9;
    for (const Column& c : columns) {
      page.Item(row, col, c.width, c.field, name, c.justify, c.field == kName ? kWhite : kGreen);
      col += c.width + 1;
    }
  }
}

std::vector<const SymbolSeed*> Pick(const Market& market, bool (*take)(const SymbolSeed&), std::size_t most) {
  std::vector<const SymbolSeed*> out;
  for (const Instrument& inst : market.instruments())
    if (out.size() < most && take(inst.seed())) out.push_back(&inst.seed());
  return out;
}

bool IsOverviewRow(const SymbolSeed& s) {
  return (s.market == "HKSE" && s.type == 'S') || (s.market == "INDEX" && s.code == "HSI") ||
         (s.market == "HKFE" && s.type == 'C');
}
bool IsWarrant(const SymbolSeed& s) { return s.market == "HKSE" && s.type == 'W'; }
bool IsMetal(const SymbolSeed& s) { return s.market == "LME"; }

// The market at a glance: the Hong Kong stocks, the index and its futures,
// then a symbol entry with the details of the code typed into it.
std::string OverviewPage(const Market& market) {
  TextPage page(false, 26, 100);
  page.Header("HKSE", "Hong Kong Market", "Overview");
  page.Text(1, 2, "HONG KONG MARKET OVERVIEW", kYellow);
  const std::vector<Column> columns = {
      {"Name", "A657BAD9", kName, 16, kLeft},          {"Last", "A6A8A5E6", kLast, 9, kRight},
      {"Chg", "A4C9B65E", kChange, 8, kRight},         {"Chg%", "A4C9B65E25", kChangePercent, 8, kRight},
      {"High", "B3CCB0AA", kHigh, 9, kRight},          {"Low", "B3CCA743", kLow, 9, kRight},
      {"Volume", "A6A8A5E6B671", kVolume, 13, kRight}, {"Time", "AEC9B6A1", kTime, 9, kRight}};
  const std::vector<const SymbolSeed*> rows = Pick(market, IsOverviewRow, 16);
  Rows(page, 4, rows, columns, false);
  const int entry = 6 + static_cast<int>(rows.size());
  page.Text(entry, 2, "Code:", kGrey);
  page.Symbol(entry, 8, 7, "Code", rows.empty() ? "00005" : rows.front()->code, false);
  page.Item(entry, 16, 16, kName, "Code", kLeft, kWhite);
  const struct {
    const char* caption;
    int field;
  } details[] = {{"Last", kLast}, {"Bid", kBid}, {"Ask", kAsk}, {"P.Close", kPrevClose}, {"Volume", kVolume}};
  int col = 2;
  for (const auto& d : details) {
    page.Text(entry + 1, col, d.caption, kGrey, 8);
    page.Item(entry + 2, col, 13, d.field, "Code");
    col += 15;
  }
  return page.Bytes();
}

// The warrants of the seed with their underlying's price, in an English and
// a Chinese layout.
std::string WarrantPage(const Market& market) {
  TextPage page(true, 20, 100);
  page.Header("HKSE", "Hong Kong Warrants", "Warrants");
  page.Header("HKSE", FromHex("ADBBB4E4BB7BAAD1C3D2"), FromHex("BB7BAAD1C3D2"), true);
  const std::vector<Column> columns = {{"Name", "A657BAD9", kName, 16, kLeft},
                                       {"Last", "A6A8A5E6", kLast, 9, kRight},
                                       {"Bid", "B652A44A", kBid, 9, kRight},
                                       {"Ask", "BDE6A558", kAsk, 9, kRight},
                                       {"Chg%", "A4C9B65E25", kChangePercent, 8, kRight},
                                       {"Volume", "A6A8A5E6B671", kVolume, 13, kRight}};
  const std::vector<const SymbolSeed*> rows = Pick(market, IsWarrant, 16);
  page.Text(1, 2, "HONG KONG WARRANTS", kYellow);
  Rows(page, 3, rows, columns, false);
  page.Text(1001, 2, FromHex("ADBBB4E4BB7BAAD1C3D2"), kYellow);
  Rows(page, 3, rows, columns, true, 1000);
  return page.Bytes();
}

// The London metals, whose pages open the metal trade page.
std::string MetalPage(const Market& market) {
  TextPage page(false, 12, 80);
  page.Header("LME", "London Metals", "Metals");
  page.Text(1, 2, "LONDON METAL EXCHANGE", kYellow);
  Rows(page, 3, Pick(market, IsMetal, 8),
       {{"Name", "A657BAD9", kName, 16, kLeft},
        {"Last", "A6A8A5E6", kLast, 9, kRight},
        {"Chg", "A4C9B65E", kChange, 8, kRight},
        {"Time", "AEC9B6A1", kTime, 9, kRight}},
       false);
  return page.Bytes();
}

}  // namespace

std::map<std::string, std::string> MakeFullPages(const Market& market, std::int64_t now) {
  const std::pair<const char*, std::string> pages[] = {
      {"overview.fpg", OverviewPage(market)}, {"warrants.fpg", WarrantPage(market)}, {"metals.fpg", MetalPage(market)}};
  std::map<std::string, std::string> out;
  std::string list;
  for (const auto& [name, bytes] : pages) {
    out["corvanti32\\" + std::string(name)] = bytes;
    list += std::string(name) + " " + std::to_string(kRevision) + "\r\n";
  }
  // Object pages carry no revision of their own: listed at the same one.
  for (auto& [name, bytes] : MakeObjectPages(market)) {
    list += name.substr(name.find('\\') + 1) + " " + std::to_string(kRevision) + "\r\n";
    out[name] = std::move(bytes);
  }
  // The warrant layout's tab file comes the same way as the pages.
  if (std::string tab = MakeWarrantTab(market, now); !tab.empty()) {
    list += std::string(kWarrantTabName) + " " + std::to_string(kRevision) + "\r\n";
    out["corvanti32\\" + std::string(kWarrantTabName)] = std::move(tab);
  }
  out["UpdatePagelist.txt"] = list;
  return out;
}

}  // namespace qs
