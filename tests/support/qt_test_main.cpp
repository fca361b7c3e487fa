// main() of every widget test executable: a QApplication on the offscreen
// platform (also when the tests are only listed), a prompt recorder in
// place of the message boxes, so that no test can block on a dialog, and a
// temporary program folder for the whole run.
#include <gtest/gtest.h>

#include <QtCore/QtGlobal>
#include <QtWidgets/QApplication>

#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

QtMessageHandler g_defaultHandler = nullptr;

// The offscreen platform's notes on what it cannot do say nothing about the
// tests; everything else Qt says is passed on.
void QuietOffscreenNotes(QtMsgType type, const QMessageLogContext& context, const QString& message) {
  if (message.contains(QLatin1String("does not support propagateSizeHints")) ||
      message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
    return;
  if (g_defaultHandler) g_defaultHandler(type, context, message);
}

}  // namespace CV_TEST_NS

int main(int argc, char** argv) {
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  CV_TEST_NS::g_defaultHandler = qInstallMessageHandler(CV_TEST_NS::QuietOffscreenNotes);
  QApplication app(argc, argv);
  testsupport::RecordingPrompts prompts;
  SetPromptService(&prompts);
  testsupport::RecordingPrompts::SetCurrent(&prompts);
  ::testing::InitGoogleTest(&argc, argv);
  // Whatever a test saves goes to a folder of the run's own, never to the
  // user's settings.
  ::testing::AddGlobalTestEnvironment(new testsupport::TempHomeEnvironment("cvui"));
  const int result = RUN_ALL_TESTS();
  SetPromptService(nullptr);
  return result;
}
