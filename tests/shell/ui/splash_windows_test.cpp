// The splash window, the tip of the day and the about box.
#include <gtest/gtest.h>

#include <QtCore/QEventLoop>
#include <QtCore/QPointer>
#include <QtWidgets/QMainWindow>

#include "controls_events.h"
#include "platform/registry.h"
#include "platform/ui/ui_text.h"
#include "shell/controls/ui/rich_text_box.h"
#include "shell/system_description.h"
#include "shell/ui/splash/about_dlg.h"
#include "shell/ui/splash/splash_wnd.h"
#include "shell/ui/splash/tip_dlg.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::RunEventsUntil;
template <class F>
bool RunUntil(F done, int ms) {
  return RunEventsUntil(done, ms);
}

// deleteLater takes effect when control returns to an event loop. The test body runs in none, so
// the pending deletions are delivered here.
void FlushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// The enabled switch and the current splash are static, so the steps build on one another and the
// test switches the splash off again at the end.
TEST(SplashWnd, ShownOnlyWhenEnabledAndGoneAtAKeyOrAfterASecond) {
  QMainWindow main;
  main.resize(800, 600);
  main.show();
  CSplashWnd::EnableSplashScreen(false);
  CSplashWnd::ShowSplashScreen(&main);
  EXPECT_EQ(CSplashWnd::Current(), nullptr);

  CSplashWnd::EnableSplashScreen(true);
  CSplashWnd::ShowSplashScreen(&main);
  // A QPointer turns null when its object is destroyed, which tells a deleted splash from one that
  // is merely hidden.
  QPointer<CSplashWnd> splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  CSplashWnd::ShowSplashScreen(&main);  // one at a time
  EXPECT_EQ(CSplashWnd::Current(), splash.data());
  EXPECT_EQ(splash->size(), QSize(520, 317));
  testsupport::GrabToPng(*splash, "splash_window");

  // A key press anywhere hides it, and still reaches its widget.
  int keys = 0;
  class KeyCounter : public QWidget {
   public:
    explicit KeyCounter(int& n) : m_n(n) {}

   protected:
    void keyPressEvent(QKeyEvent*) override { ++m_n; }

   private:
    int& m_n;
  };
  KeyCounter target(keys);
  // The target has no tie to the main window or the splash, so the splash must be watching keys
  // for the whole application.
  controls_test::Key(&target, Qt::Key_A, "a");
  EXPECT_EQ(keys, 1);
  // Current() is empty at once, while the object itself lives until the deletions are flushed.
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  FlushDeletes();
  EXPECT_TRUE(splash.isNull());

  // A mouse click too.
  CSplashWnd::ShowSplashScreen(&main);
  splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  controls_test::Click(main.centralWidget() ? main.centralWidget() : &main, QPoint(5, 5));
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  FlushDeletes();
  EXPECT_TRUE(splash.isNull());

  // Untouched, it goes by itself after a second.
  CSplashWnd::ShowSplashScreen(&main);
  splash = CSplashWnd::Current();
  ASSERT_NE(splash, nullptr);
  // Waits for the destruction and not just the hiding. The limit of 5000 ms leaves a slow machine
  // room beyond the one second.
  EXPECT_TRUE(RunUntil([&] { return splash.isNull(); }, 5000));
  EXPECT_EQ(CSplashWnd::Current(), nullptr);
  CSplashWnd::EnableSplashScreen(false);
}

TEST(SplashWnd, PicturesOfTheThreeLanguages) {
  for (int language : {1, 2, 3}) {
    QImage image(CSplashWnd::kWidth, CSplashWnd::kHeight, QImage::Format_RGB32);
    // Black beforehand, so a corner pixel of another colour proves that the painting reached it.
    image.fill(Qt::black);
    QPainter p(&image);
    CSplashWnd::PaintPicture(p, image.rect(), language);
    // The painter has to let go of the image before its pixels are read and saved.
    p.end();
    EXPECT_NE(image.pixelColor(5, 5), QColor(Qt::black));
    const QString path = QStringLiteral(CV_TEST_OUTPUT_DIR "/splash_picture_%1.png").arg(language);
    EXPECT_TRUE(image.save(path));
  }
}

// `home` is declared first because the store and the tips path are built from it. The settings
// thus live in the test's own folder.
class TipDlgTest : public ::testing::Test {
 protected:
  testsupport::TempHome home{"cvtipdlg"};
  CRegistryStore profile{home.Path() / "settings.reg"};
  std::filesystem::path file = home.Path() / "tips.txt";
};

