// The "Mail Picture..." command: file question, picture, PNG, mail question.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QImage>
#include <QtGui/QPainter>
#include <QtWidgets/QWidget>

#include "platform/files.h"
#include "platform/strings.h"
#include "shell/ui/picture/mail_screenshot.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// A page that paints a known colour, so the picture shows it.
class PaintedView : public QWidget {
 public:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), QColor(10, 120, 200)); }
};

// Holds a command object whose view, tab name, starter and prompts all belong to the test, so a
// run needs no user and starts no mail program. gtest builds a new fixture for each test, but the
// prompts are shared between them, which is why SetUp empties them by hand.
class MailPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    prompts.messages.clear();
    prompts.questions.clear();
    prompts.fileQuestions.clear();
    prompts.fileAnswer.clear();
    prompts.answerYes = false;
    view.resize(320, 200);
    view.show();
    mail.SetDelay(0);
    mail.SetMailHandler(QStringLiteral("/usr/bin/xdg-email"));
    // Records the command line instead of running it; returning true makes the start count as a
    // success.
    mail.SetStarter([this](const QString& program, const QStringList& arguments) {
      started.push_back(program);
      startedArguments = arguments;
      return true;
    });
    // `done` is set from this signal alone, so a test can tell a finished command from one that
    // has merely returned.
    QObject::connect(&mail, &CMailScreenshot::pictureDone, [this](const QString&, bool saved, bool mailed) {
      done = true;
      wasSaved = saved;
      wasMailed = mailed;
    });
  }
  // The prompts outlive the fixture, so a Yes left behind here would answer the next user's
  // questions.
  void TearDown() override { prompts.answerYes = false; }

  // Runs the event loop until the picture step has finished.
  bool WaitDone() {
    // False after 5000 ms without the signal, so a picture that never comes fails the test instead
    // of hanging it.
    return testsupport::RunEventsUntil([this] { return done; }, 5000);
  }

  testsupport::TempHome home{"cvmailpic"};
  testsupport::RecordingPrompts& prompts = testsupport::RecordingPrompts::Current();
  QWidget frame;
  PaintedView view;
  // Kept apart from `view` so that a test can take the active view away while the widget itself
  // lives on.
  QWidget* active = &view;
  std::string tab = "Quotes";
  // The test's view and tab name.
  struct Source : IMailPictureSource {
    explicit Source(MailPictureTest& test) : t(test) {}
    QWidget* ActiveView() override { return t.active; }
    std::string TabName() override { return t.tab; }
    MailPictureTest& t;
  };
  // Source stores just the reference, so it can be built while the members declared below are not
  // there yet. What it hands out, `active` and `tab`, is declared above and so already set.
  CMailScreenshot mail{&frame, std::make_unique<Source>(*this)};
  std::vector<QString> started;
  QStringList startedArguments;
  bool done = false, wasSaved = false, wasMailed = false;
};

TEST_F(MailPictureTest, WithoutAViewNothingIsAsked) {
  active = nullptr;
  mail.OnMailScreenshotCommand();
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Can NOT get view!"));
  EXPECT_TRUE(prompts.fileQuestions.empty());
}

TEST_F(MailPictureTest, TheTabNamesTheFileAndCancellingTakesNoPicture) {
  // `fileAnswer` is still empty from SetUp, which stands for a cancelled file question.
  mail.OnMailScreenshotCommand();
  ASSERT_EQ(prompts.fileQuestions.size(), 1u);
  const CFileQuestion& question = prompts.fileQuestions[0];
  EXPECT_EQ(question.kind, CFileQuestion::kSave);
  EXPECT_EQ(question.fileName, QStringLiteral("Quotes.PNG"));
  EXPECT_EQ(question.defaultSuffix, QStringLiteral("PNG"));
  EXPECT_EQ(question.folder.toStdString(), GetProgramFolder().string());
  // No signal is expected, so there is nothing to wait for; twenty rounds give a picture started
  // by mistake the chance to show up in `done`.
  for (int i = 0; i < 20; ++i) QCoreApplication::processEvents();
  EXPECT_FALSE(done);
}

TEST_F(MailPictureTest, NoKeepsTheSavedPictureAndSendsNothing) {
  const QString path = QString::fromStdString((home.Path() / "Quotes.PNG").string());
  prompts.fileAnswer = {path};
  mail.OnMailScreenshotCommand();
  ASSERT_TRUE(WaitDone());
  EXPECT_TRUE(wasSaved);
  EXPECT_FALSE(wasMailed);
  EXPECT_TRUE(started.empty());
  ASSERT_EQ(prompts.questions.size(), 1u);
  QImage picture(path);
  ASSERT_FALSE(picture.isNull());
  // The stamp lies within the page's own 320 by 200 and adds no rows to the picture.
  EXPECT_EQ(picture.size(), QSize(320, 200));
  // The page's colour above the stamp, the stamp's white at its start.
  EXPECT_EQ(picture.pixelColor(300, 10), QColor(10, 120, 200));
  // Rows run from 0 to 199, so this is the last row but one, at the left edge.
  EXPECT_EQ(picture.pixelColor(1, 198), QColor(Qt::white));
  testsupport::GrabToPng(view, "picture_mail_view");
}

TEST_F(MailPictureTest, YesHandsTheFileToTheMailProgram) {
  const QString path = QString::fromStdString((home.Path() / "shot.PNG").string());
  prompts.fileAnswer = {path};
  prompts.answerYes = true;
  mail.OnMailScreenshotCommand();
  ASSERT_TRUE(WaitDone());
  EXPECT_TRUE(wasMailed);
  ASSERT_EQ(started.size(), 1u);
  EXPECT_EQ(started[0], QStringLiteral("/usr/bin/xdg-email"));
  // The path is one list entry of its own, so a blank in it would need no quoting.
  EXPECT_EQ(startedArguments, (QStringList{QStringLiteral("--attach"), path}));
}

TEST_F(MailPictureTest, AMissingMailProgramOrAFailedSaveIsReported) {
  prompts.answerYes = true;
  mail.SetMailHandler(QString());
  // Called directly, past the file question. The signal has come by the time it returns, hence no
  // WaitDone.
  mail.OnMailScreenshot(QString::fromStdString((home.Path() / "a.PNG").string()), QStringLiteral("a.PNG"));
  ASSERT_TRUE(done);
  EXPECT_TRUE(wasSaved);
  EXPECT_FALSE(wasMailed);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("xdg-email")));

  // A file that could not be written is not offered as an attachment.
  done = false;
  // Emptied so that the counts below belong to the second call; `started` stays as it is, and its
  // check covers both calls.
  prompts.messages.clear();
  prompts.questions.clear();
  // The folder "no" was never made, so the save fails.
  mail.OnMailScreenshot(QString::fromStdString((home.Path() / "no" / "b.PNG").string()), QStringLiteral("b.PNG"));
  ASSERT_TRUE(done);
  EXPECT_FALSE(wasSaved);
  EXPECT_TRUE(prompts.questions.empty());
  EXPECT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(started.empty());
}

}  // namespace CV_TEST_NS
