// The full page's program links headless: the timed text export written to
// the program folder, DDE link formulas on the clipboard, and the limit of
// floating copies.
#include <gtest/gtest.h>

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QSpinBox>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "pages/fullpage/text_export.h"
#include "pages/fullpage/ui/float_fullpage_wnd.h"
#include "pages/fullpage/ui/fullpage_link_dialogs.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "platform/files.h"
#include "settings/app_settings.h"
#include "shell/ui/view/corvanti_view.h"
#include "support/fullpage_sample.h"
#include "support/modal_answer.h"
#include "support/recording_frame_services.h"
#include "support/run_time_state.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::RecordingPrompts;

namespace {

// A page of 10 rows by 40 columns: a caption in row 2, the last price of
// the entry's symbol in row 4 and the entry in row 6.
const std::string kLinksPage =
    "!@#$&*FullPage 8 0 0 0 0 0 0 0 0 0 10 40\n"
    "99 x Quotes\n"
    "2 2 3 10 11 4 HANG SENG \n"
    "1 4 3 12 14 0 0 1 5 9 12 Code 0 0 0 0\n"
    "0 6 3 6 0 15 0 1 Code * 0005 _ 0 0 0 0\n";

// Logged in with the service string `rights`.
class LoggedIn {
 public:
  // The old rights are saved in the initializer list, before the body overwrites the
  // application-wide setting. Rights are a string of flags picked out by position, so "01000000"
  // sets only the second one.
  explicit LoggedIn(const std::string& rights) : m_saved(AppSettings().m_strCapabilities) {
    m_state.dataManagersReady = true;
    AppSettings().m_strCapabilities = rights;
  }
  // Puts the rights back, so an instance in an inner block can try other rights without affecting
  // what follows it.
  ~LoggedIn() { AppSettings().m_strCapabilities = m_saved; }

 private:
  testsupport::ScopedRunTimeState m_state;
  std::string m_saved;
};

// Opened as binary so that \r\n arrives unchanged and offsets can be counted in bytes. A file that
// cannot be opened gives an empty string.
std::string ReadWhole(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

}  // namespace

class FullPageLinks : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder is shared between tests, so messages left by an earlier one would spoil the
    // counts.
    RecordingPrompts::Current().messages.clear();
    view.resize(800, 600);
    ASSERT_EQ(view.LoadTextPage(kLinksPage, "quotes.fpg", {}), 1);
    txt = GetProgramFolder() / "quotes.txt";
    // remove_all and not remove, because one test puts a folder with contents in this place.
    std::filesystem::remove_all(txt);
  }
  void TearDown() override { std::filesystem::remove_all(txt); }

  // Gadgets keep the order of the page text: 0 is the caption, 1 the item and 2 the entry. at()
  // throws on a wrong index instead of reading past the end.
  CGadgetProperties& Gadget(size_t i) { return *view.Page().gadgets[view.GadgetSite().CurrentLayout()].at(i); }

  CCorvantiViewFullpage view;
  std::filesystem::path txt;
};

TEST_F(FullPageLinks, ExportToTextFileWritesThePageUntilItIsSwitchedOff) {
  {
    // Another flag is set here, to show that the command looks at the second position and not for
    // just any right.
    LoggedIn noRight("10000000");
    EXPECT_FALSE(view.IsCommandEnabled(CCorvantiViewFullpage::kCmdExportText));
  }
  LoggedIn in("01000000");
  ASSERT_TRUE(view.IsCommandEnabled(CCorvantiViewFullpage::kCmdExportText));
  ASSERT_TRUE(view.OnCommand(CCorvantiViewFullpage::kCmdExportText));
  EXPECT_TRUE(view.IsCommandChecked(CCorvantiViewFullpage::kCmdExportText));
  // Read straight after the command, so the first export must be written at once and not after the
  // first interval.
  const std::string text = ReadWhole(txt);
  std::string upper = txt.string();
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char in a path can have.
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // The heading is five blanks, the path in capitals and two line ends of two characters each,
  // which gives the 5 + size + 4 used for the body's offset.
  EXPECT_EQ(text.substr(0, 5 + upper.size() + 4), "     " + upper + "\r\n\r\n");
  // Row 2 holds the caption from column 3.
  const size_t body = 5 + upper.size() + 4;
  const std::string blank(40, ' ');
  EXPECT_EQ(text.substr(body, 42), blank + "\r\n");
  // Each row takes 40 characters plus \r\n, so row 2 starts 42 after the body. Two blanks, the 9
  // letters of the caption and 29 blanks make up the 40.
  EXPECT_EQ(text.substr(body + 42, 42), "  HANG SENG" + std::string(29, ' ') + "\r\n");
  // Only the start of this line is checked, as the time after it differs from run to run.
  EXPECT_NE(text.find("\r\n Updated "), std::string::npos);
  EXPECT_TRUE(RecordingPrompts::Current().messages.empty());

  // Switched off: written once more, then no longer.
  std::filesystem::remove(txt);
  ASSERT_TRUE(view.OnCommand(CCorvantiViewFullpage::kCmdExportText));
  EXPECT_FALSE(view.IsCommandChecked(CCorvantiViewFullpage::kCmdExportText));
  EXPECT_TRUE(std::filesystem::exists(txt));
}

