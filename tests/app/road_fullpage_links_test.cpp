// The road of a full page's program links and copies in the composed
// program, against the loopback quote server: Export to Text File writes
// the page with its live price into the program folder, Copy To New Tab
// and Copy To New Float Window copy the page (five floating copies at
// most, listed in the Window menu), and Intraday Data fills the intraday
// sheet with the data symbol's transactions.
#include <gtest/gtest.h>
#include <QtCore/QTimer>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>

#include <QtWidgets/QStatusBar>
#include <fstream>
#include <sstream>

#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/ui/float_fullpage_wnd.h"
#include "pages/fullpage/ui/fullpage_link_dialogs.h"
#include "pages/fullpage/ui/fullpage_text_export.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/intraday/ui/intra_sheet.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/trim.h"
#include "road_fixture.h"
#include "settings/app_settings.h"
#include "shell/ui/app.h"
#include "store/common/run_state.h"
#include "support/fullpage_sample.h"
#include "support/modal_answer.h"

namespace CV_TEST_NS {

class FullPageLinksRoadTest : public roadtest::ProgramTest {
 protected:
  static constexpr const char* kPage = testsupport::kLastPriceTextPage;

  CCorvantiViewFullpage* StartWithLivePage(const std::vector<std::string>& serverArgs = {}) {
    std::ofstream(home->Path() / "linkquotes.fpg", std::ios::binary) << kPage;
    StartServer("2025-03-14T10:30:00", serverArgs);
    Start(true);
    if (!WaitOnline()) return nullptr;
    QAction* open = ToolBarButton(10806);
    if (open == nullptr) return nullptr;
    Prompts().fileAnswer = {QString::fromStdString((home->Path() / "linkquotes.fpg").string())};
    open->trigger();
    CCorvantiViewFullpage* page = nullptr;
    Until([&] { return (page = dynamic_cast<CCorvantiViewFullpage*>(ActiveView())) != nullptr; });
    if (page == nullptr) return nullptr;
    // The login's service string grants the data export and floating pages.
    AppSettings().m_strCapabilities = "01000001";
    CGadgetProperties& last = LastPrice(*page);
    if (!Until([&] { return !last.GetProperty("Value").empty(); }, 20000)) return nullptr;
    return page;
  }

  static CGadgetProperties& LastPrice(CCorvantiViewFullpage& page) { return *page.Page().gadgets[0][2]; }
  // A point of the page under no gadget: the page's own menu opens there.
  static QPoint EmptySpot(const CCorvantiViewFullpage& page) { return {page.width() - 20, page.height() - 20}; }
  static QPoint Centre(const CGadgetRect& r) { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

  static std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }

  // The page's own section as it is stored.
  static std::string Stored(const CCorvantiViewFullpage& page) {
    CArchive out;
    CPageFileContext context;
    context.baseSection = [](CArchive&) {};
    context.baseWasLegacy = [] { return false; };
    WritePageSection(out, page.Page(), context);
    return std::string(out.GetBuffer().begin(), out.GetBuffer().end());
  }
};

TEST_F(FullPageLinksRoadTest, ExportToTextFileWritesTheLivePageIntoTheProgramFolder) {
  CCorvantiViewFullpage* page = StartWithLivePage();
  ASSERT_NE(page, nullptr);
  const std::filesystem::path txt = GetProgramFolder() / "linkquotes.txt";
  ASSERT_TRUE(page->IsCommandEnabled(CCorvantiViewFullpage::kCmdExportText));
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Export to Text File")));
  EXPECT_TRUE(page->IsCommandChecked(CCorvantiViewFullpage::kCmdExportText));
  const std::string text = ReadAll(txt);
  ASSERT_FALSE(text.empty());
  const auto* item = dynamic_cast<const CItemGadget*>(&LastPrice(*page));
  ASSERT_NE(item, nullptr);
  const std::string shown(Trim(item->GetShownText()));
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(text.find("\r\n  Last price"), std::string::npos) << text;
  EXPECT_NE(text.find(shown), std::string::npos) << text;
  EXPECT_NE(text.find("\r\n Updated "), std::string::npos);
  EXPECT_TRUE(Prompts().messages.empty());
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Export to Text File")));
  EXPECT_FALSE(page->IsCommandChecked(CCorvantiViewFullpage::kCmdExportText));
}

TEST_F(FullPageLinksRoadTest, GetPartOfDdeOnAnItemCopiesItsLinkFormula) {
  CCorvantiViewFullpage* page = StartWithLivePage();
  ASSERT_NE(page, nullptr);
  CGadgetProperties& last = LastPrice(*page);
  const std::string field = last.GetProperty("UnifiedType");
  const std::string symbol = page->Page().gadgets[0][1]->GetProperty("ActionSymbol");
  ASSERT_FALSE(field.empty());
  QGuiApplication::clipboard()->setText(QStringLiteral("before"));
  bool answered = false;
  {
    testsupport::OnNextDialog<CDdePartDlg> answer([&](CDdePartDlg& dialog) {
      dialog.TotalEdit()->setValue(3);
      dialog.PartEdit()->setValue(2);
      dialog.accept();
    });
    ASSERT_TRUE(ChooseFromContextMenuAt(page, Centre(last.GetDeviceRect()), QStringLiteral("Get Part Of DDE")));
    answered = answer.Answered();
  }
  EXPECT_TRUE(answered);
  EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), "=Corvanti|'" + symbol + "'!'" + field + "@2:3'");
}

