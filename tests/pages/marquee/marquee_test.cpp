#include "pages/marquee/marquee.h"

#include <gtest/gtest.h>

#include <set>

#include "platform/strings.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"

namespace CV_TEST_NS {

// A line 100 pixels wide where every character is 6 pixels.
struct FakeCanvas : IMarqueeCanvas {
  bool shown = true;
  int width = 100;
  std::vector<std::pair<int, std::string>> drawn;
  std::vector<uint32_t> colours;
  bool IsShown() const override { return shown; }
  int Width() const override { return width; }
  void Begin() override {
    drawn.clear();
    colours.clear();
  }
  int TextWidth(const std::string& text) override { return 6 * static_cast<int>(text.size()); }
  void DrawText(int x, const std::string& text, uint32_t color) override {
    drawn.emplace_back(x, text);
    colours.push_back(color);
  }
  void End() override {}
};

class MarqueeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_saved = AppSettings();
    SetWatcherList(&m_watchers);
    SetSymbolDirectory(&m_directory);
    m_state.dataManagersReady = true;
    InstallRunTimeState(&m_state);
    CAppSettings& s = AppSettings();
    s.m_nLanguage = 1;
    s.m_strTickerSymbols = {"HSI", "0005", "0700"};
    s.m_bTickerBidAsk = 0;
    s.m_bTickerLastTrade = 1;
    s.m_bTickerChangePct = 0;
    s.m_bTickerChange = 1;
    m_directory.StoreRecord(
        std::make_unique<CSymbolRecord>("HSI", "", "", "Hang Seng Index", "", "", 3, "", 'I', ' ', "", 1));
    // Missing records counted, and the test's tip.
    struct Host : IMarqueeHost {
      explicit Host(MarqueeTest& test) : t(test) {}
      void RecordMissing() override { ++t.missing; }
      int RandomTip() override { return t.tip; }
      MarqueeTest& t;
    };
    marquee = std::make_unique<CMarquee>(m_watchers.NextClientId(), &canvas, std::make_unique<Host>(*this));
  }
  void TearDown() override {
    marquee.reset();
    InstallRunTimeState(nullptr);
    SetSymbolDirectory(nullptr);
    SetWatcherList(nullptr);
    AppSettings() = m_saved;
  }
  // Takes the next piece off the line (its text and colour).
  std::pair<std::string, uint32_t> Take() {
    marquee->RemoveAllItems();
    CMarqueePiece* piece = marquee->GetPiece(0);
    return piece ? std::pair{piece->m_strText, piece->m_color} : std::pair{std::string("<none>"), 0u};
  }

  void SetOnline(bool online) { m_state.dataManagersReady = online; }

  FakeCanvas canvas;
  int missing = 0;
  int tip = 0;
  std::unique_ptr<CMarquee> marquee;

 private:
  CRunTimeState m_state;
  CAppSettings m_saved;
  CWatcherList m_watchers;
  CSymbolDirectory m_directory;
};

TEST_F(MarqueeTest, ItemTextShowsTheSwitchedValuesInOrder) {
  // Bid/ask and percent change are off: they never show, even when they come.
  marquee->OnItemValue("HSI       ", 140, 1, "+12");
  marquee->OnItemValue("HSI       ", 131, 1, "100/101");
  marquee->OnItemValue("HSI       ", 133, 1, "20000");
  marquee->OnItemValue("HSI       ", 139, 1, "+0.5%");
  marquee->OnItemValue("HSI       ", 133, 1, "");  // empty values are ignored
  ASSERT_EQ(marquee->Entries().size(), 1u);
  const CMarqueeEntry& e = *marquee->Entries()[0];
  EXPECT_EQ(e.m_nItem, 0);
  EXPECT_EQ(e.m_nKind, 140);
  EXPECT_EQ(e.m_strText, "Hang Seng Index 20000 +12  ");
}

TEST_F(MarqueeTest, ItemsFindTheirNumberByCodeWithoutCaseAndGoneRecordsShowTheCode) {
  AppSettings().m_strTickerSymbols = {"hsi", "0005 ", "0700"};
  marquee->OnItemValue("HSI", 133, 1, "1");
  // No record for 0700: the trimmed code stands for the name.
  marquee->OnItemValue("0700      ", 133, 2, "350.2");
  ASSERT_EQ(marquee->Entries().size(), 2u);
  EXPECT_EQ(marquee->Entries()[0]->m_nItem, 0);
  EXPECT_EQ(marquee->Entries()[1]->m_nItem, 2);
  EXPECT_EQ(marquee->Entries()[1]->m_strText, "0700 350.2  ");
  // Chinese interfaces show the simplified name (empty here).
  AppSettings().m_nLanguage = 2;
  marquee->OnItemValue("HSI", 133, 1, "2");
  EXPECT_EQ(marquee->Entries()[0]->m_strText, " 2  ");
}

