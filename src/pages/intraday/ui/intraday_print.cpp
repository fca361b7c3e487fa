// Printing the intraday page: the visible list as lines of text under the
// views' common page header, newest transactions first.
#include <QtGui/QFontMetrics>
#include <QtGui/QPainter>
#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QSplitter>

#include "history/ticks/tick_list.h"
#include "pages/intraday/ui/intraday_view.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/ui/view/print_job.h"

namespace {

constexpr int kFilePrint = 57607;

// Measured against the painter's own device, so the result is in printer pixels and not screen
// pixels. The floor of 1 keeps it positive for the page layout made from it.
int LineHeight(const QPainter& painter) {
  const QFontMetrics fm(painter.font(), painter.device());
  return std::max(1, fm.height() + fm.leading());
}

}  // namespace

// Fixes which list is printed and how many lines fit a page; OnPrint reads both, so this runs
// before the first page. With no tick source, or with none of the four lists shown, m_nPrintList
// stays -1 and OnPrint leaves the page to the base class. isHidden() asks about the list itself,
// so the choice holds even when the page around it is not on screen.
void CCorvantiViewIntraDay::OnBeginPrinting(QPainter& painter, const QRect& pageRect) {
  m_nPrintList = -1;
  m_printLayout = CIntraPrintLayout{};
  const CTickList* source = m_download.Source();
  if (!source) return;
  const int h = LineHeight(painter);
  int items = 0;
  if (!m_tickList->isHidden()) {
    m_nPrintList = 0;
    items = source->GetCount();
  } else if (!m_priceSplitter->isHidden()) {
    m_nPrintList = 1;
    items = static_cast<int>(m_table->GetRows().size());
  } else if (!m_queueList->isHidden()) {
    m_nPrintList = 2;
    items = m_queueList->topLevelItemCount();
  } else if (!m_bucketList->isHidden()) {
    m_nPrintList = 3;
    items = m_store.BucketCount();
  }
  m_printLayout = CIntraPrintLayout::Make(pageRect.height(), h, items);
  // The transactions' last page carries the summary, even without any.
  if (m_nPrintList == 0 && m_printLayout.pages == 0) m_printLayout.pages = 1;
}