TEST_F(FullPageLinks, AFailedWriteIsSaidOnceAndTheExportGoesOn) {
  testsupport::RecordingFrameServices status;
  // A folder in the file's place cannot be replaced.
  std::filesystem::create_directories(txt / "inside");
  // The result is true although the write fails: it tells that the export goes on, not that the
  // file was written. Two failures in a row give one status text.
  EXPECT_TRUE(view.WriteTextExport(txt));
  EXPECT_TRUE(view.WriteTextExport(txt));
  ASSERT_EQ(status.texts.size(), 1u);
  EXPECT_NE(status.texts[0].find("could not be written"), std::string::npos);
  EXPECT_TRUE(std::filesystem::is_directory(txt));
  // Once a write succeeds, the next failure is said again.
  std::filesystem::remove_all(txt);
  // This success ends the run of failures, which is why the failure after it counts as new and
  // brings the texts to two.
  EXPECT_TRUE(view.WriteTextExport(txt));
  EXPECT_TRUE(std::filesystem::is_regular_file(txt));
  std::filesystem::remove(txt);
  std::filesystem::create_directories(txt / "inside");
  EXPECT_TRUE(view.WriteTextExport(txt));
  EXPECT_EQ(status.texts.size(), 2u);
}

TEST(FullPageLinksRefusals, APageWithoutATextLayoutIsRefusedWithAMessage) {
  LoggedIn in("01000000");
  RecordingPrompts::Current().messages.clear();
  CCorvantiViewFullpage view;
  ASSERT_TRUE(view.LoadObjectPageBytes(testsupport::SamplePageFile(3), "/tmp/objects.fpg", ""));
  // The command counts as handled even though it is refused; the refusal shows in the missing
  // check mark, the message and the absent file.
  ASSERT_TRUE(view.OnCommand(CCorvantiViewFullpage::kCmdExportText));
  EXPECT_FALSE(view.IsCommandChecked(CCorvantiViewFullpage::kCmdExportText));
  ASSERT_EQ(RecordingPrompts::Current().messages.size(), 1u);
  EXPECT_EQ(RecordingPrompts::Current().messages[0].text.toStdString(), kTextExportNoLayoutMessage);
  EXPECT_FALSE(std::filesystem::exists(GetProgramFolder() / "objects.txt"));
}

