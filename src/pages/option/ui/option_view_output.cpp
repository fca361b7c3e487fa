// The option page's printout and its page file.
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <algorithm>

#include "pages/option/option_page_file.h"
#include "pages/option/ui/option_view.h"
#include "platform/archive.h"
#include "platform/ui/memory_dc.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view/print_job.h"

namespace {

// Printer units for a length given at 600 dots per inch.
int At600(const QPainter& painter, int length) {
  // With no device the painter counts as 600 dpi and the length passes unchanged; at 1200 dpi a
  // length of 100 becomes 200. The floor of 1 keeps a short length from dividing down to nothing
  // on a coarse device.
  const QPaintDevice* device = painter.device();
  const int dpi = device ? device->logicalDpiY() : 600;
  return std::max(1, length * dpi / 600);
}

// The rectangle is 65536 units wide, so a long text runs on past its column instead of ending at
// the column's edge. TextSingleLine keeps a line break inside the text from starting a second
// line.
void PrintText(QPainter& painter, int x, int y, int lineHeight, const QString& text) {
  painter.drawText(QRect(x, y, 1 << 16, lineHeight), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
}

// The band above the printed lines.
constexpr int kTopMarginAt600 = 100;

}  // namespace

// Serialize carries these four between a load and the next save. The chain's own layout is not
// among them and has to be reset separately.
void CCorvantiViewOption::ResetCarriedData() {
  m_fieldTexts.clear();
  m_fieldFlags.clear();
  m_fieldPositions.clear();
  m_rowTable.clear();
}

// ---------------------------------------------------------------- page file

void CCorvantiViewOption::Serialize(CArchive& ar) {
  // The base view's block comes first in both directions, so the page record is looked for where
  // it was written.
  CCorvantiView::Serialize(ar);
  if (ar.IsStoring()) {
    COptionPageRecord record;
    record.optionCode = m_strOptionCode;
    record.cashCode = m_strCashCode;
    record.futuresCode = m_strFuturesCode;
    for (int i = 0; i < 3; ++i) record.names[i] = m_strNames[i];
    record.languageIndex = m_nLanguageIndex;
    record.itemCount = m_nItemCount;
    record.fieldCount = m_chain->FieldCount();
    record.fieldTexts = m_fieldTexts;
    record.fieldFlags = m_fieldFlags;
    record.fieldPositions = m_fieldPositions;
    record.layout = m_chain->Layout();
    record.rowTable = m_rowTable;
    WriteOptionPageRecord(ar, record);
    return;
  }
  // Emptied first: whatever happens below, no layout of before is left.
  m_chain->ResetLayout();
  ResetCarriedData();
  // Read into a local record, so a failed read leaves the codes, names and language as they were.
  COptionPageRecord record;
  try {
    if (!ReadOptionPageRecord(ar, record)) {
      GetPromptService().ShowMessage(this, QStringLiteral("Incorrect option page file format. Can't Load."),
                                     EPromptIcon::kError);
      // Thrown inside the try on purpose: a refused format takes the same way out as a read that
      // throws, through the handler below.
      throw CArchiveException(CArchiveException::kBadIndex, "not an option page");
    }
  } catch (...) {
    // The layout is already empty here, so the item count must not keep its former value. The
    // exception then goes on to the caller.
    m_nItemCount = 0;
    throw;
  }
  m_strOptionCode = record.optionCode;
  m_strCashCode = record.cashCode;
  m_strFuturesCode = record.futuresCode;
  for (int i = 0; i < 3; ++i) m_strNames[i] = record.names[i];
  m_nLanguageIndex = record.languageIndex;
  m_nItemCount = record.itemCount;
  m_fieldTexts = std::move(record.fieldTexts);
  m_fieldFlags = std::move(record.fieldFlags);
  m_fieldPositions = std::move(record.fieldPositions);
  m_rowTable = std::move(record.rowTable);
  // The stored count decides whether the stored pairs are a layout.
  if (record.fieldCount > 0) m_chain->SetLayout(std::move(record.layout));
  m_grid->SetSymbol(m_strOptionCode);
  m_bRequested = 0;
  ShowCode();
  if (m_chain->FieldCount() > 0) update();
}

// ---------------------------------------------------------------- printing

int CCorvantiViewOption::OnBeginPrinting(QPainter& painter, const QRect& pageRect) {
  // Measured against the painter's device, so the sizes are in printer units. The font has to be
  // set on the painter before this call, as PrintPages does.
  const QFontMetrics metrics(painter.font(), painter.device());
  const int line = std::max(1, metrics.height() + metrics.leading());
  // A column is nine average characters wide: an average width of 50 units gives 450.
  const int column = 9 * std::max(1, metrics.averageCharWidth());
  // The rows end at the first one from row 2 on whose cells are all empty.
  const CGridCore& core = m_grid->Core();
  // Stays at the full row count when no empty row is found. If the first strike row is already
  // empty, it ends one below that row and no strike row is printed.
  int last = core.RowCount();
  for (int row = COptionChain::kFirstStrikeRow; row <= core.RowCount(); ++row) {
    bool empty = true;
    for (int c = 1; c <= COptionChain::kColumns && empty; ++c) empty = core.Value(row, c).empty();
    if (empty) {
      last = row - 1;
      break;
    }
  }
  // The header's lines at the foot of the page are not for the rows.
  QRect usable = pageRect;
  // Only the height shrinks. At 600 dpi with lines of 100 units, 3 * 100 + 160 = 460 units are
  // kept free at the bottom.
  usable.setBottom(pageRect.bottom() - 3 * line - At600(painter, 160));
  // Kept in a member because OnPrint takes its line height, column width and page parts from it;
  // this method must therefore run before the first page is printed.
  m_printLayout =
      COptionPrintLayout::Make(usable.height(), pageRect.width(), line, column, At600(painter, kTopMarginAt600), last);
  return m_printLayout.pages;
}

void CCorvantiViewOption::OnPrint(QPainter& target, const QRect& pageRect, int page) {
  // Straight through to the printer: the off-screen copy is for the screen.
  CMemoryDC dc(target);
  QPainter& painter = *dc;
  QRect rect = pageRect;
  PrintHeader(painter, rect, QStringLiteral("Option Page"), page);
  // From here on y counts from the first printed line. The margin is the one OnBeginPrinting gave
  // to the layout; if the two differ, the rows no longer fit the space that was reckoned for them.
  painter.translate(rect.left(), rect.top() + At600(painter, kTopMarginAt600));
  const COptionPrintLayout& layout = m_printLayout;
  const int h = layout.lineHeight;
  const int w = layout.colWidth;
  const COptionPrintLayout::CPage part = layout.Page(page);
  // An empty column range means the page has no part of the grid; only the header is left on it.
  if (part.lastCol < part.firstCol) return;
  const CGridCore& chain = m_grid->Core();
  const CGridCore& table = m_table->Core();
  if (part.heading) {
    PrintText(painter, 10, 0, h, m_label->text());
    PrintText(painter, w + 10, 0, h, UiText(m_strOptionCode));
    PrintText(painter, w + 10, h, h, ShownName());
    // The table's eleven columns share what is left of the width.
    const int tableWidth = std::max(1, std::min(w, (rect.width() - 4 * w - 10) / (COptionChain::kTableColumns + 1)));
    for (int row = 0; row <= 2; ++row)
      for (int c = 0; c <= COptionChain::kTableColumns; ++c)
        PrintText(painter, 4 * w + 10 + c * tableWidth, row * h, h, UiText(table.Value(row, c)));
    PrintText(painter, 4 * w + 10, 3 * h, h, UiText(chain.Value(0, 1)));
    PrintText(painter, 11 * w + 10, 3 * h, h, UiText(chain.Value(0, 10)));
  }
  // Columns count from the page's first one, so a follow-on page starts at the left edge again:
  // with firstCol 8 and w 300, column 9 is at 310.
  const auto x = [&](int column) { return 10 + (column - part.firstCol) * w; };
  // Row 1 holds the captions. They are repeated on each page that has columns, on the line just
  // above firstLine.
  for (int c = part.firstCol; c <= part.lastCol; ++c)
    PrintText(painter, x(c), (part.firstLine - 1) * h, h, UiText(chain.Value(1, c)));
  for (int row = part.firstRow; row <= part.lastRow; ++row) {
    const int y = (part.firstLine + row - part.firstRow) * h;
    for (int c = part.firstCol; c <= part.lastCol; ++c) {
      const std::string& value = chain.Value(row, c);
      if (!value.empty()) PrintText(painter, x(c), y, h, UiText(value));
    }
  }
}

bool CCorvantiViewOption::PrintPages(QPrinter& printer) {
  CPrintJob job;
  // The font is set before OnBeginPrinting measures it; set later, the lines and columns would be
  // sized for another font.
  job.begin = [this](QPainter& painter, const QRect& page) {
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(9);
    painter.setFont(font);
    return OnBeginPrinting(painter, page);
  };
  job.print = [this](QPainter& painter, const QRect& page, int p) { OnPrint(painter, page, p); };
  return RunPrintJob(this, printer, QStringLiteral("Option Page"), job);
}

void CCorvantiViewOption::OnFilePrint() {
  QPrinter printer(QPrinter::HighResolution);
  if (!ChoosePrinter(*this, printer)) return;
  PrintPages(printer);
}

// True means the command was taken, even if no printer was chosen and nothing was printed.
bool CCorvantiViewOption::OnViewCommand(int commandId) {
  if (commandId != kCmdFilePrint) return false;
  OnFilePrint();
  return true;
}
