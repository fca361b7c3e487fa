// The in-place comment editor: UTF-8 in and out, its limits, fitting,
// dragging and the double-click notice.
#include <gtest/gtest.h>

#include <QtWidgets/QPlainTextEdit>

#include "controls_events.h"
#include "settings/chart_settings.h"
#include "shell/controls/ui/unicode_edit.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using controls_test::Mouse;

// "中文註解" (a Chinese comment) in UTF-8.
const std::string kChinese = "\xE4\xB8\xAD\xE6\x96\x87\xE8\xA8\xBB\xE8\xA7\xA3";

// `count` times `c`, then `tail`.
std::string Repeated(size_t count, char c, std::string_view tail = {}) {
  // The parentheses matter: with braces, the count and the character would be read as a list of
  // characters.
  std::string text(count, c);
  text.append(tail);
  return text;
}

class UnicodeEditFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    parent.resize(400, 300);
    parent.show();
    // A fatal failure in SetUp keeps the test body from running, so the tests may use Window()
    // without checking it. `edit` is declared after `parent` and is therefore destroyed before the
    // parent deletes the window.
    ASSERT_TRUE(edit.Create(&parent, QRect(20, 30, 100, 24)));
    controls_test::Settle();
  }
  QWidget parent;
  CUnicodeEdit edit;
};

// Until Create succeeds, every call here must answer with false, an empty text or zero, and a text
// set too early is not stored. Create itself refuses a null parent.
TEST(UnicodeEditTest, WithoutAWindowEverythingIsQuiet) {
  CUnicodeEdit edit;
  EXPECT_FALSE(edit.SetTextUtf8("abc"));
  EXPECT_EQ(edit.GetTextUtf8(), "");
  EXPECT_FALSE(edit.FitToText());
  EXPECT_FALSE(edit.IsVisible());
  EXPECT_FALSE(edit.Show(5));
  EXPECT_EQ(edit.GetLineHeight(), 0);
  EXPECT_TRUE(edit.GetWindowRect().isNull());
  EXPECT_FALSE(edit.Create(nullptr, QRect(0, 0, 10, 10)));
}

TEST_F(UnicodeEditFixture, TextRoundTripsAsUtf8) {
  EXPECT_EQ(edit.Window()->property("controlId").toInt(), 0xBEEF);
  // The refused second call leaves the first window in place; the rows below go on using it.
  EXPECT_FALSE(edit.Create(&parent, QRect())) << "one window per editor";

  struct Row {
    const char* what;
    std::string in;
    std::string out;
  };
  // The strings with invalid bytes are split because a hex escape takes as many hex digits as
  // follow, so "\xFFb" would be read as one escape. A bare LF and a CR LF both become a line break
  // in the editor, which is why both come back as CR LF.
  const Row rows[] = {
      {"Chinese", kChinese, kChinese},
      {"lines keep CR LF", "first\r\n" + kChinese, "first\r\n" + kChinese},
      {"bare LF comes back as CR LF", "a\nb", "a\r\nb"},
      {"a character outside the basic plane", "\xF0\x9F\x93\x88 up", "\xF0\x9F\x93\x88 up"},
      {"invalid UTF-8 becomes U+FFFD",
       "a\xFF"
       "b",
       "a\xEF\xBF\xBD"
       "b"},
      {"empty empties", "", ""},
  };
  for (const Row& row : rows) {
    // The rows share one editor, so each text must replace the one before; the empty last row
    // shows that old text really goes.
    ASSERT_TRUE(edit.SetTextUtf8(row.in)) << row.what;
    EXPECT_EQ(edit.GetTextUtf8(), row.out) << row.what;
  }
  edit.SetTextUtf8("kept");
  // Null and empty differ: an empty text succeeds and clears the editor, while null returns false
  // and leaves the text alone.
  EXPECT_FALSE(edit.SetTextUtf8(static_cast<const char*>(nullptr)));
  EXPECT_EQ(edit.GetTextUtf8(), "kept") << "a null text does nothing";
}