TEST_F(MarqueeTest, ItemNumbersPastTheThirtiethAreDropped) {
  std::vector<std::string>& symbols = AppSettings().m_strTickerSymbols;
  symbols.clear();
  for (int i = 0; i < 31; ++i) symbols.push_back("S" + std::to_string(i));
  marquee->OnItemValue("S29", 133, 1, "9");
  marquee->OnItemValue("S30", 133, 1, "9");        // the 31st symbol
  marquee->OnItemValue("NOTLISTED", 133, 1, "9");  // past the end of the list
  ASSERT_EQ(marquee->Entries().size(), 1u);
  EXPECT_EQ(marquee->Entries()[0]->m_nItem, 29);
}

TEST_F(MarqueeTest, ColoursFollowTheUpdateKindThenTurnBlue) {
  struct Case {
    int kind;
    uint32_t first;
  };
  for (const Case c : {Case{2, CMarquee::kRed}, Case{1, CMarquee::kBlue}, Case{0, CMarquee::kBlack}}) {
    SCOPED_TRACE(c.kind);
    marquee->ClearNewsItems();
    marquee->OnItemValue("HSI", 133, c.kind, "1");
    EXPECT_EQ(Take().second, c.first);
    EXPECT_EQ(Take().second, CMarquee::kBlue);
    // The next change shows in its own colour again.
    marquee->OnItemValue("HSI", 133, c.kind, "2");
    EXPECT_EQ(Take(), std::pair(std::string("Hang Seng Index 2  "), c.first));
  }
}

TEST_F(MarqueeTest, NewsShowsOnceAndTheRotationGoesOnToTheNextEntry) {
  marquee->OnItemValue("HSI", 133, 1, "1");
  marquee->OnItemValue("0005", 133, 1, "2");
  marquee->AddNewsItem(69, "Alert", 2);
  marquee->OnItemValue("0700", 133, 1, "3");
  std::vector<std::string> shown;
  for (int i = 0; i < 6; ++i) shown.push_back(Take().first);
  EXPECT_EQ(shown, (std::vector<std::string>{"Hang Seng Index 1  ", "0005 2  ", "Alert", "0700 3  ",
                                             "Hang Seng Index 1  ", "0005 2  "}));
  EXPECT_EQ(marquee->Entries().size(), 3u);
}

TEST_F(MarqueeTest, TheThirtyFirstEntryPushesOutTheOldestEvenAnItem) {
  marquee->OnItemValue("HSI", 133, 1, "1");
  for (int i = 0; i < 29; ++i) marquee->AddNewsItem(69, "n" + std::to_string(i), 0);
  ASSERT_EQ(marquee->Entries().size(), 30u);
  marquee->AddNewsItem(69, "last", 2);
  ASSERT_EQ(marquee->Entries().size(), 30u);
  EXPECT_EQ(marquee->Entries().front()->m_strText, "n0");
  EXPECT_EQ(marquee->Entries().back()->m_strText, "last");
  EXPECT_EQ(marquee->Entries().back()->m_strCode, "NEWS");
  EXPECT_EQ(marquee->Entries().back()->m_nItem, -1);
}

TEST_F(MarqueeTest, OfflineAnEmptyLineQueuesATipEachTimeTheTextRunsOut) {
  marquee->OnConnectState(kStateOffline);
  SetOnline(false);
  tip = 5;
  marquee->OnTimer();
  EXPECT_TRUE(canvas.drawn.empty());
  ASSERT_EQ(marquee->Entries().size(), 1u);
  EXPECT_EQ(marquee->Entries()[0]->m_strText,
            "Real-time market trades are shown on the ticker, according to the symbols you define. ");
  EXPECT_EQ(marquee->Entries()[0]->m_nColorState, 0);
  // The next step shows it (black) and, since it is longer than the line, asks for no further tip.
  tip = 15;
  marquee->OnTimer();
  ASSERT_EQ(canvas.drawn.size(), 1u);
  EXPECT_EQ(canvas.colours[0], CMarquee::kBlack);
  EXPECT_TRUE(marquee->Entries().empty());
  // A short tip leaves room at the right: the next one is queued at once.
  marquee->RemoveAllItems();
  marquee->AddNewsItem(69, "Hi", 0);
  marquee->OnTimer();
  ASSERT_EQ(marquee->Entries().size(), 1u);
  EXPECT_EQ(marquee->Entries()[0]->m_strText.rfind("Should you have problems", 0), 0u);
}

