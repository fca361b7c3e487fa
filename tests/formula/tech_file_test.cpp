// The library file and technique files against byte fixtures written by
// hand from the record layout.
#include <filesystem>
#include <fstream>

#include "formula/tech_file.h"
#include "formula/tech_library.h"
#include "formula_test_support.h"
#include "platform/files.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

using formulatest::Hex;
using formulatest::Scramble;

// T1: formula "A:CLOSE;", description "d", no password, main chart, one
// parameter N (1, 200, 10), group "G". 42 bytes follow the length.
const char* const kRecordT1 =
    "2A 00"
    "54 31 11"
    "41 3A 43 4C 4F 53 45 3B 11"
    "64 11"
    "11"
    "30 11"
    "31 11"
    "4E 20 31 2E 30 30 20 32 30 30 2E 30 30 20 31 30 2E 30 30 20 11"
    "47 11";
// T2: formula "B:OPEN;", password "ab" (scrambled "KH"), secondary chart,
// no parameters: the group (empty) follows the count directly.
const char* const kRecordT2 =
    "14 00"
    "54 32 11"
    "42 3A 4F 50 45 4E 3B 11"
    "11"
    "4B 48 11"
    "31 11"
    "30 11"
    "11";

// The in-memory twin of kRecordT1, compared with it in both directions, so a change to one needs
// the same change in the other. The three numbers of the parameter are minimum, maximum and
// default.
std::unique_ptr<CTechnique> T1() {
  auto t = std::make_unique<CTechnique>("T1", "A:CLOSE;", "d", "G");
  t->m_nPlacement = 0;
  t->m_params.push_back({"N", "", 1.0, 200.0, 10.0});
  return t;
}
// The in-memory twin of kRecordT2. The password is held here in clear; the scrambled form appears
// in the record bytes.
std::unique_ptr<CTechnique> T2() {
  auto t = std::make_unique<CTechnique>("T2", "B:OPEN;", "", "");
  t->m_strPassword = "ab";
  t->m_nPlacement = 1;
  return t;
}

// Compares two records field by field. The second text of a parameter is left out, as the record
// bytes have no place for it. The count is asserted first because the loop indexes both lists.
void ExpectSame(const CTechnique& a, const CTechnique& b) {
  EXPECT_EQ(a.m_strName, b.m_strName);
  EXPECT_EQ(a.m_strFormula, b.m_strFormula);
  EXPECT_EQ(a.m_strDescription, b.m_strDescription);
  EXPECT_EQ(a.m_strPassword, b.m_strPassword);
  EXPECT_EQ(a.m_strGroup, b.m_strGroup);
  EXPECT_EQ(a.m_nPlacement, b.m_nPlacement);
  ASSERT_EQ(a.m_params.size(), b.m_params.size());
  for (size_t k = 0; k < a.m_params.size(); ++k) {
    EXPECT_EQ(a.m_params[k].m_strName, b.m_params[k].m_strName);
    EXPECT_DOUBLE_EQ(a.m_params[k].m_dMin, b.m_params[k].m_dMin);
    EXPECT_DOUBLE_EQ(a.m_params[k].m_dMax, b.m_params[k].m_dMax);
    EXPECT_DOUBLE_EQ(a.m_params[k].m_dDefault, b.m_params[k].m_dDefault);
  }
}

// Binary mode keeps line-end translation away from the bytes. A file that cannot be opened reads
// as an empty string.
std::string ReadAll(const std::filesystem::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}
// Replaces whatever the file held. The stream closes on return, so the library can load the bytes
// right after the call.
void WriteAll(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream out(p, std::ios::binary);
  out << bytes;
}

// Finds the files that loading has moved aside, by the start of their names. The directory order
// is unspecified, so an index into the result is meaningful while there is one such file.
std::vector<std::filesystem::path> AsideFiles(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> out;
  for (const auto& e : std::filesystem::directory_iterator(folder))
    if (e.path().filename().string().rfind("technique.dat.bad-", 0) == 0) out.push_back(e.path());
  return out;
}

