// The child frame's services a user reaches from the bars and the panes'
// menus: Print Screen, the splitters' colours and the file dialogs'
// folders.
#include <gtest/gtest.h>

#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>
#include <QtCore/QUrl>
#include <QtGui/QAction>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

#include "pages/monitor/ui/monitor_view.h"
#include "road_fixture.h"

namespace CV_TEST_NS {

class FrameServicesRoadTest : public roadtest::ProgramTest {
 protected:
  static std::string ReadAll(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
};

TEST_F(FrameServicesRoadTest, PrintScreenPrintsTheScreenLandscapeOnOnePage) {
  ASSERT_NO_FATAL_FAILURE(Start(false));
  const std::filesystem::path pdf = home->Path() / "screen.pdf";
  PrintToPdf(pdf.string());
  QAction* printScreen = ToolBarButton(10805);
  ASSERT_NE(printScreen, nullptr);
  printScreen->trigger();
  ASSERT_TRUE(Until([&] { return std::filesystem::exists(pdf) && std::filesystem::file_size(pdf) > 0; }));
  EXPECT_TRUE(Prompts().messages.empty()) << Prompts().messages.front().text.toStdString();
  EXPECT_EQ(testsupport::PdfPageCount(pdf.string()), 1);
  const std::string bytes = ReadAll(pdf);
  // The screen's picture, on a page wider than it is high.
  EXPECT_NE(bytes.find("/Subtype /Image"), std::string::npos);
  std::smatch box;
  ASSERT_TRUE(std::regex_search(bytes, box, std::regex(R"(/MediaBox \[0 0 ([0-9.]+) ([0-9.]+)\])")));
  EXPECT_GT(std::stod(box[1]), std::stod(box[2]));
}

// The file dialogs remember folders in the toolkit's settings; the test's
// settings live in its own folder.
class DialogFoldersRoadTest : public FrameServicesRoadTest {
 protected:
  void SetUp() override {
    FrameServicesRoadTest::SetUp();
    const QString config = QString::fromStdString((home->Path() / "config").string());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
  }
  void TearDown() override {
    FrameServicesRoadTest::TearDown();
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, config);
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config);
  }
  QString Url(const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string())).toString();
  }
  // The dialogs' last folder and history: the program folder, one of its
  // folders and one elsewhere.
  void RememberFolders() {
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    settings.beginGroup(QStringLiteral("FileDialog"));
    settings.setValue(QStringLiteral("lastVisited"), Url(home->Path()));
    settings.setValue(QStringLiteral("history"), QStringList{Url(home->Path()), Url(home->Path() / "pages"),
                                                             QStringLiteral("file:///srv/elsewhere")});
  }
  static QVariant Remembered(const QString& key) {
    QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
    return settings.value(QStringLiteral("FileDialog/") + key);
  }
};

TEST_F(DialogFoldersRoadTest, TheFileDialogsForgetTheFoldersTheyRememberedInsideTheProgramFolder) {
  ASSERT_NO_FATAL_FAILURE(StartServer());
  ASSERT_NO_FATAL_FAILURE(Start(true));
  ASSERT_TRUE(WaitOnline());
  // Open View of the View bar, and Save View of a new monitor page, which
  // has no file yet; both dialogs are cancelled.
  const std::vector<std::pair<const char*, std::function<void()>>> roads = {
      {"Open View", [&] { ToolBarButton(10806)->trigger(); }},
      {"Save View",
       [&] {
         ASSERT_NE(NewMonitorFromPaneMenu(), nullptr);
         ToolBarButton(10807)->trigger();
       }},
  };
  for (const auto& [name, road] : roads) {
    SCOPED_TRACE(name);
    RememberFolders();
    const size_t asked = Prompts().fileQuestions.size();
    road();
    ASSERT_EQ(Prompts().fileQuestions.size(), asked + 1);
    EXPECT_FALSE(Remembered(QStringLiteral("lastVisited")).isValid());
    EXPECT_EQ(Remembered(QStringLiteral("history")).toStringList(),
              QStringList{QStringLiteral("file:///srv/elsewhere")});
  }
}

}  // namespace CV_TEST_NS