TEST_F(FullPageLinksRoadTest, CopyToNewTabAndToFloatingWindowsCopyThePage) {
  // Prices held still: the copies are compared with the stored page byte for
  // byte, and a tick between the two would change a value in it.
  CCorvantiViewFullpage* page = StartWithLivePage({"--tick-ms", "0"});
  ASSERT_NE(page, nullptr);
  const std::string stored = Stored(*page);
  const std::string tabTitle = page->GetTabTitle();

  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Copy To New Tab")));
  CCorvantiViewFullpage* copy = nullptr;
  ASSERT_TRUE(Until([&] {
    copy = dynamic_cast<CCorvantiViewFullpage*>(ActiveView());
    return copy != nullptr && copy != page;
  }));
  EXPECT_EQ(Stored(*copy), stored);
  ASSERT_TRUE(Until([&] { return !LastPrice(*copy).GetProperty("Value").empty(); }, 20000)) << "the copy is not live";

  ResetPrompts();
  std::vector<CFloatFullpageWnd*> windows;
  for (int i = 0; i < CFloatFullpageWnd::kMaxWindows; ++i) {
    CFloatFullpageWnd* window = page->OnCopyToFloatWindow();
    ASSERT_NE(window, nullptr);
    windows.push_back(window);
  }
  CFloatFullpageWnd* floating = windows.front();
  EXPECT_EQ(floating->objectName(), QStringLiteral("cvFloatFullpageWindow"));
  EXPECT_TRUE(floating->isVisible());
  EXPECT_EQ(floating->GetTitle(), QStringLiteral("FullPage:") + QString::fromStdString(tabTitle));
  EXPECT_EQ(CCorvantiApp::Instance()->GetFloatWnd(floating->GetId()), floating);
  CCorvantiViewFullpage* hosted = floating->GetHostedView();
  ASSERT_NE(hosted, nullptr);
  EXPECT_EQ(Stored(*hosted), stored);
  ASSERT_TRUE(Until([&] { return !LastPrice(*hosted).GetProperty("Value").empty(); }, 20000)) << "not live";
  testsupport::GrabToPng(*floating, "road_fullpage_float");

  // The sixth is refused; one closed makes room again.
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Copy To New Float Window")));
  EXPECT_EQ(CFloatFullpageWnd::GetLiveCount(), CFloatFullpageWnd::kMaxWindows);
  ASSERT_EQ(Prompts().messages.size(), 1u);
  EXPECT_EQ(Prompts().messages[0].text, QStringLiteral("Float windows reach the maximum limit of 5"));
  windows.back()->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(CFloatFullpageWnd::GetLiveCount(), CFloatFullpageWnd::kMaxWindows - 1);
  ASSERT_NE(page->OnCopyToFloatWindow(), nullptr);
  // The program's close ends them.
  Close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(CFloatFullpageWnd::GetLiveCount(), 0);
}

