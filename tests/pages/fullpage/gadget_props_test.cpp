/*
 * Checks the binary form of gadget property sets byte by byte, then the behaviour of the symbol
 * and colour gadgets built on them. Archives are spelled as hex text, converted to bytes, read
 * into a gadget and compared field by field or with what the gadget writes back. The gadget tests
 * send key, character, focus and mouse calls directly and read the effects from a fake page, its
 * fake window and a recording drawing surface. The reserved block belongs to the class rather than
 * to one object, so its bytes carry over between tests.
 */
#include <gtest/gtest.h>

#include <string>

#include "fake_page.h"
#include "pages/fullpage/symbol_gadget.h"
#include "platform/archive.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using fullpage_fakes::FakeGadgetWindow;
using fullpage_fakes::FakePage;
using fullpage_fakes::RecordingDC;
using testsupport::Hex;

// Sixty bytes: five 32-bit numbers, eight single bytes of which the fourth is the character set,
// and 32 bytes of face name. This matches the length 3C00 written before it.
const char* const kZeroFontCharset1 =
    "00000000 00000000 00000000 00000000 00000000"
    "00 00 00 01 00 00 00 00"
    "0000000000000000 0000000000000000 0000000000000000 0000000000000000";

// A property set in the current form: three named properties, one of
// which the symbol gadget caches.
const std::string kCurrentSet = std::string(
                                    "0A000000 14000000 6E000000 2C000000"          // design rectangle
                                    "04 436F6465"                                  // name "Code"
                                    "00"                                           // label
                                    "04 30303035"                                  // value "0005"
                                    "07000000"                                     // stored value
                                    "FFFFFF00 00000000 00000000"                   // colours
                                    "0300"                                         // three properties
                                    "0A 4869646553796D626F6C 01 31"                // HideSymbol = 1
                                    "0F 466F726567726F756E64436F6C6F72 03 323535"  // ForegroundColor = 255
                                    "04 4E616D65 05 51756F7465"                    // Name = Quote
                                    "3C00") +                                      // font length 60
                                kZeroFontCharset1 +
                                "19000000 1A000000 96000000 01000000"  // rows 25 / 26, zoom 150, zoomed
                                "0A000000 02000000 05000000"           // cell width 10, row 2, column 5
                                "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF";    // reserved block

TEST(GadgetPropertySet, ANewSetHoldsItsThreeNamesAndWritesThem) {
  // The block is shared by the whole class, so bytes left by a test that read an archive would
  // otherwise turn up in the output below.
  CGadgetProperties::ReservedBlock().fill(0);
  CGadgetProperties props;
  EXPECT_EQ(props.GetProperties().size(), 3u);
  // An archive built without bytes is for writing; one built from a string is for reading.
  CArchive out;
  props.SerializeProperties(out);
  // Numbers are little-endian: 0300 counts three properties, 3C00 is the font length 60, and
  // 64000000 is the default zoom of 100.
  const std::string expected = Hex(std::string("00000000 00000000 00000000 00000000"
                                               "00 00 00"
                                               "00000000"
                                               "00000000 00000000 00000000"
                                               "0300"
                                               "05 4C6162656C 00"  // Label
                                               "04 4E616D65 00"    // Name
                                               "05 56616C7565 00"  // Value
                                               "3C00") +
                                   kZeroFontCharset1 +
                                   "00000000 00000000 64000000 00000000"
                                   "00000000 00000000 00000000"
                                   "00000000000000000000000000000000");
  EXPECT_EQ(out.GetBuffer(), expected);
}

