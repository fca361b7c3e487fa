/*
 * Drives the minder page through its grid, boxes, buttons and edit dialog, and checks the items,
 * cells and hit lines that come of it. A symbol typed into column 0 makes an item for that row,
 * and the limits typed into the later columns belong to it, so the symbol has to come first.
 * Prices then go in through CheckAlerts under the item's tag, and a hit becomes a line, a marquee
 * entry and, as the page's two boxes allow, a notice and a sound. The later tests build on such
 * hits to save, delete, paint and print them, and also cover sorting and the stored page record.
 */
#include <gtest/gtest.h>

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pages/minder/ui/mind_grid.h"
#include "pages/minder/ui/minder_edit_dlg.h"
#include "pages/minder/ui/minder_view.h"
#include "platform/archive.h"
#include "shell/controls/ui/icon_button.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/doc/minder_item.h"
#include "studies/framework/ui/minder_notice_wnd.h"
#include "support/modal_answer.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;

// The main frame's marquee and sound as the page reaches them.
struct FrameServices : CViewFrameServices {
  // Text and extra value of the entries in the order they came; the kind is not kept because
  // AddMarqueeNews checks it on the spot.
  std::vector<std::pair<std::string, int>> marquee;
  int sounds = 0;
  // Member initialisers run before the constructor's body, so this holds the services that were in
  // place before the fake puts itself there. The destructor gives them back.
  CViewFrameServices* previous = GetViewFrameServices();
  FrameServices() { SetViewFrameServices(this); }
  ~FrameServices() override { SetViewFrameServices(previous); }
  void SetStatusText(const QString&) override {}
  void SetStatusTextById(int) override {}
  void AddMarqueeNews(int kind, const std::string& text, int extra) override {
    EXPECT_EQ(kind, 69);
    marquee.emplace_back(text, extra);
  }
  void PlayAlertSound(int) override { ++sounds; }
  void ShowToolTip(const QPoint&, const QString&, bool) override {}
  void HideToolTip() override {}
  void ShowSymbolEntry(int, const QString&) override {}
  void HideSymbolEntry() override {}
  void HidePopups(bool) override {}
};

// A page of fixed size with a stopped clock, so that hit lines, which end in the time, can be
// compared as whole strings.
struct Page {
  CCorvantiViewMinder view;
  Page() {
    view.resize(1100, 700);
    view.clock = [] { return std::string("2025-03-14 10:30:00"); };
  }
  // Types into a cell as the grid's editor does, then lets the page take it.
  void Type(int row, int col, const char* text) {
    // Symbols go in through EditCell and the other columns through setData with the edit role.
    if (col == 0)
      view.Grid().Model().EditCell(row, 0, QString::fromLatin1(text));
    else
      view.Grid().Model().setData(view.Grid().IndexOf(row, col), QString::fromLatin1(text), Qt::EditRole);
    // Delivers what the edit left in the event queue, so the checks after a Type call see its
    // result.
    QCoreApplication::processEvents();
  }
  std::string Cell(int row, int col) { return view.Grid().Core().Value(row, col); }
  // The index counts items, not grid rows: once row 1 is cleared, Item(0) is the item of row 2. An
  // index past the end throws instead of reading stray memory.
  CMinderItem& Item(size_t i) { return *view.Items().at(i); }
};

using OnNextDialog = testsupport::OnNextDialog<CMinderEditDlg>;

