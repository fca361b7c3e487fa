#include <gtest/gtest.h>

#include "pages/news/text_page_file.h"
#include "pages/news/trade_lines.h"
#include "platform/archive.h"
#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

TEST(TradeLineTest, ColumnsOfATradeLine) {
  const struct {
    const char* line;
    CTradeRow row;
  } cases[] = {
      {"25-03-14 09:00 CA 10 @ 8950.00 BRK Broker Name Ltd", {"", "CA", "10 @ 8950.00", "BRK", "Broker Name Ltd"}},
      // Fewer than two blanks: the whole text is scanned for the symbol.
      {"AH 5@2510.5", {"", "AH", "5@2510.5", "", ""}},
      // No letters after the symbol: the trade takes the rest.
      {"d t ZS  12 @ 30.5  ", {"", "ZS", "12 @ 30.5", "", ""}},
      // A broker without a full name keeps the rest as the name.
      {"d t NI 3 BR", {"", "NI", "3", "", "BR"}},
      {"", {"", "", "", "", ""}},
  };
  for (const auto& c : cases) {
    const CTradeRow row = ParseTradeLine(c.line);
    EXPECT_EQ(row.symbol, c.row.symbol) << c.line;
    EXPECT_EQ(row.trade, c.row.trade) << c.line;
    EXPECT_EQ(row.broker, c.row.broker) << c.line;
    EXPECT_EQ(row.brokerName, c.row.brokerName) << c.line;
  }
  // 2025-03-14 09:05 at the exchange.
  EXPECT_EQ(TradeTimeText(1741914300), "03-14 09:05");
}

TEST(TradeLineTest, TypedSymbolsAndTheFilter) {
  EXPECT_TRUE(IsValidTypedSymbol("CA"));
  EXPECT_TRUE(IsValidTypedSymbol(std::string(20, 'A')));
  for (const char* bad : {"", "C A", "CA\n", "\x7f", "\t", "AAAAAAAAAAAAAAAAAAAAA"})
    EXPECT_FALSE(IsValidTypedSymbol(bad)) << bad;
  CNewsRecord r;
  r.SetRelatedCodes("CAH");
  r.SetSourceText("ZSRC");
  EXPECT_TRUE(PassesTradeFilter(r, ""));
  EXPECT_TRUE(PassesTradeFilter(r, "CA"));
  EXPECT_TRUE(PassesTradeFilter(r, "ZS"));
  EXPECT_FALSE(PassesTradeFilter(r, "AH"));
  EXPECT_TRUE(IsQuotedFilter("CA"));
  EXPECT_FALSE(IsQuotedFilter("CAHX"));
  EXPECT_EQ(MetalCode("LM.", "CA"), "LM.CA     ");
}

// Kind 1669, version 1, filter "CA", one record.
const char* const kTradeFile =
    "85 06 00 00 01 00 00 00 02 43 41 01 00 00 00"
    "45 4e 0f 00 3c e8 d3 67 02 51 53 04 4c 49 4e 45 00 00 00 00 02 43 41";

TEST(TradePageFileTest, ReadsTheHandWrittenFileAndRefusesAnotherKind) {
  CArchive ar(Hex(kTradeFile));
  CTradePageFile file = ReadTradePage(ar, nullptr, nullptr);
  EXPECT_EQ(file.filter, "CA");
  ASSERT_EQ(file.records.size(), 1u);
  EXPECT_EQ(file.records[0]->m_nGroup, 15);
  EXPECT_EQ(file.records[0]->m_strHeadline, "LINE");
  CArchive out;
  WriteTradePage(out, "CA", {file.records[0].get()});
  EXPECT_EQ(out.GetBuffer(), Hex(kTradeFile));

  int told = 0;
  CArchive other(Hex("86 06 00 00 01 00 00 00"));
  EXPECT_THROW(ReadTradePage(
                   other, [](void* n) { ++*static_cast<int*>(n); }, &told),
               CArchiveException);
  EXPECT_EQ(told, 1);
  CArchive hostile(Hex("85 06 00 00 01 00 00 00 00 ff ff ff 7f"));
  EXPECT_THROW(ReadTradePage(hostile, nullptr, nullptr), CArchiveException);
}

