// The search sheet's roads: the Search button of the function bar (command
// 10544) opens the frame's sheet over the reference files the session
// downloaded at login; a symbol found by name opens its chart from the
// list's context menu; a stock filter query reaches the loopback server
// and its answer fills the filter page.
#include <gtest/gtest.h>

#include <QtGui/QMouseEvent>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <algorithm>
#include <fstream>

#include "pages/monitor/ui/monitor_grid_widget.h"
#include "pages/monitor/ui/monitor_view.h"
#include "pages/search/ui/search_sheet.h"
#include "platform/ui/ui_text.h"
#include "road_fixture.h"
#include "shell/controls/ui/draw_combo_box.h"

namespace CV_TEST_NS {

class SearchRoadTest : public roadtest::ProgramTest {
 protected:
  static constexpr int kSearchCommand = 10544;

  // The server offers the menu, the market file and the holidays.
  void StartWithReferenceFiles(const std::vector<std::string>& extra = {}) {
    const std::filesystem::path files = home->Path() / "served";
    std::filesystem::create_directories(files);
    std::ofstream(files / "lssymbols.menu", std::ios::binary)
        << "[Main]\r\nHKSE=Hong Kong,\xAD\xBB\xB4\xE4\r\n[HKSE]\r\nSTOCK=Stocks,\xAA\xD1\xB2\xBC\r\n";
    std::ofstream(files / "lssymbols.hkse", std::ios::binary)
        << "[STOCK]\r\n00005=HSBC HOLDINGS,\xB6\xD7\xC2\xD7\r\n00700=TENCENT,\xBB\xB0\xB0T\r\n"
           "00001=CKH HOLDINGS,\xAA\xF8\xB9\xC0\r\n";
    std::ofstream(files / "Holidays.list", std::ios::binary)
        << "[main]\r\nHK=\xAD\xBB\xB4\xE4,Hong Kong\r\n[HK]\r\n2025\r\n2025-01-01=x,New Year\r\n";
    std::vector<std::string> args = {"--files", files.string()};
    args.insert(args.end(), extra.begin(), extra.end());
    ASSERT_NO_FATAL_FAILURE(StartServer("2025-03-14T10:30:00", args));
    ASSERT_NO_FATAL_FAILURE(Start(true));
    ASSERT_TRUE(WaitOnline());
    for (const char* name : {"lssymbols.menu", "lssymbols.hkse", "Holidays.list"})
      ASSERT_TRUE(Until([&] { return std::filesystem::exists(home->Path() / name); }, 20000)) << name;
  }

  CSearchSheet* OpenSheet() {
    QAction* button = ToolBarButton(kSearchCommand);
    if (!button || !button->isEnabled()) return nullptr;
    button->trigger();
    CSearchSheet* sheet = nullptr;
    Until([&] { return Child() && (sheet = Child()->findChild<CSearchSheet*>()) && sheet->isVisible(); });
    return sheet;
  }
};

TEST_F(SearchRoadTest, TheSearchButtonOpensTheSheetAndAFoundSymbolOpensItsChart) {
  ASSERT_NO_FATAL_FAILURE(StartWithReferenceFiles());
  CSearchSheet* sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  CSearchPage& page = *sheet->SymbolPage();
  ASSERT_EQ(page.MarketCombo()->count(), 1);
  ASSERT_EQ(page.Results().size(), 3u);
  EXPECT_EQ(Frame().GetLastSearch(), "HKSE");
  page.SearchEdit()->setText(QStringLiteral("hsbc"));
  ASSERT_EQ(page.Results().size(), 1u);
  EXPECT_EQ(page.Results()[0]->m_strKey, "00005");
  testsupport::GrabToPng(*sheet, "road_search_sheet");

  // OK hides the sheet; the command shows the same one again.
  sheet->hide();
  EXPECT_EQ(OpenSheet(), sheet);

  CCVListCtrl* list = page.ResultList();
  const QPoint row0(10, list->OwnerRowHeight() / 2);
  ASSERT_TRUE(ChooseFromContextMenuAt(list->viewport(), row0, QStringLiteral("View Chart")));
  CChartViewWnd* wnd = nullptr;
  ASSERT_TRUE(Until([&] { return (wnd = qobject_cast<CChartViewWnd*>(ActiveView())) != nullptr; }));
  EXPECT_TRUE(Until([&] { return wnd->GetChart().GetSymbol() == "00005"; })) << wnd->GetChart().GetSymbol();
}

TEST_F(SearchRoadTest, SeveralSelectedSymbolsGoToOneMonitor) {
  ASSERT_NO_FATAL_FAILURE(StartWithReferenceFiles());
  CSearchSheet* sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  CSearchPage& page = *sheet->SymbolPage();
  ASSERT_EQ(page.Results().size(), 3u);  // 00001, 00005, 00700
  CCVListCtrl* list = page.ResultList();
  const int h = list->OwnerRowHeight();
  // The first row clicked, the third added with Ctrl.
  const auto press = [list](QPoint at, Qt::KeyboardModifiers mods) {
    QMouseEvent down(QEvent::MouseButtonPress, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), Qt::LeftButton,
                     Qt::LeftButton, mods);
    QCoreApplication::sendEvent(list->viewport(), &down);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(at), QPointF(list->viewport()->mapToGlobal(at)), Qt::LeftButton,
                   Qt::NoButton, mods);
    QCoreApplication::sendEvent(list->viewport(), &up);
  };
  press(QPoint(10, h / 2), Qt::NoModifier);
  press(QPoint(10, 2 * h + h / 2), Qt::ControlModifier);
  ASSERT_EQ(list->GetSelectedRows(), (std::vector<int>{0, 2}));
  ASSERT_TRUE(ChooseFromContextMenuAt(list->viewport(), QPoint(10, 2 * h + h / 2), QStringLiteral("Add to Monitor")));
  CCorvantiViewMonitor* monitor = nullptr;
  ASSERT_TRUE(Until([&] { return (monitor = qobject_cast<CCorvantiViewMonitor*>(ActiveView())) != nullptr; }));
  CMonitorGrid& grid = monitor->Grid();
  EXPECT_TRUE(Until([&] { return grid.GetValue(1, 0) == "00001" && grid.GetValue(2, 0) == "00700"; }))
      << grid.GetValue(1, 0) << " " << grid.GetValue(2, 0);
  EXPECT_EQ(grid.GetValue(3, 0), "");
  testsupport::GrabToPng(Frame(), "road_search_monitor_of_two");
}

