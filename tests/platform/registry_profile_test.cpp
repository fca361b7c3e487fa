/*
 * Checks two kinds of settings kept in text files: a typed registry and INI profiles. The tests
 * put exact bytes into a temporary home, let the code read or change them, and compare the values
 * or the bytes that result. A registry store works in memory between Load and Save, so a second
 * store on the same path shows what really reached the disk. The profile functions hold no object:
 * they take the path with each call, and a write must be visible to the next read.
 */
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/profile.h"
#include "platform/registry.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using testsupport::Put;
using testsupport::Slurp;
using testsupport::TempHome;

// Load renames a damaged file to a name with ".bad-" in it. The folder is listed in no fixed order
// and without its subfolders, so callers go by the count or by a single entry.
std::vector<fs::path> AsideFiles(const fs::path& dir) {
  std::vector<fs::path> out;
  for (auto& e : fs::directory_iterator(dir))
    if (e.path().filename().string().find(".bad-") != std::string::npos) out.push_back(e.path());
  return out;
}

// D is a decimal DWORD, S a text with %XX escapes, B bytes in hex. The name ends at the first "=",
// so ConnList keeps the others in its value, and -480 is stored as 4294967296 - 480 = 4294966816.
// Section and value names match in any case, and "[]" is the section with the empty name.
TEST(Registry, ReadsAHandWrittenFile) {
  TempHome home;
  const fs::path file = home.Path() / "settings.reg";
  Put(file,
      "CORVANTI-REGISTRY 1\r\n"
      "# comment\r\n"
      "[General]\r\n"
      "D Port=3\r\n"
      "D GMT=4294966816\r\n"      // -480 as a DWORD
      "S ConnList=a==b==%20\r\n"  // trailing blank kept through its escape
      "S Modem Init=AT&F%0D%25\r\n"
      "S Name=\xa4\xa4\xa4\xe5\r\n"
      "[Chart\\SpreadFormula]\r\n"
      "B Blob=00ff10\r\n"
      "[]\r\n"
      "S Root=1\r\n");
  CRegistryStore store(file);
  ASSERT_EQ(store.Load(), CRegistryStore::LoadResult::kOk) << store.GetLastMessage();
  EXPECT_EQ(store.GetDword("general", "PORT"), 3u);
  EXPECT_EQ(static_cast<int32_t>(*store.GetDword("General", "GMT")), -480);
  EXPECT_EQ(store.GetString("General", "ConnList"), "a==b== ");
  EXPECT_EQ(store.GetString("General", "modem init"), "AT&F\r%");
  EXPECT_EQ(store.GetString("General", "Name"), "\xa4\xa4\xa4\xe5");
  // The length is given because the first byte is zero, where a plain literal would end.
  EXPECT_EQ(store.GetBinary("chart\\spreadformula", "blob"), std::string("\x00\xff\x10", 3));
  EXPECT_EQ(store.GetString("", "Root"), "1");
  // Typed: a value of another type reads as missing.
  EXPECT_FALSE(store.GetDword("General", "ConnList"));
  EXPECT_FALSE(store.GetString("General", "Port"));
  EXPECT_EQ(store.GetDword("General", "Missing", 42), 42u);
  EXPECT_EQ(store.GetSubsectionNames("Chart"), std::vector<std::string>{"SpreadFormula"});
}

// LoadText returns the number of lines it could not read, 1 here for the type X, or -1 when the
// header line is missing.
TEST(Registry, TextFormWithoutAFile) {
  TempHome home;
  const fs::path file = home.Path() / "settings.reg";
  CRegistryStore store(file);
  // One line it cannot read; what it can is kept, and no file is touched.
  EXPECT_EQ(store.LoadText("CORVANTI-REGISTRY 1\n[General]\nD Count=7\nX Odd=1\nS Name=a%20b\n"), 1);
  EXPECT_EQ(store.GetDword("general", "count"), 7u);
  EXPECT_EQ(store.GetString("General", "Name"), "a b");
  EXPECT_FALSE(fs::exists(file));
  // What SaveText gives is what Save writes.
  ASSERT_TRUE(store.Save());
  EXPECT_EQ(Slurp(file), store.SaveText());
  // Not a settings text: the store is left empty.
  EXPECT_EQ(store.LoadText("[General]\nD Count=7\n"), -1);
  // The values of the earlier, good text are gone as well: a failed LoadText does not fall back to
  // them.
  EXPECT_TRUE(store.GetSectionNames().empty());
}

