#include <gtest/gtest.h>

#include <string>

#include "fake_page.h"
#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/page_zoom.h"
#include "pages/fullpage/plain_gadgets.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/text_page.h"

namespace CV_TEST_NS {

using fullpage_fakes::FakePage;

// One layout, a custom screen of 30 rows and 120 columns on white (code
// 15); header records, the three gadget records, a short record, records
// that are skipped and a last line without its line end.
const std::string kSingleLayoutPage =
    "!@#$&*FullPage 8 0 15 0 0 0 0 0 0 0 30 120\r\n"
    "88 HK   Hang Seng  Index page  \r\n"
    "99 x Main Board Quotes\n"
    "1099 x \xA5\x44\xAA\x4F Board\n"
    "2 3 5 6 1 35 Price:\n"
    "2 4 1 99 0 15 AB\n"
    "2 30 1 5 0 15 XXXXX\n"
    "1 5 10 8 2 0 2 1 1001 9 12 0005__ 1 0 7 3\n"
    "1 6 1 4 0 0 3 3 5 0 0 ___\n"
    "0 1 1 6 0 15 0 1 Code___ * 0005 _ 0 0 0 1 next.fpg\n"
    "1 7 1 4 0\n"
    "5 1 1 1 1 1\n"
    "2 1\n"
    "2 8 2 3 0 15 end";

CTextPageContext SingleContext(FakePage& host) {
  CTextPageContext context;
  context.host = &host;
  context.startSymbol = "0700";
  return context;
}

TEST(TextPage, OneLayoutPageSetsTheScreenTextsAndEveryGadgetRecord) {
  FakePage host;
  CFullPage page;
  ASSERT_TRUE(ReadTextPage(kSingleLayoutPage, "corvanti32\\quotes.fpg", page, SingleContext(host)));
  EXPECT_EQ(page.layoutVersion, 0);
  EXPECT_EQ(page.twoLayouts, 0);
  EXPECT_EQ(page.pageFileName, "quotes.fpg");
  EXPECT_EQ(page.zoomPercent, 110);
  EXPECT_EQ(page.pageRect[kLayoutEnglish], (CGadgetRect{0, 0, 1200, 690}));
  EXPECT_EQ(page.pageRect[kLayoutChinese], (CGadgetRect{0, 0, 1200, 690}));
  EXPECT_EQ(page.pageColor[kLayoutEnglish], 0xFFFFFFu);
  EXPECT_EQ(page.textRows[kLayoutChinese], 30);
  EXPECT_EQ(page.textColumns[kLayoutEnglish], 120);
  EXPECT_EQ(page.gridStep, 30);
  EXPECT_EQ(page.texts[kLayoutEnglish].market, "HK");
  EXPECT_EQ(page.texts[kLayoutEnglish].description, "Hang Seng  Index page");
  // One layout keeps only the title's first word.
  EXPECT_EQ(page.texts[kLayoutEnglish].title, "Main");
  EXPECT_EQ(page.texts[kLayoutChinese].title, "\xA5\x44\xAA\x4F");

  const CWindowGadgetList& list = page.gadgets[kLayoutEnglish];
  ASSERT_EQ(list.size(), 8u);
  EXPECT_TRUE(page.gadgets[kLayoutChinese].empty());

  // Text cells: the line's last `width` characters; a wider cell takes the
  // whole line; a row at or past the screen's rows has no label.
  EXPECT_EQ(list[0]->GetKind(), kWindowGadgetText);
  EXPECT_EQ(list[0]->GetProperty("Label"), "Price:");
  EXPECT_EQ(list[0]->GetDesignRect(), (CGadgetRect{40, 46, 100, 69}));
  EXPECT_EQ(list[0]->GetProperty("ForegroundColor"), "8388608");
  EXPECT_EQ(list[0]->m_clrForeground, 0x800000u);
  EXPECT_EQ(list[0]->m_clrBackground, 0u) << "codes from 35 are black";
  EXPECT_EQ(list[1]->GetProperty("Label"), "2 4 1 99 0 15 AB");
  EXPECT_EQ(list[2]->GetProperty("Label"), "");

  // Item records.
  const CGadgetProperties& item = *list[3];
  EXPECT_EQ(item.GetKind(), kWindowGadgetItem);
  EXPECT_EQ(item.GetProperty("Justify"), "6");
  EXPECT_EQ(item.GetProperty("UnifiedType"), "+1001");
  EXPECT_EQ(item.GetIntProperty("UpDateFgColor"), 0xFF0000);
  EXPECT_EQ(item.GetIntProperty("UpDateBgColor"), 0x0000FF);
  EXPECT_EQ(item.GetProperty("ControllingSymbol"), "0005");
  EXPECT_EQ(item.GetProperty("BrokerItem"), "1");
  EXPECT_EQ(item.GetProperty("Linked"), "0");
  EXPECT_EQ(item.GetProperty("ComputeID"), "7");
  EXPECT_EQ(item.GetProperty("NumOfRow"), "3");
  EXPECT_EQ(item.GetProperty("ShowBorder"), "0");
  // Three rows high from row 5.
  EXPECT_EQ(item.GetDesignRect(), (CGadgetRect{90, 92, 170, 161}));
  int row = 0, column = 0, width = 0;
  item.GetTextCell(row, column, width);
  EXPECT_EQ((std::vector<int>{row, column, width}), (std::vector<int>{5, 10, 8}));
  // Kind 3 is not an item kind of one layout; a word of underscores is empty.
  EXPECT_EQ(list[4]->GetProperty("Justify"), "2");
  EXPECT_EQ(list[4]->GetProperty("UnifiedType"), "");
  EXPECT_EQ(list[4]->GetProperty("ControllingSymbol"), "");

  // The symbol entry: the start symbol replaces the action symbol of an
  // automatic page.
  auto* symbol = dynamic_cast<CSymbolGadget*>(list[5].get());
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->GetProperty("Name"), "Code");
  EXPECT_EQ(symbol->GetIntProperty("InputType"), CEntryGadget::kInputAlphabetic);
  EXPECT_EQ(symbol->GetProperty("MasterSymbol"), "");
  EXPECT_EQ(symbol->GetProperty("ExFullPage"), "next.fpg");
  EXPECT_EQ(symbol->GetProperty("AutoRun"), "1");
  EXPECT_EQ(symbol->GetProperty("ActionMask"), "*");
  EXPECT_EQ(symbol->GetProperty("ActionSymbol"), "0700");
  EXPECT_EQ(symbol->GetProperty("Value"), "0700");
  EXPECT_EQ(symbol->GetIntProperty("AutoFutureSym"), 0);