TEST(TechFileTest, WriterProducesTheHandWrittenRecords) {
  const auto t1 = T1();
  const auto t2 = T2();
  std::string bytes;
  // An empty library still has a head: 59 00 followed by a two-byte count of 0. The error text is
  // optional, hence the null.
  ASSERT_TRUE(BuildLibraryFile({}, bytes, nullptr));
  EXPECT_EQ(bytes, Hex("59 00 00 00"));
  ASSERT_TRUE(BuildLibraryFile({t1.get(), t2.get()}, bytes, nullptr));
  // Numbers are stored low byte first, so the count of two records is 02 00.
  EXPECT_EQ(bytes, Hex(std::string("59 00 02 00") + kRecordT1 + kRecordT2));
  // The true flag shows as the 01 after 59 00. The file password stands in the built bytes
  // unscrambled, 70 77 for "pw", closed by the separator 11 and followed by the record count.
  ASSERT_TRUE(BuildTechniqueFile({t1.get()}, true, "pw", bytes, nullptr));
  EXPECT_EQ(bytes, Hex(std::string("59 00 01 00 00 00 70 77 11 01 00") + kRecordT1));
  // Without a password the flag is 00, but the separator that closes the empty password is still
  // written.
  ASSERT_TRUE(BuildTechniqueFile({t2.get()}, false, "", bytes, nullptr));
  EXPECT_EQ(bytes, Hex(std::string("59 00 00 00 00 00 11 01 00") + kRecordT2));
}

TEST(TechFileTest, ReaderTakesPlainAndScrambledFiles) {
  const std::string plain = Hex(std::string("59 00 02 00") + kRecordT1 + kRecordT2);
  // The reader has to tell the two forms apart by itself; the caller passes no hint about which
  // one it has.
  for (const std::string& bytes : {plain, Scramble(plain)}) {
    std::vector<std::unique_ptr<CTechnique>> read;
    ASSERT_EQ(ParseLibraryFile(bytes, read), ETechRead::kOk);
    ASSERT_EQ(read.size(), 2u);
    ExpectSame(*read[0], *T1());
    ExpectSame(*read[1], *T2());
  }
}

TEST(TechFileTest, TechniqueFilePasswordGoesToTheCheck) {
  const std::string protectedFile = Scramble(Hex(std::string("59 00 01 00 00 00 70 77 11 01 00") + kRecordT1));
  std::string asked;
  std::vector<std::unique_ptr<CTechnique>> read;
  // The reader hands over the password found in the file and lets the callback decide. A refusal
  // must leave the list without records.
  EXPECT_EQ(ParseTechniqueFile(
                protectedFile,
                [&](const std::string& pw) {
                  asked = pw;
                  return false;
                },
                read),
            ETechRead::kRefused);
  EXPECT_EQ(asked, "pw");
  EXPECT_TRUE(read.empty());
  // Having no callback counts as a refusal for a protected file, not as consent.
  EXPECT_EQ(ParseTechniqueFile(protectedFile, nullptr, read), ETechRead::kRefused);
  EXPECT_EQ(ParseTechniqueFile(
                protectedFile, [](const std::string& pw) { return pw == "pw"; }, read),
            ETechRead::kOk);
  ASSERT_EQ(read.size(), 1u);
  ExpectSame(*read[0], *T1());

  // An open file never asks.
  read.clear();
  bool called = false;
  EXPECT_EQ(ParseTechniqueFile(
                Hex(std::string("59 00 00 00 00 00 11 01 00") + kRecordT2),
                [&](const std::string&) { return called = true; }, read),
            ETechRead::kOk);
  EXPECT_FALSE(called);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->m_strPassword, "ab");
}

TEST(TechFileTest, DamagedAndForeignBytesAreReportedAndKeepWhatWasRead) {
  // 70 bytes: a head of 4, then 2 + 42 for T1 and 2 + 20 for T2. The cuts below are measured
  // against this.
  const std::string plain = Hex(std::string("59 00 02 00") + kRecordT1 + kRecordT2);
  // Each row gives damaged input, the expected verdict and how many records must survive. Cutting
  // 5 bytes leaves T2 with 15 of its 20, and cutting at 49 leaves one byte of its length; T1 is
  // kept in both. Bytes whose start is not recognised are foreign, while a bare 59 00 is
  // recognised and so counts as damaged.
  struct Case {
    const char* what;
    std::string bytes;
    ETechRead want;
    size_t records;
  } cases[] = {
      {"cut inside the second record", plain.substr(0, plain.size() - 5), ETechRead::kDamaged, 1},
      {"cut inside a length", plain.substr(0, 4 + 44 + 1), ETechRead::kDamaged, 1},
      {"no count", Hex("59 00"), ETechRead::kDamaged, 0},
      {"empty", "", ETechRead::kForeign, 0},
      {"another key",
       [&] {
         std::string b = plain;
         for (size_t n = 0; n < b.size(); ++n) b[n] = static_cast<char>(b[n] ^ "Zz9Kq2w!"[n % 8]);
         return b;
       }(),
       ETechRead::kForeign, 0},
      {"count above the records", Hex(std::string("59 00 05 00") + kRecordT1), ETechRead::kDamaged, 1},
      {"length past the end", Hex("59 00 01 00 FF FF 54 31 11"), ETechRead::kDamaged, 0},
  };
  for (const Case& c : cases) {
    std::vector<std::unique_ptr<CTechnique>> read;
    EXPECT_EQ(ParseLibraryFile(c.bytes, read), c.want) << c.what;
    EXPECT_EQ(read.size(), c.records) << c.what;
  }
  // Fields missing at the end of a record are empty, numbers 0.
  std::vector<std::unique_ptr<CTechnique>> read;
  // The length of 5 covers "T3", a separator and "A;". The record ends without a closing
  // separator, and the formula simply stops there.
  ASSERT_EQ(ParseLibraryFile(Hex("59 00 01 00 05 00 54 33 11 41 3B"), read), ETechRead::kOk);
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0]->m_strName, "T3");
  EXPECT_EQ(read[0]->m_strFormula, "A;");
  EXPECT_EQ(read[0]->m_nPlacement, 0);
  EXPECT_TRUE(read[0]->m_params.empty());
}