TEST_F(FullPageLinks, GetDdeCopiesTheItemsLinkFormula) {
  LoggedIn in("01000000");
  QClipboard* clipboard = QGuiApplication::clipboard();
  clipboard->setText(QStringLiteral("before"));
  CGadgetProperties& item = Gadget(1);
  ASSERT_EQ(item.GetKind(), kWindowGadgetItem);
  // Only an item under the menu enables the commands.
  view.Menu().SetMenuTarget(QPoint(-50, -50));
  // The target set above lies outside the page, so there is no item to link to.
  EXPECT_FALSE(view.IsCommandEnabled(CCorvantiViewFullpage::kCmdGetDde));
  // The centre of the item's device rectangle is used, so the point hits it wherever the layout
  // has placed it.
  const CGadgetRect rect = item.GetDeviceRect();
  view.Menu().SetMenuTarget(QPoint((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2));
  ASSERT_TRUE(view.IsCommandEnabled(CCorvantiViewFullpage::kCmdGetDde));
  const std::string field = item.GetProperty("UnifiedType");
  // The symbol in the formula is that of the entry controlling the item, while the field comes
  // from the item itself.
  const std::string symbol = Gadget(2).GetProperty("ActionSymbol");
  ASSERT_FALSE(field.empty());
  ASSERT_FALSE(symbol.empty());
  ASSERT_TRUE(view.OnCommand(CCorvantiViewFullpage::kCmdGetDde));
  // The end of the formula is part:total, so the plain command always asks for part 1 of 1.
  EXPECT_EQ(clipboard->text().toStdString(), "=Corvanti|'" + symbol + "'!'" + field + "@1:1'");

  // Part n of m: a part above the total keeps the dialog open.
  RecordingPrompts::Current().messages.clear();
  bool stayedOpen = false;
  {
    testsupport::OnNextDialog<CDdePartDlg> answer([&](CDdePartDlg& dialog) {
      dialog.TotalEdit()->setValue(2);
      // Part 3 of 2 can be typed in but not accepted. Afterwards 2 of 3 is valid and gives the
      // ending @2:3.
      dialog.PartEdit()->setValue(3);
      dialog.accept();
      stayedOpen = dialog.isVisible();
      dialog.TotalEdit()->setValue(3);
      dialog.PartEdit()->setValue(2);
      dialog.accept();
    });
    ASSERT_TRUE(view.OnCommand(CCorvantiViewFullpage::kCmdGetPartDde));
    EXPECT_TRUE(answer.Answered());
  }
  EXPECT_TRUE(stayedOpen);
  ASSERT_EQ(RecordingPrompts::Current().messages.size(), 1u);
  EXPECT_EQ(RecordingPrompts::Current().messages[0].text.toStdString(), CDdePartDlg::kPartAboveTotal);
  EXPECT_EQ(clipboard->text().toStdString(), "=Corvanti|'" + symbol + "'!'" + field + "@2:3'");

  // Without its controlling entry nothing is copied, and the status bar says so.
  testsupport::RecordingFrameServices status;
  // A known text is put there first, so that an unchanged clipboard can be told from one written
  // again.
  clipboard->setText(QStringLiteral("kept"));
  item.SetProperty("ControllingSymbol", "nowhere");
  ASSERT_TRUE(view.OnCommand(CCorvantiViewFullpage::kCmdGetDde));
  EXPECT_EQ(clipboard->text(), QStringLiteral("kept"));
  ASSERT_EQ(status.texts.size(), 1u);
}

TEST_F(FullPageLinks, TheSixthFloatingPageIsRefusedUntilOneCloses) {
  {
    LoggedIn noRight("01000000");
    EXPECT_FALSE(view.IsCommandEnabled(CCorvantiViewFullpage::kCmdCopyToFloat));
  }
  // Compared with the rights above only the last flag is added, so that flag is what enables the
  // copy.
  LoggedIn in("01000001");
  RecordingPrompts::Current().messages.clear();
  std::vector<CFloatFullpageWnd*> windows;
  for (int i = 0; i < 5; ++i) {
    CFloatFullpageWnd* window = view.OnCopyToFloatWindow();
    ASSERT_NE(window, nullptr);
    windows.push_back(window);
  }
  EXPECT_EQ(CFloatFullpageWnd::GetLiveCount(), 5);
  // Each hosts a copy of the page that hears the connection itself.
  CCorvantiViewFullpage* copy = windows[0]->GetHostedView();
  ASSERT_NE(copy, nullptr);
  EXPECT_TRUE(copy->IsInFloatWnd());
  ASSERT_EQ(copy->Page().gadgets[0].size(), view.Page().gadgets[0].size());
  EXPECT_EQ(copy->Page().gadgets[0][0]->GetProperty("Label"), Gadget(0).GetProperty("Label"));
  EXPECT_EQ(windows[0]->GetTitle(), QStringLiteral("FullPage:"));
  // Resizing the window resizes the page.
  windows[0]->resize(640, 410);
  EXPECT_EQ(copy->size(), QSize(640, 410));

  // The sixth copy is asked for through the command. It is handled, but it opens no window and
  // gives one message.
  ASSERT_TRUE(view.OnCommand(CCorvantiViewFullpage::kCmdCopyToFloat));
  EXPECT_EQ(CFloatFullpageWnd::GetLiveCount(), 5);
  ASSERT_EQ(RecordingPrompts::Current().messages.size(), 1u);
  EXPECT_EQ(RecordingPrompts::Current().messages[0].text, QStringLiteral("Float windows reach the maximum limit of 5"));

  windows[4]->close();
  // A closed window is deleted later through a posted event. Sending these events here carries out
  // the deletion, without which the live count would still include the window.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(CFloatFullpageWnd::GetLiveCount(), 4);
  CFloatFullpageWnd* again = view.OnCopyToFloatWindow();
  ASSERT_NE(again, nullptr);
  // The old pointer refers to a deleted window, so it has to be replaced before the loop closes
  // all of them.
  windows[4] = again;
  for (CFloatFullpageWnd* window : windows) window->close();
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(CFloatFullpageWnd::GetLiveCount(), 0);
}

TEST(FullPageLinksDialogs, TheIntervalDialogKeepsRefusedTextsOpen) {
  const char* refused[] = {"", "0", "-5", "abc", "2.5"};
  for (const char* text : refused) {
    // A new dialog for each text, so every one starts from 60 and a refused text must leave that
    // value unchanged.
    COutputTextDlg dialog(60);
    // Shown first, because a dialog that was never shown is not visible and could not prove that
    // it stayed open.
    dialog.show();
    dialog.TimeEdit()->setText(QString::fromLatin1(text));
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible()) << text;
    EXPECT_EQ(dialog.GetSeconds(), 60) << text;
  }
  COutputTextDlg dialog(60);
  dialog.show();
  dialog.TimeEdit()->setText(QStringLiteral("5"));
  dialog.accept();
  EXPECT_FALSE(dialog.isVisible());
  EXPECT_EQ(dialog.GetSeconds(), 5);
}

}  // namespace CV_TEST_NS