// Draws one page, counted from 1, of the list picked by OnBeginPrinting. The layout maps a page
// and line to an item, and a negative index marks a line that has nothing to print.
void CCorvantiViewIntraDay::OnPrint(QPainter& painter, const QRect& pageRect, int page) {
  const CTickList* source = m_download.Source();
  if (!source || m_nPrintList < 0) {
    CCorvantiView::OnPrint(painter, pageRect, page);
    return;
  }
  QRect rect = pageRect;
  PrintHeader(painter, rect, windowTitle(), page);
  const int h = m_printLayout.lineHeight;
  const int lines = m_printLayout.linesPerPage;
  QStringList captions;
  int pad = 15;
  switch (m_nPrintList) {
    case 0: captions = {"Time", "      Volume", "Price", "Type"}; break;
    case 1: captions = {"Price", "Volume", "Bid Volume", "Ask Volume", "X Volume"}; break;
    case 2: captions = {"B.Qty", "Buy", "#", "#", "Sell", "S.Qty"}; break;
    default:
      captions = {"Date", "Bid", "Ask", "X"};
      pad = 30;
      break;
  }
  // Each caption is padded with blanks; the next starts where it ends.
  const QFontMetrics fm(painter.font(), painter.device());
  // Left edges of the columns, one for each caption; cell() indexes this by column, so the column
  // loops below must not run past the captions.
  std::vector<int> xs;
  int x = 50;
  for (int c = 0; c < captions.size(); ++c) {
    QString caption = captions[c];
    // Padding sets the column width: "Time" at a pad of 15 gets 11 blanks, and its measured width
    // gives the start of the next column. The last caption needs none, except in the bucket list.
    if (m_nPrintList == 3 || c + 1 < captions.size()) caption = caption.leftJustified(pad, QLatin1Char(' '));
    xs.push_back(x);
    painter.drawText(QPoint(x, h), caption);
    x += fm.horizontalAdvance(caption);
  }
  // The captions stand on baseline h and row 0 on 4 * h, which leaves room between them.
  const auto cell = [&](int row, int column, const QString& text) {
    painter.drawText(QPoint(xs[static_cast<size_t>(column)], (4 + row) * h), text);
  };
  for (int i = 0; i < lines; ++i) {
    if (m_nPrintList == 0) {
      const int index = m_printLayout.TickIndex(source->GetCount(), page, i);
      if (index < 0) continue;
      const CTickRecord& tick = *source->PeekTick(index);
      cell(i, 0, UiText(CIntraTickEntry(tick).timeText));
      cell(i, 1, UiText(tick.GetVolumeText()));
      cell(i, 2, UiText(tick.GetPriceText()));
      cell(i, 3, UiText(std::string(1, tick.GetType())));
      continue;
    }
    if (m_nPrintList == 1) {
      const int index = m_printLayout.ItemIndex(static_cast<int>(m_table->GetRows().size()), page, i);
      if (index < 0) continue;
      for (int c = 0; c < 5; ++c) cell(i, c, UiText(m_table->CellText(index, c)));
    } else if (m_nPrintList == 2) {
      const int index = m_printLayout.ItemIndex(m_queueList->topLevelItemCount(), page, i);
      if (index < 0) continue;
      for (int c = 0; c < 6; ++c) cell(i, c, m_queueList->topLevelItem(index)->text(c));
    } else {
      const int index = m_printLayout.ItemIndex(m_store.BucketCount(), page, i);
      if (index < 0) continue;
      for (int c = 0; c < 4; ++c) cell(i, c, UiText(m_store.BucketText(index, c)));
    }
  }
  // With 50 lines to a page the last row stands on 53 * h and the summary on 56 * h, so the two
  // cannot overlap.
  if (m_nPrintList == 0 && page == m_printLayout.pages)
    painter.drawText(QPoint(50, (lines + 6) * h), UiText(m_store.BuildSummaryText()));
}

// Returns true when the printer took the whole document; each failure shows its own message and
// returns false.
bool CCorvantiViewIntraDay::PrintPages(QPrinter& printer) {
  if (printer.docName().isEmpty()) printer.setDocName(QStringLiteral("Intraday Page"));
  QPainter painter;
  if (!painter.begin(&printer)) {
    GetPromptService().ShowMessage(this, QStringLiteral("The printer could not be used."), EPromptIcon::kWarning);
    return false;
  }
  // The rectangle starts at 0,0 because a painter on a printer has its origin at the corner of the
  // printable area, not of the paper.
  const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
  OnBeginPrinting(painter, page);
  // An empty layout still gives one page.
  const int pages = std::max(1, m_printLayout.pages);
  for (int p = 1; p <= pages; ++p) {
    // begin() has already opened the first page, so newPage() is called from the second on.
    if (p > 1 && !printer.newPage()) {
      painter.end();
      GetPromptService().ShowMessage(this,
                                     QStringLiteral("Printing stopped at page %1: the printer did not take it.").arg(p),
                                     EPromptIcon::kWarning);
      return false;
    }
    OnPrint(painter, page, p);
  }
  // The end of the job can fail too, so it is tested before success is reported.
  if (!painter.end()) {
    GetPromptService().ShowMessage(this, QStringLiteral("The page could not be printed."), EPromptIcon::kWarning);
    return false;
  }
  return true;
}

void CCorvantiViewIntraDay::OnFilePrint() {
  QPrinter printer(QPrinter::HighResolution);
  if (!ChoosePrinter(*this, printer)) return;
  PrintPages(printer);
}

// True means the command was recognised; it is also returned when no printer was chosen or the
// printing failed.
bool CCorvantiViewIntraDay::OnViewCommand(int commandId) {
  if (commandId != kFilePrint) return false;
  OnFilePrint();
  return true;
}
