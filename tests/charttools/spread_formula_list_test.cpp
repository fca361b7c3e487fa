// The named spread formulas in the settings file: a hand-written file with
// both record forms, the save that replaces the text values at once, and
// a save that cannot write.
#include "charttools/spread_formula_list.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/registry.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Written by hand in the settings file's form: a plain entry, an older
// "name<RS>formula" entry under another value name, a DWORD that is no
// formula, and an entry of another section.
const char* const kFile =
    "CORVANTI-REGISTRY 1\n"
    "[Chart]\n"
    "S Other=1\n"
    "[Chart\\SpreadFormula]\n"
    "S Pair=('00005'-'00700')*2\n"
    "S 0=Old Spread%1E'HSI'-'HSIZ5'\n"
    "D Count=7\n";

TEST(SpreadFormulaList, ReadsBothFormsAndSavesEveryTextInOneWrite) {
  testsupport::TempHome home("cvspreadlist");
  const fs::path file = fs::path(home.Path()) / "settings.reg";
  std::ofstream(file, std::ios::binary) << kFile;
  CRegistryStore store(file);
  ASSERT_EQ(store.Load(), CRegistryStore::LoadResult::kOk);

  std::vector<CNamedSpreadFormula> rows = CSpreadFormulaList::Load(store);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], (CNamedSpreadFormula{"Old Spread", "'HSI'-'HSIZ5'"}));
  EXPECT_EQ(rows[1], (CNamedSpreadFormula{"Pair", "('00005'-'00700')*2"}));

  // Names compare without regard to case: the later row wins. Rows
  // without a name or formula, or with a formula over 1,023 bytes, go.
  rows.push_back({"  pair ", " 'A'*3 "});
  rows.push_back({"", "'B'"});
  rows.push_back({"Empty", "  "});
  rows.push_back({"Long", "'A'+" + std::string(1020, '1')});
  std::string error;
  ASSERT_TRUE(CSpreadFormulaList::Save(store, rows, error)) << error;

  CRegistryStore again(file);
  ASSERT_EQ(again.Load(), CRegistryStore::LoadResult::kOk);
  EXPECT_EQ(CSpreadFormulaList::Load(again),
            (std::vector<CNamedSpreadFormula>{{"Old Spread", "'HSI'-'HSIZ5'"}, {"Pair", "'A'*3"}}));
  // The older entry is stored under its own name now; other values stay.
  const std::string text = ReadFile(file);
  EXPECT_NE(text.find("S Old Spread='HSI'-'HSIZ5'\n"), std::string::npos) << text;
  EXPECT_EQ(text.find("%1E"), std::string::npos) << text;
  EXPECT_NE(text.find("D Count=7\n"), std::string::npos) << text;
  EXPECT_NE(text.find("S Other=1\n"), std::string::npos) << text;
  EXPECT_EQ(CSpreadFormulaList::Find(rows, "OLD SPREAD"), 0);
  EXPECT_EQ(CSpreadFormulaList::Find(rows, "none"), -1);
}

TEST(SpreadFormulaList, AFailedSaveReportsAndLeavesTheOldFile) {
  testsupport::TempHome home("cvspreadlist");
  const fs::path folder = fs::path(home.Path()) / "settings";
  fs::create_directories(folder);
  std::ofstream(folder / "settings.reg", std::ios::binary) << kFile;
  CRegistryStore store(folder / "settings.reg");
  ASSERT_EQ(store.Load(), CRegistryStore::LoadResult::kOk);
  // The folder is moved away and a plain file takes its name: no save can
  // write there, whoever runs the test.
  const fs::path kept = fs::path(home.Path()) / "kept";
  fs::rename(folder, kept);
  std::ofstream(folder, std::ios::binary) << "not a folder";
  std::string error;
  EXPECT_FALSE(CSpreadFormulaList::Save(store, {{"New", "'A'"}}, error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadFile(kept / "settings.reg"), kFile);
}

}  // namespace CV_TEST_NS