  // A short record keeps its gadget and font but takes nothing else.
  const CGadgetProperties& shortItem = *list[6];
  EXPECT_EQ(shortItem.GetDesignRect(), CGadgetRect{});
  shortItem.GetTextCell(row, column, width);
  EXPECT_EQ((std::vector<int>{row, column, width}), (std::vector<int>{0, 0, 0}));
  EXPECT_EQ(shortItem.GetProperty("ControllingSymbol"), "");
  // The last line has no line end: nothing of it is cut.
  EXPECT_EQ(list[7]->GetProperty("Label"), "end");

  for (const auto& gadget : list) {
    const LogFont& font = gadget->GetStoredFont();
    EXPECT_EQ(font.FaceName(), "Courier New");
    EXPECT_EQ(font.lfHeight, 23);
    EXPECT_EQ(font.lfWidth, 10);
    EXPECT_EQ(font.lfWeight, 0);
    EXPECT_EQ(gadget->GetOwnerView(), &host);
    EXPECT_TRUE(gadget->IsLive());
  }
}

// Two layouts: an English screen (mode 11) and a Chinese one whose sizes
// are out of bounds; rows from 1000 belong to the Chinese layout.
const std::string kTwoLayoutPage =
    "!@#$^*FullPage 11 0 1 0 0 0 0 0 0\n"
    "!@#$^*FullPage 99 0 15 0 0 0 0 0 0 0 0 5000\n"
    "99 x Main Board Quotes\n"
    "88 HK Indices\n"
    "2 1005 3 4 0 15 ABCD\n"
    "1 2 1 10 0 0 0 3 7 0 0 HSI 0 0 0 0 colorUp_ colorDown__ plain\n"
    "1 3 1 10 0 0 0 4 8 0 0 HSI\n"
    "6 3 1 5 0 0 Limit_ 100__\n"
    "0 2 1 6 0 15 1 0 Code * 0005 _ 0\n"
    "0 4 1 6 0 15 1 0 Code * 0005 _\n"
    "2 1 1 1\n"
    "7 1 1 1 1 1 xxxxx\n";