TEST(GadgetPropertySet, ReadsTheCurrentFormThroughTheKindsCaching) {
  FakePage page;
  CSymbolGadget gadget;
  gadget.SetOwnerView(&page);
  CArchive in(Hex(kCurrentSet));
  gadget.Serialize(in);
  // Reaching the end exactly shows that no field was read with the wrong width; one byte too few
  // or too many would shift the fields after it.
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(gadget.GetDesignRect(), (CGadgetRect{10, 20, 110, 44}));
  // The symbol gadget's constructor sets sixteen properties; reading leaves just the three from
  // the archive.
  EXPECT_EQ(gadget.GetProperties().size(), 3u);  // the map is replaced
  EXPECT_EQ(gadget.m_name, "Quote");             // cached again from the map
  EXPECT_EQ(gadget.GetText(), "0005");
  EXPECT_EQ(gadget.m_storedValue, 7);
  // The archive's own foreground colour is 0. The ForegroundColor property comes later in the
  // stream and overrides it with 255, as the Name property turns "Code" into "Quote".
  EXPECT_EQ(gadget.m_clrForeground, 255u);
  EXPECT_EQ(gadget.m_clrBackground, 0xFFFFFFu);
  EXPECT_TRUE(gadget.IsHidden());
  EXPECT_EQ(gadget.GetZoomPercent(), 150);
  EXPECT_TRUE(gadget.IsZoomed());
  int row = 0, column = 0, width = 0;
  // The archive stores the cell as width, row, column (10, 2, 5), but the getter returns row,
  // column, width.
  gadget.GetTextCell(row, column, width);
  EXPECT_EQ((std::array{row, column, width}), (std::array{2, 5, 10}));
  EXPECT_EQ(CGadgetProperties::ReservedBlock()[15], 0xAF);

  // Written again: the cached texts and colours, the map in its own order.
  CArchive out;
  gadget.Serialize(out);
  // The output is not a copy of the input: the name field now holds Quote, the foreground field
  // FF000000 (255), and ForegroundColor precedes HideSymbol.
  const std::string expected = Hex(std::string("0A000000 14000000 6E000000 2C000000"
                                               "05 51756F7465 00 04 30303035"  // Quote, "", 0005
                                               "07000000"
                                               "FFFFFF00 FF000000 00000000"
                                               "0300"
                                               "0F 466F726567726F756E64436F6C6F72 03 323535"
                                               "0A 4869646553796D626F6C 01 31"
                                               "04 4E616D65 05 51756F7465"
                                               "3C00") +
                                   kZeroFontCharset1 +
                                   "19000000 1A000000 96000000 01000000"
                                   "0A000000 02000000 05000000"
                                   "A0A1A2A3A4A5A6A7A8A9AAABACADAEAF");
  EXPECT_EQ(out.GetBuffer(), expected);
}

// The font block is preceded by its own length, so a reader has to step over exactly that many
// bytes, whatever size its own font structure has.
TEST(GadgetPropertySet, FontBlocksOfOtherLengthsAreConsumedWhole) {
  struct Case {
    const char* length;
    std::string block;
    int height;
  };
  // Lengths are little-endian: 0400 is 4 bytes, enough for the height alone (F0FFFFFF is -16), and
  // 4000 is 64 bytes, four more than the structure.
  const Case cases[] = {
      {"0400", "F0FFFFFF", -16},                                 // short: the rest is zero
      {"4000", std::string(kZeroFontCharset1) + "11223344", 0},  // long: the extra bytes are skipped
      {"0000", "", 0},
  };
  for (const Case& c : cases) {
    const std::string bytes = Hex(std::string("00000000 00000000 00000000 00000000 00 00 00 00000000"
                                              "00000000 00000000 00000000 0000") +
                                  c.length + c.block + "00000000 00000000 64000000 00000000" +
                                  "00000000 00000000 00000000" + "00000000000000000000000000000000");
    CGadgetProperties props;
    CArchive in(bytes);
    props.SerializeProperties(in);
    EXPECT_TRUE(in.AtEnd()) << c.length;
    EXPECT_EQ(props.GetStoredFont().lfHeight, c.height) << c.length;
    // The zoom lies after the font block, so reading 100 here proves that the stream was still
    // aligned.
    EXPECT_EQ(props.GetZoomPercent(), 100) << c.length;
  }
}

