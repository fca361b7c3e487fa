/*
 * Builds the text picture as one byte string. BuildTextExport picks the grid and the gadget list
 * for the language, sorts the exportable gadgets into a table by row, then has CTextExportWriter
 * print the rows down to the lowest one used, between a path header and a time stamp. The writer
 * keeps a reference to the input, so the input must outlive it. The remaining functions stand
 * apart: they name the output file and bound the interval, whether stored or typed.
 */
#include "pages/fullpage/text_export.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "pages/fullpage/gadget_props.h"
#include "pages/fullpage/gadget_types.h"
#include "pages/fullpage/item_gadget.h"
#include "platform/textconv.h"

namespace {

constexpr const char* kWeekdays[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
constexpr const char* kMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

struct CCell {
  const CGadgetProperties* gadget = nullptr;
  int column = 0;
  int width = 0;
};

// The first `count` characters of `text` (none for a count of 0 or less).
std::string Head(const std::string& text, long count) {
  if (count <= 0) return {};
  return text.substr(0, static_cast<size_t>(count));
}

// Writes `value` over the line from column `column` (1-based) on; a value
// running past the end lengthens the line.
void PutAt(std::string& line, int column, const std::string& value) {
  if (value.empty()) return;
  // Column 1 is index 0. A column below 1 would wrap to a huge index, so BuildTextExport keeps
  // such cells out of the table.
  const size_t at = static_cast<size_t>(column - 1);
  if (line.size() < at + value.size()) line.resize(at + value.size(), ' ');
  line.replace(at, value.size(), value);
}

class CTextExportWriter {
 public:
  CTextExportWriter(const CTextExportInput& input, int columns) : m_in(input), m_columns(columns) {}

  // The row's gadgets placed on a fresh line; wrapped item values write
  // their earlier lines first.
  void WriteRow(const std::vector<CCell>& cells, std::string& out) const {
    std::string line(static_cast<size_t>(m_columns), ' ');
    for (const CCell& cell : cells) Place(cell, line, out);
    line += "\r\n";
    out += line;
  }

 private:
  bool Exists(const CGadgetProperties& gadget) const { return !m_in.hasWindow || m_in.hasWindow(gadget); }

  // The value cut where the line ends.
  std::string CutAtEnd(const std::string& value, const CCell& cell) const {
    // With 80 columns, a cell at column 75 of width 10 would reach column 84, so the value is cut
    // to 80 - 75 + 1 = 6 characters. A column past the end gives a count of 0 or less and so an
    // empty value.
    if (cell.column + cell.width - 1 >= m_columns) return Head(value, m_columns - cell.column + 1);
    return value;
  }

  void Place(const CCell& cell, std::string& line, std::string& out) const {
    const CGadgetProperties& gadget = *cell.gadget;
    std::string value;
    switch (gadget.GetKind()) {
      case kWindowGadgetItem: {
        const auto* item = dynamic_cast<const CItemGadget*>(&gadget);
        if (item == nullptr) return;
        value = item->GetShownText();
        if (cell.column + cell.width - 1 >= m_columns) {
          value = Head(value, m_columns - cell.column + 1);
        } else if (value.size() > static_cast<size_t>(cell.width)) {
          // Leading blanks go first so that they don't use up the cell's width. For a value of
          // blanks alone the search gives npos, and the min turns that into erasing the whole
          // value.
          value.erase(0, std::min(value.size(), value.find_first_not_of(' ')));
          const size_t w = static_cast<size_t>(cell.width);
          if (gadget.GetIntProperty("NumOfRow") <= 1) {
            value = value.substr(0, w);
          } else {
            // A 23-character value in a width of 10 sends out two lines and leaves 3 characters
            // for PutAt below. A finished line carries what earlier gadgets of the row put on it;
            // later gadgets land on the last line. The width must be above 0 or the loop would not
            // end.
            while (value.size() > w) {
              line.replace(static_cast<size_t>(cell.column - 1), w, value, 0, w);
              line += "\r\n";
              out += line;
              line.assign(static_cast<size_t>(m_columns), ' ');
              value.erase(0, w);
            }
          }
        }
        break;
      }
      case kWindowGadgetSymbol:
        if (!Exists(gadget)) return;
        value = CutAtEnd(gadget.GetProperty("Value"), cell);
        break;
      case kWindowGadgetText:
        value = CutAtEnd(gadget.GetProperty("Label"), cell);
        // The cut above counted the bytes of the text before this conversion.
        if (m_in.language == 3) value = Big5ToGB(value);
        break;
      default: return;
    }
    PutAt(line, cell.column, value);
  }

  const CTextExportInput& m_in;
  int m_columns;
};

bool IsExported(const CGadgetProperties& gadget) {
  switch (gadget.GetKind()) {
    case kWindowGadgetItem:
    case kWindowGadgetText: return true;
    case kWindowGadgetSymbol: return gadget.GetIntProperty("HideSymbol") == 0;
    default: return false;
  }
}

}  // namespace

CTextExportResult BuildTextExport(const CTextExportInput& input) {
  CTextExportResult result;
  if (input.page == nullptr) return result;
  const CFullPage& page = *input.page;
  const int layout = LayoutOfLanguage(input.language);
  const int rows = page.textRows[static_cast<size_t>(layout)];
  int columns = page.textColumns[static_cast<size_t>(layout)];
  if (rows == 0 || columns == 0) {
    result.status = ETextExport::kNoLayout;
    return result;
  }
  const CWindowGadgetList* list = &page.gadgets[static_cast<size_t>(layout)];
  // A one-layout text page keeps its gadgets in the English list alone, so the list of another
  // layout can be empty. The fallback list is printed at the Chinese layout's width, while the row
  // limit stays that of the language's own layout.
  if (list->empty()) {
    list = input.shown;
    columns = page.textColumns[kLayoutChinese];
    if (list == nullptr || list->empty()) return result;
  }
  // A negative grid from a damaged page exports nothing; rows outside the
  // grid are left out.
  if (rows < 0 || columns <= 0) return result;

  // Gadgets keep their list order within a row, so where two overlap the later one overwrites the
  // earlier.
  std::vector<std::vector<CCell>> table(static_cast<size_t>(rows));
  int highest = 1;
  for (const auto& gadget : *list) {
    if (!gadget || !IsExported(*gadget)) continue;
    int row = 0, column = 0, width = 0;
    gadget->GetTextCell(row, column, width);
    // One 0 gives up the whole export before any byte is built, whereas a negative value or a row
    // past the grid costs just that gadget.
    if (row == 0 || column == 0 || width == 0) {
      result.status = ETextExport::kBadCell;
      return result;
    }
    if (row < 0 || row > rows || column < 0 || width < 0) continue;
    table[static_cast<size_t>(row - 1)].push_back({gadget.get(), column, width});
    highest = std::max(highest, row);
  }

  std::string& out = result.bytes;
  // The 2 is for the CR LF of a row; the 64 covers the header's blanks and line ends (9) and the
  // longest usual stamp (51). Wrapped items may need more, and the string then grows.
  out.reserve(static_cast<size_t>(highest) * static_cast<size_t>(columns + 2) + input.path.size() + 64);
  out += "     ";
  for (char c : input.path) out += (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
  out += "\r\n\r\n";
  const CTextExportWriter writer(input, columns);
  // Rows without gadgets come out as blank lines, which keeps the later rows at their place; rows
  // below the last used one are not written.
  for (int row = 1; row <= highest; ++row) writer.WriteRow(table[static_cast<size_t>(row - 1)], out);
  out += FormatTextExportStamp(input.local);
  result.status = ETextExport::kWritten;
  return result;
}

std::string FormatTextExportStamp(const std::tm& local) {
  // The clamps keep a bad weekday or month from indexing outside the name tables.
  const int weekday = std::clamp(local.tm_wday, 0, 6);
  const int month = std::clamp(local.tm_mon, 0, 11);
  char text[128];
  std::snprintf(text, sizeof text, "\r\n Updated %s, %s %02d, %04d   %02d:%02d:%02d", kWeekdays[weekday],
                kMonths[month], local.tm_mday, local.tm_year + 1900, local.tm_hour, local.tm_min, local.tm_sec);
  return text;
}

std::string TextExportFileName(const std::string& pageFileName) {
  const std::string bare = BarePageName(pageFileName);
  const std::string stem = bare.substr(0, bare.find('.'));
  if (stem.empty()) return {};
  return stem + ".txt";
}

double TextExportInterval(double stored) {
  // The test is negated because a comparison with NaN is false, which sends NaN to the default as
  // well.
  if (!(stored >= 1)) return kTextExportDefaultSeconds;
  return std::min(stored, static_cast<double>(kTextExportMaxSeconds));
}

std::optional<int> ParseTextExportInterval(std::string_view text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string_view::npos) return std::nullopt;
  text.remove_prefix(first);
  text.remove_suffix(text.size() - (text.find_last_not_of(" \t") + 1));
  // Six characters keep the sum at 999999 or below, so it cannot overflow. The limit counts
  // leading zeros: "000060" reads as 60, but a seventh character is refused.
  if (text.size() > 6) return std::nullopt;
  long value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kTextExportMaxSeconds) return std::nullopt;
  return static_cast<int>(value);
}
