// The library's look-ups, catalogue and edit protocol.
#include "formula/tech_library.h"
#include "formula_test_support.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

// Makes a minimal record with a working formula, for tests in which the name is what matters.
std::unique_ptr<CTechnique> Make(const std::string& name) {
  auto t = std::make_unique<CTechnique>(name, "A:CLOSE;", "", "");
  t->m_nPlacement = 0;
  return t;
}

TEST(TechLibraryTest, CatalogueHoldsFortyThreeReservedNames) {
  formulatest::Library l;
  EXPECT_EQ(l.lib.GetFunctionCount(), 43u);
  std::vector<std::string> names;
  l.lib.GetFunctionNames(names);
  ASSERT_EQ(names.size(), 43u);
  EXPECT_EQ(names.front(), "ABS");
  EXPECT_EQ(names.back(), "WMA");
  const CTechFunction* vol = l.lib.FindFunction("vol");
  const CTechFunction* volume = l.lib.FindFunction("VOLUME");
  ASSERT_TRUE(vol && volume);
  // The two names are separate entries that share the id 5, so code that goes by id treats them
  // alike. Look-up ignores case, as "vol" shows.
  EXPECT_NE(vol, volume);
  EXPECT_EQ(vol->m_nId, 5);
  EXPECT_EQ(volume->m_nId, 5);
  auto t = Make("MINE");
  // The record passed in is exempt from the check against itself, but that does not free a
  // built-in name for it.
  for (const std::string& n : names) EXPECT_TRUE(l.lib.IsNameTaken(n, t.get())) << n;
  const CTechFunction* input = l.lib.FindFunction("INPUT");
  ASSERT_NE(input, nullptr);
  EXPECT_EQ(input->m_nId, 0);
  EXPECT_EQ(input->GetFormula(), "INPUT(\"text\", minValue, maxValue, defValue)");
  EXPECT_EQ(input->GetHelp(false), "Input a paramter");
  EXPECT_EQ(input->GetHelp(true), "\xB0\xD1\xBC\xC6\xBF\xE9\xA4J");  // Big5
  std::set<int32_t> ids;
  for (const std::string& n : names) ids.insert(l.lib.FindFunction(n)->m_nId);
  // 43 names give 42 ids because VOL and VOLUME fall together in the set.
  EXPECT_EQ(ids.size(), 42u);
  for (int32_t absent : {19, 23, 28, 29, 30, 41, 45}) EXPECT_EQ(ids.count(absent), 0u) << absent;
}

TEST(TechLibraryTest, LookUpsAndNameChecks) {
  formulatest::Library l;
  auto cv1 = Make("CV1_MA");
  // The raw pointer is taken before the call because AddTechnique empties the unique_ptr when it
  // accepts the record.
  CTechnique* raw = cv1.get();
  ASSERT_TRUE(l.lib.AddTechnique(cv1));
  EXPECT_EQ(l.lib.FindTechnique("cv1_ma"), raw);
  // FindTechnique ignores case, but this check does not: "cv1_ma" finds the record and still
  // counts as a free name.
  EXPECT_FALSE(l.lib.IsNameTaken("cv1_ma", nullptr));
  EXPECT_TRUE(l.lib.IsNameTaken("CV1_MA", nullptr));
  EXPECT_FALSE(l.lib.IsNameTaken("CV1_MA", raw));
  auto again = Make("CV1_MA");
  EXPECT_FALSE(l.lib.AddTechnique(again));
  EXPECT_NE(again, nullptr);  // the caller keeps a record that was not taken
  auto other = Make("ALPHA");
  ASSERT_TRUE(l.lib.AddTechnique(other));
  std::vector<std::string> names;
  l.lib.GetTechniqueNames(names);
  // Names come back sorted, not in the order they were added.
  EXPECT_EQ(names, (std::vector<std::string>{"ALPHA", "CV1_MA"}));
  EXPECT_EQ(l.lib.FindTechnique("NONE"), nullptr);
  EXPECT_EQ(l.lib.FindFunction("NONE"), nullptr);
}

