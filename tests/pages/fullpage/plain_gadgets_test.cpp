/*
 * Drives the line, page, text, box and bitmap gadgets without a window. Records go through
 * CArchive and back to bytes, while drawing goes to a RecordingDC that keeps the texts, fonts and
 * fills it was given. A gadget has to be placed on a page before it draws, and InitProperties is
 * called after a group of SetProperty calls and before the result is looked at. FakePage stands
 * for the owning page and also decides whether a record is read in the old form.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "fake_page.h"
#include "pages/fullpage/plain_gadgets.h"
#include "pages/fullpage/symbol_gadget.h"
#include "platform/archive.h"
#include "shell/controls/bitmap_file.h"
#include "support/hex.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using fullpage_fakes::FakePage;
using fullpage_fakes::RecordingDC;
using testsupport::Hex;

// An empty property set in the current form.
const std::string kEmptySet =
    "0A000000 14000000 6E000000 2C000000"  // design rectangle
    "00 00 00"                             // name, label, value
    "00000000"                             // stored value
    "FFFFFF00 FF000000 00000000"           // colours
    "0000"                                 // no named properties
    "3C00"                                 // font length 60
    "00000000 00000000 00000000 00000000 00000000"
    "00 00 00 01 00 00 00 00"
    "0000000000000000 0000000000000000 0000000000000000 0000000000000000"
    "19000000 19000000 64000000 00000000"  // rows, zoom 100, not zoomed
    "00000000 00000000 00000000"           // text cell
    "00000000000000000000000000000000";    // reserved block

// The gadgets here have no owner page, and the record is then read and written in the current
// form. Comparing whole buffers also covers fields that have no check of their own.
TEST(PlainGadgets, EachKindReadsItsRecordAndWritesTheSameBytes) {
  struct Case {
    int kind;
    std::string tail;  // after the property set
  };
  const Case cases[] = {
      {kWindowGadgetLine, "02000000 03000000"},  // pen style 2, width 3
      {kWindowGadgetPage, ""},
      {kWindowGadgetText, ""},
      {kWindowGadgetBox, ""},
      {kWindowGadgetBitmap, ""},
  };
  for (const Case& c : cases) {
    std::unique_ptr<CGadgetProperties> gadget = CreateWindowGadget(c.kind);
    ASSERT_NE(gadget, nullptr) << c.kind;
    EXPECT_EQ(gadget->GetKind(), c.kind);
    const std::string bytes = Hex(kEmptySet + c.tail);
    CArchive in(bytes);
    gadget->Serialize(in);
    // A field read too short would leave bytes over, and the next gadget in a real page would
    // start at the wrong place.
    EXPECT_EQ(in.GetRemaining(), 0u) << c.kind;
    EXPECT_EQ(gadget->GetDesignRect(), (CGadgetRect{10, 20, 110, 44}));
    // Colours are stored low byte first, so FF000000 reads as 0x000000FF.
    EXPECT_EQ(gadget->m_clrForeground, 0xFFu);
    CArchive out;
    gadget->Serialize(out);
    EXPECT_EQ(out.GetBuffer(), bytes) << c.kind;
  }
  // The loop only holds base class pointers, so the two pen fields after the property set are
  // checked on a CLineGadget of its own.
  CLineGadget line;
  CArchive in(Hex(kEmptySet + "02000000 03000000"));
  line.Serialize(in);
  EXPECT_EQ(line.m_penStyle, 2);
  EXPECT_EQ(line.m_penWidth, 3);
}

TEST(PlainGadgets, ATextCellOfTheOldFormLosesItsBorder) {
  FakePage host;
  // Serialize is given nothing but the archive, so the page has to be marked and attached before
  // the call for the 16-bit fields to be understood.
  host.oldForm = true;
  CTextGadget text;
  text.SetOwnerView(&host);
  CArchive in(
      Hex("0A00 1400 6E00 2C00"                                    // 16-bit design rectangle
          "00 05 4869686969 00"                                    // name, label "Hihii", value
          "FFFFFF00 FF000000 00000000"                             // colours (no stored value)
          "0100 0A 53686F77426F72646572 01 31"                     // ShowBorder = 1
          "1200 1700 0A00 0000 0000 9001 00 00 00 01 00 00 00 00"  // 16-bit font
          "19000000 19000000 64000000 00000000 00000000 00000000 00000000"
          "00000000000000000000000000000000"));
  text.Serialize(in);
  EXPECT_EQ(in.GetRemaining(), 0u);
  EXPECT_EQ(text.GetDesignRect(), (CGadgetRect{10, 20, 110, 44}));
  EXPECT_EQ(text.m_label, "Hihii");
  // The font's length 0x12 is 18 bytes, five 16-bit numbers and eight single bytes. The height is
  // the first of those numbers, 0x17 = 23.
  EXPECT_EQ(text.GetStoredFont().lfHeight, 23);
  // The record itself says ShowBorder = 1, so the 0 is set while reading and not taken from the
  // bytes.
  EXPECT_EQ(text.GetProperty("ShowBorder"), "0");
  text.SetOwnerView(nullptr);
}

TEST(PlainGadgets, NewGadgetsStartWithTheirDefaults) {
  CBoxGadget box;
  EXPECT_EQ(box.GetProperty("HatchStyle"), "-1");
  EXPECT_EQ(box.GetProperty("CornerPixels"), "4");
  EXPECT_EQ(box.GetProperty("RoundedCorners"), "0");
  // Properties are kept as decimal text: 16777215 is 0xFFFFFF, white.
  EXPECT_EQ(box.GetProperty("BackgroundColor"), "16777215");
  CPageGadget page;
  EXPECT_EQ(page.GetProperty("ShowBorder"), "1");
  EXPECT_TRUE(page.HasProperty("PageNumber"));
  CBitmapGadget bitmap;
  EXPECT_EQ(bitmap.GetProperty("AutoResize"), "1");
  // A page that shows no dialogs (or none at all) offers none.
  EXPECT_EQ(box.EditProperties(), 0);
  FakePage host;
  box.SetOwnerView(&host);
  EXPECT_EQ(box.EditProperties(), 0);
}

TEST(PlainGadgets, TextCellsSpreadTheLabelOverTheWidth) {
  FakePage host;
  CTextGadget text;
  text.Place(&host, {100, 10, 142, 33});
  text.SetLabel("ABCD");
  RecordingDC dc;
  text.Draw(dc);
  ASSERT_EQ(dc.texts.size(), 4u);
  // 42 pixels for four characters: cells of 10, the two spare pixels go to
  // the first two pieces.
  EXPECT_EQ(dc.texts[0].x, 100);
  // The first piece is 10 + 1 wide and so is the second, giving 111 and 122; the third has no
  // spare pixel left and ends at 132.
  EXPECT_EQ(dc.texts[1].x, 111);
  EXPECT_EQ(dc.texts[2].x, 122);
  EXPECT_EQ(dc.texts[3].x, 132);
  EXPECT_EQ(dc.texts[1].text, "B");
  // Text 14 high in 23: 9 free, the top moves down 5.
  EXPECT_EQ(dc.texts[0].y, 15);
  ASSERT_FALSE(dc.fonts.empty());
  // The font is made for the plain cell of 10, without the spare pixel, and for the full height of
  // the rectangle, 33 - 10 = 23.
  EXPECT_EQ(dc.fonts.front().lfWidth, 10);
  EXPECT_EQ(dc.fonts.front().lfHeight, 23);

  // A double-byte character is one piece of two cells (42 / 3 bytes: 14).
  RecordingDC wide;
  // The second byte, 0x44, is also the letter D, so a split by single bytes would draw three
  // pieces instead of two.
  text.SetLabel("\xA5\x44x");
  text.Draw(wide);
  ASSERT_EQ(wide.texts.size(), 2u);
  EXPECT_EQ(wide.texts[1].x, 100 + 2 * 14);

  // No label: a frame and no division by its length.
  RecordingDC empty;
  text.SetLabel("");
  text.Draw(empty);
  EXPECT_TRUE(empty.texts.empty());
  EXPECT_EQ(empty.fills.size(), 1u);
  // Without a page nothing is drawn.
  CTextGadget loose;
  RecordingDC none;
  loose.Draw(none);
  EXPECT_TRUE(none.fills.empty());
}

TEST(PlainGadgets, PageBoxShowsTheSampleWhileEditedAndTheValueLive) {
  FakePage host;
  CPageGadget page;
  page.Place(&host, {0, 0, 300, 23});
  page.SetProperty("LabelOffset", "80");
  page.SetLabel("Page");
  page.SetValue("Quotes");
  page.SetProperty("ShowBorder", "0");
  page.InitProperties();

  // The value "Quotes" is already set, yet edit mode shows the sample text in its place.
  page.SetLiveFlag(false);
  RecordingDC edited;
  page.Draw(edited);
  ASSERT_EQ(edited.texts.size(), 2u);
  EXPECT_EQ(edited.texts[0].text, "Page");
  EXPECT_EQ(edited.texts[1].text, CPageGadget::kSampleText);
  // The value starts one pixel inside its box, at the label offset 80 + 1.
  EXPECT_EQ(edited.texts[1].x, 81);
  EXPECT_EQ(edited.fills.size(), 2u) << "no value frame without the border in edit mode";

  // ShowBorder is still 0 here, so the third fill comes from the live flag alone.
  page.SetLiveFlag(true);
  RecordingDC live;
  page.Draw(live);
  EXPECT_EQ(live.texts[1].text, "Quotes");
  EXPECT_EQ(live.fills.size(), 3u) << "the value frame while live";
}

TEST(PlainGadgets, BitmapPlacesItsLabelAndPictureAndLoadsEachNameOnce) {
  testsupport::TempHome home;
  FakePage host;
  CBitmapGadget bitmap;
  bitmap.SetProperty("LabelOffset", "40");
  bitmap.SetProperty("BitmapFile", "logo.bmp");
  bitmap.InitProperties();
  // InitProperties is what tries to load the picture. The file does not exist yet, so only the
  // error text is left, and it names the file.
  EXPECT_FALSE(bitmap.HasPicture());
  EXPECT_NE(bitmap.GetLoadError().find("logo.bmp"), std::string::npos);

  bitmap.Place(&host, {0, 0, 200, 100});
  EXPECT_EQ(bitmap.GetPictureRect().left, 40);
  // Place puts the picture right at the offset, 40. MoveTo works out both parts with a margin of
  // 2: the label runs from 2 to 2 + 40 = 42, and the picture starts 2 further on, at 44, and ends
  // 2 before the right edge.
  bitmap.MoveTo({0, 0, 200, 100});
  EXPECT_EQ(bitmap.GetLabelRect(), (CGadgetRect{2, 2, 42, 98}));
  EXPECT_EQ(bitmap.GetPictureRect(), (CGadgetRect{44, 2, 198, 98}));
  RecordingDC dc;
  bitmap.Draw(dc);
  ASSERT_GE(dc.fills.size(), 2u);
  EXPECT_EQ(dc.fills[0].first, (CGadgetRect{0, 0, 50, 100})) << "the label box";

  // The file appears: the same name is not tried again until it changes.
  const CPackedBitmap packed = MakePackedBitmap(4, 2, 24);
  ASSERT_TRUE(SaveBitmapFile(home.Path() / "logo.bmp", packed));
  bitmap.InitProperties();
  EXPECT_FALSE(bitmap.HasPicture());
  // The same content under a new name shows that it is the changed name, not the file, that leads
  // to another attempt.
  std::filesystem::copy_file(home.Path() / "logo.bmp", home.Path() / "logo2.bmp");
  bitmap.SetProperty("BitmapFile", "logo2.bmp");
  bitmap.InitProperties();
  EXPECT_TRUE(bitmap.HasPicture());
  EXPECT_TRUE(bitmap.GetLoadError().empty());

  // Not a bitmap, or a name that leaves the program folder: no picture.
  std::ofstream(home.Path() / "icon.bmp", std::ios::binary) << "\x00\x00\x01\x00 not a bitmap";
  for (const char* name : {"icon.bmp", "../logo.bmp", "sub/logo.bmp"}) {
    // Declared inside the loop, so a message from the name before cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(bitmap.LoadBitmapFile(name, &error)) << name;
    // logo2.bmp was loaded before the loop: a failed load also drops the picture the gadget
    // already had.
    EXPECT_FALSE(bitmap.HasPicture()) << name;
    EXPECT_FALSE(error.empty()) << name;
  }
  // A full path chosen in the dialog is read as it stands.
  EXPECT_TRUE(bitmap.LoadBitmapFile((home.Path() / "logo.bmp").string()));
}

TEST(PlainGadgets, BoxAndLineHandTheirStylesToTheSurface) {
  // Keeps the arguments of the last call only. The fields start at -9, which no check expects, so
  // a call that never came cannot pass. The line's two end points are kept as left, top and right,
  // bottom.
  struct StyleDC : RecordingDC {
    void DrawStyledLine(CGadgetPoint from, CGadgetPoint to, int style, int width, GadgetColor) override {
      line = {from.x, from.y, to.x, to.y};
      lineStyle = style;
      lineWidth = width;
    }
    void DrawBox(const CGadgetRect& rect, GadgetColor, GadgetColor, int hatch, int corner) override {
      box = rect;
      boxHatch = hatch;
      boxCorner = corner;
    }
    CGadgetRect line, box;
    int lineStyle = -9, lineWidth = -9, boxHatch = -9, boxCorner = -9;
  };
  FakePage host;
  CLineGadget line;
  // The left side, 50, lies beyond the right, 20. Sorting the sides would turn the line into the
  // other diagonal.
  line.Place(&host, {50, 10, 20, 40});
  line.SetProperty("PenStyle", "2");
  line.SetProperty("PenWidth", "3");
  line.InitProperties();
  StyleDC dc;
  line.Draw(dc);
  // Drawn as stored, right to left.
  EXPECT_EQ(dc.line, (CGadgetRect{50, 10, 20, 40}));
  EXPECT_EQ(dc.lineStyle, 2);
  EXPECT_EQ(dc.lineWidth, 3);

  CBoxGadget box;
  box.Place(&host, {0, 0, 30, 30});
  box.SetProperty("HatchStyle", "4");
  box.SetProperty("RoundedCorners", "1");
  box.SetProperty("CornerPixels", "0");
  box.InitProperties();
  box.Draw(dc);
  EXPECT_EQ(dc.boxHatch, 4);
  EXPECT_EQ(dc.boxCorner, 0) << "rounded with no corner size is square";
  // RoundedCorners is still 1, so a rounded box needs both the switch and a size above 0.
  box.SetProperty("CornerPixels", "9");
  box.InitProperties();
  box.Draw(dc);
  EXPECT_EQ(dc.boxCorner, 9);
}

}  // namespace CV_TEST_NS