TEST(MinderViewTest, TypedSymbolsAndLimitsMakeItemsAndClearingRemovesThem) {
  Page page;
  // The trailing blanks are dropped, both in the item and in the cell.
  page.Type(1, 0, "0005  ");
  ASSERT_EQ(page.view.Items().size(), 1u);
  EXPECT_EQ(page.Item(0).m_strSymbol, "0005");
  EXPECT_EQ(page.Item(0).m_nRow, 1);
  // CheckAlerts finds its row by this tag, so a new item must come with one.
  EXPECT_NE(page.Item(0).m_nTag, 0);
  EXPECT_EQ(page.Cell(1, 0), "0005");
  // Lower case letters are raised, and the cell is rewritten to match.
  page.Type(2, 0, "hsbc");
  EXPECT_EQ(page.Cell(2, 0), "HSBC");

  // The K multiplies by 1000, so 1.5K is kept as 1500 and the cell then shows the plain number.
  page.Type(1, 12, "1.5K");
  EXPECT_DOUBLE_EQ(page.Item(0).m_dVolumeLimit, 1500);
  EXPECT_EQ(page.Cell(1, 12), "1500");
  page.Type(1, 10, "12");
  EXPECT_DOUBLE_EQ(page.Item(0).m_dLimitHigh, 12);
  // A limit of 0 is set but its cell shows empty.
  page.Type(1, 11, "0");
  EXPECT_DOUBLE_EQ(page.Item(0).m_dLimitLow, 0);
  EXPECT_EQ(page.Cell(1, 11), "");
  // Emptying the cell sets the limit to -1, which stands for no limit. A limit of 0 has the same
  // empty cell, so the two can be told apart in the item but not in the grid.
  page.Type(1, 11, "");
  EXPECT_DOUBLE_EQ(page.Item(0).m_dLimitLow, -1);
  // A limit in a row without an item is dropped.
  page.Type(5, 10, "7");
  EXPECT_EQ(page.view.Items().size(), 2u);

  // Removing the symbol takes the whole item with it, so the row's volume limit cell empties too.
  page.Type(1, 0, "");
  ASSERT_EQ(page.view.Items().size(), 1u);
  EXPECT_EQ(page.Item(0).m_strSymbol, "HSBC");
  EXPECT_EQ(page.Cell(1, 0), "");
  EXPECT_EQ(page.Cell(1, 12), "");
  GrabToPng(page.view, "minder_page_typed");
}

TEST(MinderViewTest, AHitWritesItsLineMarqueeNoticeAndSound) {
  // Declared before the page, so it is in place when the page is built and, as locals go in
  // reverse order, is still there when the page is destroyed.
  FrameServices frame;
  Page page;
  page.Type(1, 0, "0005");
  page.Type(1, 10, "85.5");
  page.Type(1, 12, "2000000");
  const int32_t tag = page.Item(0).m_nTag;

  // Popup and sound off: the line and the marquee entry only.
  page.view.CheckAlerts(tag, 2, "0005", 133, 2, " 86.00 ");
  // 86.00 is above the limit of 85.5, so one line is written. The blanks around the value are
  // trimmed for the line and the cell, and the second argument, 2, is the column that takes the
  // value.
  ASSERT_EQ(page.view.HitLines().size(), 1u);
  // The parts are padded to fixed widths of 20, 20 and 30 characters before the time, which keeps
  // the lines aligned in a fixed font.
  EXPECT_EQ(page.view.HitLines()[0],
            "0005                86.00               Limit High(85.5)              2025-03-14 10:30:00");
  EXPECT_EQ(page.Cell(1, 2), "86.00");
  ASSERT_EQ(frame.marquee.size(), 1u);
  EXPECT_EQ(frame.marquee[0].first, "Limit High:0005 (85.5) 86.00");
  // The fifth argument of CheckAlerts arrives here unchanged: 2 for this hit, 0 for the load
  // further down.
  EXPECT_EQ(frame.marquee[0].second, 2);
  // With the popup box off the notice window is not even created.
  EXPECT_FALSE(page.view.Notice().IsCreated());
  EXPECT_EQ(frame.sounds, 0);

  // With both boxes ticked the notice shows and the sound plays; a load
  // (kind 0) raises too.
  page.view.SoundBox().click();
  page.view.PopupBox().click();
  page.view.CheckAlerts(tag, 3, "0005", 190, 0, "2.5M");
  ASSERT_EQ(page.view.HitLines().size(), 2u);
  // New lines go in at the front, so index 0 is the latest hit. 2.5M is read as 2500000, above the
  // limit of 2000000, and the line joins the row's last price with the volume as 86.00/2.5M.
  EXPECT_EQ(page.view.HitLines()[0],
            "0005                86.00/2.5M          Limit TVol(2000000)           2025-03-14 10:30:00");
  // The marquee writes the limit in short form, 2e+06, where the hit line has 2000000 in full.
  EXPECT_EQ(frame.marquee.back().first, "Limit TVol:0005 (2e+06) 2.5M");
  EXPECT_EQ(frame.marquee.back().second, 0);
  // One sound for two hits, since the sound box was still off at the first.
  EXPECT_EQ(frame.sounds, 1);
  CMinderNoticeWnd& notice = page.view.Notice();
  ASSERT_TRUE(notice.IsVisible());
  EXPECT_EQ(notice.MessageLabel()->text(), QStringLiteral("Limit TVol:0005 (2e+06) 2.5M"));
  EXPECT_TRUE(notice.ShowOnNextBox()->isChecked());
  GrabToPng(*notice.Window(), "minder_notice");
  GrabToPng(page.view, "minder_page_hits");

  // Values under the limits, of other fields, or of a tag no row holds: none.
  page.view.CheckAlerts(tag, 2, "0005", 133, 2, "85");
  page.view.CheckAlerts(tag, 6, "0005", 144, 2, "99");
  page.view.CheckAlerts(tag + 1000, 2, "0005", 133, 2, "99");
  EXPECT_EQ(page.view.HitLines().size(), 2u);
  // A value that raises nothing still goes into its cell, here column 6.
  EXPECT_EQ(page.Cell(1, 6), "99");

  // Unticking "Show on Next" clears the page's popup box; the next hit
  // shows no notice but still writes its line.
  notice.OkButton()->click();
  EXPECT_FALSE(notice.IsVisible());
  // Shown directly to reach its tick box; another hit would bring it up too but would add a line
  // and upset the count of three below.
  notice.Show();
  notice.ShowOnNextBox()->click();
  // The click has to reach both the page's flag and its tick box, which must agree.
  EXPECT_FALSE(page.view.PopupFlag());
  EXPECT_FALSE(page.view.PopupBox().isChecked());
  notice.OkButton()->click();
  page.view.CheckAlerts(tag, 2, "0005", 133, 2, "90");
  EXPECT_EQ(page.view.HitLines().size(), 3u);
  EXPECT_FALSE(notice.IsVisible());
}