TEST_F(UnicodeEditFixture, LongTextsKeepEveryCharacterUpToTheLimit) {
  // 4,000 Chinese characters are 12,000 bytes of UTF-8: more than twice
  // 4,096, and they must all come back.
  std::string many;
  // Each round adds 4 characters of 3 bytes. The resulting 4,000 characters are below the limit of
  // 4,096, which counts characters and not bytes.
  for (int i = 0; i < 1000; ++i) many += kChinese;
  ASSERT_EQ(many.size(), 12000u);
  edit.SetTextUtf8(many);
  EXPECT_EQ(edit.GetTextUtf8(), many);

  // Past 4,096 characters the text is cut, never inside a surrogate pair.
  edit.SetTextUtf8(std::string(5000, 'x'));
  EXPECT_EQ(edit.GetTextUtf8(), std::string(4096, 'x'));
  // The last character takes two UTF-16 units, making 4,097 in all. A plain cut at 4,096 would
  // keep half of it, so the whole character is dropped and 4,095 remain.
  edit.SetTextUtf8(Repeated(4095, 'x', "\xF0\x9F\x93\x88"));
  EXPECT_EQ(edit.GetTextUtf8(), std::string(4095, 'x'));

  // Typing stops at the limit as well.
  edit.SetTextUtf8(std::string(4090, 'y'));
  edit.Window()->moveCursor(QTextCursor::End);
  // 4,090 + 10 is 4 too many: the first six digits fit and the rest are cut, so an insertion is
  // shortened and not refused. The cursor is moved to the end first so that the digits follow the
  // old text.
  edit.Window()->insertPlainText(QStringLiteral("0123456789"));
  EXPECT_EQ(edit.GetTextUtf8(), Repeated(4090, 'y', "012345"));
}

TEST_F(UnicodeEditFixture, FitsItsText) {
  const int line = edit.GetLineHeight();
  ASSERT_GT(line, 2);
  edit.SetTextUtf8("");
  edit.FitToText();
  EXPECT_EQ(edit.Window()->size(), QSize(4, line)) << "empty: one line high, 4 pixels wide";
  EXPECT_EQ(edit.Window()->pos(), QPoint(20, 30)) << "the top-left corner stays";

  // Typing fits at once.
  edit.SetTextUtf8("short\r\nthe longest line\r\n" + kChinese);
  const QFontMetrics metrics(edit.Window()->font());
  EXPECT_EQ(edit.Window()->height(), 3 * line);
  // SetTextUtf8 has already resized the window, with no call to FitToText. The width is that of
  // the widest line, here the second, plus the same 4 pixels an empty text gets.
  EXPECT_EQ(edit.Window()->width(), metrics.horizontalAdvance(QStringLiteral("the longest line")) + 4);
  testsupport::GrabToPng(parent, "controls_unicode_edit");

  edit.SizeToSample();
  EXPECT_EQ(edit.Window()->pos(), QPoint(0, 0));
  // The sample size differs from fitting in two ways: the window moves to the parent's corner, and
  // the 4 extra pixels are not added.
  EXPECT_EQ(edit.Window()->width(), metrics.horizontalAdvance(QStringLiteral("This is sample!")));
}

TEST_F(UnicodeEditFixture, FontFromAFontRecord) {
  LogFont record;
  ASSERT_TRUE(record.SetFaceName("DejaVu Sans"));
  // A negative height in a font record means the height of the characters in pixels, so -20 gives
  // a pixel size of 20.
  record.lfHeight = -20;
  record.lfWeight = 700;
  record.lfItalic = 1;
  ASSERT_TRUE(edit.SetFontFromLogFont(record));
  const QFont font = edit.Window()->font();
  EXPECT_EQ(font.family(), QStringLiteral("DejaVu Sans"));
  EXPECT_EQ(font.pixelSize(), 20);
  EXPECT_EQ(font.weight(), QFont::Bold);
  EXPECT_TRUE(font.italic());

  // A UTF-8 face name is taken as UTF-8.
  ASSERT_TRUE(record.SetFaceName("\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94"));  // 新細明體
  edit.SetFontFromLogFont(record);
  // QFont reports the family that was asked for, so this check holds whether or not the font is
  // installed.
  EXPECT_EQ(edit.Window()->font().family(), QString::fromUtf8("\xE6\x96\xB0\xE7\xB4\xB0\xE6\x98\x8E\xE9\xAB\x94"));
}

TEST_F(UnicodeEditFixture, DraggingMovesOnlyItsOwnWindow) {
  CUnicodeEdit other;
  ASSERT_TRUE(other.Create(&parent, QRect(200, 200, 80, 24)));
  // Dragging must act on the editor whose window got the mouse, so the other one is made active to
  // catch a mix-up.
  other.Activate();  // the other editor is the active one
  EXPECT_EQ(CUnicodeEdit::ActiveEditor(), &other);

  QWidget* viewport = edit.Window()->viewport();
  Mouse(viewport, QEvent::MouseButtonPress, QPoint(5, 5));
  controls_test::Drag(viewport, QPoint(25, 15));
  // The mouse went from (5, 5) to (25, 15), a way of (20, 10), which takes the window from (20,
  // 30) to (40, 40).
  EXPECT_EQ(edit.Window()->pos(), QPoint(40, 40)) << "moved by the mouse's way";
  // The window moved under the mouse: the next step counts from there.
  controls_test::Drag(viewport, QPoint(10, 5));
  // The grab point stays at (5, 5) within the window, so (10, 5) is a step of (5, 0) and not a way
  // back from (25, 15).
  EXPECT_EQ(edit.Window()->pos(), QPoint(45, 40));
  Mouse(viewport, QEvent::MouseButtonRelease, QPoint(10, 5));
  Mouse(viewport, QEvent::MouseMove, QPoint(30, 30), Qt::NoButton);
  EXPECT_EQ(edit.Window()->pos(), QPoint(45, 40)) << "no drag after the release";
  EXPECT_EQ(other.Window()->pos(), QPoint(200, 200)) << "the active editor is not moved by another's drag";
}

