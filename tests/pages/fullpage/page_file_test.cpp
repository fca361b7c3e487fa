/*
 * Builds page files byte by byte and checks that reading and writing agree with them. The builders
 * nest: object parts go into lists, lists into a body, and a body into a file or a section, with
 * version and form flags choosing the optional fields. The tests send these bytes through a
 * CArchive into a CFullPage, check its fields and, for round trips, compare the written bytes. The
 * base view block passes through callbacks into one shared global, so a read must come before a
 * write whose exact bytes are compared. Page names and headers are checked at the end, the headers
 * on files in a temporary directory.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "pages/fullpage/page_file.h"
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/symbol_gadget.h"
#include "platform/archive.h"
#include "shell/view/view_archive_block.h"

namespace CV_TEST_NS {

// The tags as they lie in the file.
const std::string kHeadTag1("\x58\xF9\x3A\x78\x65\x57\xB9\x46\x92\x08\x9E\xC1\xB9\x56\x28\xEB", 16);
const std::string kHeadTag2("\x02\x31\x44\x56\x09\x50\xA2\x42\xAD\xB1\xD5\x3D\x55\x75\x8F\x79", 16);
const std::string kTrailerTag1("\xB8\xDD\x66\x7A\x4C\xD5\x66\x48\x84\xE6\x1C\x74\xAD\x04\xCC\x6B", 16);
const std::string kTrailerTag2("\xAA\xD9\x7B\xEE\x14\x7F\x21\x46\x9C\xC9\x39\x9E\x54\xE4\xD5\x1F", 16);
const std::string kHiddenTag("\x0C\x6C\x65\xD8\xF5\x49\x4E\x43\xB4\x41\x0F\x16\xF1\x2D\x5E\x3D", 16);
// The explicit length of 16 is needed here: the tag has a zero byte near its end, and a string
// built from the bare literal would stop there.
const std::string kItemHistoryTag("\x65\x36\x72\x82\xCB\x73\x21\x40\xBF\x60\x06\x29\x9C\x7B\x00\x24", 16);

// Appends values in file order, low byte first, and returns itself so that calls chain in the
// order of the fields. W(12040), for example, adds the bytes 08 2F.
struct Bytes {
  std::string b;
  Bytes& W(uint16_t v) {
    b.push_back(static_cast<char>(v & 0xFF));
    b.push_back(static_cast<char>(v >> 8));
    return *this;
  }
  // Signed values pass through as two's complement: D(-16) adds F0 FF FF FF.
  Bytes& D(uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
    return *this;
  }
  Bytes& B(uint8_t v) {
    b.push_back(static_cast<char>(v));
    return *this;
  }
  // One length byte, then the text without a terminator, so "inner.fpg" takes ten bytes. This form
  // holds only texts shorter than 255 characters; a length byte of FF announces a longer form.
  Bytes& S(const std::string& text) {  // short CString
    b.push_back(static_cast<char>(text.size()));
    b += text;
    return *this;
  }
  Bytes& L(const std::string& text) {  // a line
    b += text;
    b.push_back('\n');
    return *this;
  }
  Bytes& R(const std::string& raw) {
    b += raw;
    return *this;
  }
  Bytes& Rect(int32_t l, int32_t t, int32_t r, int32_t bt) { return D(l).D(t).D(r).D(bt); }
};

// The base view block in its full form: version 3, the layout text, view
// mode 0, the size ratios and the lock.
std::string FullBaseBlock() {
  Bytes b;
  auto tag = [](const CGuid& g) { return std::string(reinterpret_cast<const char*>(g.bytes.data()), 16); };
  double ratio = -1.0;
  char raw[8];
  // Copies the bit pattern of the double; both ratios in the block use these same eight bytes.
  std::memcpy(raw, &ratio, 8);
  b.W(3).R(tag(ViewBlockLayoutTag())).S("").W(0).R(tag(ViewBlockRatioTag())).R(std::string(raw, 8));
  b.R(std::string(raw, 8)).R(tag(ViewBlockLockTag())).D(0);
  return b.b;
}

// A zero font record of 60 bytes with character set 1 and face "Arial".
std::string FontRecord() {
  Bytes b;
  // Five 4-byte numbers, eight single bytes and a 32-byte face name give 20 + 8 + 32 = 60 bytes.
  // The character set is the fourth of the single bytes.
  b.D(-16).D(0).D(0).D(0).D(400);
  b.B(0).B(0).B(0).B(1).B(0).B(0).B(0).B(0);
  std::string face(32, '\0');
  std::memcpy(face.data(), "Arial", 5);
  return b.R(face).b;
}

// The base part of a layout object: rectangle, shape, colours, font, name,
// label, text, border and (when asked) the hidden tag.
Bytes ObjectBase(const std::string& name, const std::string& label, const std::string& text, bool hiddenTag) {
  Bytes b;
  b.Rect(10, 20, 110, 50).W(0).D(0x00FFFFFF).D(0x00000000).D(0x000000FF).R(FontRecord());
  b.S(name).S(label).S(text).D(1);
  // Left out for the older form, where the object ends with its border value and the next object
  // or list follows directly.
  if (hiddenTag) b.R(kHiddenTag).D(0);
  return b;
}

// An English list of a static, a symbol and an item object (each class new)
// and an empty Chinese list.
std::string ObjectLists(bool tags) {
  Bytes b;
  b.W(3);
  // FFFF announces a class not met before in the archive, followed by its schema number, the
  // length of its name and the name. The length must match the text: 16 here, 14 for the item
  // class. Each class occurs once, so no back reference to an earlier class is needed.
  b.W(0xFFFF).W(0).W(16).R("CGadgetStaticObj").R(ObjectBase("Caption", "HSI", "", tags).b);
  b.W(0xFFFF).W(0).W(16).R("CGadgetSymbolObj").R(ObjectBase("Entry", "", "5", tags).b);
  b.R(std::string(16, '\0')).D(0).D(1).D(0).D(0).D(0).D(0).S("*").S("0005").S("");
  b.W(0xFFFF).W(0).W(14).R("CGadgetItemObj").R(ObjectBase("Last", "", "", tags).b);
  b.D(0).S("Entry").D(1).S("L1").D(0);
  if (tags) b.R(kItemHistoryTag).D(0).S("").D(0);
  // The count of the Chinese list. It is also the last field of the file, so a file cut anywhere
  // before its end still lacks something the reader needs.
  b.W(0);
  return b.b;
}

// The object-page body of a layout version.
std::string ObjectBody(int version, bool fullForm) {
  Bytes b;
  // The mark comes first, then title, market and description in English, then the same three in
  // Chinese.
  b.L("!@#$%*Fullpage").L("Quote").L("HK").L("Stocks").L("Quote C").L("HK C").L("Stocks C");
  if (fullForm)
    b.R(FullBaseBlock());
  else
    b.W(3).W(0);
  // Paired values put Chinese before English: the first colour, the preset 4 and the size 800 by
  // 500 are the Chinese ones. The name between them is replaced when the page is read from a file
  // of its own.
  b.D(0x00E0E0E0).D(0x00F0F0F0).S("inner.fpg").D(4).D(0).D(800).D(500).D(1016).D(602);
  // These fields exist only from the given version on. Writing them for an older version would
  // shift every later field, starting with the object lists.
  if (version >= 7) b.D(120).D(2);
  if (version >= 8) b.D(0).D(1);
  b.D(0).W(1).W(0);
  return b.b + ObjectLists(fullForm);
}

// A page on its own starts with the word 12040 and then the version. A section starts with the
// version directly and may carry head tags before the body.
std::string ObjectPageFile(int version, bool fullForm) {
  Bytes b;
  b.W(12040).D(static_cast<uint32_t>(version));
  return b.b + ObjectBody(version, fullForm);
}

// Outlives each test: a read overwrites it and a write emits what it holds then. This is how the
// base block of a page just read gets back into the written bytes.
CViewArchiveBlock g_block;
CPageFileContext LogicContext(const std::string& archiveName = {}) {
  CPageFileContext context;
  context.baseSection = [](CArchive& ar) {
    if (ar.IsStoring())
      WriteViewArchiveBlock(ar, g_block);
    else
      ReadViewArchiveBlock(ar, g_block);
  };
  // Asked through a function, not passed as a value, because the answer is known only after the
  // base section has been read into the block.
  context.baseWasLegacy = [] { return g_block.legacyLayout != 0; };
  context.archiveFileName = archiveName;
  return context;
}

// One layout version with the values expected after reading it. Version 6 stores no zoom, so 100
// is the default, while the later ones store 120. Broker display is stored only from version 8 on,
// so the 1 for versions 6 and 7 is a default too.
struct VersionCase {
  int version;
  bool fullForm;
  int32_t zoom;
  int32_t showBrokerEnglish;
};

class ObjectPageVersions : public ::testing::TestWithParam<VersionCase> {};

TEST_P(ObjectPageVersions, ReadsTheFieldsOfItsVersion) {
  const VersionCase& c = GetParam();
  CArchive ar(ObjectPageFile(c.version, c.fullForm));
  CFullPage page;
  ReadObjectPageFile(ar, page, LogicContext("/pages/Quote.fpg"));
  // The fields below could look right even if a field of another version had been skipped or read
  // too much; reaching the exact end rules that out.
  EXPECT_TRUE(ar.AtEnd());
  EXPECT_EQ(page.layoutVersion, 9) << "a page read is written back as version 9";
  EXPECT_EQ(page.texts[kLayoutEnglish].title, "Quote");
  EXPECT_EQ(page.texts[kLayoutChinese].description, "Stocks C");
  EXPECT_EQ(page.backColor[kLayoutChinese], 0x00E0E0E0u);
  EXPECT_EQ(page.backColor[kLayoutEnglish], 0x00F0F0F0u);
  EXPECT_EQ(page.sizePreset[kLayoutChinese], 4);
  EXPECT_EQ(page.pageSize[kLayoutChinese], (CGadgetSize{800, 500}));
  EXPECT_EQ(page.pageSize[kLayoutEnglish], (CGadgetSize{1016, 602}));
  EXPECT_EQ(page.zoomPercent, c.zoom);
  EXPECT_EQ(page.showBroker[kLayoutEnglish], c.showBrokerEnglish);
  EXPECT_EQ(page.pageFileName, "Quote.fpg") << "a page on its own takes its file's name";
  ASSERT_EQ(page.objects[kLayoutEnglish].size(), 3u);
  EXPECT_EQ(page.objects[kLayoutEnglish][0]->GetKind(), kGadgetKindStatic);
  EXPECT_EQ(page.objects[kLayoutEnglish][0]->m_label, "HSI");
  // The cast succeeds only if the class name in the archive produced the matching C++ type, and
  // the fields after the common base are then read by that type.
  auto* symbol = dynamic_cast<CGadgetSymbolObj*>(page.objects[kLayoutEnglish][1].get());
  ASSERT_NE(symbol, nullptr);
  EXPECT_EQ(symbol->m_actionSymbol, "0005");
  auto* item = dynamic_cast<CGadgetItemObj*>(page.objects[kLayoutEnglish][2].get());
  ASSERT_NE(item, nullptr);
  EXPECT_EQ(item->m_itemCode, "L1");
  EXPECT_EQ(item->m_controlSymbol, "Entry");
  EXPECT_TRUE(page.objects[kLayoutChinese].empty());
}

INSTANTIATE_TEST_SUITE_P(Versions, ObjectPageVersions,
                         ::testing::Values(VersionCase{6, false, 100, 1}, VersionCase{7, false, 120, 1},
                                           VersionCase{8, true, 120, 1}, VersionCase{9, true, 120, 1}),
                         [](const auto& info) { return "v" + std::to_string(info.param.version); });

TEST(ObjectPageFile, ReadThenWriteGivesTheSectionOfVersionNine) {
  CArchive in(ObjectPageFile(9, true));
  CFullPage page;
  ReadObjectPageFile(in, page, LogicContext("Quote.fpg"));
  CArchive out;
  WritePageSection(out, page, LogicContext());
  // The section: version 9, the font step after its tag, no text-export
  // tag, then the body as read (the page name now the file's).
  Bytes expected;
  expected.D(9).R(kHeadTag1).D(0);
  std::string body = ObjectBody(9, true);
  // The search text includes the length byte 09. Both names have nine characters, so the
  // replacement keeps the length byte right and the body the same size.
  const std::string inner = "\x09inner.fpg";
  body.replace(body.find(inner), inner.size(), "\x09Quote.fpg");
  EXPECT_EQ(out.GetBuffer(), expected.b + body);

  // A section read back keeps the name it holds.
  CArchive again(out.GetBuffer());
  CFullPage reread;
  // The archive name given here is that of a workspace, which must not replace the page name
  // stored in the section.
  ReadPageSection(again, reread, LogicContext("work.wsp"));
  EXPECT_EQ(reread.pageFileName, "Quote.fpg");
  EXPECT_EQ(reread.objects[kLayoutEnglish].size(), 3u);
}

TEST(ObjectPageFile, HeadTagsCarryFontStepAndTextExport) {
  Bytes section;
  section.D(9).R(kHeadTag1).D(static_cast<uint32_t>(-3)).R(kHeadTag2).D(1);
  CArchive ar(section.b + ObjectBody(9, true));
  CFullPage page;
  ReadPageSection(ar, page, LogicContext());
  EXPECT_EQ(page.fontStep, -3);
  EXPECT_EQ(page.textExport, 1);
  CArchive out;
  WritePageSection(out, page, LogicContext());
  // The 44 bytes are the version (4), the first tag (16) with its font step (4), and the second
  // tag (16) with its flag (4).
  EXPECT_EQ(out.GetBuffer().substr(0, 44), section.b) << "the text-export tag is written while it is on";
}

TEST(ObjectPageFile, EveryTruncationAndHugeCountFailsCleanly) {
  const std::string file = ObjectPageFile(9, true);
  // Stops one byte short of the full size, since the uncut file is valid. Any other exception type
  // also fails the test.
  for (size_t cut = 0; cut < file.size(); ++cut) {
    CArchive ar(file.substr(0, cut));
    CFullPage page;
    EXPECT_THROW(ReadObjectPageFile(ar, page, LogicContext()), CArchiveException) << "cut at " << cut;
  }
  std::string huge = ObjectPageFile(9, true);
  // The lists are the tail of the file, so their length counted back from the end gives the place
  // of the English count.
  const size_t lists = huge.size() - ObjectLists(true).size();
  // Replaces the two-byte count 3 by the long form: FFFF says that a 4-byte count follows, here
  // 7FFFFFFF or 2,147,483,647. The read has to end in an archive exception even though the count
  // itself is well formed.
  huge.replace(lists, 2, std::string("\xFF\xFF\xFF\xFF\xFF\x7F", 6));
  CArchive ar(huge);
  CFullPage page;
  EXPECT_THROW(ReadObjectPageFile(ar, page, LogicContext()), CArchiveException);
  Bytes longLine;
  longLine.W(12040).D(9).R(std::string(300, 'x'));
  CArchive lineAr(longLine.b + "\n");
  EXPECT_THROW(ReadObjectPageFile(lineAr, page, LogicContext()), CArchiveException) << "lines are bounded";
}

TEST(ObjectPageFile, UnknownObjectClassFailsTheRead) {
  std::string file = ObjectPageFile(9, true);
  const size_t at = file.find("CGadgetStaticObj");
  // The new name also has 16 characters, so the stored length stays right and only the unknown
  // class can make the read fail.
  file.replace(at, 16, "CGadgetMysterObj");
  CArchive ar(file);
  CFullPage page;
  EXPECT_THROW(ReadObjectPageFile(ar, page, LogicContext()), CArchiveException);
}

// ---- window-gadget sections ----

std::string GadgetSection(uint16_t format, bool trailers) {
  Bytes b;
  // Version 0 marks a section of window gadgets instead of layout objects. The format word after
  // the base block then decides whether two rectangles, colours and gadget counts follow, or one
  // of each.
  b.D(0).R(FullBaseBlock()).W(format).W(1).S("board.fpg").W(10);
  if (format == kGadgetPageDouble)
    b.Rect(0, 0, 1024, 768).Rect(0, 0, 800, 600).D(0x00FFFFFF).D(0x00C0C0C0);
  else
    b.Rect(0, 0, 640, 480).D(0x00808080);
  b.B(1);
  if (format == kGadgetPageDouble)
    b.W(0).W(0);
  else
    b.W(0);
  b.S("0005").D(2).D(3).D(4).D(5).D(90);
  if (trailers) {
    b.R(kTrailerTag1).S("Board").S("HK").S("Desc").S("Board C").S("HK C").S("Desc C");
    b.R(kTrailerTag2).D(0).D(0).D(1);
  }
  return b.b;
}

TEST(GadgetPageSection, BothFormatsWithAndWithoutTrailers) {
  struct Case {
    uint16_t format;
    bool trailers;
    int language;
  } cases[] = {{kGadgetPageDouble, true, 1}, {kGadgetPageDouble, false, 3}, {kGadgetPageSingle, true, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.format);
    CArchive ar(GadgetSection(c.format, c.trailers));
    CFullPage page;
    CPageFileContext context = LogicContext("x.wsp");
    context.language = c.language;
    ReadPageSection(ar, page, context);
    EXPECT_TRUE(ar.AtEnd());
    EXPECT_EQ(page.layoutVersion, 0);
    EXPECT_EQ(page.pageFileName, "board.fpg");
    EXPECT_EQ(page.gridStep, 10);
    EXPECT_EQ(page.showGrid, 1);
    EXPECT_EQ(page.currentSymbol, "0005");
    EXPECT_EQ(page.textRows[kLayoutChinese], 2);
    EXPECT_EQ(page.textColumns[kLayoutEnglish], 5);
    EXPECT_EQ(page.zoomPercent, 90);
    EXPECT_EQ(page.texts[kLayoutEnglish].title, c.trailers ? "Board" : "");
    EXPECT_EQ(page.showBroker[kLayoutChinese], 1);
    // The trailer stores 0 for English and 1 for Chinese; without it both stay at 1.
    EXPECT_EQ(page.showBroker[kLayoutEnglish], c.trailers ? 0 : 1);
    if (c.format == kGadgetPageDouble) {
      EXPECT_EQ(page.twoLayouts, 1);
      EXPECT_EQ(page.pageRect[kLayoutChinese], (CGadgetRect{0, 0, 800, 600}));
      EXPECT_EQ(page.pageColor[kLayoutChinese], 0x00C0C0C0u);
    } else {
      EXPECT_EQ(page.twoLayouts, 0);
      EXPECT_EQ(page.pageRect[kLayoutChinese], (CGadgetRect{0, 0, 640, 480})) << "one layout for both languages";
    }
    if (c.trailers) {
      CArchive out;
      WritePageSection(out, page, context);
      Bytes head;
      head.D(0).R(kHeadTag1).D(0);
      // The writer puts the font tag and its step right after the version, so the expected head is
      // built anew and the 4 version bytes of the input are dropped before the rest is compared.
      EXPECT_EQ(out.GetBuffer(), head.b + GadgetSection(c.format, true).substr(4));
    }
  }
}

TEST(GadgetPageSection, WrongFormatsAndKindsAreRefused) {
  std::string wrongFormat = GadgetSection(kGadgetPageDouble, true);
  const size_t formatAt = 4 + FullBaseBlock().size();
  // Puts the number that opens an object-page file into the format slot, low byte first; it is no
  // gadget format.
  wrongFormat[formatAt] = static_cast<char>(12040 & 0xFF);
  wrongFormat[formatAt + 1] = static_cast<char>(12040 >> 8);
  CFullPage page;
  CArchive a(wrongFormat);
  EXPECT_THROW(ReadPageSection(a, page, LogicContext()), CArchiveException);

  // A colour gadget (kind 7) exists only in the two-layout format; a page
  // gadget (kind 4) is a kind this program does not make.
  for (auto [format, kind] : {std::pair{kGadgetPageSingle, 7}, std::pair{kGadgetPageDouble, 4}}) {
    std::string section = GadgetSection(format, true);
    // Steps over the format (2), a word (2), the name with its length byte (10), the grid step
    // (2), the rectangles and colours (40 or 20) and one byte. That is 57 bytes past the format's
    // start for two layouts, 37 for one. A new field in GadgetSection must be added here too.
    const size_t counts = formatAt + 2 + 2 + 10 + 2 + (format == kGadgetPageDouble ? 40 : 20) + 1;
    section[counts] = 1;
    // The kind goes in behind all the counts, which take 4 bytes for two layouts and 2 for one.
    // The braces make a string of exactly two characters, the kind and a zero, which form one
    // low-byte-first word.
    section.insert(counts + (format == kGadgetPageDouble ? 4 : 2), std::string{static_cast<char>(kind), '\0'});
    CArchive ar(section);
    CFullPage other;
    EXPECT_THROW(ReadPageSection(ar, other, LogicContext()), CArchiveException) << kind;
  }
}

TEST(GadgetPageSection, SymbolAndColourGadgetsTravelWithTheirProperties) {
  CFullPage page;
  // Selects the window-gadget section when the page is written; the lists filled below belong to
  // that form.
  page.layoutVersion = 0;
  auto symbol = CreateWindowGadget(kWindowGadgetSymbol);
  symbol->SetName("Entry");
  symbol->SetProperty("ActionMask", "*.HK");
  symbol->SetDesignRect({10, 10, 200, 40});
  auto colour = CreateWindowGadget(kWindowGadgetColor);
  colour->SetName("Threshold");
  // Moving hands the gadget over to the page and leaves the local pointer empty, so names and
  // properties have to be set before this.
  page.gadgets[kLayoutEnglish].push_back(std::move(symbol));
  page.gadgets[kLayoutChinese].push_back(std::move(colour));
  CArchive out;
  WritePageSection(out, page, LogicContext());
  CArchive in(out.GetBuffer());
  CFullPage read;
  ReadPageSection(in, read, LogicContext());
  EXPECT_TRUE(in.AtEnd());
  ASSERT_EQ(read.gadgets[kLayoutEnglish].size(), 1u);
  ASSERT_EQ(read.gadgets[kLayoutChinese].size(), 1u);
  EXPECT_EQ(read.gadgets[kLayoutEnglish][0]->GetKind(), kWindowGadgetSymbol);
  EXPECT_EQ(read.gadgets[kLayoutEnglish][0]->GetProperty("ActionMask"), "*.HK");
  EXPECT_EQ(read.gadgets[kLayoutChinese][0]->GetProperty("Name"), "Threshold");
  CArchive again;
  WritePageSection(again, read, LogicContext());
  // Comparing a second write with the first also catches lost properties that the checks above do
  // not name, such as the design rectangle.
  EXPECT_EQ(again.GetBuffer(), out.GetBuffer());
}

TEST(PageNames, RacingKindsAndMainlandComeFromTheName) {
  struct Case {
    const char* name;
    int racing;
    int mainland;
  } cases[] = {{"HKJCDOUBLE.fpg", 1, 0}, {"hkjcdouble2a.fpg", 2, 0}, {"hkjc20a.fpg", 3, 0}, {"hkjcdouble3.fpg", 4, 0},
               {"hkjc20.FPG", 5, 0},     {"mainland.fpg", 0, 1},     {"quote.fpg", 0, 0}};
  for (const Case& c : cases) {
    // A new page for each name, so that a kind set by one case cannot carry over into the next.
    CFullPage page;
    ClassifyPageName(page, c.name);
    EXPECT_EQ(page.racingKind, c.racing) << c.name;
    EXPECT_EQ(page.mainland, c.mainland) << c.name;
  }
  EXPECT_EQ(BarePageName("C:\\pages\\a.fpg"), "a.fpg");
  EXPECT_EQ(BarePageName("/x/b.fpg"), "b.fpg");
}

TEST(PageHeaders, HeadersInTheInterfaceLanguageAndRelatedPages) {
  namespace fs = std::filesystem;
  const fs::path dir = fs::temp_directory_path() / "cv_fullpage_related";
  // Removes what an interrupted run may have left, since any extra page in the directory could
  // join the related list.
  fs::remove_all(dir);
  fs::create_directories(dir);
  auto write = [&](const char* name, const std::string& bytes) {
    // The stream is a temporary and closes at the end of this statement, so the bytes are on file
    // before a header is read.
    std::ofstream(dir / name, std::ios::binary) << bytes;
  };
  write("own.fpg", ObjectPageFile(9, true));
  write("sister.FPG", ObjectPageFile(6, false));
  write("text.fpg", "!@#$&*FullPage\n88 HK  Stocks \n99 0 Text Title\n");
  write("other.fpg", "!@#$&*FullPage\n88 US Bonds\n99 0 Bonds\n");
  // Only the opening word and version 9, with no body: the header read must give empty texts here,
  // not an exception.
  write("broken.fpg", std::string("\x08\x2f\x09\x00\x00\x00", 6));
  write("notes.txt", ObjectPageFile(9, true));

  const CPageTexts english = ReadPageHeader(dir / "own.fpg", 1);
  EXPECT_EQ(english.title, "Quote");
  EXPECT_EQ(english.market, "HK");
  EXPECT_EQ(english.description, "Stocks");
  EXPECT_EQ(ReadPageHeader(dir / "own.fpg", 3).title, "Quote C");
  const CPageTexts text = ReadPageHeader(dir / "text.fpg", 1);
  EXPECT_EQ(text.title, "Text Title");
  EXPECT_EQ(text.market, "HK");
  EXPECT_EQ(text.description, "Stocks");
  EXPECT_EQ(ReadPageHeader(dir / "broken.fpg", 1).title, "");
  EXPECT_EQ(ReadPageHeader(dir / "missing.fpg", 1).title, "");

  // The own page is left out though its name differs in case, and "stocks" matches "Stocks". The
  // sister page qualifies despite its upper-case extension; other.fpg has another description,
  // broken.fpg has none, and notes.txt holds a valid page under the wrong extension.
  const std::vector<std::string> related = FindRelatedPages(dir, "OWN.fpg", "stocks", 1);
  EXPECT_EQ(related, (std::vector<std::string>{"Quote~sister.FPG", "Text Title~text.fpg"}));
  fs::remove_all(dir);
}

}  // namespace CV_TEST_NS
