// The connect question: its message from the string table in the interface
// language, and each way of answering it.
#include "settings/ui/connect_prompt_dialog.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <functional>
#include <string>
#include <vector>

#include "settings_ui_fixture.h"

namespace CV_TEST_NS {

using settingsui::PageTest;

// The dialog takes only this number and looks the text up itself, so a text has to be registered
// under it before SetMessage or Ask is called.
constexpr int kConnectMessage = 10278;

void RegisterConnectMessage() {
  // The Chinese texts are raw bytes in their legacy encodings, while the tests compare Message()
  // with UTF-8, so a match also covers the conversion. Static storage keeps the table valid after
  // this function returns.
  static const CResString kTexts[] = {
      {kConnectMessage, "The network is not connected. Do you want to connect?",
       "\xBA\xF4\xB5\xB8\xB3s\xBDu\xA9|\xA5\xBC\xAB\xD8\xA5\xDF. \xACO\xA7_\xB7Q\xAB\xD8\xA5\xDF\xB3s\xBDu?",
       "\xCD\xF8\xC2\xE7\xC1\xAC\xCF\xDF\xC9\xD0\xCE\xB4\xBD\xA8\xC1\xA2. "
       "\xCA\xC7\xB7\xF1\xCF\xEB\xBD\xA8\xC1\xA2\xC1\xAC\xCF\xDF?"},
  };
  RegisterStrings(kTexts);
}

class ConnectPromptTest : public PageTest {
 protected:
  void SetUp() override {
    PageTest::SetUp();
    RegisterConnectMessage();
  }
  void TearDown() override {
    // The runner is set on the class, so it would outlast the test that installed it. The one in
    // AskSaysWhetherToConnect captures locals by reference and must not be called once they are
    // gone.
    CConnectPromptDialog::SetRunner(nullptr);
    PageTest::TearDown();
  }
};

TEST_F(ConnectPromptTest, ShowsTheMessageInTheInterfaceLanguage) {
  CConnectPromptDialog dialog;
  EXPECT_TRUE(dialog.Message().isEmpty()) << "empty until set";
  EXPECT_EQ(dialog.windowTitle().toStdString(), "Connection");
  dialog.SetMessage(kConnectMessage);
  EXPECT_EQ(dialog.Message().toStdString(), "The network is not connected. Do you want to connect?");
  EXPECT_EQ(dialog.YesButton()->text().toStdString(), "&Yes");
  EXPECT_EQ(dialog.NoButton()->text().toStdString(), "&No");
  EXPECT_TRUE(dialog.YesButton()->isDefault());
  testsupport::GrabToPng(dialog, "settings_connect_prompt");

  // SetMessage is called again after each switch, and the same id then gives the text of the
  // language in force: 2 is Traditional Chinese, 3 Simplified.
  SetUiLanguage(2);
  dialog.SetMessage(kConnectMessage);
  EXPECT_EQ(dialog.Message().toStdString(), "網絡連線尚未建立. 是否想建立連線?");
  SetUiLanguage(3);
  dialog.SetMessage(kConnectMessage);
  EXPECT_EQ(dialog.Message().toStdString(), "网络连线尚未建立. 是否想建立连线?");
  testsupport::GrabToPng(dialog, "settings_connect_prompt_simplified");
}

TEST_F(ConnectPromptTest, EachAnswer) {
  struct Case {
    const char* name;
    std::function<void(CConnectPromptDialog&)> answer;
    int result;
  };
  const std::vector<Case> cases = {
      {"Yes", [](CConnectPromptDialog& d) { d.YesButton()->click(); }, CConnectPromptDialog::kIdOk},
      {"No", [](CConnectPromptDialog& d) { d.NoButton()->click(); }, CConnectPromptDialog::kIdCancel},
      {"Escape",
       [](CConnectPromptDialog& d) {
         // The key event goes straight to the dialog, so the case does not depend on which window
         // or button has the focus.
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
         QApplication::sendEvent(&d, &press);
       },
       CConnectPromptDialog::kIdCancel},
      {"Enter",
       [](CConnectPromptDialog& d) {
         // Return is expected to end the dialog as Yes does, which fits Yes being the default
         // button.
         QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
         QApplication::sendEvent(&d, &press);
       },
       CConnectPromptDialog::kIdOk},
      {"close", [](CConnectPromptDialog& d) { d.close(); }, CConnectPromptDialog::kIdCancel},
  };
  for (const Case& c : cases) {
    CConnectPromptDialog dialog;
    dialog.SetMessage(kConnectMessage);
    // Answered from inside the modal loop, as a user would; a second timer
    // ends a loop the answer failed to end.
    QTimer::singleShot(0, &dialog, [&dialog, &c] { c.answer(dialog); });
    // The dialog is the timer's context object, so destroying it at the end of the pass drops a
    // timer still pending. The five second guard of one case therefore cannot fire into the next.
    QTimer::singleShot(5000, &dialog, [&dialog] { dialog.done(-1); });
    EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
  }
}

TEST_F(ConnectPromptTest, AskSaysWhetherToConnect) {
  std::vector<std::string> asked;
  int answer = CConnectPromptDialog::kIdOk;
  // The runner answers in place of the modal loop. It captures answer by reference, so the
  // assignments below change the next reply without installing a new runner.
  CConnectPromptDialog::SetRunner([&](CConnectPromptDialog& d) {
    asked.push_back(d.Message().toStdString());
    return answer;
  });
  EXPECT_TRUE(CConnectPromptDialog::Ask(nullptr, kConnectMessage));
  answer = CConnectPromptDialog::kIdCancel;
  EXPECT_FALSE(CConnectPromptDialog::Ask(nullptr, kConnectMessage));
  answer = 0;  // any other end of the dialog is not a Yes
  EXPECT_FALSE(CConnectPromptDialog::Ask(nullptr, kConnectMessage));
  // Three calls to Ask must have reached the runner once each, and the ASSERT stops the test
  // before asked[0] is read from an empty list.
  ASSERT_EQ(asked.size(), 3u);
  EXPECT_EQ(asked[0], "The network is not connected. Do you want to connect?");
}

}  // namespace CV_TEST_NS