TEST(GadgetPropertySet, ReadsTheOldForm) {
  FakePage page;
  // The form is chosen by the owner page, not by a mark in the data, so the owner has to be set
  // before reading.
  page.oldForm = true;
  CGadgetProperties props;
  props.SetOwnerView(&page);
  // The old font takes 50 bytes: five 16-bit numbers, eight single bytes and 32 bytes of face
  // name. FBFF is -5 and F4FF is -12, so the 16-bit values must be widened with their sign.
  const std::string bytes =
      Hex("FBFF 0A00 C800 2800"         // 16-bit rectangle -5, 10, 200, 40
          "00 00 00"                    // name, label, value
          "FF000000 00000000 00000000"  // colours, no stored value before them
          "0100 04 4E616D65 03 4F6C64"  // Name = Old, put into the map directly
          "3200"                        // 50-byte 16-bit font
          "F4FF 0000 0000 0000 BC02"    // height -12, weight 700
          "00 00 00 01 00 00 00 00"     //
          "417269616C 00 4A554E4B"      // "Arial", then bytes after its end
          "00000000000000000000000000000000000000000000"
          "01000000 01000000 64000000 00000000 00000000 00000000 00000000"
          "00000000000000000000000000000000");
  CArchive in(bytes);
  props.SerializeProperties(in);
  EXPECT_TRUE(in.AtEnd());
  EXPECT_EQ(props.GetDesignRect(), (CGadgetRect{-5, 10, 200, 40}));
  EXPECT_EQ(props.GetProperty("Name"), "Old");
  EXPECT_EQ(props.m_name, "");  // not cached in the old form
  EXPECT_EQ(props.m_clrBackground, 255u);
  EXPECT_EQ(props.GetStoredFont().lfHeight, -12);
  EXPECT_EQ(props.GetStoredFont().lfWeight, 700);
  // The name ends at its first zero byte; the four bytes that follow it in the field are dropped.
  EXPECT_EQ(props.GetStoredFont().FaceName(), "Arial");
  EXPECT_EQ(props.GetWorkingFont().lfHeight, -12);
}

TEST(GadgetPropertySet, TruncationAndHugeCountsFailCleanly) {
  const std::string bytes = Hex(kCurrentSet);
  // Runs over every proper prefix, the empty one included, so a cut inside any field must end in
  // the archive's exception.
  for (size_t n = 0; n < bytes.size(); ++n) {
    CSymbolGadget gadget;
    CArchive in(bytes.substr(0, n));
    EXPECT_THROW(gadget.Serialize(in), CArchiveException) << "cut at " << n;
  }
  std::string hugeCount = bytes;
  // Offset 43 is the property count: 16 bytes of rectangle, 11 of texts (5 + 1 + 5), 4 of stored
  // value and 12 of colours come before it. FFFF promises 65535 properties that the data does not
  // hold.
  hugeCount[43] = '\xFF';  // after rectangle, texts, stored value and colours
  hugeCount[44] = '\xFF';
  std::string hugeFont = bytes;
  // Counted back from the end: 16 reserved bytes, 28 for seven 32-bit numbers, 60 of font and the
  // 2 length bytes themselves.
  const size_t fontLength = bytes.size() - 16 - 28 - 60 - 2;
  hugeFont[fontLength] = '\xFF';
  hugeFont[fontLength + 1] = '\xFF';
  for (const std::string& hostile : {hugeCount, hugeFont}) {
    CSymbolGadget gadget;
    CArchive in(hostile);
    EXPECT_THROW(gadget.Serialize(in), CArchiveException);
  }
}