TEST(TextPage, TwoLayoutPageSplitsItsRecordsBetweenTheLayouts) {
  FakePage host;
  CTextPageContext context;
  context.host = &host;
  context.language = 2;
  CFullPage page;
  ASSERT_TRUE(ReadTextPage(kTwoLayoutPage, "board.fpg", page, context));
  EXPECT_EQ(page.twoLayouts, 1);
  EXPECT_EQ(page.pageRect[kLayoutEnglish], (CGadgetRect{0, 0, 900, 1610}));
  EXPECT_EQ(page.pageColor[kLayoutEnglish], 0x800000u);
  // Rows 0 and columns 5000 are kept within 1 to 1,000.
  EXPECT_EQ(page.pageRect[kLayoutChinese], (CGadgetRect{0, 0, 10000, 23}));
  EXPECT_EQ(page.textRows[kLayoutChinese], 1);
  EXPECT_EQ(page.textColumns[kLayoutChinese], 1000);
  EXPECT_EQ(page.texts[kLayoutEnglish].title, "Main Board Quotes");
  EXPECT_EQ(page.texts[kLayoutEnglish].market, "HK");
  EXPECT_EQ(page.texts[kLayoutEnglish].description, "Indices");

  ASSERT_EQ(page.gadgets[kLayoutChinese].size(), 1u);
  const CGadgetProperties& cell = *page.gadgets[kLayoutChinese][0];
  EXPECT_EQ(cell.GetDesignRect(), (CGadgetRect{20, 92, 60, 115})) << "row 1005 is row 5 of the Chinese layout";
  // Row 5 lies past the Chinese screen's single row.
  EXPECT_EQ(cell.GetProperty("Label"), "");

  const CWindowGadgetList& english = page.gadgets[kLayoutEnglish];
  ASSERT_EQ(english.size(), 5u);
  EXPECT_EQ(english[0]->GetProperty("UnifiedType"), "H7");
  auto* indicated = dynamic_cast<CItemGadget*>(english[0].get());
  ASSERT_NE(indicated, nullptr);
  EXPECT_EQ(indicated->m_colorIndicators, (std::vector<std::string>{"Up", "Down"}));
  EXPECT_EQ(indicated->GetDisplayWidth(), 10);
  EXPECT_EQ(english[1]->GetProperty("UnifiedType"), "O8");
  EXPECT_EQ(english[2]->GetKind(), kWindowGadgetColor);
  EXPECT_EQ(english[2]->GetProperty("Name"), "Limit");
  EXPECT_EQ(english[2]->GetProperty("Value"), "100");
  // A hidden entry shows its action symbol; thirteen fields are enough.
  EXPECT_EQ(english[3]->GetProperty("Value"), "0005");
  EXPECT_EQ(english[3]->GetIntProperty("InputType"), CEntryGadget::kInputNumeric);
  EXPECT_EQ(english[3]->GetProperty("ActionMask"), "0005");
  // Twelve fields are too few for a two-layout entry.
  EXPECT_EQ(english[4]->GetDesignRect(), CGadgetRect{});
  EXPECT_EQ(english[4]->GetProperty("AutoRun"), "0");
  EXPECT_EQ(english[4]->GetProperty("ActionSymbol"), "");
  for (const auto& gadget : english) {
    EXPECT_EQ(gadget->GetReferenceRect(), page.pageRect[kLayoutEnglish]);
  }
}

TEST(TextPage, FirstLinesThatAreNoPageGiveNothing) {
  struct Case {
    std::string bytes;
    bool page;
  };
  const Case cases[] = {
      {"", false},
      {"Hello\n2 1 1 5 0 15 Hello\n", false},
      {"!@#$&*FullPag 0 0 15 0 0 0 0 0 0\n", false},
      {"!@#$&*FullPage 0 0 15 0 0 0 0 0\n", false},  // eight numbers
      {"!@#$&*FullPage 0 0 15 0 0 0 0 x 0 0\n", false},
      {"!@#$^*FullPage 0 0 15 0 0 0 0 0\n", false},
      {"!@#$&*FullPage 0 0 15 0 0 0 0 0 0", true},  // nine, no line end
  };
  for (const Case& c : cases) {
    CFullPage page;
    page.gadgets[kLayoutEnglish].push_back(std::make_unique<CTextGadget>());
    EXPECT_EQ(ReadTextPage(c.bytes, "x.fpg", page, {}), c.page) << c.bytes;
  }
  // A one-layout header that is too short still empties the lists.
  CFullPage page;
  page.gadgets[kLayoutEnglish].push_back(std::make_unique<CTextGadget>());
  EXPECT_FALSE(ReadTextPage("!@#$&*FullPage 1 2\n2 1 1 1 0 0 x\n", "x.fpg", page, {}));
  EXPECT_TRUE(page.gadgets[kLayoutEnglish].empty());
}

