// The formula box's colouring: texts and the ranges they get.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "formula/tech_highlighter.h"

namespace CV_TEST_NS {

// A range as "start-end:k" (k keyword, s string, c comment), the default
// range over the whole text left out.
std::string Ranges(const CFormulaHighlighter& h, const std::string& text) {
  const std::vector<CFormulaRange> ranges = h.Highlight(text);
  EXPECT_FALSE(ranges.empty());
  EXPECT_EQ(ranges.front().start, 0);
  EXPECT_EQ(ranges.front().end, static_cast<int32_t>(text.size()));
  std::string out;
  for (size_t n = 1; n < ranges.size(); ++n) {
    const CFormulaRange& r = ranges[n];
    const char kind = r.format.color == h.GetStringFormat().color    ? 's'
                      : r.format.color == h.GetCommentFormat().color ? 'c'
                                                                     : 'k';
    out += std::to_string(r.start) + "-" + std::to_string(r.end) + ":" + kind + " ";
  }
  return out;
}

TEST(FormulaHighlighter, TextsGetTheirRanges) {
  struct Case {
    const char* text;
    const char* ranges;
  };
  const Case cases[] = {
      // Keywords beside separators, and not inside other names.
      {"CLOSE/2", "0-5:k "},
      {"MYCLOSE", ""},
      {"CLOSE_A", ""},
      {"X:CLOSE;", "2-7:k "},
      {"close+open", "0-5:k 6-10:k "},  // upper-cased before the scan
      {"(HIGH+LOW)/2", "1-5:k 6-9:k "},
      // Comments: to the line end, the line feed included.
      {"A//X\r\nB", "1-6:c "},
      {"CLOSE//X", "0-5:k "},  // the slash after a keyword is passed over
      {"A/*1\r\n*2*/B", "1-10:c "},
      {"A//X\\\r\nY\r\nB", "1-10:c "},  // a backslash carries it over the line end
      {"A//X", "1-4:c "},
      // Quotes, closed and left open.
      {"DRAWTEXT(1,2,\"UP\")", "13-17:s "},
      {"\"OPEN", "0-5:s "},
      // A quote after a backslash and before a quote does not close.
      {"'A\\''B'", "0-5:s 6-7:s "},
      {"\"\xA4\xA4\xA4\xE5\"", "0-6:s "},
  };
  CFormulaHighlighter h;
  for (const Case& c : cases) EXPECT_EQ(Ranges(h, c.text), c.ranges) << c.text;
}

TEST(FormulaHighlighter, KeywordsAreKeptInOrderOnceEachAndRemStartsAComment) {
  CFormulaHighlighter h;
  h.ClearKeywords();
  h.AddKeywords("MA,MA,,EMA", 0x0000FF, 1);
  EXPECT_EQ(h.GetKeywords(), (std::vector<std::string>{"EMA", "MA"}));
  h.AddKeywords("MA", 0x00FF00, 2);
  const std::vector<CFormulaRange> ranges = h.Highlight("MA(C,5)");
  ASSERT_EQ(ranges.size(), 2u);
  EXPECT_EQ(ranges[1].format.color, 0x00FF00u);
  EXPECT_EQ(ranges[1].format.face, "Courier New");
  EXPECT_EQ(Ranges(h, "CLOSE"), "");  // cleared with the defaults

  h.AddKeywords("rem", 0xFF0000, 0);
  EXPECT_EQ(Ranges(h, "rem x"), "");  // the text is upper-cased, the keyword not
  h.AddKeywords("REM", 0xFF0000, 0);
  EXPECT_EQ(Ranges(h, "REM NOTE\r\nMA"), "0-10:c 10-12:k ");
  EXPECT_EQ(Ranges(h, "'NOTE\r\nMA"), "0-7:c 7-9:k ");
  h.ClearKeywords();
  EXPECT_EQ(Ranges(h, "'NOTE\r\nMA'"), "0-10:s ");
  // A slash and the quotes keep their classes after the keywords go.
  EXPECT_EQ(Ranges(h, "A//B"), "1-4:c ");
}

TEST(FormulaHighlighter, FormatsAreTheBoxDefaultsWithTheirColours) {
  CFormulaHighlighter h;
  EXPECT_EQ(h.GetDefaultFormat().mask, 0xF800000Fu);
  EXPECT_EQ(h.GetDefaultFormat().height, 200);
  EXPECT_EQ(h.GetDefaultFormat().pitchAndFamily, 0x31);
  EXPECT_EQ(h.GetCommentFormat().mask, 0x40000000u);
  EXPECT_EQ(h.GetCommentFormat().color, 0x00AA00u);
  EXPECT_EQ(h.GetStringFormat().color, 0xC80037u);
  h.SetStringColor(0x123456);
  EXPECT_EQ(h.GetStringFormat().color, 0x123456u);
  EXPECT_EQ(h.GetStringFormat().face, "Courier New");
}

}  // namespace CV_TEST_NS