TEST(Registry, RoundTripKeepsBytesAndSpelling) {
  TempHome home;
  const fs::path file = home.Path() / "settings.reg";
  // 22 bytes that need escaping or care in a line-based file: blanks at both ends, "=", "%", a
  // line end, control bytes and brackets.
  const std::string awkward = std::string(" lead=and%trail\n\x01\x7f[x] ", 22);
  {
    CRegistryStore store(file);
    EXPECT_EQ(store.Load(), CRegistryStore::LoadResult::kMissing);
    store.SetDword("General", "Auto Connect", 1);
    store.SetString("General", "Text", awkward);
    store.SetString("General", "Empty", "");
    store.SetBinary("Bin", "Data", std::string("\0\1\2", 3));
    // The new value replaces the old one although its type differs, DWORD then string. The name
    // keeps its first spelling, "Auto Connect", as the list of names below shows.
    store.SetString("General", "auto connect", "replaced");  // same name, other case
    // One byte over the limit: the value is refused, not cut, and nothing is stored under that
    // name.
    EXPECT_FALSE(store.SetString("General", "Huge", std::string(CRegistryStore::kMaxValueBytes + 1, 'x')));
    ASSERT_TRUE(store.Save());
  }
  CRegistryStore again(file);
  ASSERT_EQ(again.Load(), CRegistryStore::LoadResult::kOk) << again.GetLastMessage();
  EXPECT_EQ(again.GetString("GENERAL", "auto CONNECT"), "replaced");
  EXPECT_EQ(again.GetValueNames("General"), (std::vector<std::string>{"Auto Connect", "Empty", "Text"}));
  EXPECT_EQ(again.GetString("General", "Text"), awkward);
  EXPECT_EQ(again.GetString("General", "Empty"), "");
  EXPECT_EQ(again.GetBinary("bin", "data"), std::string("\0\1\2", 3));
  EXPECT_FALSE(again.HasValue("General", "Huge"));
  // Owner-only file.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
}

TEST(Registry, DeleteSectionsAndValues) {
  TempHome home;
  CRegistryStore store(home.Path() / "s.reg");
  store.SetString("Chart", "A", "1");
  store.SetString("Chart\\SpreadFormula", "F1", "x");
  store.SetString("Chart\\SpreadFormula\\Deep", "F2", "y");
  store.SetString("Charts", "B", "2");
  // Only direct children are listed, so "Deep", one level further down, is not among them.
  EXPECT_EQ(store.GetSubsectionNames("chart"), std::vector<std::string>{"SpreadFormula"});
  EXPECT_TRUE(store.DeleteValue("chart", "a"));
  EXPECT_FALSE(store.DeleteValue("chart", "a"));
  // Takes the subsections at every depth with it. "Charts" shares the first letters but has no
  // backslash after "Chart", so it is not below it.
  EXPECT_TRUE(store.DeleteSection("Chart"));
  EXPECT_FALSE(store.HasSection("Chart\\SpreadFormula\\Deep"));
  EXPECT_EQ(store.GetString("Charts", "B"), "2");  // a sibling with a longer name stays
}

TEST(Registry, DamagedFileIsMovedAsideAndGoodValuesKept) {
  TempHome home;
  const fs::path file = home.Path() / "settings.reg";
  const std::string damaged =
      "CORVANTI-REGISTRY 1\n"
      "[General]\n"
      "D Port=7\n"
      "D Speed=12x\n"  // not a number
      "Q What=1\n"     // unknown type
      "S Bad=%4\n"     // cut escape
      "S Good=yes\n";
  Put(file, damaged);
  CRegistryStore store(file);
  // kCorrupt does not mean an empty store: the three bad lines are left out and the others can be
  // used. The file has already been renamed by then, so nothing is at the path until Save writes a
  // new one.
  EXPECT_EQ(store.Load(), CRegistryStore::LoadResult::kCorrupt);
  EXPECT_FALSE(store.GetLastMessage().empty());
  EXPECT_EQ(store.GetDword("General", "Port"), 7u);
  EXPECT_EQ(store.GetString("General", "Good"), "yes");
  EXPECT_FALSE(store.HasValue("General", "Speed"));
  auto aside = AsideFiles(home.Path());
  ASSERT_EQ(aside.size(), 1u);
  EXPECT_EQ(Slurp(aside[0]), damaged);  // the damaged file is kept whole
  EXPECT_FALSE(fs::exists(file));
  ASSERT_TRUE(store.Save());
  CRegistryStore again(file);
  EXPECT_EQ(again.Load(), CRegistryStore::LoadResult::kOk);
}

