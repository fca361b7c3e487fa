// The widget edge of the program's texts: bytes in the interface
// language's code page to Unicode and back, string-table texts, line ends;
// and dialog units.
#include "platform/ui/ui_text.h"

#include <gtest/gtest.h>

#include <QtWidgets/QLabel>

#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/ui/dialog_units.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Sets the interface language for one test and puts English back.
class Language {
 public:
  explicit Language(int language) { SetUiLanguage(language); }
  ~Language() { SetUiLanguage(1); }
};

TEST(UiText, BytesAreReadInTheInterfaceLanguagesCodePage) {
  const QString hongKong = QString::fromUtf8("香港");
  const std::string big5 = FromUtf8ToBig5("香港");
  const std::string gb = FromUtf8ToGB("香港");
  ASSERT_EQ(big5, "\xAD\xBB\xB4\xE4");  // the two characters' Big5 codes
  ASSERT_EQ(gb, "\xCF\xE3\xB8\xDB");    // and their GB codes
  {
    Language chinese(2);
    EXPECT_EQ(UiText(big5), hongKong);
    EXPECT_EQ(UiBytes(hongKong), big5);
  }
  {
    Language chinese(3);
    EXPECT_EQ(UiText(gb), hongKong);
    EXPECT_EQ(UiBytes(hongKong), gb);
  }
  Language english(1);
  EXPECT_EQ(UiText("Caf\xE9"), QString::fromUtf8("Café"));
  EXPECT_EQ(UiBytes(QString::fromUtf8("Café")), "Caf\xE9");
  // What Latin-1 cannot hold becomes '?', never a stray byte sequence.
  EXPECT_EQ(UiBytes(hongKong), "??");
  EXPECT_EQ(UiText(""), QString());
}

TEST(UiText, StringTableTextsFallBackToEnglishAndLinesLoseTheirCarriageReturns) {
  const std::string big5 = FromUtf8ToBig5("連線中斷。");
  const CResString texts[] = {{99001, "Connection Lost.", big5.c_str(), nullptr}};
  RegisterStrings(texts);
  EXPECT_EQ(ResText(99001), "Connection Lost.");
  {
    Language traditional(2);
    EXPECT_EQ(ResText(99001), QString::fromUtf8("連線中斷。"));
  }
  {
    Language simplified(3);  // no GB text: English
    EXPECT_EQ(ResText(99001), "Connection Lost.");
  }
  EXPECT_EQ(ResText(99002), QString());
  // A text in a given language, whatever the interface shows.
  EXPECT_EQ(ResText(99001, 2), QString::fromUtf8("連線中斷。"));
  EXPECT_EQ(UiText(FromUtf8ToGB("香港"), 3), QString::fromUtf8("香港"));
  {
    Language traditional(2);
    EXPECT_EQ(ResText(99001, 1), "Connection Lost.");
    EXPECT_EQ(UiText("Caf\xE9", 1), QString::fromUtf8("Café"));
  }
  EXPECT_EQ(UiLines("one\r\n09:30:05  two\r\nthree"), "one\n09:30:05  two\nthree");
}

TEST(DialogUnits, FollowTheFont) {
  QLabel small;
  QFont font = small.font();
  font.setPixelSize(10);
  small.setFont(font);
  QLabel large;
  font.setPixelSize(20);
  large.setFont(font);
  const QSize a = DialogUnits(small, 100, 100);
  const QSize b = DialogUnits(large, 100, 100);
  EXPECT_GT(a.width(), 50);
  EXPECT_GT(a.height(), 100);
  EXPECT_NEAR(b.width(), 2 * a.width(), a.width() / 5);
  EXPECT_NEAR(b.height(), 2 * a.height(), a.height() / 5);
  EXPECT_EQ(DialogUnits(small, 0, 0), QSize(0, 0));
}

}  // namespace CV_TEST_NS