// One CHARFORMAT: bold and italic, 300 twips, colour 0x00112233, charset
// 136, pitch 0x22, face "Arial".
const char* const kCharFormat =
    "3c 00 00 00 0f 00 00 e8 03 00 00 00 2c 01 00 00 00 00 00 00 33 22 11 00 88 22"
    "41 72 69 61 6c 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"
    "00 00";

TEST(TextPageFileTest, UnicodeTextAndOneCharFormatFromAHandWrittenFile) {
  // 0xFF 0xFFFE announces UTF-16: three characters "a", U+20AC, U+4E2D.
  CArchive ar(Hex(std::string("ff fe ff 03 61 00 ac 20 2d 4e") + kCharFormat));
  std::string text;
  CCharFormat format;
  ReadTextPage(ar, text, format, 2);
  EXPECT_TRUE(ar.AtEnd());
  EXPECT_EQ(text, "a\xe2\x82\xac\xe4\xb8\xad");
  EXPECT_EQ(format.FaceName(), "Arial");
  const CTextPageFont font = FontFromCharFormat(format);
  EXPECT_EQ(font.pixelHeight, 20);
  EXPECT_EQ(font.weight, 700);
  EXPECT_TRUE(font.italic);
  EXPECT_FALSE(font.underline);
  EXPECT_EQ(font.color, 0x00112233u);
  EXPECT_EQ(font.charSet, 136);
  EXPECT_EQ(font.pitchAndFamily, 0x22);
  EXPECT_EQ(format.ToBytes(), Hex(kCharFormat));
}

TEST(TextPageFileTest, TextGoesInTheCodePageUnlessACharacterWouldBeLost) {
  CTextPageFont font;
  font.face = "Courier New";
  font.pixelHeight = 16;
  const CCharFormat format = CharFormatFromFont(font);
  EXPECT_EQ(format.yHeight, 240);

  CArchive plain;
  WriteTextPage(plain, "note", format, 1);
  EXPECT_EQ(plain.GetBuffer().substr(0, 5), Hex("04 6e 6f 74 65"));
  EXPECT_EQ(plain.GetBuffer().size(), 5u + 60u);

  // U+1F600 has no Big5 form: the UTF-16 form keeps it.
  CArchive wide;
  WriteTextPage(wide, "x\xf0\x9f\x98\x80", format, 2);
  EXPECT_EQ(wide.GetBuffer().substr(0, 10), Hex("ff fe ff 03 78 00 3d d8 00 de"));
  CArchive back(wide.GetBuffer());
  std::string text;
  CCharFormat read;
  ReadTextPage(back, text, read, 2);
  EXPECT_EQ(text, "x\xf0\x9f\x98\x80");
  EXPECT_EQ(read.FaceName(), "Courier New");

  // An empty text keeps its font.
  CArchive empty;
  WriteTextPage(empty, "", format, 1);
  CArchive emptyBack(empty.GetBuffer());
  ReadTextPage(emptyBack, text, read, 1);
  EXPECT_EQ(text, "");
  EXPECT_EQ(FontFromCharFormat(read).pixelHeight, 16);

  // A face of 32 bytes without a NUL keeps 31 of them when written.
  CTextPageFont longFace;
  longFace.face = std::string(40, 'F');
  EXPECT_EQ(CharFormatFromFont(longFace).FaceName(), std::string(31, 'F'));
  // Truncated data is refused.
  CArchive cut(Hex("05 61 62"));
  EXPECT_THROW(ReadTextPage(cut, text, read, 1), CArchiveException);
}

}  // namespace CV_TEST_NS