TEST(Registry, ForeignFileGivesDefaults) {
  TempHome home;
  const fs::path file = home.Path() / "settings.reg";
  Put(file, std::string("\x89PNG\r\n\x1a\n\0\0garbage", 18));
  CRegistryStore store(file);
  EXPECT_EQ(store.Load(), CRegistryStore::LoadResult::kCorrupt);
  // Without the header line no part is taken as settings, unlike the damaged file above; the file
  // is still moved aside.
  EXPECT_TRUE(store.GetSectionNames().empty());
  EXPECT_EQ(AsideFiles(home.Path()).size(), 1u);
}

TEST(Registry, UnreadableFileIsNeverOverwritten) {
  TempHome home;
  const fs::path file = home.Path() / "settings.reg";
  fs::create_directory(file);  // something in the way that cannot be read as a file
  CRegistryStore store(file);
  // Unlike a corrupt file, what cannot be read is not moved aside. Save then fails with a message
  // too, and the value set in between stays in memory only.
  EXPECT_EQ(store.Load(), CRegistryStore::LoadResult::kUnreadable);
  store.SetDword("General", "Port", 1);
  std::string err;
  EXPECT_FALSE(store.Save(&err));
  EXPECT_FALSE(err.empty());
  EXPECT_TRUE(fs::is_directory(file));
}

TEST(Registry, ProgramStoreFollowsTheSettingsFolder) {
  TempHome home;
  // The program's store outlives a single test, so it has to be reloaded to take up this home's
  // path and drop what an earlier one left.
  ReloadRegistry();
  CRegistryStore& reg = GetRegistry();
  EXPECT_EQ(reg.GetPath(), home.Path() / "settings.reg");
  reg.SetDword("General", "Port", 9);
  ASSERT_TRUE(reg.Save());
  ReloadRegistry();
  // A reference got before a reload stays valid, so callers may keep it.
  EXPECT_EQ(&GetRegistry(), &reg);  // the same object, reloaded
  EXPECT_EQ(GetRegistry().GetDword("General", "Port"), 9u);
}

// ---------------------------------------------------------------- profiles

const char* kIni =
    "; connection profiles\r\n"
    "[TCP/IP Dial-up WinSock]\r\n"
    "  PortType = WinSock  \r\n"
    "NetworkEnable=True\r\n"
    "Quoted=\"  spaced  \"\r\n"
    "Number=42\r\n"
    "Negative=-7\r\n"
    "HexNumber=0x1F\r\n"
    "Junk=abc\r\n"
    "Trailing=12abc\r\n"
    "\r\n"
    "[ Standard Modem ]\r\n"
    "Init=AT&F\r\n"
    "NoEquals line\r\n"
    "init=second (not seen)\r\n";

TEST(Profile, ReadsLikeThePlatform) {
  TempHome home;
  Put(home.Path() / "kvrprof.ini", kIni);
  const fs::path f = "kvrprof.ini";  // relative: inside the program folder
  EXPECT_EQ(GetPrivateProfileString("tcp/ip dial-up winsock", "PORTTYPE", "x", f), "WinSock");
  // The outer quotes are taken off and the blanks inside them kept; unquoted values such as
  // PortType lose the blanks at both ends.
  EXPECT_EQ(GetPrivateProfileString("TCP/IP Dial-up WinSock", "Quoted", "", f), "  spaced  ");
  // The section holds both "Init" and "init"; names match in any case and the first one wins.
  EXPECT_EQ(GetPrivateProfileString("Standard Modem", "init", "", f), "AT&F");
  // A default loses its trailing blanks but keeps its leading ones.
  EXPECT_EQ(GetPrivateProfileString("Standard Modem", "Missing", "  def  ", f), "  def");
  EXPECT_EQ(GetPrivateProfileString("No Section", "Init", "d", f), "d");
  EXPECT_EQ(GetPrivateProfileString("TCP/IP Dial-up WinSock", "; connection profiles", "d", f), "d");
  // The default 5 is given only for a missing key. A value that is no number reads as 0, "12abc"
  // stops after its digits at 12, and 0x1F is read as hex, 31.
  struct IntCase {
    const char* key;
    int value;
  } ints[] = {{"Number", 42}, {"Negative", -7}, {"HexNumber", 31}, {"Junk", 0}, {"Trailing", 12}, {"None", 5}};
  for (const auto& c : ints) EXPECT_EQ(GetPrivateProfileInt("TCP/IP Dial-up WinSock", c.key, 5, f), c.value) << c.key;
  EXPECT_EQ(GetPrivateProfileSectionNames(f), (std::vector<std::string>{"TCP/IP Dial-up WinSock", "Standard Modem"}));
  // Both spellings are listed, though a lookup finds just the first; the line without "=" is no
  // key.
  EXPECT_EQ(GetPrivateProfileKeyNames("Standard Modem", f), (std::vector<std::string>{"Init", "init"}));
  EXPECT_EQ(GetPrivateProfileString("x", "y", "missing file", "none.ini"), "missing file");
}