TEST(MinderViewTest, HitListDeletesSelectedLinesAndSavesToTheChosenFile) {
  RecordingPrompts& prompts = RecordingPrompts::Current();
  // The recorder comes from Current() and can hold messages from an earlier test, which would
  // break the checks for no message and for exactly one.
  prompts.messages.clear();
  Page page;
  page.Type(1, 0, "0005");
  page.Type(1, 10, "1");
  const int32_t tag = page.Item(0).m_nTag;
  // With a high limit of 1 all three prices are hits, and the lines then stand as 4, 3, 2.
  for (const char* price : {"2", "3", "4"}) page.view.CheckAlerts(tag, 2, "0005", 133, 2, price);
  ASSERT_EQ(page.view.HitLines().size(), 3u);
  // The lines are copied because the deletion below changes the list they come from.
  const std::string newest = page.view.HitLines()[0];
  const std::string oldest = page.view.HitLines()[2];

  const auto folder = std::filesystem::path(::testing::TempDir()) / "minder_view_hits";
  std::filesystem::create_directories(folder);
  const auto path = folder / "hits.TXT";
  // The recorder answers the file question with this path, so the answer has to be set before the
  // button is clicked.
  prompts.fileAnswer = QStringList{QString::fromStdString(path.string())};
  page.view.SaveButton().click();
  ASSERT_FALSE(prompts.fileQuestions.empty());
  EXPECT_EQ(prompts.fileQuestions.back().kind, CFileQuestion::kSave);
  EXPECT_EQ(prompts.fileQuestions.back().defaultSuffix, QStringLiteral("TXT"));
  // Binary mode keeps the CR LF pairs as they were written; text mode would fold them to LF on
  // Windows.
  std::ifstream file(path, std::ios::binary);
  std::stringstream bytes;
  bytes << file.rdbuf();
  // The file has the lines in list order, newest first, and the last one also ends with CR LF.
  EXPECT_EQ(bytes.str(),
            page.view.HitLines()[0] + "\r\n" + page.view.HitLines()[1] + "\r\n" + page.view.HitLines()[2] + "\r\n");
  EXPECT_TRUE(prompts.messages.empty());

  // A file that cannot be written is told.
  prompts.fileAnswer = QStringList{QString::fromStdString((folder / "no" / "such" / "hits.TXT").string())};
  // The folders no and such were not created, so the file cannot be opened for writing.
  page.view.SaveButton().click();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].icon, EPromptIcon::kError);
  // Keeps this path from answering a file question in a later test.
  prompts.fileAnswer.clear();

  // Delete takes the selected lines only.
  CStripedModelListBox& list = page.view.HitList();
  // New lines reach the list in a batch.
  ASSERT_TRUE(testsupport::RunEventsUntil([&] { return list.model()->rowCount() == 3; }, 2000));
  list.selectionModel()->select(list.model()->index(0, 0), QItemSelectionModel::Select);
  // Select adds to the selection, so the first and third lines are now both selected;
  // ClearAndSelect would drop the first.
  list.selectionModel()->select(list.model()->index(2, 0), QItemSelectionModel::Select);
  page.view.DeleteButton().click();
  ASSERT_EQ(page.view.HitLines().size(), 1u);
  // Neither the newest nor the oldest line is left, so the remaining one is the middle hit, price
  // 3.
  EXPECT_NE(page.view.HitLines()[0], newest);
  EXPECT_NE(page.view.HitLines()[0], oldest);
  std::filesystem::remove_all(folder);
}