TEST(TechLibraryTest, RemovedRecordsLiveUntilTheCommit) {
  testsupport::TempHome home("cvformula");
  formulatest::Library l;
  // Points the library into the temporary folder, because CommitEdits writes the file.
  l.lib.SetPath((home.Path() / "technique.dat").string());
  auto a = Make("A1");
  auto b = Make("B1");
  CTechnique* pa = a.get();
  CTechnique* pb = b.get();
  ASSERT_TRUE(l.lib.AddTechnique(a));
  ASSERT_TRUE(l.lib.AddTechnique(b));

  // A record renamed in the editor keeps its old key; removing it takes
  // that entry, never the record now holding its new name.
  pa->m_strName = "B1";
  l.lib.RemoveTechnique(pa);
  EXPECT_TRUE(l.lib.IsRemoved(pa));
  EXPECT_FALSE(l.lib.IsRemoved(pb));
  EXPECT_EQ(l.lib.FindTechnique("B1"), pb);
  EXPECT_EQ(l.lib.GetTechniqueCount(), 1u);
  // Reading through pa is allowed up to CommitEdits. After it, pa and pb serve as plain addresses
  // for look-ups and must not be dereferenced.
  EXPECT_EQ(pa->m_strFormula, "A:CLOSE;");  // still alive for the studies

  auto fresh = Make("C1");
  // The replacement goes in as a raw pointer, so the test gives up its ownership first.
  CTechnique* pc = fresh.release();
  // The new record is filed under its own name and the old one's entry goes, but the old pointer
  // still leads to its successor until the commit.
  l.lib.ApplyReplacements({{pb, pc}});
  EXPECT_EQ(l.lib.GetReplacement(pb), pc);
  EXPECT_EQ(l.lib.FindTechnique("C1"), pc);
  EXPECT_EQ(l.lib.FindTechnique("B1"), nullptr);

  // Ends the edit: the notes on removed and replaced records are dropped and the library is saved.
  l.lib.CommitEdits();
  EXPECT_FALSE(l.lib.IsRemoved(pa));
  EXPECT_EQ(l.lib.GetReplacement(pb), nullptr);
  EXPECT_EQ(l.lib.GetTechniqueCount(), 1u);
  EXPECT_TRUE(std::filesystem::exists(home.Path() / "technique.dat"));
}

TEST(TechLibraryTest, ARenameFilesTheRecordUnderItsNewName) {
  formulatest::Library l;
  auto a = Make("OLD");
  auto b = Make("OTHER");
  CTechnique* pa = a.get();
  ASSERT_TRUE(l.lib.AddTechnique(a));
  ASSERT_TRUE(l.lib.AddTechnique(b));
  // Changes the record's name and its key together, unlike the direct write to m_strName in the
  // test above, which leaves the old key standing.
  ASSERT_TRUE(l.lib.RenameTechnique(pa, "NEW"));
  EXPECT_EQ(pa->GetName(), "NEW");
  EXPECT_EQ(l.lib.FindTechnique("new"), pa);
  EXPECT_EQ(l.lib.FindTechnique("OLD"), nullptr);
  std::vector<std::string> names;
  l.lib.GetTechniqueNames(names);
  EXPECT_EQ(names, (std::vector<std::string>{"NEW", "OTHER"})) << "the menu's order follows the new name";
  // Refused: a name held by another record or a built-in function, and a
  // record the library does not hold.
  EXPECT_FALSE(l.lib.RenameTechnique(pa, "OTHER"));
  EXPECT_FALSE(l.lib.RenameTechnique(pa, "CLOSE"));
  // A refused rename must leave the name as it was, not half changed.
  EXPECT_EQ(pa->GetName(), "NEW");
  auto stray = Make("STRAY");
  EXPECT_FALSE(l.lib.RenameTechnique(stray.get(), "ELSE"));
  EXPECT_EQ(l.lib.FindTechnique("ELSE"), nullptr);
}

TEST(TechLibraryTest, InitializeTechniqueUsesTheProgramFolder) {
  testsupport::TempHome home("cvformula");
  // With null the library falls back on the program folder, which the temporary home stands in
  // for. This is the shared library and not a local one, so its state outlasts the test.
  InitializeTechnique(nullptr);
  CTechLibrary& lib = GetTechLibrary();
  EXPECT_EQ(lib.GetPath(), (home.Path() / "technique.dat").string());
  EXPECT_EQ(lib.GetFunctionCount(), 43u);
  EXPECT_EQ(lib.GetTechniqueCount(), 0u);
  ASSERT_TRUE(SaveTechniqueLibrary());
  // An empty library is its four-byte head alone; scrambling does not change the size.
  EXPECT_EQ(std::filesystem::file_size(home.Path() / "technique.dat"), 4u);
  InitializeTechnique((home.Path().string() + "/").c_str());
  EXPECT_EQ(lib.GetPath(), (home.Path() / "technique.dat").string());
}
}  // namespace CV_TEST_NS