TEST(TextPage, ColourCodesScreenModesAndZoomByName) {
  const std::pair<uint16_t, GadgetColor> colours[] = {{0, 0x000000},  {1, 0x800000}, {12, 0x0000FF}, {18, 0x005EBB},
                                                      {34, 0xF2FFE8}, {35, 0},       {65535, 0}};
  for (const auto& [code, colour] : colours) EXPECT_EQ(TextColorFromCode(code), colour) << code;

  struct Mode {
    unsigned mode, rows, columns;
    int expectRows, expectColumns;
  };
  const Mode modes[] = {{0, 0, 0, 25, 80},  {7, 0, 0, 50, 160},  {8, 30, 120, 30, 120}, {99, 0, 9999, 1, 1000},
                        {11, 5, 5, 70, 90}, {12, 0, 0, 30, 100}, {13, 0, 0, 25, 80},    {100, 40, 40, 25, 80}};
  for (const Mode& m : modes) {
    const CTextScreen screen = TextScreenOfMode(m.mode, m.rows, m.columns);
    EXPECT_EQ(screen.rows, m.expectRows) << m.mode;
    EXPECT_EQ(screen.columns, m.expectColumns) << m.mode;
  }
  EXPECT_EQ(ZoomPercentOfPageName("HKEXS.fpg", 1), 80);
  EXPECT_EQ(ZoomPercentOfPageName("hkexs.fpg", 2), 90);
  EXPECT_EQ(ZoomPercentOfPageName("hkexs2.fpg", 1), 110);
}

TEST(TextPage, LinesAreReadAtMost255BytesAtATime) {
  const std::string longLine(300, 'a');
  const std::string bytes = "one\r\n" + longLine + "\nlast";
  size_t pos = 0;
  std::string line;
  std::vector<std::string> lines;
  while (NextTextPageLine(bytes, pos, line)) lines.push_back(line);
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0], "one\n");
  EXPECT_EQ(lines[1], std::string(255, 'a'));
  EXPECT_EQ(lines[2], std::string(45, 'a') + "\n");
  EXPECT_EQ(lines[3], "last");
}

TEST(TextPage, ZoomAndFontStepsStopAtTheirEnds) {
  EXPECT_EQ(GadgetZoomIn(125), 130);
  EXPECT_EQ(GadgetZoomIn(130), 130);
  EXPECT_EQ(GadgetZoomOut(45), 40);
  EXPECT_EQ(GadgetZoomOut(40), 40);
  EXPECT_EQ(ObjectZoomIn(-5), -5);
  EXPECT_EQ(ObjectZoomOut(5), 5);
  EXPECT_EQ(ObjectZoomPercent(ObjectZoomIn(-4)), 50);
  EXPECT_EQ(ObjectZoomPercent(ObjectZoomOut(4)), 150);
  int step = 0;
  for (int i = 0; i < 8; ++i) step = FontStepUp(step);
  EXPECT_EQ(step, 5);
  for (int i = 0; i < 12; ++i) step = FontStepDown(step);
  EXPECT_EQ(step, -5);
}

TEST(TextPage, ScrollBarsOfAZoomedPage) {
  struct Case {
    int pageWidth, pageHeight;
    CGadgetScrollBars bars;
  };
  // A 400 x 300 window, bars 15 thick.
  const Case cases[] = {
      {400, 300, {}},
      {300, 500, {true, false, 200, 0}},
      // Taller, and narrower by less than the vertical bar: both bars.
      {390, 500, {true, true, 215, 5}},
      {390, 290, {}},
      {600, 290, {true, true, 5, 215}},
      {600, 280, {false, true, 0, 200}},
      {900, 900, {true, true, 615, 515}},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ComputeGadgetScrollBars(400, 300, c.pageWidth, c.pageHeight, 15, 15), c.bars)
        << c.pageWidth << " x " << c.pageHeight;
}

}  // namespace CV_TEST_NS
