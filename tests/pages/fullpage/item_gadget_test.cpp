/*
 * Checks how an item gadget turns its value and properties into drawn text, and how its record is
 * loaded and saved. The drawing tests share one path: PlacedItem puts a live gadget on a fake
 * page, the test sets properties and a value, Draw runs against a RecordingDC, and the recorded
 * texts, fills and fonts are compared. Each Draw gets a new RecordingDC, so output of an earlier
 * call cannot be mistaken for the new one. The record test works on bytes in a CArchive and needs
 * no page.
 */
#include <gtest/gtest.h>

#include <functional>

#include "fake_page.h"
#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/symbol_gadget.h"
#include "platform/archive.h"

namespace CV_TEST_NS {

using fullpage_fakes::FakePage;
using fullpage_fakes::RecordingDC;

// The flag can be flipped between two draws of the same gadget, which shows that the gadget asks
// the page again at each Draw and keeps no earlier answer.
class BrokerNamePage : public FakePage {
 public:
  bool ShowsBrokerNames() const override { return names; }
  bool names = false;
};

// A live item gadget placed at (0, 0)-(width, 20) on the fake page.
std::unique_ptr<CItemGadget> PlacedItem(FakePage& page, int width, int displayWidth) {
  // The gadget is given the page's address, so the tests declare the page first; locals are
  // destroyed in reverse order and the page outlives the gadget. A displayWidth of 0 means that
  // the value is not fitted to a width, as the paged list needs.
  auto item = std::make_unique<CItemGadget>();
  item->SetLiveFlag(true);
  item->Place(&page, {0, 0, width, 20});
  item->SetDisplayWidth(displayWidth);
  return item;
}

std::vector<std::string> DrawnTexts(const RecordingDC& dc) {
  std::vector<std::string> out;
  for (const auto& t : dc.texts) out.push_back(t.text);
  return out;
}

// Justify 6 centres, 2 aligns right and 0 aligns left. Centring "12345" in 10 leaves 5 blanks, 2
// before and 3 after. A value that is too long is cut on the side away from its alignment, so
// "1234567" in 4 gives "4567" on the right and "1234" on the left.
TEST(ItemGadgetTest, ValuesAreFittedToTheDisplayWidthByJustify) {
  struct Case {
    const char* value;
    int width;
    long justify;
    const char* shown;
  };
  const Case cases[] = {
      {"12345", 10, 6, "  12345   "},  // centre: the odd blank goes right
      {"12345", 10, 2, "     12345"}, {"12345", 10, 0, "12345     "},
      {"1234567", 4, 2, "4567"},                             // right keeps the last characters
      {"1234567", 4, 0, "1234"},      {"abc", 0, 2, "abc"},  // no display width: as it is
  };
  for (const Case& c : cases) EXPECT_EQ(CItemGadget::FitToWidth(c.value, c.width, c.justify), c.shown) << c.value;
}

TEST(ItemGadgetTest, PlainValueIsDrawnCellByCellWithTwoByteCharactersTogether) {
  FakePage page;
  auto item = PlacedItem(page, 100, 6);
  item->SetProperty("Justify", "2");
  // The value is 5 bytes but 4 characters, since A4 40 is one two-byte character. Width 6 counts
  // bytes, so right alignment adds a single blank in front.
  item->SetValue("1\xA4\x40.5");
  RecordingDC dc;
  item->Draw(dc);
  EXPECT_EQ(item->GetShownText(), " 1\xA4\x40.5");
  const std::vector<std::string> pieces = {" ", "1", "\xA4\x40", ".", "5"};
  EXPECT_EQ(DrawnTexts(dc), pieces);
  // 100 pixels over 6 bytes: cells of 16, the four spare pixels go one
  // each to the first four pieces; the two-byte character takes two cells.
  std::vector<int32_t> xs;
  for (const auto& t : dc.texts) xs.push_back(t.x);
  // Traced: the blank, the "1" and the "." take 16 + 1 pixels each, the two-byte character 2 * 16
  // + 1 = 33, and the "5" just 16. The starts are therefore 0, 17, 34, 67 and 84, and the last
  // piece ends exactly at 100.
  EXPECT_EQ(xs, (std::vector<int32_t>{0, 17, 34, 67, 84}));
  ASSERT_FALSE(dc.fonts.empty());
  EXPECT_EQ(dc.fonts.back().lfWidth, 100 / 6);
  EXPECT_EQ(dc.fonts.back().FaceName(), "Courier New");
}

TEST(ItemGadgetTest, ColoursFollowTheUpdateFlagTheIndicatorAndEditMode) {
  FakePage page;
  auto item = PlacedItem(page, 80, 4);
  item->SetProperty("ForegroundColor", "255");
  item->SetProperty("BackgroundColor", "65280");
  item->SetProperty("UpDateFgColor", "1");
  item->SetProperty("UpDateBgColor", "2");
  item->SetValue("7");
  struct Case {
    int updated;
    bool indicator;
    GadgetColor text, back;
  };
  CColorGadget colour;
  colour.SetProperty("ForegroundColor", "11");
  colour.SetProperty("BackgroundColor", "12");
  // The rows run from weakest to strongest source of colour: the gadget's own pair, then the
  // update pair once m_updated is set, then the indicator's pair, which wins although m_updated is
  // still 1.
  for (const Case& c : {Case{0, false, 255, 65280}, Case{1, false, 1, 2}, Case{1, true, 11, 12}}) {
    item->m_updated = c.updated;
    item->SetIndicator(c.indicator ? &colour : nullptr);
    RecordingDC dc;
    item->Draw(dc);
    // The assertion must stop the test here, because front() on an empty vector is undefined
    // behaviour. The first fill is the background; the last text is the value.
    ASSERT_FALSE(dc.fills.empty());
    EXPECT_EQ(dc.fills.front().second, c.back);
    ASSERT_FALSE(dc.texts.empty());
    EXPECT_EQ(dc.texts.back().color, c.text);
  }
  // Without update colours an updated value keeps the gadget's own.
  auto bare = PlacedItem(page, 80, 4);
  bare->SetProperty("BackgroundColor", "65280");
  bare->SetValue("7");
  bare->m_updated = 1;
  RecordingDC plain;
  bare->Draw(plain);
  ASSERT_FALSE(plain.fills.empty());
  EXPECT_EQ(plain.fills.front().second, 65280u);

  // Edit mode: outline one pixel outside, grey placeholder and grey value.
  item->SetIndicator(nullptr);
  item->m_updated = 0;
  item->SetLiveFlag(false);
  RecordingDC dc;
  item->Draw(dc);
  ASSERT_GE(dc.fills.size(), 2u);
  EXPECT_EQ(dc.fills[1].first, (CGadgetRect{-1, -1, 81, 21}));
  ASSERT_FALSE(dc.texts.empty());
  EXPECT_EQ(dc.texts.front().text, CItemGadget::kPlaceholder);
  for (const auto& t : dc.texts) EXPECT_EQ(t.color, CItemGadget::kEditGrey);
}

// Each broker takes five bytes of the value, four digits and a blank, and one quarter of the
// width: 160 / 4 = 40 pixels. Numbers are drawn with their blank, while the name mode drops it.
TEST(ItemGadgetTest, BrokerQueueShowsNumbersOrNamesInFourColumns) {
  BrokerNamePage page;
  auto item = PlacedItem(page, 160, 20);
  item->SetIntProperty("BrokerItem", 1);
  item->SetValue("0001 1234 0568 9999 ");
  RecordingDC numbers;
  item->Draw(numbers);
  EXPECT_EQ(DrawnTexts(numbers), (std::vector<std::string>{"0001 ", "1234 ", "0568 ", "9999 "}));
  std::vector<int32_t> xs;
  for (const auto& t : numbers.texts) xs.push_back(t.x);
  EXPECT_EQ(xs, (std::vector<int32_t>{0, 40, 80, 120}));

  page.names = true;
  RecordingDC names;
  item->Draw(names);
  // Only 9999 gets a name from the fake page here. A number without a name falls back to its
  // digits, so a column is not left empty for an unknown broker.
  EXPECT_EQ(DrawnTexts(names), (std::vector<std::string>{"0001", "1234", "0568", "BRK NINE"}));

  // A short value: the missing cells are blanks and show nothing.
  item->SetValue("0568");
  RecordingDC shortValue;
  item->Draw(shortValue);
  EXPECT_EQ(DrawnTexts(shortValue), (std::vector<std::string>{"0568", "", "", ""}));
}

// A code with its comma is 6 characters of 8 pixels, 48 in all, so three fit in 160 pixels and a
// fourth would need 192. Three rows give nine cells. With more codes to come the last cell becomes
// the "=>" arrow, which leaves 8 codes on page one, and page two starts with "<=" and 00009.
TEST(ItemGadgetTest, PagedListEndsPagesWithArrowsAndShowsTheLastPageWhenAskedBeyond) {
  FakePage page;
  auto item = PlacedItem(page, 160, 0);
  item->SetIntProperty("Linked", 2);
  item->SetIntProperty("NumOfRow", 3);
  // Codes of 5 digits and a comma: "00001," ... "00014,".
  std::string list;
  for (int i = 1; i <= 14; ++i) {
    // Five digits, the comma and the terminating zero take 7 bytes, so the buffer of 8 is enough
    // for codes up to 99999.
    char code[8];
    std::snprintf(code, sizeof code, "%05d,", i);
    list += code;
  }
  item->SetValue(list);
  RecordingDC first;
  item->Draw(first);
  EXPECT_EQ(DrawnTexts(first),
            (std::vector<std::string>{"00001,00002,00003,", "00004,00005,00006,", "00007,00008,=>"}));
  EXPECT_EQ(item->m_rowTexts,
            (std::vector<std::string>{"00001", "00002", "00003", "00004", "00005", "00006", "00007", "00008", "=>"}));
  // Texts and rectangles are parallel lists, with one rectangle for each cell including the arrow.
  // Cell 1 is the second code, 48 to 96 across and one text line of 14 pixels high.
  ASSERT_EQ(item->m_rowRects.size(), item->m_rowTexts.size());
  EXPECT_EQ(item->m_rowRects[1], (CGadgetRect{48, 0, 96, 14}));

  item->m_pageNumber = 2;
  RecordingDC second;
  item->Draw(second);
  ASSERT_FALSE(second.texts.empty());
  EXPECT_EQ(second.texts.front().text, " <= ,00009,00010,");

  // A page beyond the end of the list shows the list's last page.
  item->m_pageNumber = 9;
  RecordingDC beyond;
  item->Draw(beyond);
  // Draw writes the corrected page number back into the member, so the gadget does not keep asking
  // for page 9.
  EXPECT_EQ(item->m_pageNumber, 2);
  ASSERT_FALSE(beyond.texts.empty());
  EXPECT_EQ(beyond.texts.front().text, " <= ,00009,00010,");
}

TEST(ItemGadgetTest, PropertiesCacheTheirMembersAndIndicatorNamesAreCaseSensitive) {
  CItemGadget item;
  // A new item gadget's properties, and the members they give.
  const std::map<std::string, std::string> defaults = {{"ForegroundColor", "0"},
                                                       {"BackgroundColor", "16777215"},
                                                       {"LabelColor", "0"},
                                                       {"LabelOffset", "0"},
                                                       {"Justify", "0"},
                                                       {"InputType", "10322"},
                                                       {"ShowBorder", "0"},
                                                       {"ControllingSymbol", ""},
                                                       {"UnifiedType", ""},
                                                       {"BrokerItem", "0"},
                                                       {"Name", ""},
                                                       {"Label", ""},
                                                       {"Value", ""}};
  // The whole map is compared, so a default that is added, dropped or changed fails here, not just
  // a wrong value.
  EXPECT_EQ(item.GetProperties(), defaults);
  EXPECT_EQ(item.m_clrBackground, 0xFFFFFFu);
  EXPECT_EQ(item.m_clrForeground, 0u);
  EXPECT_EQ(item.m_clrLabel, 0u);
  EXPECT_EQ(item.m_borderFlag, 0);
  EXPECT_EQ(item.m_brokerFlag, 0);
  item.SetProperty("ColorIndicater", "colorRed");
  item.SetProperty("ColorIndicater", "color");
  item.SetProperty("ColorIndicater", "ColorBlue");
  // The name kept is what follows the exact prefix "color": "colorRed" gives "Red", "color" alone
  // has nothing left to keep, and "ColorBlue" fails on its capital. The names go into the list and
  // are not stored as a property.
  EXPECT_EQ(item.m_colorIndicators, std::vector<std::string>{"Red"});
  EXPECT_FALSE(item.HasProperty("ColorIndicater"));
  item.SetIntProperty("ComputeID", 5);
  item.SetIntProperty("NumOfRow", 3);
  item.SetIntProperty("Linked", 2);
  item.SetProperty("ShowBorder", "1");
  EXPECT_EQ(item.m_computeId, 5);
  EXPECT_EQ(item.m_rowsPerPage, 3);
  EXPECT_EQ(item.m_linkedMode, 2);
  EXPECT_EQ(item.m_borderFlag, 1);
  EXPECT_EQ(item.GetProperty("ComputeID"), "5");
}

// The text page sets its numbers through SetIntProperty: each member kept
// beside its property takes a number as it takes a text (update colours
// left at 0 drew an updated value black on black).
TEST(ItemGadgetTest, NumbersAndTextsSetTheSameMembers) {
  struct Case {
    const char* name;
    long value;
    std::function<long(const CItemGadget&)> member;
  };
  const Case cases[] = {
      {"UpDateFgColor", 0xFF0000, [](const CItemGadget& g) { return static_cast<long>(g.m_clrUpdateText); }},
      {"UpDateBgColor", 0x0000FF, [](const CItemGadget& g) { return static_cast<long>(g.m_clrUpdateBack); }},
      {"ForegroundColor", 0x808000, [](const CItemGadget& g) { return static_cast<long>(g.m_clrForeground); }},
      {"BackgroundColor", 0xFFFFFF, [](const CItemGadget& g) { return static_cast<long>(g.m_clrBackground); }},
      {"BrokerItem", 1, [](const CItemGadget& g) { return static_cast<long>(g.m_brokerFlag); }},
      {"ShowBorder", 1, [](const CItemGadget& g) { return static_cast<long>(g.m_borderFlag); }},
      {"Linked", 2, [](const CItemGadget& g) { return static_cast<long>(g.m_linkedMode); }},
      {"ComputeID", 7, [](const CItemGadget& g) { return static_cast<long>(g.m_computeId); }},
      {"NumOfRow", 3, [](const CItemGadget& g) { return static_cast<long>(g.m_rowsPerPage); }},
  };
  // Two new gadgets for each row keep the two setters apart, so a member set by one cannot hide a
  // failure of the other. The text form is decimal: 0xFF0000 is passed as "16711680".
  for (const Case& c : cases) {
    CItemGadget byNumber;
    byNumber.SetIntProperty(c.name, c.value);
    CItemGadget byText;
    byText.SetProperty(c.name, std::to_string(c.value));
    EXPECT_EQ(c.member(byNumber), c.value) << c.name;
    EXPECT_EQ(c.member(byText), c.value) << c.name;
    EXPECT_EQ(byNumber.GetIntProperty(c.name), c.value) << c.name;
  }

  // Drawn updated, the value is in the update colours on the update fill.
  FakePage page;
  auto item = PlacedItem(page, 80, 4);
  item->SetIntProperty("UpDateFgColor", 0xFF0000);
  item->SetIntProperty("UpDateBgColor", 0x0000FF);
  item->SetValue("12.5");
  item->m_updated = 1;
  RecordingDC dc;
  item->Draw(dc);
  ASSERT_FALSE(dc.fills.empty());
  EXPECT_EQ(dc.fills.front().second, 0x0000FFu);
  ASSERT_FALSE(dc.texts.empty());
  EXPECT_EQ(dc.texts.back().color, 0xFF0000u);
}

// The record after the property set, written by hand: display width 12,
// linked mode 2, compute id 1005, rows 3, the tag, two indicator names.
TEST(ItemGadgetTest, RecordTailIsReadFromHandWrittenBytesAndAnOldRecordKeepsItsList) {
  CItemGadget blank;
  CArchive props;
  // The property part is produced by the gadget itself, so only the bytes after it are fixed by
  // hand and a change of the default properties does not break this test.
  blank.SerializeProperties(props);
  const std::string prefix = props.GetBuffer();
  // The lengths are given because the pieces contain zero bytes, at which a plain literal would
  // end. Integers are little-endian: 1005 is 0x3ED, stored as ED 03 00 00. The first three fields
  // of the tag are byte-swapped in the same way. "\x04" stands apart from "Blue" because B is a
  // hex digit and would be taken into the escape.
  const std::string tail = std::string("\x0C\x00\x00\x00", 4) + std::string("\x02\x00\x00\x00", 4) +
                           std::string("\xED\x03\x00\x00", 4) + std::string("\x03\x00\x00\x00", 4) +
                           // {0FF9B6D3-F1B3-4353-B3C2-642B6F93EEF4}
                           std::string("\xD3\xB6\xF9\x0F\xB3\xF1\x53\x43\xB3\xC2\x64\x2B\x6F\x93\xEE\xF4", 16) +
                           std::string("\x02\x00\x00\x00", 4) + "\x03Red" +
                           "\x04"
                           "Blue";
  CItemGadget item;
  // The value is set before loading to show that Serialize clears it and does not leave the old
  // text on a reused gadget.
  item.SetValue("old");
  CArchive in(prefix + tail);
  item.Serialize(in);
  EXPECT_EQ(item.GetDisplayWidth(), 12);
  EXPECT_EQ(item.m_linkedMode, 2);
  EXPECT_EQ(item.m_computeId, 1005);
  EXPECT_EQ(item.m_rowsPerPage, 3);
  EXPECT_EQ(item.m_colorIndicators, (std::vector<std::string>{"Red", "Blue"}));
  EXPECT_EQ(item.GetProperty("Value"), "") << "a loaded gadget starts empty";
  EXPECT_EQ(in.GetRemaining(), 0u);

  // Written back, the same bytes come out.
  CArchive out;
  item.Serialize(out);
  EXPECT_EQ(out.GetBuffer().substr(out.GetBuffer().size() - tail.size()), tail);

  // An older record ends before the tag: the bytes after it are given back.
  CItemGadget old;
  old.m_colorIndicators = {"Kept"};
  const std::string next = "NEXTRECORD_16BYTES";
  // The first 16 bytes of the tail are the four integers. What follows is 18 bytes long, enough
  // for the reader to take a full 16-byte tag, find that it does not match and step back, so all
  // 18 remain.
  CArchive older(prefix + tail.substr(0, 16) + next);
  old.Serialize(older);
  EXPECT_EQ(old.m_colorIndicators, std::vector<std::string>{"Kept"});
  EXPECT_EQ(older.GetRemaining(), next.size());

  // A count beyond what the record holds is damage, reported, not reserved.
  std::string hostile = prefix + tail.substr(0, 32) + std::string("\xFF\xFF\xFF\x7F", 4);
  CItemGadget victim;
  CArchive bad(hostile);
  EXPECT_THROW(victim.Serialize(bad), CArchiveException);
}

}  // namespace CV_TEST_NS
