// The study alerts' window side: the notice is a real window of its own that
// shows each alert's text and waits, hidden, for the next one, and the alert
// sound goes to the main window's sound through the views' frame services.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <memory>
#include <vector>

#include "shell/ui/view/corvanti_view.h"
#include "studies/framework/study.h"
#include "studies/framework/study_minder.h"
#include "studies/framework/ui/minder_notice_wnd.h"
#include "studies/framework/ui/study_sheet.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

TEST(WireMinderNotice, TheNoticeIsANonModalWindowThatWaitsForTheNextAlert) {
  CStudySheetHost sheets;
  CStudySheetWindows windows(sheets);
  std::unique_ptr<CMinderNoticeDlg> notice = windows.MakeNoticeDlg();
  auto* wnd = dynamic_cast<CMinderNoticeWnd*>(notice.get());
  ASSERT_NE(wnd, nullptr);
  // Nothing is on screen before the first alert.
  EXPECT_FALSE(notice->IsCreated());
  EXPECT_EQ(wnd->Window(), nullptr);

  // The first alert, as a study raises it.
  notice->Create();
  notice->SetShowOnNext(true);
  notice->Show();
  notice->SetMessage("RSI crossed 70 upwards");
  QDialog* window = wnd->Window();
  ASSERT_NE(window, nullptr);
  EXPECT_TRUE(notice->IsVisible());
  EXPECT_FALSE(window->isModal());
  EXPECT_EQ(window->parentWidget(), nullptr);
  EXPECT_EQ(window->windowTitle(), QStringLiteral("Minder"));
  EXPECT_EQ(wnd->MessageLabel()->text(), QStringLiteral("RSI crossed 70 upwards"));
  EXPECT_TRUE(wnd->ShowOnNextBox()->isChecked());
  EXPECT_FALSE(testsupport::GrabToPng(*window, "study_minder_notice").empty());

  // OK hides it; the window stays for the next alert.
  wnd->OkButton()->click();
  EXPECT_FALSE(notice->IsVisible());
  EXPECT_TRUE(notice->IsCreated());
  notice->SetShowOnNext(true);
  notice->Show();
  notice->SetMessage("RSI crossed 30 downwards");
  notice->SetMessage("");  // an empty text keeps the last one
  EXPECT_EQ(wnd->Window(), window);
  EXPECT_TRUE(notice->IsVisible());
  EXPECT_EQ(wnd->MessageLabel()->text(), QStringLiteral("RSI crossed 30 downwards"));

  // The user's "Show on Next" choice is kept.
  wnd->ShowOnNextBox()->click();
  EXPECT_FALSE(notice->GetShowOnNext());
}

TEST(WireMinderNotice, UntickingShowOnNextEndsTheStudysNotices) {
  CStudySheetHost sheets;
  CStudySheetWindows windows(sheets);
  CStudyWindows* saved = GetStudyWindows();
  SetStudyWindows(&windows);
  CStudy study;
  SetStudyWindows(saved);
  auto* wnd = dynamic_cast<CMinderNoticeWnd*>(study.GetNoticeDlg());
  ASSERT_NE(wnd, nullptr);
  study.SetPopupNotice(true);
  study.MinderItems().push_back(std::make_unique<CStudyMinderItem>());

  study.ShowMinderNotice("MA crossed 50 upwards");
  ASSERT_NE(wnd->Window(), nullptr);
  EXPECT_TRUE(wnd->IsVisible());
  EXPECT_TRUE(wnd->ShowOnNextBox()->isChecked());
  wnd->ShowOnNextBox()->click();  // the user unticks it
  EXPECT_FALSE(study.GetPopupNotice());
  wnd->OkButton()->click();

  study.ShowMinderNotice("MA crossed 50 downwards");
  EXPECT_FALSE(wnd->IsVisible());
  EXPECT_EQ(wnd->MessageLabel()->text(), QStringLiteral("MA crossed 50 upwards"));

  // The alert page turns the notices on again: the next alert shows, ticked.
  study.SetPopupNotice(true);
  study.ShowMinderNotice("MA crossed 50 downwards");
  EXPECT_TRUE(wnd->IsVisible());
  EXPECT_TRUE(wnd->ShowOnNextBox()->isChecked());
  EXPECT_EQ(wnd->MessageLabel()->text(), QStringLiteral("MA crossed 50 downwards"));
}

TEST(WireMinderNotice, TheAlertSoundIsTheMainWindowsAlertSound) {
  struct Services : CViewFrameServices {
    void SetStatusText(const QString&) override {}
    void SetStatusTextById(int) override {}
    void AddMarqueeNews(int, const std::string&, int) override {}
    void PlayAlertSound(int sound) override { sounds.push_back(sound); }
    void ShowToolTip(const QPoint&, const QString&, bool) override {}
    void HideToolTip() override {}
    void ShowSymbolEntry(int, const QString&) override {}
    void HideSymbolEntry() override {}
    void HidePopups(bool) override {}
    std::vector<int> sounds;
  } services;
  CStudySheetHost sheets;
  CStudySheetWindows windows(sheets);
  CViewFrameServices* saved = GetViewFrameServices();
  SetViewFrameServices(nullptr);
  windows.PlayMinderSound();  // no main window: nothing plays, nothing breaks
  SetViewFrameServices(&services);
  windows.PlayMinderSound();
  SetViewFrameServices(saved);
  EXPECT_EQ(services.sounds, std::vector<int>{0});
}

}  // namespace CV_TEST_NS