TEST_F(UnicodeEditFixture, DoubleClickIsPostedWhileVisible) {
  int notices = 0;
  QObject::connect(&edit, &CUnicodeEdit::UnicodeEditDoubleClicked, [&notices] { ++notices; });
  QWidget* viewport = edit.Window()->viewport();
  Mouse(viewport, QEvent::MouseButtonDblClick, QPoint(5, 5));
  Mouse(viewport, QEvent::MouseButtonRelease, QPoint(5, 5));
  // The slot has not run yet; the notice waits in the event queue until Settle lets it through, so
  // a listener never runs inside the mouse handler.
  EXPECT_EQ(notices, 0) << "posted, not sent";
  controls_test::Settle();
  EXPECT_EQ(notices, 1);

  edit.Show(0);
  EXPECT_FALSE(edit.IsVisible());
  // The event goes straight to the viewport of the hidden window, so it is the editor's own
  // visibility check that holds the notice back.
  Mouse(viewport, QEvent::MouseButtonDblClick, QPoint(5, 5));
  controls_test::Settle();
  EXPECT_EQ(notices, 1) << "a hidden editor tells nobody";
}

TEST_F(UnicodeEditFixture, SelectionAndPlacement) {
  edit.SetTextUtf8(kChinese);
  // The end position is not included: 1 to 3 selects the second and third characters.
  edit.SetSel(1, 3, true);
  EXPECT_EQ(edit.Window()->textCursor().selectedText().toStdString(), "\xE6\x96\x87\xE8\xA8\xBB");
  edit.SelectAll();
  EXPECT_EQ(edit.Window()->textCursor().selectedText().size(), 4);
  // A start of -1 removes the selection, whatever the end is.
  edit.SetSel(-1, 0, false);
  EXPECT_FALSE(edit.Window()->textCursor().hasSelection());

  // With kNoSize the two zeros are ignored; taken as a size they would shrink the window to
  // nothing.
  edit.SetWindowPos(nullptr, 50, 60, 0, 0, CUnicodeEdit::kNoSize | CUnicodeEdit::kNoZOrder);
  EXPECT_EQ(edit.Window()->pos(), QPoint(50, 60));
  const QSize size = edit.Window()->size();
  // Here the zeros are the position, ignored through kNoMove, while the new size and the hiding
  // both take effect in the one call.
  edit.SetWindowPos(nullptr, 0, 0, 70, 30, CUnicodeEdit::kNoMove | CUnicodeEdit::kHideWindow);
  EXPECT_EQ(edit.Window()->pos(), QPoint(50, 60));
  EXPECT_EQ(edit.Window()->size(), QSize(70, 30));
  // The size before the call was a different one, so the match above is not a coincidence.
  EXPECT_NE(size, QSize(70, 30));
  EXPECT_FALSE(edit.IsVisible());
  // GetWindowRect answers in screen coordinates, also while the window is hidden.
  EXPECT_EQ(edit.GetWindowRect().topLeft(), parent.mapToGlobal(QPoint(50, 60)));
  edit.Enable(false);
  EXPECT_FALSE(edit.IsEnabled());
}

TEST(UnicodeEditTest, TheWindowOutlivesTheEditorSafely) {
  QWidget parent;
  auto edit = std::make_unique<CUnicodeEdit>();
  ASSERT_TRUE(edit->Create(&parent, QRect(0, 0, 50, 20)));
  // The window pointer is fetched before the reset, as there is no editor left to ask afterwards.
  QPlainTextEdit* window = edit->Window();
  edit.reset();
  // The parent still owns the window; typing into it and clicking it must
  // not reach the deleted editor.
  window->setPlainText(QStringLiteral("after"));
  // The text change above and this press and release take the paths the editor listens on, fitting
  // and dragging.
  Mouse(window->viewport(), QEvent::MouseButtonPress, QPoint(2, 2));
  Mouse(window->viewport(), QEvent::MouseButtonRelease, QPoint(2, 2));
  EXPECT_EQ(window->toPlainText(), QStringLiteral("after"));
}

}  // namespace CV_TEST_NS