TEST(TechFileTest, LongTextsTheOldAreasCouldNotHoldRoundTrip) {
  // Formula, description and password add up to about 4800 bytes, well inside what the two-byte
  // record length can express.
  auto t = std::make_unique<CTechnique>("LONG", std::string(3000, 'X') + ";", std::string(1500, 'd'), "Group");
  t->m_nPlacement = 1;
  t->m_strPassword = std::string(300, 'p');
  // Parameter numbers are written with two decimals, as in "1.00 200.00 10.00", so these values
  // are chosen to survive that exactly.
  t->m_params.push_back({"AVERYLONGPARAMETERNAME_25", "", -12345678.25, 98765432.5, 0.5});
  // The default 3 lies above the maximum 2 and must come back unchanged: neither writing nor
  // reading forces it into the range.
  t->m_params.push_back({"M", "", 1, 2, 3});
  // A second record behind the long one shows that the reader finds the right place to go on.
  auto other = T2();
  std::string bytes;
  ASSERT_TRUE(BuildLibraryFile({t.get(), other.get()}, bytes, nullptr));
  std::vector<std::unique_ptr<CTechnique>> read;
  ASSERT_EQ(ParseLibraryFile(Scramble(bytes), read), ETechRead::kOk);
  ASSERT_EQ(read.size(), 2u);
  ExpectSame(*read[0], *t);
  ExpectSame(*read[1], *other);
}

TEST(TechFileTest, WriterRefusesRecordsThatWouldNotReadBack) {
  // Each row spoils one field of an otherwise valid T1, so a refusal can be traced to that field.
  // Separators and NULs would break the splitting into fields, a blank would break the
  // blank-separated parameter text, and 70000 bytes do not fit a two-byte length.
  struct Case {
    const char* what;
    std::function<void(CTechnique&)> spoil;
  } cases[] = {
      {"separator in the formula", [](CTechnique& t) { t.m_strFormula = "A:1;\x11"; }},
      {"NUL in the description", [](CTechnique& t) { t.m_strDescription = std::string("a\0b", 3); }},
      {"separator in the group", [](CTechnique& t) { t.m_strGroup = "\x11"; }},
      {"password character that scrambles to NUL", [](CTechnique& t) { t.m_strPassword = "a*"; }},
      {"password character that scrambles to the separator", [](CTechnique& t) { t.m_strPassword = ";"; }},
      {"blank in a parameter name", [](CTechnique& t) { t.m_params[0].m_strName = "A B"; }},
      {"empty parameter name", [](CTechnique& t) { t.m_params[0].m_strName.clear(); }},
      {"parameter not a number", [](CTechnique& t) { t.m_params[0].m_dDefault = NAN; }},
      {"record over 65535 bytes", [](CTechnique& t) { t.m_strFormula.assign(70000, 'A'); }},
  };
  for (const Case& c : cases) {
    auto t = T1();
    c.spoil(*t);
    std::string bytes, error;
    EXPECT_FALSE(BuildLibraryFile({t.get()}, bytes, &error)) << c.what;
    // The message must name the record, since one bad record blocks the whole file.
    EXPECT_NE(error.find("T1"), std::string::npos) << c.what << ": " << error;
  }
}