// The Chinese interfaces queue the tips in their own code page: Big5 for
// Traditional, GB for Simplified ("you are not connected to the network").
TEST_F(MarqueeTest, ChineseInterfacesQueueTipsInTheirCodePage) {
  struct Case {
    int language;
    std::string firstTip;
  };
  const Case cases[] = {
      {2,
       "\xB1z\xA5\xD8\xAB"
       "e\xA9|\xA5\xBC\xB3s\xB1\xB5\xBA\xF4\xB5\xB8\xA1"
       "C "},
      {3, "\xC4\xFA\xC4\xBF\xC7\xB0\xC9\xD0\xCE\xB4\xC1\xAC\xBD\xD3\xCD\xF8\xC2\xE7\xA1\xA3 "},
  };
  const int saved = GetUiLanguage();
  marquee->OnConnectState(kStateOffline);
  SetOnline(false);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    SetUiLanguage(c.language);
    marquee->ClearNewsItems();
    tip = 0;
    marquee->OnTimer();
    ASSERT_EQ(marquee->Entries().size(), 1u);
    EXPECT_EQ(marquee->Entries()[0]->m_strText, c.firstTip);
    // Every tip has its own text in the language, double-byte from its first
    // byte and ending in the blank that parts it from the next entry.
    std::set<std::string> texts;
    for (int id = CMarquee::kFirstTip; id < CMarquee::kFirstTip + CMarquee::kTipCount; ++id) {
      const std::string text = LoadResString(id, c.language);
      EXPECT_GE(static_cast<unsigned char>(text.at(0)), 0x81u) << id;
      EXPECT_EQ(text.back(), ' ') << id;
      EXPECT_NE(text, LoadResString(id, 1)) << id;
      texts.insert(text);
    }
    EXPECT_EQ(texts.size(), static_cast<size_t>(CMarquee::kTipCount));
  }
  SetUiLanguage(saved);
}

TEST_F(MarqueeTest, StepsScrollOnePixelAndDropPiecesThatLeftTheLine) {
  marquee->OnItemValue("HSI", 133, 1, "1");  // 19 characters: 114 pixels
  marquee->OnTimer();
  EXPECT_EQ(canvas.drawn, (std::vector<std::pair<int, std::string>>{{0, "Hang Seng Index 1  "}}));
  EXPECT_EQ(marquee->ScrollOffset(), -1);
  marquee->OnTimer();
  EXPECT_EQ(canvas.drawn[0].first, -1);
  // Once the first piece ends left of the line's start, the next takes its place.
  for (int i = 0; i < 200; ++i) marquee->OnTimer();
  ASSERT_FALSE(canvas.drawn.empty());
  EXPECT_GT(canvas.drawn[0].first, -114);
  EXPECT_LE(marquee->Pieces().size(), 2u);
  // A hidden bar draws nothing and does not move.
  canvas.shown = false;
  const int offset = marquee->ScrollOffset();
  canvas.drawn.clear();
  marquee->OnTimer();
  EXPECT_TRUE(canvas.drawn.empty());
  EXPECT_EQ(marquee->ScrollOffset(), offset);
}

TEST_F(MarqueeTest, OnlineAnEmptyLineWaitsAtTheRightEdge) {
  for (int i = 0; i < 150; ++i) marquee->OnTimer();
  EXPECT_EQ(marquee->ScrollOffset(), canvas.width);
  marquee->AddNewsItem(69, "News", 2);
  marquee->OnTimer();
  EXPECT_EQ(canvas.drawn, (std::vector<std::pair<int, std::string>>{{100, "News"}}));
  EXPECT_EQ(canvas.colours[0], CMarquee::kRed);
}

TEST_F(MarqueeTest, MissingAndRefusedRecordsAreReported) {
  marquee->OnSymbolRecord(nullptr);
  EXPECT_EQ(missing, 1);
  struct Case {
    int reason;
    std::string text;
  };
  for (const Case& c : {Case{1, "Item XYZ        is not available to you"}, Case{2, "Item XYZ        not found"},
                        Case{7, "Problem accessing symbol XYZ       "}}) {
    marquee->ClearNewsItems();
    CSymbolRecord record("XYZ       ", 0, c.reason);
    marquee->OnSymbolRecord(&record);
    ASSERT_EQ(marquee->Entries().size(), 1u);
    EXPECT_EQ(marquee->Entries()[0]->m_strText, c.text);
    EXPECT_EQ(marquee->Entries()[0]->m_nColorState, 2);
  }
}

TEST_F(MarqueeTest, ConnectionStatesSubscribeAndEmptyTheList) {
  marquee->AddNewsItem(69, "x", 0);
  marquee->OnConnectState(kStateOnline);
  EXPECT_TRUE(marquee->IsSubscribed());
  EXPECT_TRUE(marquee->Entries().empty());
  // Three ticker symbols: three record requests pending under the item client.
  EXPECT_EQ(GetSymbolDirectory()->GetPendingCount(), 2);  // HSI is held already
  marquee->AddNewsItem(69, "y", 0);
  marquee->OnConnectState(kStateOffline);
  EXPECT_FALSE(marquee->IsSubscribed());
  EXPECT_FALSE(marquee->HasItemClient());
  EXPECT_EQ(GetSymbolDirectory()->GetPendingCount(), 0);
  EXPECT_TRUE(marquee->Entries().empty());
  // Notices leave the list alone.
  marquee->AddNewsItem(69, "z", 0);
  marquee->OnConnectState(kStateNotice);
  EXPECT_EQ(marquee->Entries().size(), 1u);
}

}  // namespace CV_TEST_NS