TEST(GadgetPropertySet, NamedPropertiesAndTheirCaches) {
  CGadgetProperties props;
  // Property names are case-sensitive: "name" is stored as an entry of its own and leaves the
  // cached m_name alone.
  props.SetProperty("name", "lower");
  EXPECT_EQ(props.m_name, "");
  EXPECT_EQ(props.GetProperty("name"), "lower");
  props.SetProperty("ForegroundColor", "255");
  EXPECT_EQ(props.m_clrForeground, 255u);
  // Text that is not a number sets the cached colour to 0 instead of keeping the earlier 255.
  props.SetProperty("ForegroundColor", "red");
  EXPECT_EQ(props.m_clrForeground, 0u);
  // The setter also works towards the map, storing the colour as decimal text: 0x00FF00 is 65280.
  props.SetLabelColor(0x00FF00);
  EXPECT_EQ(props.GetProperty("LabelColor"), "65280");
  EXPECT_EQ(props.GetProperty("Absent"), "");
  // A missing property reads as empty text or 0, the same as one stored that way; HasProperty
  // tells them apart.
  EXPECT_EQ(props.GetIntProperty("Absent"), 0);
  EXPECT_FALSE(props.HasProperty("Absent"));
  props.SetValue("x");
  EXPECT_EQ(props.m_value, "x");
}

TEST(GadgetPropertySet, PlacementZoomAndMoves) {
  FakePage page;
  CGadgetProperties props;
  props.Place(&page, {10, 10, 110, 60});
  EXPECT_EQ(props.GetDeviceRect(), (CGadgetRect{10, 10, 110, 60}));
  // Placing also takes the page's frame as the reference rectangle.
  EXPECT_EQ(props.GetReferenceRect(), page.frame);

  page.border = 2;
  props.SetZoomPercent(150);
  props.ApplyZoom();
  // The 100 by 50 design rectangle grows to 150 by 75 at 150 percent.
  EXPECT_EQ(props.GetDeviceRect(), (CGadgetRect{14, 14, 164, 89}));
  page.scroll = {4, 10};
  props.ApplyZoom();
  // The scroll offset is subtracted: 14 - 4 = 10 and 14 - 10 = 4. The size is still 150 by 75, so
  // applying the zoom twice does not compound it.
  EXPECT_EQ(props.GetDeviceRect(), (CGadgetRect{10, 4, 160, 79}));

  // Fitted: a vertical move rescales top and bottom only.
  page.fitted = true;
  page.border = 0;
  page.client = {0, 0, 508, 301};
  props.SetReferenceRect({0, 0, 1016, 602});
  props.SetDesignRect({10, 10, 110, 60});
  props.FitToView();
  EXPECT_EQ(props.GetDeviceRect(), (CGadgetRect{1010, 1010, 1110, 1060}));
  // The reference is 602 high and the window 301, so device heights are doubled on the way back:
  // 20 becomes 40 and 70 becomes 140. Left and right stay 10 and 110.
  props.MoveTo({1010, 20, 1110, 70});
  EXPECT_EQ(props.GetDesignRect(), (CGadgetRect{10, 40, 110, 140}));
  // A window of no height keeps the design rectangle.
  page.client = {0, 0, 508, 0};
  props.MoveTo({1010, 30, 1110, 80});
  EXPECT_EQ(props.GetDesignRect(), (CGadgetRect{10, 40, 110, 140}));
}

// ---- the symbol and colour gadgets ----

class EntryGadgets : public ::testing::Test {
 protected:
  // Built anew for each test, so recorded entries start empty, and it outlives the gadgets that
  // the test bodies place on it.
  FakePage page;
};

TEST_F(EntryGadgets, ASymbolGadgetStartsWithItsProperties) {
  CSymbolGadget gadget;
  EXPECT_EQ(gadget.GetKind(), kWindowGadgetSymbol);
  // 0xFFFFFF in decimal, as colours are kept in the map.
  EXPECT_EQ(gadget.GetProperty("BackgroundColor"), "16777215");
  EXPECT_EQ(gadget.GetProperty("ActionMask"), "*");
  EXPECT_EQ(gadget.GetIntProperty("InputType"), CEntryGadget::kInputAlphabetic);
  EXPECT_EQ(gadget.GetProperties().size(), 16u);
  EXPECT_FALSE(gadget.HasProperty("AutoFullPage"));
  EXPECT_EQ(CreateWindowGadget(kWindowGadgetColor)->GetKind(), kWindowGadgetColor);
  EXPECT_EQ(CreateWindowGadget(kWindowGadgetSymbol)->GetKind(), kWindowGadgetSymbol);
  // An unknown kind gives a null pointer, which callers have to check before use.
  EXPECT_EQ(CreateWindowGadget(99), nullptr);
}