TEST_F(SearchRoadTest, AStockFilterQueryReachesTheServerAndItsAnswerIsListed) {
  const std::filesystem::path log = home->Path() / "requests.log";
  ASSERT_NO_FATAL_FAILURE(StartWithReferenceFiles({"--requests-log", log.string()}));
  CSearchSheet* sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  sheet->Tabs()->setCurrentIndex(2);
  CStockSearchPage& page = *sheet->StockPage();
  ASSERT_EQ(page.MarketTree()->topLevelItemCount(), 1);
  page.MarketTree()->topLevelItem(0)->setCheckState(0, Qt::Checked);
  ASSERT_GT(page.ItemCombo()->count(), 0);
  page.ItemCombo()->setCurrentIndex(0);
  page.CompareCombo()->setCurrentIndex(3);  // ">"
  page.ValueCombo()->setEditText(QStringLiteral("1.5K"));
  page.OnAddCondition();
  const std::string condition = page.Conditions().ConditionText();
  ASSERT_FALSE(condition.empty());
  page.SearchButton()->click();
  // The server answers with every all-digit code of its seed, in code order.
  ASSERT_TRUE(Until([&] { return page.Rows().size() == 11 && !page.IsFilling(); }, 10000)) << page.Rows().size();
  EXPECT_EQ(page.Rows()[0].first, "00001");
  EXPECT_EQ(page.Rows()[0].second, "CKH HOLDINGS");
  EXPECT_EQ(page.Rows()[1].first, "00005");
  EXPECT_EQ(page.Rows()[2].first, "386");
  EXPECT_EQ(page.Rows()[10].first, "601857");
  testsupport::GrabToPng(*sheet, "road_search_stock_filter");

  // The bytes the server received: class 32, the request id, market and
  // condition joined by "*".
  std::ifstream in(log, std::ios::binary);
  const std::string logged((std::istreambuf_iterator<char>(in)), {});
  EXPECT_NE(logged.find("32    0HKSE*" + condition + "\n"), std::string::npos) << logged;
  EXPECT_NE(condition.find(">1500"), std::string::npos) << condition;
}

