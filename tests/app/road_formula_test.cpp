// The formula library road: the program reads the user's "technique.dat"
// from its program folder as it starts and writes it back as it ends.
#include <gtest/gtest.h>

#include <filesystem>

#include "formula/tech_file.h"
#include "formula/tech_library.h"
#include "road_fixture.h"

namespace CV_TEST_NS {

using roadtest::ProgramTest;

// One technique "MINE" (formula "X:CLOSE;", secondary chart, no
// parameters), scrambled as the program writes it.
std::string LibraryWithMine() {
  std::string plain("Y\0\x01\0", 4);
  const std::string body = std::string(
      "MINE\x11X:CLOSE;\x11\x11\x11"
      "1\x11"
      "0\x11\x11");
  plain.push_back(static_cast<char>(body.size()));
  plain.push_back('\0');
  plain += body;
  ScrambleFile(plain);
  return plain;
}

TEST_F(ProgramTest, TheFormulaLibraryIsReadAtStartAndWrittenAtExit) {
  const std::filesystem::path file = home->Path() / "technique.dat";
  testsupport::Put(file, LibraryWithMine());
  ASSERT_NO_FATAL_FAILURE(Start(false));
  CTechLibrary& lib = GetTechLibrary();
  EXPECT_EQ(lib.GetPath(), file.string());
  EXPECT_EQ(lib.GetFunctionCount(), 43u);
  const CTechnique* mine = lib.FindTechnique("mine");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(mine->m_strFormula, "X:CLOSE;");
  EXPECT_EQ(mine->m_nPlacement, 1);

  auto added = std::make_unique<CTechnique>("ADDED", "Y:OPEN;", "", "");
  added->m_nPlacement = 0;
  ASSERT_TRUE(lib.AddTechnique(added));
  Close();

  std::vector<std::unique_ptr<CTechnique>> read;
  ASSERT_EQ(ParseLibraryFile(testsupport::Slurp(file), read), ETechRead::kOk);
  ASSERT_EQ(read.size(), 2u);
  EXPECT_EQ(read[0]->m_strName, "ADDED");
  EXPECT_EQ(read[1]->m_strName, "MINE");
}

}  // namespace CV_TEST_NS
