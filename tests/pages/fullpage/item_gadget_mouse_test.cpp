#include <gtest/gtest.h>

#include <cstdio>

#include "fake_page.h"
#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/symbol_gadget.h"

namespace CV_TEST_NS {

using fullpage_fakes::FakeGadgetWindow;
using fullpage_fakes::FakePage;
using fullpage_fakes::RecordingDC;

// A logged-in page that records the tips, the menus and the names it is
// asked for; names are "N" + code + language letter, broker texts
// "BROKER" + number + "/" + language index.
class MousePage : public FakePage {
 public:
  bool IsLoggedIn() const override { return loggedIn; }
  void ShowGadgetTip(CGadgetPoint p, const std::string& text) override {
    tips.push_back(text);
    tipPoints.push_back(p);
  }
  void SetGadgetTipFlag() override { tipFlag = true; }
  std::string GetSymbolName(const std::string& code, char language) const override {
    return code == "0" ? std::string() : "N" + code + language;
  }
  std::string GetBrokerText(int number, int index) const override {
    return "BROKER" + std::to_string(number) + "/" + std::to_string(index) + "   ";
  }
  std::string GetPageMarket() const override { return market; }
  bool ShowsBrokerNames() const override { return brokerNames; }
  std::vector<CGadgetProperties*> GetLanguageGadgets() const override { return gadgets; }
  std::vector<CGadgetProperties*> GetShownGadgets() const override { return gadgets; }
  CGadgetProperties* FindGadgetAtCell(int row, int column) const override {
    for (CGadgetProperties* g : gadgets) {
      int r = 0, c = 0, w = 0;
      g->GetTextCell(r, c, w);
      if (r == row && c == column) return g;
    }
    return nullptr;
  }
  CGadgetProperties* FindGadgetByName(const std::string& name) const override {
    for (CGadgetProperties* g : gadgets)
      if (g->GetProperty("Name") == name) return g;
    return nullptr;
  }
  void ShowItemContextMenu(CGadgetProperties& gadget, const std::string& symbol, CGadgetPoint) override {
    menus.emplace_back(&gadget, symbol);
  }

  std::string LastTip() const { return tips.empty() ? std::string("<none>") : tips.back(); }