TEST(Profile, AStrayCarriageReturnIsABlank) {
  // An LF file with one line ended by CR CR LF: the value reads the same
  // before and after a write of another key (which rewrites the line ends).
  TempHome home;
  const fs::path path = home.Path() / "mixed.ini";
  Put(path, "[a]\nx=1\nlast=v\r\r\n");
  // One CR belongs to the line end; the other is left on the value and trimmed like a blank.
  EXPECT_EQ(GetPrivateProfileString("a", "last", "", path), "v");
  ASSERT_TRUE(WritePrivateProfileString("a", "y", "2", path));
  EXPECT_EQ(GetPrivateProfileString("a", "last", "", path), "v");
  EXPECT_EQ(GetPrivateProfileString("a", "y", "", path), "2");
}

TEST(Profile, WritesKeepTheRestOfTheFile) {
  TempHome home;
  const fs::path path = home.Path() / "kvrprof.ini";
  Put(path, kIni);
  ASSERT_TRUE(WritePrivateProfileString("tcp/ip dial-up winsock", "number", "43", path));
  // A new key goes after the section's last line with text, before the blank line that sets off
  // the next section.
  ASSERT_TRUE(WritePrivateProfileString("TCP/IP Dial-up WinSock", "NewKey", "v", path));
  ASSERT_TRUE(WritePrivateProfileString("New Section", "K", "line\r\nbreak", path));
  std::string expected = kIni;
  // The key keeps the spelling of the file, "Number", although the write named it "number"; only
  // the value changes.
  expected.replace(expected.find("Number=42"), 9, "Number=43");
  expected.replace(expected.find("Trailing=12abc\r\n") + 16, 0, "NewKey=v\r\n");
  // The CR and the LF each become a blank, hence two; written as they are they would start a new
  // line in the file. The new section is set off by an empty line.
  expected += "\r\n[New Section]\r\nK=line  break\r\n";
  EXPECT_EQ(Slurp(path), expected);

  ASSERT_TRUE(DeletePrivateProfileKey("New Section", "k", path));
  ASSERT_TRUE(DeletePrivateProfileSection("standard modem", path));
  EXPECT_EQ(GetPrivateProfileString("Standard Modem", "Init", "gone", path), "gone");
  EXPECT_EQ(GetPrivateProfileString("TCP/IP Dial-up WinSock", "NewKey", "", path), "v");
  // Names that could not be found again are refused.
  EXPECT_FALSE(WritePrivateProfileString("S", "a=b", "v", path));
  EXPECT_FALSE(WritePrivateProfileString("S]", "a", "v", path));
  EXPECT_FALSE(WritePrivateProfileString("", "a", "v", path));
}

TEST(Profile, LfFilesStayLfAndNewFilesAreCrlf) {
  TempHome home;
  const fs::path lf = home.Path() / "lf.ini";
  Put(lf, "[A]\nx=1\n");
  ASSERT_TRUE(WritePrivateProfileString("A", "y", "2", lf));
  // The added line takes the line end the file already uses.
  EXPECT_EQ(Slurp(lf), "[A]\nx=1\ny=2\n");
  const fs::path fresh = home.Path() / "new.ini";
  ASSERT_TRUE(WritePrivateProfileString("S", "k", "v", fresh));
  EXPECT_EQ(Slurp(fresh), "[S]\r\nk=v\r\n");
  const fs::path noEol = home.Path() / "noeol.ini";
  Put(noEol, "[A]\r\nx=1");
  ASSERT_TRUE(WritePrivateProfileString("A", "x", "2", noEol));
  // A last line without a line end is replaced without adding one.
  EXPECT_EQ(Slurp(noEol), "[A]\r\nx=2");
}
}  // namespace CV_TEST_NS