TEST_F(FullPageLinksRoadTest, IntradayDataFillsTheSheetWithTheDataSymbolsTransactions) {
  CCorvantiViewFullpage* page = StartWithLivePage({"--tick-ms", "0"});
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(Until([&] { return GetServerClock().userTime.GetYear() == 2025; }));
  ASSERT_TRUE(page->IsCommandEnabled(CCorvantiViewFullpage::kCmdIntradayData));
  // Before a symbol is entered there is nothing to show, and the status bar
  // says so.
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Intraday Data")));
  EXPECT_EQ(page->findChild<CIntraSheet*>(), nullptr);
  EXPECT_NE(Frame().statusBar()->currentMessage().indexOf(QStringLiteral("Enter a symbol")), -1);
  // The quick bar's symbol goes into the page's entry.
  page->EnterSymbol("03988");
  ASSERT_TRUE(Until([&] { return page->GetSymbol().substr(0, 5) == "03988"; }, 10000)) << page->GetSymbol();
  ASSERT_TRUE(Until([&] { return page->FindSymbol(page->GetSymbol()) != nullptr; }, 10000));
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Intraday Data")));
  auto* sheet = page->findChild<CIntraSheet*>();
  ASSERT_NE(sheet, nullptr) << Frame().statusBar()->currentMessage().toStdString();
  EXPECT_TRUE(sheet->isVisible());
  const CMonitorDetailTicks& detail = page->Intraday();
  // A market-3 stock: the day's ticks, then its live transactions.
  EXPECT_EQ(detail.GetCode().substr(0, 5), "03988");
  EXPECT_FALSE(detail.IsBarMode());
  ASSERT_TRUE(Until([&] { return detail.GetDetailTicks() && detail.GetDetailTicks()->GetCount() > 0; }, 20000));
  ASSERT_TRUE(Until([&] { return detail.IsDone(); }, 20000));
  ASSERT_GT(sheet->DataPage()->Data().Count(), 0);
  EXPECT_EQ(sheet->DataPage()->Data().Count(), detail.GetDetailTicks()->GetCount());
  ASSERT_TRUE(Until([&] { return sheet->QueuePage()->Queue().Cell(0, 0) != "  "; }));
  testsupport::GrabToPng(*sheet, "road_fullpage_intraday");
}

// Tools > Export Fullpage Setting: with a full page in front, its dialog
// sets the interval, which a running export takes at once; with another
// page in front the entry is off.
TEST_F(FullPageLinksRoadTest, ExportFullpageSettingFromTheMainMenuRestartsTheRunningExport) {
  CCorvantiViewFullpage* page = StartWithLivePage();
  ASSERT_NE(page, nullptr);
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Export to Text File")));
  ASSERT_TRUE(page->TextExport().IsRunning());
  ASSERT_NE(page->TextExport().Timer(), nullptr);
  EXPECT_EQ(page->TextExport().Timer()->interval(), 60000);
  QAction* setting = ActionByText(MenuBarMenu(QStringLiteral("Tools")), QStringLiteral("Export Fullpage Setting"));
  ASSERT_NE(setting, nullptr);
  Frame().UpdateCommandUi();
  EXPECT_TRUE(setting->isVisible());
  ASSERT_TRUE(setting->isEnabled());
  QString shown;
  {
    testsupport::OnNextDialog<COutputTextDlg> answer([&](COutputTextDlg& dialog) {
      shown = dialog.TimeEdit()->text();
      dialog.TimeEdit()->setText(QStringLiteral("5"));
      dialog.accept();
    });
    setting->trigger();
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(shown, QStringLiteral("60"));
  EXPECT_EQ(AppSettings().m_dFullpageTime, 5.0);
  EXPECT_TRUE(page->TextExport().Timer()->isActive());
  EXPECT_EQ(page->TextExport().Timer()->interval(), 5000);
  // Cancelled, nothing changes.
  {
    testsupport::OnNextDialog<COutputTextDlg> answer([](COutputTextDlg& dialog) {
      dialog.TimeEdit()->setText(QStringLiteral("9"));
      dialog.reject();
    });
    setting->trigger();
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_EQ(page->TextExport().Timer()->interval(), 5000);
  ASSERT_TRUE(ChooseFromContextMenuAt(page, EmptySpot(*page), QStringLiteral("Export to Text File")));

  // Another page in front: the entry is there but off.
  Child()->ReplaceActivePaneView("CCorvantiView", nullptr, nullptr);
  ASSERT_EQ(std::string(ActiveView()->GetRunTimeClassName()), "CCorvantiView");
  Frame().UpdateCommandUi();
  EXPECT_FALSE(setting->isEnabled());
}

}  // namespace CV_TEST_NS
