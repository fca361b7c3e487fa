// The child frame's services a user reaches from the bars and the panes'
// menus: Print Screen, the splitters' colours and the file dialogs'
// folders.
#include <gtest/gtest.h>

#include <QtGui/QAction>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>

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

}  // namespace CV_TEST_NS