TEST_F(TipDlgTest, MissingEmptyAndLongTipsFiles) {
  {
    // Nothing has written the file yet. Each dialog has its own block, so it is gone before the
    // file or the settings change for the next.
    CTipDlg dlg(nullptr, &profile, file);
    EXPECT_EQ(dlg.GetTipText(), "Tips file does not exist in the prescribed directory.");
    EXPECT_FALSE(dlg.GetNextButton()->isEnabled());
    EXPECT_TRUE(dlg.GetStartupCheck()->isChecked());
    testsupport::GrabToPng(dlg, "splash_tip_missing");
  }
  testsupport::Put(file, "");
  {
    CTipDlg dlg(nullptr, &profile, file);
    EXPECT_EQ(dlg.GetTipText(), "");
    EXPECT_FALSE(dlg.GetNextButton()->isEnabled());
  }
  const std::string longTip = "Long " + std::string(3000, 'y');
  testsupport::Put(file, "; tips\n" + longTip + "\nPress F5 to refresh the page.\n");
  // Sets the reading position back to the start, whatever the earlier dialogs stored.
  profile.SetDword(CTipFile::kSection, "FilePos", 0);
  {
    CTipDlg dlg(nullptr, &profile, file);
    // The tip has 5 + 3000 = 3005 characters and is cut to the limit. The "; tips" line before it
    // is passed over.
    EXPECT_EQ(dlg.GetTipText().size(), static_cast<qsizetype>(CTipFile::kMaxLine));
    EXPECT_TRUE(dlg.GetTipText().startsWith("Long yyy"));
    dlg.OnNextTip();
    // The cut-off rest of the long line is dropped and does not turn up as a tip of its own.
    EXPECT_EQ(dlg.GetTipText(), "Press F5 to refresh the page.");
    testsupport::GrabToPng(dlg, "splash_tip_shown");
    // Closing with the box cleared: not at start-up any more.
    dlg.GetStartupCheck()->setChecked(false);
    dlg.accept();
  }
  EXPECT_FALSE(CTipDlg::ShouldShowAtStartup(&profile));
  // The position behind the last tip: 7 for the "; tips" line, 3005 + 1 for the long one and 30
  // for the last, line ends included, 3043 in all. That is the end of the file.
  EXPECT_EQ(profile.GetDword(CTipFile::kSection, "FilePos", 0), 7 + longTip.size() + 1 + 30);
  CTipDlg again(nullptr, &profile, file);
  EXPECT_FALSE(again.GetStartupCheck()->isChecked());
  EXPECT_TRUE(again.GetTipText().startsWith("Long yyy"));  // after the last tip: round to the first
}

TEST(AboutDlg, ShowsVersionMemoryDiskAndTheSystemDescription) {
  testsupport::TempHome home("cvabout");
  // Keeps a link from opening a browser during the test. The opener is static, so it is taken out
  // again at the end.
  CRichTextBox::SetLinkOpener([](const QUrl&) { return true; });
  // With no description passed in, the box shows this machine's own; the second dialog below shows
  // the text it is given.
  CAboutDlg dlg(nullptr, 0, {});
  EXPECT_EQ(dlg.GetSystemText().toStdString(), GetSystemDescription());
  EXPECT_EQ(dlg.GetVersionText(), "CV32: 2023/03/14 (V3.1)");
  EXPECT_TRUE(dlg.GetUserIdText().isEmpty());  // no user id: nothing shown
  EXPECT_TRUE(dlg.GetMemoryText().endsWith(" KB"));
  EXPECT_EQ(dlg.GetMemoryText(), QString::number(PhysicalMemoryBytes() / 1024) + " KB");
  // The amount is left out of the check because free space can change between two readings.
  EXPECT_TRUE(dlg.GetDiskText().contains(" KB Free on /:"));
  EXPECT_TRUE(dlg.GetWebBox()->isReadOnly());
  EXPECT_TRUE(dlg.GetWebBox()->toPlainText().startsWith("https://"));
  testsupport::GrabToPng(dlg, "splash_about");

  CAboutDlg other(nullptr, 12345, "EDebianv6.1sp12.0 8000M");
  EXPECT_EQ(other.GetUserIdText(), "12345");
  EXPECT_EQ(other.GetSystemText(), "EDebianv6.1sp12.0 8000M");
  EXPECT_EQ(CAboutDlg::MemoryText(2048 * 1024), "2048 KB");
  EXPECT_EQ(CAboutDlg::DiskText(std::nullopt), "Unavailable");
  // Bytes go in and whole KB come out: 10240 / 1024 = 10.
  EXPECT_EQ(CAboutDlg::DiskText(10240), "10 KB Free on /:");
  CRichTextBox::SetLinkOpener(nullptr);
}
}  // namespace CV_TEST_NS
