/*
 * Checks the objects of a page layout: reading and writing their list, their geometry, their
 * drawing and the keys typed into symbol objects. The list tests put hex pieces together into
 * bytes, read them through CArchive into objects, check the members and compare what is written
 * back. The other object tests mostly attach an object to the FakePage, which supplies scale,
 * language and edit mode and records repaints and submitted codes, while a RecordingDC records
 * drawing. Two plain tests at the end cover splitting text and reading numbers.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake_page.h"
#include "pages/fullpage/page_objects.h"
#include "settings/app_settings.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using fullpage_fakes::FakeGadgetWindow;
using fullpage_fakes::FakePage;
using fullpage_fakes::RecordingDC;
using testsupport::Hex;

// ---- hand-made bytes of an object list: a static, a symbol and an item object ----

const char* const kArialFont =
    "F0FFFFFF 00000000 00000000 00000000 90010000"  // height -16, width, escapement, orientation, weight 400
    "00 00 00 01 04 00 02 22"                       // italic .. pitch and family
    "417269616C 000000000000000000 000000000000000000 000000000000000000";  // "Arial", 32 bytes
// A tag is 16 bytes in file order and announces the optional fields behind it. The reader can tell
// by it whether a record has them, so a tag must stay byte for byte the same or existing records
// lose those fields.
const char* const kHiddenTag = "0C6C65D8 F549 4E43 B441 0F16F12D5E3D";
const char* const kItemTag = "65367282 CB73 2140 BF60 06299C7B0024";

// A class header as MFC archives write it: FFFF for a class seen for the first time, a 16-bit
// schema number, the 16-bit length of the name and the name without a terminator. Length 1000 is
// 16 in little-endian order.
const std::string kStaticClass = "FFFF 0000 1000 43476164676574 5374617469634F626A";  // CGadgetStaticObj
// Numbers are little-endian and each text has its length in front as one byte. A colour is stored
// as red, green, blue, zero, so D0D0C800 is read as 0xC8D0D0. The %LABEL% mark must be replaced
// before the text goes through Hex.
const std::string kStaticBase = std::string(
                                    "0A000000 14000000 6E000000 2C000000"  // rect 10,20,110,44
                                    "0000"                                 // box
                                    "D0D0C800 00000000 0000FF00") +        // colours
                                kArialFont +
                                "05 5072696365"  // name "Price"
                                "%LABEL%"        // label
                                "00"             // text ""
                                "01000000" +     // border 1
                                kHiddenTag +
                                "01000000";  // hidden 1

const std::string kSymbolClass = "FFFF 0000 1000 43476164676574 53796D626F6C4F626A";  // CGadgetSymbolObj
// Written before the hidden flag's tag existed: no tag, no flag.
const std::string kSymbolBase = std::string(
                                    "00000000 00000000 50000000 14000000"
                                    "0000"
                                    "00FCF800 00000000 00000000") +
                                kArialFont +
                                "04 436F6465"  // name "Code"
                                "00"           // label
                                "04 30303035"  // text "0005"
                                "00000000";    // border 0
// The reserved bytes count up from 00 to 0F, so a reader that is off by even one byte shows up in
// m_reserved[15].
const std::string kSymbolOwn =
    "000102030405060708090A0B0C0D0E0F"  // reserved block
    "01000000 00000000 00000000"        // auto future symbol, auto run, hide symbol
    "03000000 01000000 01000000"        // repeat, input type numeric, auto page
    "04 4853492A"                       // action mask "HSI*"
    "00"                                // action symbol
    "03 546F70";                        // master symbol "Top"

const std::string kItemClass = "FFFF 0000 0E00 43476164676574 4974656D4F626A";  // CGadgetItemObj
const std::string kItemBase = std::string(
                                  "64000000 00000000 2C010000 14000000"  // rect 100,0,300,20
                                  "0100"                                 // line
                                  "78787800 00000000 00404000") +
                              kArialFont +
                              "04 4C617374"  // name "Last"
                              "03 426964"    // label "Bid"
                              "%TEXT%"       // text
                              "02000000" +   // border 2
                              kHiddenTag +
                              "00000000";
// The tag guards the last three fields only: 4 bytes of request flag, 5 of history symbol and 4 of
// history count. The truncation test relies on these sizes.
const std::string kItemOwn = std::string(
                                 "00000000"     // multi-line
                                 "04 436F6465"  // control symbol "Code"
                                 "03000000"     // RIGHT
                                 "%CODE%"       // item code
                                 "02000000") +  // Links Stock
                             kItemTag +
                             "01000000"     // request history
                             "04 30303035"  // history symbol "0005"
                             "32000000";    // history count 50

// Replaces the first occurrence only. The key must be present: otherwise find gives npos and
// replace throws std::out_of_range. The text is taken by value, so the shared templates keep their
// marks for the next test.
std::string Fill(std::string text, const std::string& key, const std::string& value) {
  text.replace(text.find(key), key.size(), value);
  return text;
}

// The list starts with a 16-bit object count, 0300 for three. Three values are chosen to change on
// reading: a label of one blank, the item text "9.9" and the item code "L208".
std::string ListBytes() {
  return Hex("0300" + kStaticClass + Fill(kStaticBase, "%LABEL%", "01 20") + kSymbolClass + kSymbolBase + kSymbolOwn +
             kItemClass + Fill(kItemBase, "%TEXT%", "03 392E39") + Fill(kItemOwn, "%CODE%", "04 4C323038"));
}

TEST(LayoutObjectList, ReadsEachKindFromHandMadeBytesAndWritesTheCurrentForm) {
  CArchive in(ListBytes());
  CGadgetObjList list = ReadGadgetObjList(in);
  EXPECT_TRUE(in.AtEnd());
  ASSERT_EQ(list.size(), 3u);

  // The casts prove the concrete class made from each class name; a null result must end the test
  // before the members are read.
  auto* st = dynamic_cast<CGadgetStaticObj*>(list[0].get());
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->GetRect(), (CGadgetRect{10, 20, 110, 44}));
  EXPECT_EQ(st->GetCreationRect(), st->GetRect());
  EXPECT_EQ(st->m_clrBackground, 0xC8D0D0u);
  EXPECT_EQ(st->m_clrLabel, 0xFF0000u);
  EXPECT_EQ(st->m_font.lfHeight, -16);
  EXPECT_EQ(st->m_font.FaceName(), "Arial");
  EXPECT_EQ(st->m_name, "Price");
  EXPECT_EQ(st->m_label, "");  // one blank reads as empty
  EXPECT_TRUE(st->IsHidden());

  auto* sym = dynamic_cast<CGadgetSymbolObj*>(list[1].get());
  ASSERT_NE(sym, nullptr);
  EXPECT_FALSE(sym->IsHidden());  // no tag: the flag keeps its value
  EXPECT_EQ(sym->GetText(), "0005");
  EXPECT_EQ(sym->m_reserved[15], 0x0F);
  EXPECT_EQ(sym->m_autoFutureSymbol, 1);
  EXPECT_EQ(sym->m_repeat, 3);
  EXPECT_EQ(sym->m_inputType, CGadgetSymbolObj::kInputNumeric);
  EXPECT_EQ(sym->m_autoPage, 1);
  EXPECT_EQ(sym->m_actionMask, "HSI*");
  EXPECT_EQ(sym->m_masterSymbol, "Top");

  auto* item = dynamic_cast<CGadgetItemObj*>(list[2].get());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->GetShape(), CGadgetObj::kShapeLine);
  EXPECT_EQ(item->m_itemCode, "L254");  // the older arrow code
  EXPECT_EQ(item->GetText(), "");       // values come from the server
  // The computed text starts out as the label from the record, "Bid", while the stored text "9.9"
  // is dropped.
  EXPECT_EQ(item->m_computedText, "Bid");
  EXPECT_EQ(item->m_itemType, CGadgetItemObj::kTypeLinksStock);
  EXPECT_EQ(item->m_linksFlag, 1);
  EXPECT_EQ(item->m_brokerFlag, 0);
  EXPECT_EQ(item->m_align, CGadgetItemObj::kAlignRight);
  EXPECT_EQ(item->m_requestHistory, 1);
  EXPECT_EQ(item->m_historySymbol, "0005");
  EXPECT_EQ(item->m_historyCount, 50);
  // The flash colours are not in the record. The background one follows the background just read,
  // and the text one is the fixed 255, which is red.
  EXPECT_EQ(item->m_clrFlashBackground, item->m_clrBackground);
  EXPECT_EQ(item->m_clrFlashText, 255u);

  // Written back: every section tag present, the emptied texts and the new code.
  CArchive out;
  WriteGadgetObjList(out, list);
  // The output is 16 bytes longer than the input: the symbol gains a hidden tag and flag, 20
  // bytes, the blank label loses 1 and the dropped item text loses 3. The code keeps its length,
  // "L208" becoming "L254".
  const std::string expected = Hex("0300" + kStaticClass + Fill(kStaticBase, "%LABEL%", "00") + kSymbolClass +
                                   kSymbolBase + kHiddenTag + "00000000" + kSymbolOwn + kItemClass +
                                   Fill(kItemBase, "%TEXT%", "00") + Fill(kItemOwn, "%CODE%", "04 4C323534"));
  EXPECT_EQ(out.GetBuffer(), expected);
}

// The bytes stop after the item type, where the tag would begin. The end of the data at that point
// is a valid end of the record, and the three history fields keep the values of a new object.
TEST(LayoutObjectList, ItemWrittenBeforeItsTagKeepsTheHistoryDefaults) {
  const std::string bytes =
      Hex("0100" + kItemClass + Fill(kItemBase, "%TEXT%", "00") + "01000000 00 00000000 00 00000000");
  CArchive in(bytes);
  CGadgetObjList list = ReadGadgetObjList(in);
  ASSERT_EQ(list.size(), 1u);
  auto* item = dynamic_cast<CGadgetItemObj*>(list[0].get());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_multiLine, 1);
  EXPECT_EQ(item->m_requestHistory, 0);
  EXPECT_EQ(item->m_historySymbol, "");
  EXPECT_EQ(item->m_historyCount, 0);
  EXPECT_TRUE(in.AtEnd());
}

TEST(LayoutObjectList, TruncationAtEveryByteFailsCleanly) {
  const std::string bytes = ListBytes();
  // The item's history section is optional: a file cut right before it is a
  // whole older file, and a cut inside its tag leaves the bytes unread for
  // the page reader to reject.
  const size_t olderFileEnd = bytes.size() - (16 + 4 + 5 + 4);
  for (size_t n = 0; n < bytes.size(); ++n) {
    CArchive in(bytes.substr(0, n));
    // The guarded section is 16 + 4 + 5 + 4 = 29 bytes. Cuts that leave 0 to 15 bytes of its tag
    // still give three objects, with those bytes unread. Once the tag is whole its fields are
    // required, so a cut from there on throws again.
    if (n >= olderFileEnd && n < olderFileEnd + 16) {
      EXPECT_EQ(ReadGadgetObjList(in).size(), 3u);
      EXPECT_EQ(in.GetRemaining(), n - olderFileEnd);
      continue;
    }
    EXPECT_THROW(ReadGadgetObjList(in), CArchiveException) << "cut at " << n << " of " << bytes.size();
  }
}

TEST(LayoutObjectList, HostileListsFail) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // In the first row FFFF is the escape for a 32-bit count, here 0x7FFFFFFF. substr(2) removes the
  // list's own count so that a false one can stand in front. An object reference of 0000 means
  // null, which the list does not accept. The last row is well formed but names the class
  // CGadgetViewObj.
  const Case cases[] = {
      {"huge count", Hex("FFFF FFFFFF7F") + ListBytes().substr(2)},
      {"count beyond the objects", Hex("0900") + ListBytes().substr(2)},
      {"null entry", Hex("0100 0000")},
      {"a kind this program does not have",
       Hex("0100 FFFF 0000 0E00 43476164676574 566965774F626A") + Hex(Fill(kStaticBase, "%LABEL%", "00"))},
  };
  for (const Case& c : cases) {
    CArchive in(c.bytes);
    EXPECT_THROW(ReadGadgetObjList(in), CArchiveException) << c.what;
  }
}

// ---- the base class ----

class LayoutObjects : public ::testing::Test {
 protected:
  // The settings are one object shared by the whole process, and a test below overwrites its
  // default colours. The copy is put back in TearDown, which googletest also runs after a failed
  // assertion. The page is new for each test, so its records start empty.
  void SetUp() override { m_saved = AppSettings(); }
  void TearDown() override { AppSettings() = m_saved; }
  CAppSettings m_saved;
  FakePage page;
};

TEST_F(LayoutObjects, NewObjectsTakeTheDefaultsAndTheirKindsRememberedColours) {
  // Nine different numbers make any mix-up visible, both between kinds and between background,
  // foreground and label.
  AppSettings().m_clrDefaultStatic = {1, 2, 3};
  AppSettings().m_clrDefaultSymbol = {4, 5, 6};
  AppSettings().m_clrDefaultItem = {7, 8, 9};
  const CGadgetRect r{1, 2, 30, 40};
  CGadgetStaticObj st(r);
  CGadgetSymbolObj sym(r);
  CGadgetItemObj item(r);
  EXPECT_EQ((std::array{st.m_clrBackground, st.m_clrForeground, st.m_clrLabel}), (std::array<uint32_t, 3>{1, 2, 3}));
  EXPECT_EQ((std::array{sym.m_clrBackground, sym.m_clrForeground, sym.m_clrLabel}), (std::array<uint32_t, 3>{4, 5, 6}));
  EXPECT_EQ((std::array{item.m_clrBackground, item.m_clrForeground, item.m_clrLabel}),
            (std::array<uint32_t, 3>{7, 8, 9}));
  EXPECT_EQ(st.m_font.lfHeight, -16);
  EXPECT_EQ(st.m_font.lfWeight, 400);
  EXPECT_EQ(st.m_font.lfOutPrecision, 4);
  EXPECT_EQ(st.m_font.lfQuality, 2);
  EXPECT_EQ(st.m_font.lfPitchAndFamily, 0x22);
  EXPECT_EQ(st.m_font.FaceName(), "Arial");
  EXPECT_EQ(st.m_borderWidth, 1);
  EXPECT_EQ(sym.m_actionMask, "*");
  EXPECT_EQ(sym.m_fresh, 1);
  EXPECT_EQ(item.m_historyOffset, 30);
  EXPECT_EQ(item.m_clrFlashBackground, 7u);
  EXPECT_EQ(item.m_clrFlashText, 255u);
  EXPECT_EQ(st.GetCreationRect(), r);
}

TEST_F(LayoutObjects, HandlesAndResizing) {
  CGadgetStaticObj box({100, 100, 200, 150});
  const CGadgetPoint points[] = {{100, 100}, {150, 100}, {200, 100}, {200, 125}, {200, 150},
                                 {150, 150}, {100, 150}, {100, 125}, {100, 100}};
  // Handles run clockwise from the top left corner: odd numbers are corners, even ones the middles
  // of sides. Number 9 is no handle and gives the point of handle 1.
  for (int h = 1; h <= 9; ++h) EXPECT_EQ(box.GetHandlePoint(h), points[h - 1]) << h;
  EXPECT_EQ(box.GetHandleCount(), 8);

  struct Move {
    int handle;
    CGadgetPoint to;
    CGadgetRect result;
  };
  // Each row starts again from the same box. A side handle ignores the other coordinate, so handle
  // 2 does not use x = 0. A side stops 10 pixels before the opposite one: handle 7 dragged to
  // (250, 0) gives left 200 - 10 = 190 and bottom 100 + 10 = 110.
  const Move moves[] = {
      {1, {195, 90}, {190, 90, 200, 150}},  // the corner stops 10 short of the far edge
      {2, {0, 170}, {100, 140, 200, 150}},  // top stops above the bottom
      {3, {50, 60}, {100, 60, 110, 150}},    {4, {300, 0}, {100, 100, 300, 150}}, {5, {90, 90}, {100, 100, 110, 110}},
      {6, {0, 400}, {100, 100, 200, 400}},   {7, {250, 0}, {190, 100, 200, 110}}, {8, {20, 0}, {20, 100, 200, 150}},
      {0, {120, 130}, {120, 130, 200, 150}},  // other numbers act as handle 1
  };
  for (const Move& m : moves) {
    CGadgetStaticObj object({100, 100, 200, 150});
    object.MoveHandleTo(m.handle, m.to.x, m.to.y);
    EXPECT_EQ(object.GetRect(), m.result) << "handle " << m.handle;
  }
  CGadgetStaticObj tiny({100, 100, 105, 104});
  // The object is 5 by 4. Holding it to the 10-pixel limit would throw its left side back to 95,
  // away from the pointer.
  tiny.MoveHandleTo(1, 104, 103);  // smaller than 10 both ways: moves freely
  EXPECT_EQ(tiny.GetRect(), (CGadgetRect{104, 103, 105, 104}));

  CGadgetStaticObj line({10, 10, 60, 30});
  line.SetShape(CGadgetObj::kShapeLine);
  EXPECT_EQ(line.GetHandleCount(), 2);
  // For a line, handle 2 is its far end and not the middle of the top side. The numbering
  // therefore depends on the shape, and so does the cursor.
  EXPECT_EQ(line.GetHandlePoint(2), (CGadgetPoint{60, 30}));
  EXPECT_EQ(line.GetHandleCursor(2), GadgetCursor::kSizeNWSE);
  line.MoveHandleTo(2, 80, 70);
  EXPECT_EQ(line.GetRect(), (CGadgetRect{10, 10, 80, 70}));
}

TEST_F(LayoutObjects, HitTestsThroughThePagesCoordinates) {
  // At scale 2 the corner (200, 150) lies at device (400, 300), and its square covers 397 to 403
  // by 297 to 303. Halved again with the fractions dropped, that is 198 to 201 by 148 to 151.
  page.scale = 2;
  CGadgetStaticObj box({100, 100, 200, 150});
  box.SetOwner(&page);
  // Handle squares are 3 device pixels each way: 1.5 page pixels here.
  EXPECT_EQ(box.GetHandleRect(5), (CGadgetRect{198, 148, 201, 151}));
  EXPECT_EQ(box.HitTest(200, 150, true), 5);
  EXPECT_EQ(box.HitTest(100, 100, true), 1);
  EXPECT_EQ(box.HitTest(150, 120, true), CGadgetObj::kHitInside);
  EXPECT_EQ(box.HitTest(150, 120, false), CGadgetObj::kHitInside);
  EXPECT_EQ(box.HitTest(300, 120, true), 0);
  EXPECT_EQ(box.GetHandleCursor(CGadgetObj::kHitInside), GadgetCursor::kSizeAll);
  EXPECT_EQ(box.GetHandleCursor(4), GadgetCursor::kSizeWE);
}

TEST_F(LayoutObjects, MovesRepaintAndModifyOnlyWhenTheRectangleChanges) {
  page.scale = 2;
  CGadgetStaticObj box({10, 10, 20, 20});
  box.SetOwner(&page);
  box.SetRect({10, 10, 20, 20});
  EXPECT_EQ(page.modified, 0);
  EXPECT_TRUE(page.repaints.empty());
  box.SetRect({30, 30, 50, 50});
  EXPECT_EQ(page.modified, 1);
  // The old place is repainted as well as the new one, otherwise the object's former picture would
  // stay on the page. Both are in device pixels, the page rectangles times 2.
  EXPECT_EQ(page.repaints, (std::vector<CGadgetRect>{{20, 20, 40, 40}, {60, 60, 100, 100}}));
  EXPECT_EQ(box.GetCreationRect(), (CGadgetRect{10, 10, 20, 20}));

  // A clone starts from the creation rectangle, whatever the source's moves.
  box.m_name = "Caption";
  box.m_borderWidth = 4;
  std::unique_ptr<CGadgetObj> copy = box.Clone();
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(copy->GetRect(), (CGadgetRect{10, 10, 20, 20}));
  EXPECT_EQ(copy->m_name, "Caption");
  EXPECT_EQ(copy->m_borderWidth, 4);
  EXPECT_EQ(dynamic_cast<CGadgetStaticObj*>(copy.get()) != nullptr, true);

  // Run mode: hidden and covered objects repaint nothing.
  page.repaints.clear();
  // Showing the object again before the page is covered leaves just one reason at a time for not
  // repainting. The list stays empty throughout, so SetHidden asks for no repaint of its own here.
  box.SetHidden(true);
  box.Invalidate();
  box.SetHidden(false);
  page.covered = true;
  box.Invalidate();
  EXPECT_TRUE(page.repaints.empty());
  // The page is still covered, yet edit mode repaints: the object has to stay visible while the
  // layout is being edited.
  page.editMode = true;
  box.Invalidate();
  EXPECT_EQ(page.repaints.size(), 1u);
}

TEST_F(LayoutObjects, IntersectionIgnoresLinesWithoutArea) {
  CGadgetStaticObj flat({0, 50, 100, 50});
  EXPECT_FALSE(flat.Intersects({-10, 0, 200, 200}));
  CGadgetStaticObj box({0, 0, 100, 50});
  // The corners are given in reverse and become {98, 48, 99, 49}, inside the box. In the next
  // check the rectangles share only the side x = 100, and touching is not an intersection.
  EXPECT_TRUE(box.Intersects({99, 49, 98, 48}));  // normalized first
  EXPECT_FALSE(box.Intersects({100, 0, 200, 50}));
}

// A button's font has no margin.
class ButtonLike : public CGadgetStaticObj {
 public:
  using CGadgetStaticObj::CGadgetStaticObj;
  // The kind is the only thing that differs from a static object, so a different font height below
  // can come only from FitFont asking for the kind.
  int GetKind() const override { return kGadgetKindButton; }
};

TEST_F(LayoutObjects, FontsFitTheRectangleTheLanguageAndThePage) {
  CGadgetStaticObj st({0, 0, 200, 12});
  ButtonLike button({0, 0, 200, 12});
  st.SetOwner(&page);
  button.SetOwner(&page);
  // A height of 12 gives -14 for the static object, 2 more than its rectangle, and -12 for the
  // button. A negative lfHeight asks Windows for a character height, not a cell height. Without a
  // DC there is nothing to measure the text with.
  EXPECT_EQ(st.FitFont("x", nullptr, true).lfHeight, -14);
  EXPECT_EQ(button.FitFont("x", nullptr, true).lfHeight, -12);
  EXPECT_EQ(st.FitFont("x", nullptr, true).FaceName(), "Courier New");
  // Language 3 selects the simplified Chinese character set, 134, and language 2 the traditional
  // one, 136. These are the GB2312_CHARSET and CHINESEBIG5_CHARSET of Windows.
  page.language = 3;
  const LogFont simplified = st.FitFont("x", nullptr, true);
  EXPECT_EQ(simplified.FaceName(), "SimSun");
  EXPECT_EQ(simplified.lfCharSet, 134);
  page.language = 2;
  EXPECT_EQ(st.FitFont("x", nullptr, true).lfCharSet, 136);

  CGadgetStaticObj tall({0, 0, 42, 100});
  tall.SetOwner(&page);
  // The height of 100 is not what limits this font, so the result shows the printer and page
  // adjustments alone. The width does limit it: 42 less 2 leaves 40 pixels for the text.
  page.fontStep = 2;
  RecordingDC dc;
  dc.printing = true;
  // -16 - 4 (printer) - 2 (font step); 8 bytes of 8 pixels overflow 40 pixels.
  const LogFont fitted = tall.FitFont("ABCDEFGH", &dc, false);
  EXPECT_EQ(fitted.lfHeight, -22);
  EXPECT_EQ(fitted.lfWidth, 40 / 8);
}

// ---- the kinds' drawing ----

TEST_F(LayoutObjects, StaticObjectsDrawTheirCaptionCentredInTheBox) {
  // The box is 200 by 30 at (10, 10). The text starts 2 pixels in from the left side, at 12, and
  // is centred by its height: (30 - 14) / 2 = 8 below the top.
  CGadgetStaticObj st({10, 10, 210, 40});
  st.SetOwner(&page);
  st.m_label = "Hang Seng";
  st.m_clrLabel = 0xFF;
  RecordingDC dc;
  st.Draw(dc);
  ASSERT_EQ(dc.texts.size(), 1u);
  // Height 30, text 14: h = 16, y = top + 8.
  EXPECT_EQ(dc.texts[0].x, 12);
  EXPECT_EQ(dc.texts[0].y, 18);
  EXPECT_EQ(dc.texts[0].color, 0xFFu);
  EXPECT_EQ(dc.lines.size(), 1u);  // the outline
  st.m_borderWidth = 0;
  RecordingDC noBorder;
  st.Draw(noBorder);
  EXPECT_TRUE(noBorder.lines.empty());
  st.SetHidden(true);
  RecordingDC hidden;
  st.Draw(hidden);
  EXPECT_TRUE(hidden.fills.empty());
}

TEST_F(LayoutObjects, SymbolObjectsShowAPlaceholderInEditModeAndTheSelectionWhenActive) {
  CGadgetSymbolObj sym({0, 0, 100, 20});
  sym.SetOwner(&page);
  sym.SetText("0005");
  page.editMode = true;
  RecordingDC edit;
  sym.Draw(edit);
  ASSERT_EQ(edit.texts.size(), 1u);
  // The placeholder replaces the real text "0005" in edit mode. Edit mode is switched off again
  // before the selection is looked at.
  EXPECT_EQ(edit.texts[0].text, " Symbol");
  page.editMode = false;
  sym.SetActive(true);
  RecordingDC run;
  sym.Draw(run);
  ASSERT_EQ(run.fills.size(), 2u);  // background, then the selection block
  // The block covers the text and not the whole object: four characters of 8 pixels and 4 more
  // make 36 of the 100 pixels.
  EXPECT_EQ(run.fills[1].first, (CGadgetRect{0, 0, 4 * 8 + 4, 20}));
  EXPECT_EQ(run.fills[1].second, 0u);
  sym.m_hideSymbol = 1;
  RecordingDC hidden;
  sym.Draw(hidden);
  EXPECT_TRUE(hidden.texts.empty());
}

TEST_F(LayoutObjects, SymbolObjectKeysEditStepAndSubmit) {
  struct Step {
    const char* text;
    int key;
    const char* result;
  };
  // Key 38 is the up arrow and counts down; 40 is the down arrow and counts up. Only the digits at
  // the end change, and they keep their leading zeros: 0010 becomes 0009. They grow when needed, 9
  // to 10, stop at 0, and a code without digits gets a 1.
  const Step steps[] = {
      {"A0010", 38, "A0009"}, {"HSI0099", 40, "HSI0100"}, {"H9", 40, "H10"}, {"0", 38, "0"}, {"5", 38, "4"},
      {"1", 38, "0"},         {"AB", 40, "AB1"},
  };
  for (const Step& s : steps) {
    // No page is attached in this loop, so stepping a code must also work on an object without an
    // owner.
    CGadgetSymbolObj sym({0, 0, 100, 20});
    sym.SetText(s.text);
    sym.OnKeyDown(s.key);
    EXPECT_EQ(sym.GetText(), s.result) << s.text;
    EXPECT_EQ(sym.m_fresh, 1);
  }

  CGadgetSymbolObj sym({0, 0, 100, 20});
  sym.SetOwner(&page);
  sym.SetText("0005");
  sym.OnChar('5');  // fresh: replaces the text
  EXPECT_EQ(sym.GetText(), "5");
  // The first Enter sends "5" and marks the text as fresh, meaning that the next key replaces it.
  // That is why a second Enter finds nothing to send.
  sym.OnChar(13);
  sym.OnChar(13);  // fresh again: empties, submits nothing
  EXPECT_EQ(page.submitted, (std::vector<std::string>{"5"}));
  sym.SetText("hsi");
  // SetText is followed by clearing the mark by hand, as Enter on a fresh text would empty it and
  // send nothing. The code is put into capitals before it is sent.
  sym.m_fresh = 0;
  sym.OnChar(13);
  EXPECT_EQ(sym.GetText(), "HSI");
  sym.SetText("HSI");
  sym.m_fresh = 0;
  sym.OnChar(13);  // the same code again: not sent
  EXPECT_EQ(page.submitted, (std::vector<std::string>{"5", "HSI"}));

  sym.SetText("HSI");
  sym.OnKeyDown(8);  // fresh: empties
  EXPECT_EQ(sym.GetText(), "");
  sym.SetText("12");
  sym.OnKeyDown(46);
  EXPECT_EQ(sym.GetText(), "1");

  sym.SetText("HSI0099");
  sym.OnKeyDown(40);
  // The step is shown at once but sent on key up. Holding the arrow to run through many codes
  // therefore does not send a request for each of them.
  EXPECT_EQ(page.submitted.size(), 2u);  // nothing sent until the key goes up
  sym.OnKeyUp(40);
  EXPECT_EQ(page.submitted.back(), "HSI0100");

  // Numeric entries take digits, letters, '.' and Enter only.
  sym.m_inputType = CGadgetSymbolObj::kInputNumeric;
  sym.m_fresh = 0;
  sym.SetText("1");
  sym.OnChar('-');
  EXPECT_EQ(sym.GetText(), "1");
  sym.m_inputType = CGadgetSymbolObj::kInputAlphabetic;
  sym.OnChar('-');
  EXPECT_EQ(sym.GetText(), "1-");
}

TEST_F(LayoutObjects, OnlyShortPrintableCodesReachThePage) {
  CGadgetSymbolObj sym({0, 0, 100, 20});
  sym.SetOwner(&page);
  // A code that breaks a rule is dropped whole and not repaired: "A" is not sent without its
  // control character, and 21 digits are not cut to 20. Exactly 20 characters is still accepted.
  for (const std::string& typed : {std::string("A\x15"), std::string(21, '7'), std::string(20, '8')}) {
    // Setting the mark makes the first character replace what the previous round left, so the
    // rounds do not run together.
    sym.m_fresh = 1;
    for (char c : typed) sym.OnChar(static_cast<unsigned char>(c));
    sym.OnChar(13);
  }
  EXPECT_EQ(page.submitted, (std::vector<std::string>{std::string(20, '8')}));
}

TEST_F(LayoutObjects, ArrowItemsPointTheWayOfTheLastChange) {
  CGadgetItemObj item({0, 0, 100, 50});
  item.SetOwner(&page);
  item.m_itemCode = "l254";
  struct Tick {
    const char* value;
    size_t polygons;
    GadgetColor color;
  };
  // The first value has nothing to compare with and draws no arrow. 10.7 after 10.5 points up in
  // green, an equal value keeps that arrow, and 10.2 points down in red. The lower-case "l254"
  // counts as the arrow code too.
  const Tick ticks[] = {{"10.5", 0, 0}, {"10.7", 1, 0x9300}, {"10.7", 1, 0x9300}, {"10.2", 1, 255}};
  for (const Tick& t : ticks) {
    item.SetText(t.value);
    RecordingDC dc;
    item.Draw(dc);
    ASSERT_EQ(dc.polygons.size(), t.polygons) << t.value;
    EXPECT_TRUE(dc.texts.empty());
    if (t.polygons) {
      EXPECT_EQ(dc.polygons[0].second, t.color) << t.value;
    }
  }
  // The last value has to go along with the direction, or the next value would be compared with
  // 10.2 from before the clearing.
  item.ClearValue();
  EXPECT_EQ(item.m_arrowDirection, 0);
  EXPECT_EQ(item.m_lastValue, 0.0f);
}

TEST_F(LayoutObjects, ItemDisplayModes) {
  // Links Stock: padded to 19 cells, one character a cell.
  CGadgetItemObj links({0, 0, 190, 20});
  links.SetOwner(&page);
  links.SetItemType(CGadgetItemObj::kTypeLinksStock);
  links.m_align = CGadgetItemObj::kAlignRight;
  links.SetText("ABC");
  RecordingDC dc;
  links.Draw(dc);
  // Right alignment puts 19 - 3 = 16 blanks in front, so "ABC" takes pieces 16 to 18. A cell is
  // 190 / 19 = 10 pixels wide, and the 2 is the margin on the left.
  ASSERT_EQ(dc.texts.size(), 19u);
  EXPECT_EQ(dc.texts[15].text, " ");
  EXPECT_EQ(dc.texts[16].text, "A");
  EXPECT_EQ(dc.texts[16].x, 2 + 16 * 10);
  EXPECT_EQ(dc.texts[18].text, "C");

  // Broker names: four columns; a known broker's name in Chinese layouts.
  CGadgetItemObj brokers({0, 0, 400, 20});
  brokers.SetOwner(&page);
  brokers.SetItemType(CGadgetItemObj::kTypeBrokerName);
  brokers.SetText("0123 4567 0000 9999 ");
  RecordingDC english;
  brokers.Draw(english);
  // Four entries of five characters share 400 pixels, 100 for each column. The blank behind each
  // number is left out of the drawn text.
  ASSERT_EQ(english.texts.size(), 4u);
  EXPECT_EQ(english.texts[0].text, "0123");
  EXPECT_EQ(english.texts[3].text, "9999");
  EXPECT_EQ(english.texts[2].x, 2 + 2 * 100);
  page.language = 2;
  RecordingDC chinese;
  brokers.Draw(chinese);
  ASSERT_EQ(chinese.texts.size(), 4u);
  EXPECT_EQ(chinese.texts[3].text, "BRK NINE");

  // Edit mode always shows the sample plainly.
  page.language = 1;
  page.editMode = true;
  RecordingDC edit;
  brokers.Draw(edit);
  ASSERT_EQ(edit.texts.size(), 1u);
  // The sample numbers its own positions: the sixth character is 6, the tenth is 0, and there are
  // 30 in all. A designer can read off how many characters fit. It is a single text although the
  // item type has four columns.
  EXPECT_EQ(edit.texts[0].text, "Item-6789012345678901234567890");
}

TEST_F(LayoutObjects, WrappedTextJoinsWordsWithCommas) {
  CGadgetItemObj item({0, 0, 400, 100});
  item.SetOwner(&page);
  item.m_multiLine = 1;
  item.SetText("0005 0011,0388");
  RecordingDC dc;
  item.Draw(dc);
  ASSERT_EQ(dc.texts.size(), 1u);
  EXPECT_EQ(dc.texts[0].text, "0005,0011,0388");
  // Blanks and commas both separate words in the value. Drawing leaves the words and their
  // rectangles behind, so Draw must run before either list is read.
  EXPECT_EQ(item.GetWords(), (std::vector<std::string>{"0005", "0011", "0388"}));
  ASSERT_EQ(item.GetWordRects().size(), 3u);
  // The third word's rectangle starts at the left side of the line and not at the word itself. Its
  // 15 characters are the three words of four and a comma after each.
  EXPECT_EQ(item.GetWordRects()[2], (CGadgetRect{0, 0, 15 * 8, 14}));

  // Narrow: a line each; a word wider than the object still ends the layout.
  CGadgetItemObj narrow({0, 0, 50, 100});
  narrow.SetOwner(&page);
  narrow.m_multiLine = 1;
  // "0005," needs 40 of the 50 pixels, so a second word does not fit beside it. "ABCDEFGHIJ" needs
  // more than a whole line and gets one anyway; waiting for a line wide enough would never end.
  narrow.SetText("0005 0011 ABCDEFGHIJ");
  RecordingDC lines;
  narrow.Draw(lines);
  ASSERT_EQ(lines.texts.size(), 3u);
  EXPECT_EQ(lines.texts[1].y, 14);
  EXPECT_EQ(narrow.GetWords().size(), 3u);
}

TEST(SplitTokens, TrimsAndSkipsEmptyPieces) {
  EXPECT_EQ(CGadgetItemObj::SplitTokens("  a, b ,,c  ", ','), (std::vector<std::string>{"a", "b", "c"}));
  // Blanks are trimmed before a piece is tested for being empty, so pieces made of blanks
  // disappear too and the result has no entries.
  EXPECT_EQ(CGadgetItemObj::SplitTokens(" , ", ','), (std::vector<std::string>{}));
  EXPECT_EQ(CGadgetItemObj::SplitTokens("x", ','), (std::vector<std::string>{"x"}));
}

TEST(GadgetDecimal, LocaleIndependentConversions) {
  struct Case {
    const char* text;
    long integer;
    double real;
  };
  // Reading stops at the first character that does not belong to the number. "1e999" is therefore
  // 1 as an integer, but 0 as a double because it overflows, and "nan" and "-inf" also give 0 so
  // that no such value gets into later arithmetic. An integer that is too large stops at the
  // largest long, whatever the size of long on the platform.
  const Case cases[] = {
      {"  -12x", -12, -12}, {"+7", 7, 7},       {"abc", 0, 0},
      {"", 0, 0},           {"10.5", 10, 10.5}, {"1e999", 1, 0},
      {"nan", 0, 0},        {"-inf", 0, 0},     {"99999999999999999999", std::numeric_limits<long>::max(), 1e20},
      {"\t3", 3, 3},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GadgetTextToLong(c.text), c.integer) << c.text;
    // Exact comparison works here: 10.5 has an exact binary form, and twenty nines round to the
    // same double as 1e20.
    EXPECT_EQ(GadgetTextToDouble(c.text), c.real) << c.text;
  }
}

}  // namespace CV_TEST_NS