TEST_F(EntryGadgets, SymbolGadgetKeysStepTheNumber) {
  struct Step {
    const char* text;
    int key;
    const char* result;
  };
  // Key 40 adds one and 38 subtracts one, stopping at 0. Letters before the number stay and
  // anything after it is dropped, so 12AB becomes 11. A bare number loses its leading zeros (0005
  // gives 6), while one behind letters keeps them (AB05 gives AB06).
  const Step steps[] = {
      {"0005", 40, "6"},  {"H5", 40, "H6"},     {"AB05", 40, "AB06"}, {"0000", 38, "0"},
      {"12AB", 38, "11"}, {"HSI1", 38, "HSI0"}, {"AB9", 40, "AB10"},
  };
  for (const Step& s : steps) {
    CSymbolGadget gadget;
    gadget.SetText(s.text);
    gadget.OnKeyDown(s.key);
    EXPECT_EQ(gadget.GetText(), s.result) << s.text;
    EXPECT_TRUE(gadget.IsFresh());
  }
  CSymbolGadget empty;
  empty.OnKeyDown(38);
  EXPECT_EQ(empty.GetText(), "");
}

TEST_F(EntryGadgets, SymbolGadgetTypingEnterAndKeyUpReport) {
  CSymbolGadget gadget;
  // Placing creates the window, so page.lastWindow is null until this call.
  gadget.Place(&page, {0, 0, 100, 20});
  ASSERT_NE(page.lastWindow, nullptr);
  EXPECT_TRUE(page.lastWindow->exists);
  // The window sits one pixel inside the gadget on every side.
  EXPECT_EQ(gadget.GetWindowRect(), (CGadgetRect{1, 1, 99, 19}));
  gadget.SetTextCell(0, 0, 6);

  gadget.OnSetFocus();
  for (char c : std::string("hsi0012345")) gadget.OnChar(c);
  EXPECT_EQ(gadget.GetText(), "hsi001");  // the cell holds six characters
  // Enter turns the text into capitals, stores it as Value and reports it to the page with true; a
  // report after stepping carries false.
  gadget.OnChar(13);
  EXPECT_EQ(gadget.GetProperty("Value"), "HSI001");
  ASSERT_EQ(page.entries.size(), 1u);
  EXPECT_EQ(page.entries[0], (std::pair<std::string, bool>{"HSI001", true}));

  gadget.OnChar('7');  // fresh after Enter: replaces the text
  EXPECT_EQ(gadget.GetText(), "7");
  gadget.SetText("HSI001");
  // Stepping changes the text at once but reports nothing until the key is released, so a held key
  // would not flood the page with entries.
  gadget.OnKeyDown(40);
  EXPECT_EQ(page.entries.size(), 1u);
  gadget.OnKeyUp(40);
  EXPECT_EQ(page.entries.back(), (std::pair<std::string, bool>{"HSI002", false}));
  gadget.OnKeyUp(40);  // no change since: nothing more
  EXPECT_EQ(page.entries.size(), 2u);

  // A key that the gadget does not handle goes on to the page.
  gadget.OnKeyUp(33);
  EXPECT_EQ(page.forwardedKeyUps, (std::vector<int>{33}));

  // Numeric input refuses the letter below and leaves the text as it was.
  gadget.SetIntProperty("InputType", CEntryGadget::kInputNumeric);
  gadget.SetText("1");
  gadget.OnKillFocus();
  gadget.OnChar('A');
  EXPECT_EQ(gadget.GetText(), "1");

  // In this mode characters go to the page instead of into the gadget's text.
  page.pinYin = true;
  gadget.OnChar('b');
  EXPECT_EQ(page.forwardedChars, (std::vector<int>{'b'}));

  // A click makes this gadget the page's symbol entry and takes the focus.
  gadget.OnLButtonDown();
  EXPECT_EQ(page.symbolEntry, &gadget);
  EXPECT_EQ(page.lastWindow->focusTaken, 1);
}