// Without a folder of files the server's own reference files fill the
// sheet: its markets, its symbols with their names, the server year's
// holidays.
TEST_F(SearchRoadTest, TheSearchSheetListsTheServersSymbolsAndHolidays) {
  ASSERT_NO_FATAL_FAILURE(StartServer("2025-03-14T10:30:00"));
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  // The menu names further markets, whose lists come after it.
  for (const char* name : {"lssymbols.menu", "lssymbols.hkse", "Holidays.list", "lssymbols.hkfe", "timetable.conf"})
    ASSERT_TRUE(Until([&] { return std::filesystem::exists(home->Path() / name); }, 20000)) << name;

  CSearchSheet* sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  CSearchPage& symbols = *sheet->SymbolPage();
  // Hong Kong stocks, futures and options, Shanghai and Shenzhen.
  ASSERT_EQ(symbols.MarketCombo()->count(), 4);
  EXPECT_EQ(symbols.MarketCombo()->itemText(0), QStringLiteral("Hong Kong Stocks"));
  std::vector<std::string> codes;
  for (const auto* row : symbols.Results()) codes.push_back(row->m_strKey);
  for (const char* code : {"00005", "00700", "00001", "21001", "21002"})
    EXPECT_NE(std::find(codes.begin(), codes.end(), code), codes.end()) << code;
  EXPECT_EQ(std::find(codes.begin(), codes.end(), "HSIZ5"), codes.end());
  const auto hsbc = std::find_if(symbols.Results().begin(), symbols.Results().end(),
                                 [](const auto* row) { return row->m_strKey == "00005"; });
  ASSERT_NE(hsbc, symbols.Results().end());
  EXPECT_EQ((*hsbc)->m_strEnglishName, "HSBC HOLDINGS");
  EXPECT_EQ((*hsbc)->m_strChineseName, "\xB6\xD7\xC2\xD7\xB1\xB1\xAA\xD1");
  // Main board and warrants.
  EXPECT_EQ(symbols.SectorCombo()->count(), 3);  // "ALL" and the two sectors

  // The holiday page opens on the server's year.
  CSearchPage& holidays = *sheet->HolidayPage();
  ASSERT_EQ(holidays.MarketCombo()->count(), 1);
  std::vector<std::string> rows;
  for (const auto* row : holidays.Results()) rows.push_back(row->m_strKey + " " + row->m_strEnglishName);
  EXPECT_NE(std::find(rows.begin(), rows.end(), "2025-12-25 Christmas Day"), rows.end());
  EXPECT_NE(std::find(rows.begin(), rows.end(), "2025-01-01 New Year's Day"), rows.end());
  testsupport::GrabToPng(*sheet, "road_reference_files_search_sheet");
}

// The labels of both search pages ("Market", "Sector", "Search",
// "Condition", "Region") show whole in the rectangles of the pages' layout.
// The field names the network sends at the first login are the stock
// filter's choices at once, beside the built-in ones.
TEST_F(SearchRoadTest, TheFirstLoginsFieldNamesAreChoicesOfTheStockFilter) {
  ASSERT_FALSE(std::filesystem::exists(home->Path() / "MonitorDBItem.cfg"));
  ASSERT_NO_FATAL_FAILURE(StartServer("2025-03-14T10:30:00"));
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  ASSERT_TRUE(Until([&] { return std::filesystem::exists(home->Path() / "MonitorDBItem.cfg"); }, 20000));
  CSearchSheet* sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  const QComboBox& items = *sheet->StockPage()->ItemCombo();
  // The server's field 278, in English or in Chinese.
  const int english = items.findText(QStringLiteral("Effective Gearing"));
  const int chinese = items.findText(UiText(std::string("\xB9\xEA\xBB\xDA\xBA\x62\xB1\xEC")));
  const int found = english >= 0 ? english : chinese;
  ASSERT_GE(found, 0);
  EXPECT_EQ(items.itemData(found).toInt(), 278);
}

TEST_F(SearchRoadTest, ThePagesLabelsShowWhole) {
  ASSERT_NO_FATAL_FAILURE(StartWithReferenceFiles());
  CSearchSheet* sheet = OpenSheet();
  ASSERT_NE(sheet, nullptr);
  int labels = 0;
  for (CSearchPage* page : {sheet->SymbolPage(), sheet->HolidayPage()}) {
    ASSERT_NE(page, nullptr);
    for (QLabel* label : page->findChildren<QLabel*>()) {
      if (label->text().isEmpty()) continue;
      ++labels;
      const int needed = QFontMetrics(label->font()).horizontalAdvance(label->text());
      EXPECT_LE(needed, label->width()) << label->text().toStdString() << " in "
                                        << QFontInfo(label->font()).family().toStdString();
      // The text stands inside the label's box of the layout, not past it.
      EXPECT_LE(QFontMetrics(label->font()).height(), label->height() + 1) << label->text().toStdString();
    }
  }
  EXPECT_EQ(labels, 5);
}

}  // namespace CV_TEST_NS