  bool loggedIn = true;
  bool brokerNames = false;
  bool tipFlag = false;
  std::string market = "HK";
  std::vector<CGadgetProperties*> gadgets;
  std::vector<std::string> tips;
  std::vector<CGadgetPoint> tipPoints;
  std::vector<std::pair<CGadgetProperties*, std::string>> menus;
};

// An item gadget on the page at (0, 0)-(width, 20), its value drawn once
// (so that its mouse window shows and a paged list records its rows).
std::unique_ptr<CItemGadget> MakeItem(MousePage& page, int width, int displayWidth, const std::string& value,
                                      const std::string& type = "", int linked = 0) {
  auto item = std::make_unique<CItemGadget>();
  item->SetLiveFlag(true);
  item->Place(&page, {0, 0, width, 20});
  item->SetDisplayWidth(displayWidth);
  if (!type.empty()) item->SetProperty("UnifiedType", type);
  if (linked != 0) item->SetIntProperty("Linked", linked);
  item->SetValue(value);
  page.gadgets.push_back(item.get());
  return item;
}

// A symbol gadget with its window, first in the page's list.
std::unique_ptr<CSymbolGadget> MakeSymbolGadget(MousePage& page) {
  auto symbol = std::make_unique<CSymbolGadget>();
  symbol->SetLiveFlag(true);
  symbol->Place(&page, {0, 40, 100, 60});
  page.gadgets.insert(page.gadgets.begin(), symbol.get());
  return symbol;
}

FakeGadgetWindow* WindowOf(const CItemGadget& item) { return dynamic_cast<FakeGadgetWindow*>(item.GetWindow()); }

TEST(ItemGadgetMouseTest, SplitTokensCutsAtTheDelimiterAndAtStars) {
  const struct {
    const char* text;
    char delimiter;
    std::vector<std::string> expected;
  } cases[] = {
      {" 5, 700 ,,12 ", ',', {"5", "700", "", "12"}},
      // The part after the last "*" counts only beyond 2 characters.
      {"1*23*456", ',', {"1", "23", "456"}},
      {"1*23*45", ',', {"1", "23"}},
      {"ab 12", ' ', {"ab", "12"}},
  };
  for (const auto& c : cases) EXPECT_EQ(CItemGadget::SplitTokens(c.text, c.delimiter), c.expected) << c.text;
}

TEST(ItemGadgetMouseTest, CodeTokensRefusePricesWordsAndForeignDigits) {
  MousePage page;
  auto item = MakeItem(page, 100, 10, "");
  const struct {
    const char* market;
    const char* text;
    int accepted;
    const char* left;
  } cases[] = {
      {"HK", " 00005 ", 1, "00005"}, {"HK", "5*HK", 1, "5"},  {"HK", "12.50", 0, "12.50"},
      {"HK", ".568", 1, ".568"},     {"HK", "ABC", 0, ""},    {"HK", "12(3)", 0, ""},
      {"hk", "700", 1, "700"},       {"SH", "600000", 0, ""}, {"SH", "A600", 1, "A600"},
  };
  for (const auto& c : cases) {
    page.market = c.market;
    std::string text = c.text;
    EXPECT_EQ(item->IsCodeToken(text), c.accepted) << c.market << " " << c.text;
    EXPECT_EQ(text, c.left) << c.market << " " << c.text;
  }
}

// Four broker columns of 100 pixels; numbers are hit over the width of
// "1234" (32 pixels in the recording surface), names over the column less
// one blank.
TEST(ItemGadgetMouseTest, BrokerCellsGiveTipsAndClicksEnterThePointedNumber) {
  MousePage page;
  auto symbol = MakeSymbolGadget(page);
  auto item = MakeItem(page, 400, 20, "1234 5678 0568  0  ");
  item->SetIntProperty("BrokerItem", 1);
  RecordingDC dc;
  item->Draw(dc);
  ASSERT_NE(WindowOf(*item), nullptr);
  EXPECT_EQ(WindowOf(*item)->shows, 1);

  const struct {
    int x;
    bool names;
    const char* tip;
    int hand;
    const char* entered;
  } cases[] = {
      {210, false, "0568 BROKER568/0", 1, ".568"},
      {5, false, "1234 BROKER1234/0", 1, ".1234"},
      {150, false, "<none>", -1, nullptr},  // between two columns
      {240, false, "<none>", -1, nullptr},  // beyond the number's width
      {240, true, "0568 BROKER568/0", 1, ".568"},
      {310, false, "0", 0, nullptr},  // a cell without digits: no number, the arrow
  };
  for (const auto& c : cases) {
    page.tips.clear();
    page.entries.clear();
    page.brokerNames = c.names;
    WindowOf(*item)->hand = -1;
    item->OnMouseMove(0, {c.x, 5});
    EXPECT_EQ(page.LastTip(), c.tip) << c.x;
    EXPECT_EQ(WindowOf(*item)->hand, c.hand) << c.x;
    item->OnLButtonDown(0, {c.x, 5});
    if (c.entered == nullptr) {
      EXPECT_TRUE(page.entries.empty()) << c.x;
    } else {
      ASSERT_EQ(page.entries.size(), 1u) << c.x;
      EXPECT_EQ(page.entries[0], std::make_pair(std::string(c.entered), true));
      EXPECT_EQ(symbol->GetProperty("Value"), c.entered);
    }
  }
  EXPECT_TRUE(page.tipFlag);
  // The tip sits at the mouse in the view's coordinates.
  item->OnMouseMove(0, {210, 5});
  EXPECT_EQ(page.tipPoints.back(), (CGadgetPoint{210 + item->m_drawRect.left, 5 + item->m_drawRect.top}));

  // Chinese names come with the interface language's index.
  page.language = 2;
  item->OnMouseMove(0, {210, 5});
  EXPECT_EQ(page.LastTip(), "0568 BROKER568/1");
}

TEST(ItemGadgetMouseTest, NothingHappensBeforeLoginOrWithoutAVisibleSymbolGadget) {
  MousePage page;
  auto item = MakeItem(page, 400, 20, "0568 ");
  item->SetIntProperty("BrokerItem", 1);
  RecordingDC dc;
  item->Draw(dc);
  page.loggedIn = false;
  item->OnMouseMove(0, {5, 5});
  item->OnLButtonDown(0, {5, 5});
  item->OnRButtonDown(0, {5, 5});
  EXPECT_TRUE(page.tips.empty());
  EXPECT_TRUE(page.menus.empty());

  // Logged in, but the only symbol gadget hides its symbol.
  page.loggedIn = true;
  auto symbol = MakeSymbolGadget(page);
  symbol->SetIntProperty("HideSymbol", 1);
  item->OnLButtonDown(0, {5, 5});
  EXPECT_TRUE(page.entries.empty());
  EXPECT_EQ(symbol->GetProperty("Value"), "");
}

// One-line code lists: 10 pixels a character (display width = width / 10).
TEST(ItemGadgetMouseTest, CodeChainsJoinCodesSplitBetweenGadgetsOfOneChain) {
  MousePage page;
  auto symbol = MakeSymbolGadget(page);
  auto a = MakeItem(page, 120, 12, "700,42,12", "+55", 2);
  auto b = MakeItem(page, 120, 12, "345,ABC", "+56", 2);
  auto c = MakeItem(page, 120, 12, "1,22", "+57", 2);
  auto d = MakeItem(page, 120, 12, "33,4", "+58", 2);
  auto plain = MakeItem(page, 120, 12, "5,6", "+61", 2);
  const struct {
    CItemGadget* item;
    int x;
    const char* tip;
    int hand;
  } cases[] = {
      {a.get(), 5, "0700 N700e", 1},     {a.get(), 45, "0042 N42e", 1}, {a.get(), 35, "<none>", -1},  // the comma
      {a.get(), 75, "12345 N12345e", 1},  // the last entry runs on in the next gadget
      {b.get(), 5, "12345 N12345e", 1},   // the first entry runs on from the previous one
      {b.get(), 45, "<none>", 0},         // a code without a number or a name: no tip, the arrow
      {c.get(), 25, "0022 N22e", 1},      // the chain ends after type 57
      {d.get(), 5, "0033 N33e", 1},       // type 58 starts a chain
      {plain.get(), 5, "<none>", -1},     // not a chain type
  };
  for (const auto& k : cases) {
    page.tips.clear();
    WindowOf(*k.item)->hand = -1;
    k.item->OnMouseMove(0, {k.x, 5});
    EXPECT_EQ(page.LastTip(), k.tip) << k.item->GetProperty("UnifiedType") << " at " << k.x;
    EXPECT_EQ(WindowOf(*k.item)->hand, k.hand) << k.item->GetProperty("UnifiedType") << " at " << k.x;
  }
  // A click enters the code of the last tip.
  a->OnMouseMove(0, {75, 5});
  a->OnLButtonDown(0, {75, 5});
  ASSERT_EQ(page.entries.size(), 1u);
  EXPECT_EQ(page.entries[0].first, "12345");
  EXPECT_EQ(symbol->GetProperty("Value"), "12345");
}

TEST(ItemGadgetMouseTest, OnlyTheFirstTwentyEntriesOfALineAreHit) {
  MousePage page;
  std::string list;
  for (int i = 1; i <= 25; ++i) list += std::to_string(i) + (i < 25 ? "," : "");
  auto item = MakeItem(page, 700, 70, list, "+29", 2);
  // 1-9 take 20 pixels with their commas, 10-20 take 30: entry 20 ends at
  // 500, entry 21 would start at 510.
  item->OnMouseMove(0, {485, 5});
  EXPECT_EQ(page.LastTip(), "0020 N20e");
  page.tips.clear();
  item->OnMouseMove(0, {515, 5});
  EXPECT_TRUE(page.tips.empty());
}

TEST(ItemGadgetMouseTest, PagedListsTurnPagesAndEnterTheCodeUnderTheMouse) {
  MousePage page;
  auto symbol = MakeSymbolGadget(page);
  std::string list;
  for (int i = 1; i <= 14; ++i) {
    char code[8];
    std::snprintf(code, sizeof code, "%05d,", i);
    list += code;
  }
  auto item = MakeItem(page, 160, 0, list, "", 2);
  item->SetIntProperty("NumOfRow", 3);
  RecordingDC first;
  item->Draw(first);
  // The gadget point over a drawn entry.
  auto over = [&](const std::string& text) {
    for (size_t i = 0; i < item->m_rowTexts.size(); ++i)
      if (item->m_rowTexts[i].find(text) != std::string::npos) {
        const CGadgetRect& r = item->m_rowRects[i];
        return CGadgetPoint{(r.left + r.right) / 2 - item->m_drawRect.left,
                            (r.top + r.bottom) / 2 - item->m_drawRect.top};
      }
    ADD_FAILURE() << text << " is not drawn";
    return CGadgetPoint{-1, -1};
  };
  item->OnMouseMove(0, over("00002"));
  EXPECT_EQ(page.LastTip(), "0002 N00002e");
  item->OnMouseMove(0, over("=>"));
  EXPECT_EQ(page.LastTip(), "Next Page");
  const size_t repaints = page.repaints.size();
  item->OnLButtonDown(0, over("=>"));
  EXPECT_EQ(item->m_pageNumber, 2);
  EXPECT_EQ(page.repaints.size(), repaints + 1);
  EXPECT_TRUE(page.entries.empty());

  RecordingDC second;
  item->Draw(second);
  item->OnMouseMove(0, over("<="));
  EXPECT_EQ(page.LastTip(), "Previous Page");
  item->OnLButtonDown(0, over("<="));
  EXPECT_EQ(item->m_pageNumber, 1);

  RecordingDC again;
  item->Draw(again);
  item->OnLButtonDown(0, over("00005"));
  ASSERT_EQ(page.entries.size(), 1u);
  EXPECT_EQ(page.entries[0].first, "00005");
  EXPECT_EQ(symbol->GetProperty("Value"), "00005");
}

// Linked text: gadgets 18 text columns apart on one row, 10 pixels a
// character.
TEST(ItemGadgetMouseTest, LinkedTextFindsCodesSplitOverNeighbours) {
  MousePage page;
  auto left = MakeItem(page, 80, 8, "abc 12", "", 1);
  left->SetTextCell(3, 0, 18);
  auto right = MakeItem(page, 80, 8, "345 xyz", "", 1);
  right->SetTextCell(3, 18, 18);
  auto prices = MakeItem(page, 120, 12, " at 12.50 5", "", 1);
  prices->SetTextCell(4, 0, 18);
  auto starred = MakeItem(page, 80, 8, "ab*  700", "", 1);
  starred->SetTextCell(5, 0, 18);
  const struct {
    CItemGadget* item;
    const char* market;
    int x;
    const char* tip;
    const char* hover;
  } cases[] = {
      {left.get(), "HK", 45, "12345 N12345e", "12345"},  // "12" + "345" from the right
      {right.get(), "HK", 5, "12345 N12345e", "12345"},  // "12" from the left + "345"
      {right.get(), "HK", 55, "<none>", ""},             // "xyz" has no digit
      {left.get(), "HK", 5, "<none>", ""},               // "abc"
      {prices.get(), "HK", 55, "<none>", ""},            // 12.50 is a price
      {prices.get(), "HK", 105, "5 N5e", "5"},
      {prices.get(), "SH", 105, "<none>", ""},        // a foreign page: no leading digits
      {starred.get(), "HK", 55, "700 N700e", "700"},  // the text after "*" and two more
  };
  for (const auto& c : cases) {
    page.market = c.market;
    page.tips.clear();
    c.item->OnMouseMove(0, {c.x, 5});
    EXPECT_EQ(page.LastTip(), c.tip) << c.item->GetProperty("Value") << " at " << c.x;
    EXPECT_EQ(c.item->m_hoverText, c.hover) << c.item->GetProperty("Value") << " at " << c.x;
  }

  // The right click acts on the code under the last tip: H followed by it.
  page.market = "HK";
  prices->OnMouseMove(0, {105, 5});
  prices->OnRButtonDown(0, {105, 5});
  ASSERT_EQ(page.menus.size(), 1u);
  EXPECT_EQ(page.menus[0].first, prices.get());
  EXPECT_EQ(page.menus[0].second, "H5");
  EXPECT_EQ(prices->GetContextSymbol(), "5");
}

TEST(ItemGadgetMouseTest, ContextSymbolFallsBackToTheControllingSymbolsAction) {
  MousePage page;
  auto symbol = MakeSymbolGadget(page);
  symbol->SetProperty("Name", "sym1");
  symbol->SetProperty("ActionSymbol", "00005");
  auto item = MakeItem(page, 100, 10, "", "L175");
  item->SetProperty("ControllingSymbol", "sym1");
  EXPECT_EQ(item->GetContextSymbol(), "00005");
  item->SetProperty("UnifiedType", "L176");
  EXPECT_EQ(item->GetContextSymbol(), "");
  item->m_hoverText = "700";
  item->SetProperty("UnifiedType", "L175");
  EXPECT_EQ(item->GetContextSymbol(), "700");
  // A right click without a code under the mouse offers the entry's symbol
  // as a Hong Kong code; without a symbol display it keeps the view's.
  item->m_hoverText.clear();
  item->OnRButtonDown(0, {1, 1});
  item->SetProperty("UnifiedType", "L176");
  item->OnRButtonDown(0, {1, 1});
  ASSERT_EQ(page.menus.size(), 2u);
  EXPECT_EQ(page.menus[0].second, "H00005");
  EXPECT_EQ(page.menus[1].second, "");
}

// ---- the item objects of object pages ----

// An object page that also knows its objects, its cursor and its symbol
// entry; device points are page points x 2.
class ObjectTipPage : public MousePage {
 public:
  ObjectTipPage() { scale = 2; }
  std::vector<CGadgetObj*> GetLanguageObjects() const override { return objects; }
  void SetPageCursor(bool hand) override { cursor = hand ? 1 : 0; }
  void TakeViewFocus() override { ++focusTaken; }
  CGadgetSymbolObj* FindCodeEntry(bool) const override { return entry; }
  std::vector<CGadgetObj*> objects;
  CGadgetSymbolObj* entry = nullptr;
  int cursor = -1;  // 1 hand, 0 arrow, -1 untouched
  int focusTaken = 0;
};

std::unique_ptr<CGadgetItemObj> MakeItemObject(ObjectTipPage& page, const CGadgetRect& rect, int type,
                                               const std::string& text, const std::string& code = "") {
  auto item = std::make_unique<CGadgetItemObj>(rect);
  item->SetOwner(&page);
  item->SetItemType(type);
  item->m_itemCode = code;
  item->SetText(text);
  page.objects.push_back(item.get());
  return item;
}

struct TipCase {
  int32_t x, y;
  const char* tip;  // "<none>" when no tip shows
  int cursor;
  const char* hovered;
};

void ExpectTips(ObjectTipPage& page, CGadgetItemObj& item, const std::vector<TipCase>& cases) {
  for (const TipCase& c : cases) {
    page.tips.clear();
    page.cursor = -1;
    item.m_hoveredCode = "stale";
    item.ShowItemTip(0, c.x, c.y);
    EXPECT_EQ(page.LastTip(), c.tip) << c.x << "," << c.y;
    EXPECT_EQ(page.cursor, c.cursor) << c.x << "," << c.y;
    EXPECT_EQ(item.m_hoveredCode, c.hovered) << c.x << "," << c.y;
  }
}

// Four columns of 100 units from x = 100; a column's borders belong to no
// column. Broker names come in the interface language; hovering enters
// nothing, the click does.
TEST(ItemObjectTipTest, BrokerNameColumnsShowTheBrokerAndTheNumberAlone) {
  ObjectTipPage page;
  auto item = MakeItemObject(page, {100, 0, 500, 20}, CGadgetItemObj::kTypeBrokerName, "0123 4567 0000 9999 ");
  ExpectTips(page, *item,
             {{150, 5, "0123 BROKER123/0", 1, ""},
              {350, 5, "0000", 0, ""},
              {450, 5, "9999 BROKER9999/0", 1, ""},
              {400, 5, "<none>", -1, ""},
              {100, 5, "<none>", -1, ""}});
  EXPECT_TRUE(page.tipFlag);
  page.tips.clear();
  item->ShowItemTip(0, 450, 5);
  ASSERT_EQ(page.tipPoints.size(), 4u);
  EXPECT_EQ(page.tipPoints.back(), (CGadgetPoint{904, 10})) << "two units right of the mouse, in device points";
  page.language = 2;
  ExpectTips(page, *item, {{250, 5, "4567 BROKER4567/1", 1, ""}});
  page.language = 3;
  ExpectTips(page, *item, {{250, 5, "4567 BROKER4567/2", 1, ""}});
  EXPECT_GE(page.focusTaken, 1);
  // An empty item shows nothing and keeps what was hovered.
  item->SetText("");
  item->m_hoveredCode = "5";
  item->ShowItemTip(0, 150, 5);
  EXPECT_EQ(item->m_hoveredCode, "5");
}

// 20 cells of 10 units; a piece is hovered strictly inside its cells and
// above the bottom of the drawn line (14 high, centred in 40: 13 to 27).
TEST(ItemObjectTipTest, SymbolItemsTipTheirCodesAndTheClickEntersTheHoveredOne) {
  ObjectTipPage page;
  CGadgetSymbolObj entry({0, 100, 100, 120});
  entry.SetOwner(&page);
  page.entry = &entry;
  auto item = MakeItemObject(page, {0, 0, 200, 40}, CGadgetItemObj::kTypeSymbol, "00005 HSBC 12.50 80737");
  RecordingDC dc;
  item->Draw(dc);
  ExpectTips(page, *item,
             {{25, 20, "00005 N5e", 1, "5"},
              {185, 20, "80737 N737e", 1, "737"},  // known by its last four digits
              {80, 20, "<none>", -1, ""},          // a word
              {140, 20, "<none>", -1, ""},         // a price
              {50, 20, "<none>", -1, ""},          // the blank between pieces
              {25, 27, "<none>", -1, ""}});        // below the line
  item->ShowItemTip(0, 25, 20);
  item->OnLButtonDown(0, 25, 20);
  EXPECT_EQ(page.submitted, (std::vector<std::string>{"5"}));
  // Outside the home market a code never starts with a digit.
  page.market = "SH";
  ExpectTips(page, *item, {{25, 20, "<none>", -1, ""}});
}

// A chain over items "+55" and "+56": the last entry of the first and the
// first of the second join into one code.
TEST(ItemObjectTipTest, LinksStockChainsJoinACodeSplitOverTwoItems) {
  ObjectTipPage page;
  CGadgetSymbolObj entry({0, 100, 100, 120});
  entry.SetOwner(&page);
  page.entry = &entry;
  auto first = MakeItemObject(page, {0, 0, 200, 20}, CGadgetItemObj::kTypeLinksStock, "00005,00700,0388", "+55");
  auto second = MakeItemObject(page, {0, 20, 200, 40}, CGadgetItemObj::kTypeLinksStock, "8,00011", "+56");
  auto plain = MakeItemObject(page, {0, 40, 200, 60}, CGadgetItemObj::kTypeLinksStock, "00005", "L133");
  ExpectTips(page, *first,
             {{25, 5, "0005 N5e", 1, "00005"},
              {85, 5, "0700 N700e", 1, "00700"},
              {140, 5, "3888 N3888e", 1, "03888"},
              {55, 5, "<none>", -1, ""}});  // the comma's cell
  ExpectTips(page, *second, {{5, 25, "3888 N3888e", 1, "03888"}, {45, 25, "0011 N11e", 1, "00011"}});
  ExpectTips(page, *plain, {{25, 45, "<none>", -1, ""}});
  second->ShowItemTip(0, 45, 25);
  second->OnLButtonDown(0, 45, 25);
  EXPECT_EQ(page.submitted, (std::vector<std::string>{"00011"}));
}

TEST(ItemObjectTipTest, MultiLineLinksStockTipsTheWordsOfTheLastDrawing) {
  ObjectTipPage page;
  auto item = MakeItemObject(page, {0, 0, 400, 40}, CGadgetItemObj::kTypeLinksStock, "0005 0011,0388");
  item->m_multiLine = 1;
  RecordingDC dc;
  item->Draw(dc);
  ASSERT_EQ(item->GetWordRects().size(), 3u);
  const CGadgetRect second = item->GetWordRects()[1];
  ExpectTips(page, *item, {{second.right - 2, 5, "0011 N11e", 1, "0011"}, {390, 30, "<none>", -1, ""}});
  // A general item has no tip.
  auto general = MakeItemObject(page, {0, 50, 400, 70}, CGadgetItemObj::kTypeGeneral, "00005");
  ExpectTips(page, *general, {{25, 55, "<none>", -1, ""}});
}

}  // namespace CV_TEST_NS