TEST(MinderViewTest, TheHitListDrawsStripedRowsWithTheSelectionInRedOnYellow) {
  Page page;
  page.Type(1, 0, "0005");
  page.Type(1, 10, "1");
  const int32_t tag = page.Item(0).m_nTag;
  for (const char* price : {"2", "3", "4"}) page.view.CheckAlerts(tag, 2, "0005", 133, 2, price);
  page.view.show();
  CStripedModelListBox& list = page.view.HitList();
  // The rows arrive in a batch, and visualRect below is of use only once they are laid out in a
  // visible list.
  ASSERT_TRUE(testsupport::RunEventsUntil([&] { return list.model()->rowCount() == 3 && list.isVisible(); }, 2000));
  // The program's fixed font, two pixels lower.
  EXPECT_EQ(list.font().family(), QStringLiteral("Fixedsys"));
  EXPECT_EQ(list.font().pixelSize(), 13);
  list.selectionModel()->select(list.model()->index(1, 0), QItemSelectionModel::ClearAndSelect);
  QCoreApplication::processEvents();
  // The viewport is grabbed, not the whole list, so that image positions match those of
  // visualRect, which are relative to the viewport.
  const QImage image = list.viewport()->grab().toImage();
  GrabToPng(list, "minder_hit_list");

  auto at = [&](int x, int y) { return QColor(image.pixel(x, y)); };
  const QRect rows[] = {list.visualRect(list.model()->index(0, 0)), list.visualRect(list.model()->index(1, 0)),
                        list.visualRect(list.model()->index(2, 0))};
  ASSERT_GT(rows[0].height(), 0);
  const int blank = list.viewport()->width() - 5;  // right of every text
  // Rows 0 and 2 have the stripe of even indexes. Row 1 would have the other one, but the
  // selection's yellow replaces it.
  EXPECT_EQ(at(blank, rows[0].center().y()), QColor(246, 242, 238));
  EXPECT_EQ(at(blank, rows[1].center().y()), QColor(240, 239, 159));
  EXPECT_EQ(at(blank, rows[2].center().y()), QColor(246, 242, 238));
  // The selected row's blue frame and red text.
  EXPECT_EQ(at(rows[1].left(), rows[1].center().y()), QColor(0, 0, 255));
  EXPECT_EQ(at(blank, rows[1].top()), QColor(0, 0, 255));
  // Smoothing blends the text's edges with the background, so a pixel counts as red within loose
  // bounds instead of by exact colour. The yellow (240, 239, 159) fails them on green and blue.
  bool red = false, redElsewhere = false;
  for (int x = rows[1].left() + 1; x < blank; ++x) {
    for (int r = 0; r < 3; ++r) {
      const QColor c = at(x, rows[r].center().y());
      const bool isRed = c.red() > 180 && c.green() < 90 && c.blue() < 90;
      (r == 1 ? red : redElsewhere) |= isRed;
    }
  }
  EXPECT_TRUE(red);
  EXPECT_FALSE(redElsewhere);
  // Empty stripes go on below the last line, alternating from index 3.
  const int h = rows[2].height();
  // QRect::bottom() is the last pixel inside the row, so bottom + 1 + h / 2 falls in the middle of
  // stripe 3, and a further h in the middle of stripe 4.
  EXPECT_EQ(at(blank, rows[2].bottom() + 1 + h / 2), QColor(244, 232, 223));
  EXPECT_EQ(at(blank, rows[2].bottom() + 1 + h + h / 2), QColor(246, 242, 238));
}