TEST(TechFileTest, LibraryLoadsSavesAndMovesDamagedFilesAside) {
  testsupport::TempHome home("cvformula");
  const std::filesystem::path dir = home.Path();
  const std::filesystem::path file = dir / "technique.dat";

  // No file: built-ins only; the save writes the empty library scrambled.
  CTechLibrary lib;
  // The folder is passed with its trailing slash, and the library adds the file name.
  lib.Initialize(dir.string() + "/");
  EXPECT_EQ(lib.GetFunctionCount(), 43u);
  EXPECT_EQ(lib.GetTechniqueCount(), 0u);
  ASSERT_TRUE(lib.Save());
  EXPECT_EQ(ReadAll(file), Scramble(Hex("59 00 00 00")));

  // A plain file with a repeated name: the first record stays; the next
  // save writes it scrambled.
  const std::string t1Again = std::string(kRecordT1).replace(std::string(kRecordT1).find("64 11"), 5, "65 11");
  // The third record is T1 again with 65 in place of 64, so its description is "e". Finding "d"
  // after loading proves that the first record won.
  WriteAll(file, Hex(std::string("59 00 03 00") + kRecordT1 + kRecordT2 + t1Again));
  lib.Initialize(dir.string() + "/");
  ASSERT_EQ(lib.GetTechniqueCount(), 2u);
  EXPECT_EQ(lib.FindTechnique("t1")->m_strDescription, "d");
  ASSERT_TRUE(lib.Save());
  EXPECT_EQ(ReadAll(file), Scramble(Hex(std::string("59 00 02 00") + kRecordT1 + kRecordT2)));
  EXPECT_TRUE(AsideFiles(dir).empty());
  // Saving goes through a temporary file, and none may be left behind once it has succeeded.
  for (const auto& e : std::filesystem::directory_iterator(dir))
    EXPECT_FALSE(IsAtomicWriteLeftover(e.path().filename().string())) << e.path();

  // Truncated: the records before the damage stay, the file is moved aside
  // untouched, and a save then writes a new file beside it.
  const std::string damaged = Scramble(Hex(std::string("59 00 02 00") + kRecordT1 + kRecordT2)).substr(0, 60);
  WriteAll(file, damaged);
  lib.Initialize(dir.string() + "/");
  EXPECT_EQ(lib.GetTechniqueCount(), 1u);
  ASSERT_EQ(AsideFiles(dir).size(), 1u);
  EXPECT_EQ(ReadAll(AsideFiles(dir)[0]), damaged);
  // The damaged file has to be gone from its old place, or the next save would overwrite the bytes
  // that could still be rescued.
  EXPECT_FALSE(std::filesystem::exists(file));
  ASSERT_TRUE(lib.Save());
  EXPECT_EQ(ReadAll(AsideFiles(dir)[0]), damaged);

  // Foreign bytes: nothing read, moved aside.
  WriteAll(file, "not a library at all");
  lib.Initialize(dir.string() + "/");
  EXPECT_EQ(lib.GetTechniqueCount(), 0u);
  // The second file set aside needs a name of its own; reusing the first would destroy the earlier
  // one.
  EXPECT_EQ(AsideFiles(dir).size(), 2u);
}

TEST(TechFileTest, FailedSaveKeepsTheOldFile) {
  testsupport::TempHome home("cvformula");
  const std::filesystem::path file = home.Path() / "technique.dat";
  CTechLibrary lib;
  lib.Initialize(home.Path().string() + "/");
  std::unique_ptr<CTechnique> t = T1();
  // On success the library takes the record over, so t must not be used after this.
  ASSERT_TRUE(lib.AddTechnique(t));
  ASSERT_TRUE(lib.Save());
  const std::string before = ReadAll(file);
  std::unique_ptr<CTechnique> bad = T2();
  bad->m_strPassword = "x*";  // scrambles to NUL
  ASSERT_TRUE(lib.AddTechnique(bad));
  std::string error;
  // One unwritable record refuses the whole save, T1 included. The bytes compared below show that
  // the file from the first save was not touched.
  EXPECT_FALSE(lib.Save(&error));
  EXPECT_FALSE(error.empty());
  EXPECT_EQ(ReadAll(file), before);
}

TEST(TechFileTest, TechniqueFilesRoundTripThroughDisk) {
  testsupport::TempHome home("cvformula");
  const std::filesystem::path file = home.Path() / "mine.tn";
  const auto t1 = T1();
  const auto t2 = T2();
  ASSERT_TRUE(WriteTechniqueFile(file, {t1.get(), t2.get()}, true, "secret", nullptr));
  // The first two bytes are enough to show that the file on disk is scrambled, unlike the bytes
  // BuildTechniqueFile returns.
  EXPECT_EQ(ReadAll(file).substr(0, 2), Scramble(Hex("59 00")));
  std::vector<std::unique_ptr<CTechnique>> read;
  ASSERT_EQ(ReadTechniqueFile(
                file, [](const std::string& pw) { return pw == "secret"; }, read),
            ETechRead::kOk);
  ASSERT_EQ(read.size(), 2u);
  ExpectSame(*read[0], *t1);
  ExpectSame(*read[1], *t2);
  bool missing = false;
  // A missing file gives the same verdict as foreign bytes; the extra flag is what lets a caller
  // tell them apart.
  EXPECT_EQ(ReadTechniqueFile(home.Path() / "none.tn", nullptr, read, &missing), ETechRead::kForeign);
  EXPECT_TRUE(missing);
}
}  // namespace CV_TEST_NS