TEST_F(EntryGadgets, WithoutATextCellTypingStopsAtTwentyCharacters) {
  CSymbolGadget gadget;
  // Thirty characters are typed and the last ten are refused.
  for (int i = 0; i < 30; ++i) gadget.OnChar('9');
  EXPECT_EQ(gadget.GetText(), std::string(20, '9'));
}

TEST_F(EntryGadgets, HiddenSymbolGadgetsAreNeverShownOrMoved) {
  CSymbolGadget gadget;
  gadget.SetIntProperty("HideSymbol", 1);
  gadget.Place(&page, {0, 0, 100, 20});
  // The window is created even for a hidden gadget; hiding holds back the moves and shows, not the
  // creation.
  FakeGadgetWindow* window = page.lastWindow;
  gadget.MoveTo({5, 5, 50, 50});
  RecordingDC dc;
  gadget.Draw(dc);
  EXPECT_TRUE(window->moves.empty());
  EXPECT_EQ(window->shows, 0);
  gadget.SetIntProperty("HideSymbol", 0);
  gadget.MoveTo({6, 6, 50, 50});
  gadget.Draw(dc);
  // Exactly one: the move made while hidden is not caught up later.
  EXPECT_EQ(window->moves.size(), 1u);
  EXPECT_EQ(window->shows, 1);
}

TEST_F(EntryGadgets, ColourGadgetsStepTheirThreshold) {
  CColorGadget gadget;
  gadget.Place(&page, {0, 0, 60, 20});
  gadget.SetText("1");
  // The threshold stops at 1, unlike the symbol gadget's 0, and a step that changes nothing does
  // not mark the text as fresh.
  gadget.OnKeyDown(38);
  EXPECT_EQ(gadget.GetText(), "1");
  EXPECT_FALSE(gadget.IsFresh());
  gadget.OnKeyDown(40);
  EXPECT_EQ(gadget.GetText(), "2");
  gadget.OnKeyUp(40);
  EXPECT_EQ(page.entries, (std::vector<std::pair<std::string, bool>>{{"2", false}}));
  // The text is fresh after the step, so 5 replaces the 2 instead of making 25.
  gadget.OnChar('5');
  gadget.OnChar(13);  // stored, not reported
  EXPECT_EQ(gadget.GetProperty("Value"), "5");
  EXPECT_EQ(page.entries.size(), 1u);
  gadget.SetText("");
  // Key 8 is Backspace; with no last character to remove, the text has to stay empty.
  gadget.OnKeyDown(8);  // also on an empty text
  EXPECT_EQ(gadget.GetText(), "");
}

TEST_F(EntryGadgets, PaintingDividesTheWindowIntoCells) {
  CSymbolGadget gadget;
  // One pixel of border on each side leaves a window of 100 by 20 for the cells.
  gadget.Place(&page, {0, 0, 102, 22});
  gadget.SetValue("AB");
  gadget.SetText("AB");
  RecordingDC unsized;  // no text cell: the characters share the width
  gadget.Paint(unsized);
  ASSERT_EQ(unsized.texts.size(), 2u);
  // Two characters share 100 pixels, 50 each, so the second starts at 1 + 50.
  EXPECT_EQ(unsized.texts[1].x, 51);
  EXPECT_EQ(unsized.fonts.back().lfWidth, 50);
  gadget.SetTextCell(0, 0, 10);
  gadget.OnSetFocus();
  RecordingDC cells;
  gadget.Paint(cells);
  // Ten cells in 100 pixels are 10 wide each, so the second character moves to 1 + 10, however
  // short the text is.
  EXPECT_EQ(cells.texts[1].x, 11);
  EXPECT_EQ(cells.texts[1].color, 0xFFFFFFu);  // inverted while fresh
  EXPECT_EQ(cells.fonts.back().FaceName(), "Lucida Console");
  EXPECT_EQ(cells.fonts.back().lfHeight, 20);
}

}  // namespace CV_TEST_NS