TEST(MinderViewTest, HeaderClicksAndCommandsSortTheRows) {
  Page page;
  page.Type(1, 0, "B");
  page.Type(2, 0, "C");
  page.Type(3, 0, "A");
  // A now has a low limit of 5 and B, below, gets 2, while C keeps its unset value of -1.
  page.Type(3, 11, "5");
  page.Type(1, 11, "2");
  // First click ascending, second descending.
  page.view.Grid().columnHeaderClicked(0);
  // The three symbols are joined, so one comparison checks the order of the rows.
  EXPECT_EQ(page.Cell(1, 0) + page.Cell(2, 0) + page.Cell(3, 0), "ABC");
  EXPECT_EQ(page.view.SortFlag(0), 1);
  page.view.Grid().columnHeaderClicked(0);
  EXPECT_EQ(page.Cell(1, 0) + page.Cell(2, 0) + page.Cell(3, 0), "CBA");
  // Limit Low ascending: the unset one first.
  page.view.SetCurrentCell(1, 11);
  // The command sorts by the current cell's column. By value the order is C (-1), B (2), A (5),
  // which the rows already had; the descending command then turns it round.
  page.view.OnViewCommand(CCorvantiViewMinder::kCmdAscending);
  EXPECT_EQ(page.Cell(1, 0) + page.Cell(2, 0) + page.Cell(3, 0), "CBA");
  page.view.OnViewCommand(CCorvantiViewMinder::kCmdDescending);
  EXPECT_EQ(page.Cell(1, 0) + page.Cell(2, 0) + page.Cell(3, 0), "ABC");
  // The limits move with their symbols: A's 5 is now in row 1.
  EXPECT_EQ(page.Cell(1, 11), "5");
  EXPECT_EQ(page.view.SortFlag(11), 0);
  // A click on "Bid" only flips its flag.
  page.view.Grid().columnHeaderClicked(4);
  EXPECT_EQ(page.Cell(1, 0) + page.Cell(2, 0) + page.Cell(3, 0), "ABC");
  EXPECT_EQ(page.view.SortFlag(4), 1);

  // Delete Row takes the current row's item.
  page.view.SetCurrentCell(2, 3);
  // The current row is 2, which holds B. The row is left empty and C stays in row 3 instead of
  // moving up.
  page.view.OnViewCommand(CCorvantiViewMinder::kCmdDeleteRow);
  EXPECT_EQ(page.view.Items().size(), 2u);
  EXPECT_EQ(page.Cell(2, 0), "");
}

