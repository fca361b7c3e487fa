// Clipboard text offered without data: rendered once when asked for, kept
// when the window that offered it goes first, converted from Big5 only here.
#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <memory>
#include <string>

#include "pages/intraday/ui/delayed_clipboard.h"
#include "platform/strings.h"

namespace CV_TEST_NS {

TEST(DelayedClipboardText, RendersOnTheFirstRequestOnlyAndConvertsBig5) {
  // The Traditional Chinese interface: texts are Big5 bytes.
  const int language = GetUiLanguage();
  SetUiLanguage(2);
  int renders = 0;
  auto* offered = new CDelayedClipboardText([&renders] {
    ++renders;
    return std::string("\xA4\xA4 12.50\r\n");  // Big5 for a CJK character
  });
  EXPECT_TRUE(offered->hasText());
  EXPECT_EQ(renders, 0);  // offering builds nothing
  QGuiApplication::clipboard()->setMimeData(offered);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("\xE4\xB8\xAD 12.50\r\n"));
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromUtf8("\xE4\xB8\xAD 12.50\r\n"));
  EXPECT_EQ(renders, 1);
  ASSERT_TRUE(offered->RenderedBytes().has_value());
  EXPECT_EQ(*offered->RenderedBytes(), "\xA4\xA4 12.50\r\n");
  QGuiApplication::clipboard()->clear();
  SetUiLanguage(language);
}

TEST(DelayedClipboardText, TextRenderedBeforeItsSourceGoesStaysOnTheClipboard) {
  auto source = std::make_unique<std::string>("Time  Volume\r\n");
  auto* offered = new CDelayedClipboardText([s = source.get()] { return *s; });
  QGuiApplication::clipboard()->setMimeData(offered);
  offered->RenderNow();
  source.reset();  // the page is gone; its renderer must not run again
  EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("Time  Volume\r\n"));
  QGuiApplication::clipboard()->clear();
}

}  // namespace CV_TEST_NS