TEST(MinderViewTest, TheEditDialogSetsLimitsAndRemarkAndAnEmptySymbolRemoves) {
  Page page;
  // Must exist before the right click, because it acts on the next edit dialog that opens.
  OnNextDialog answer([](CMinderEditDlg& dialog) {
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Limit Minder"));
    dialog.Edit(CMinderEditDlg::kIdSymbol)->setText(QStringLiteral(" 0700 "));
    dialog.Edit(CMinderEditDlg::kIdLimitHigh)->setText(QStringLiteral("400"));
    // The dialog reads plain numbers: 1.5K is 1.5.
    dialog.Edit(CMinderEditDlg::kIdVolumeLimit)->setText(QStringLiteral("1.5K"));
    dialog.Edit(CMinderEditDlg::kIdMinAsk)->setText(QStringLiteral("350.5"));
    dialog.RemarkEdit()->setPlainText(QStringLiteral("watch"));
    GrabToPng(dialog, "minder_edit_dialog");
    dialog.accept();
  });
  // Row 4 has no item yet; accepting the dialog makes one there, with the symbol's blanks trimmed.
  page.view.Grid().RightClickCell(4, 2);
  QCoreApplication::processEvents();
  ASSERT_EQ(page.view.Items().size(), 1u);
  EXPECT_EQ(page.Item(0).m_strSymbol, "0700");
  EXPECT_EQ(page.Item(0).m_nRow, 4);
  EXPECT_DOUBLE_EQ(page.Item(0).m_dLimitHigh, 400);
  // The same text typed into the grid's cell would give 1500.
  EXPECT_DOUBLE_EQ(page.Item(0).m_dVolumeLimit, 1.5);
  EXPECT_DOUBLE_EQ(page.Item(0).m_dMinAsk, 350.5);
  // A field left blank in the dialog keeps its limit unset.
  EXPECT_DOUBLE_EQ(page.Item(0).m_dLimitLow, -1);
  EXPECT_EQ(page.Cell(4, 17), "watch");
  EXPECT_EQ(page.Cell(4, 16), "350.5");

  // The dialog opens with the item's texts; an emptied symbol removes it.
  OnNextDialog answer2([](CMinderEditDlg& dialog) {
    EXPECT_EQ(dialog.Edit(CMinderEditDlg::kIdLimitHigh)->text(), QStringLiteral("400"));
    // An unset limit opens as a blank field, not as -1, so accepting the dialog unchanged leaves
    // it unset.
    EXPECT_EQ(dialog.Edit(CMinderEditDlg::kIdLimitLow)->text(), QString());
    dialog.Edit(CMinderEditDlg::kIdSymbol)->clear();
    dialog.accept();
  });
  page.view.Grid().RightClickCell(4, 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(page.view.Items().empty());
  EXPECT_EQ(page.Cell(4, 0), "");

  // Cancel on an empty row makes nothing.
  OnNextDialog answer3([](CMinderEditDlg& dialog) {
    dialog.Edit(CMinderEditDlg::kIdSymbol)->setText(QStringLiteral("0001"));
    dialog.reject();
  });
  page.view.Grid().RightClickCell(6, 1);
  QCoreApplication::processEvents();
  EXPECT_TRUE(page.view.Items().empty());
}

TEST(MinderViewTest, ThePageRecordRoundTripsAndPrints) {
  Page page;
  page.Type(1, 0, "0005");
  page.Type(1, 10, "85.5");
  page.Type(2, 0, "0700");
  // Only the sound flag is turned on, so the copy would show it if the two flags were swapped in
  // the record.
  page.view.SetSoundFlag(true);
  page.Item(0).m_strRemark = "r";
  CArchive out;
  // One method does both directions: an archive made empty is written to, and one made from a
  // buffer is read from.
  page.view.Serialize(out);

  Page copy;
  CArchive in(out.GetBuffer());
  copy.view.Serialize(in);
  // Reading must use up exactly what was written, or a record stored behind this one would be read
  // from the wrong place.
  EXPECT_TRUE(in.AtEnd());
  ASSERT_EQ(copy.view.Items().size(), 2u);
  EXPECT_EQ(copy.Item(0).m_strSymbol, "0005");
  EXPECT_DOUBLE_EQ(copy.Item(0).m_dLimitHigh, 85.5);
  EXPECT_EQ(copy.Item(0).m_strRemark, "r");
  // The row is part of the record, so 0700 comes back in row 2 and not merely in second place.
  EXPECT_EQ(copy.Item(1).m_nRow, 2);
  EXPECT_TRUE(copy.view.SoundFlag());
  EXPECT_TRUE(copy.view.SoundBox().isChecked());
  EXPECT_FALSE(copy.view.PopupFlag());
  // The cells are filled again from the loaded items.
  EXPECT_EQ(copy.Cell(1, 10), "85.5");

  // A cut record is refused and the page keeps its items.
  const std::string cut = out.GetBuffer().substr(0, out.GetBuffer().size() - 128);  // into the second item's limits
  CArchive bad(cut);
  // The failure comes partway through the items, so the page may not replace its own until the
  // whole record has been read.
  EXPECT_THROW(copy.view.Serialize(bad), CArchiveException);
  EXPECT_EQ(copy.view.Items().size(), 2u);

  // Printing: the grid rows and the hit lines on landscape pages.
  for (int i = 0; i < 3; ++i) page.view.CheckAlerts(page.Item(0).m_nTag, 2, "0005", 133, 2, "86");
  const auto pdf = std::filesystem::path(::testing::TempDir()) / "minder_page.pdf";
  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QString::fromStdString(pdf.string()));
  printer.setPageOrientation(QPageLayout::Landscape);
  ASSERT_TRUE(page.view.PrintPages(printer));
  // Two grid rows and three hit lines fit on a single page.
  EXPECT_EQ(testsupport::PdfPageCount(pdf.string()), 1);
  std::filesystem::remove(pdf);
}

}  // namespace CV_TEST_NS
