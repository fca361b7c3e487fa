// The workspace file's tags and CRC trailer, its dated backups, and the
// loader's way through damaged files and backups.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/archive.h"
#include "shell/doc/workspace_backups.h"
#include "shell/doc/workspace_format.h"
#include "shell/doc/workspace_loader.h"
#include "support/hex.h"
#include "support/temp_home.h"
#include "support/zlib_trailer.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using testsupport::Hex;
using testsupport::Le32;
using testsupport::Put;
using testsupport::Slurp;

// Checks the workspace file from its bytes up to a whole load. A current file is this 16-byte tag,
// a body and a little-endian CRC-32 over both; files without the tag carry no CRC. The tests begin
// with the tag and CRC helpers, go on to the dated backups kept beside the file, and end with
// CWorkspaceLoader, which joins them: it checks the trailer, has the target read the body, and on
// damage moves the file aside and steps back through the backups. FakeTarget stands at the
// receiving end and records the loader's calls, so tests can compare both the calls and the files
// left on disk.
const std::string kTagBytes = Hex("7E 99 E6 64 15 75 25 4D A2 9C 03 50 83 09 D0 31");

// A tagged file around `body`, its trailer from zlib itself.
std::string Tagged(const std::string& body) { return testsupport::WithZlibTrailer(kTagBytes + body); }

// Gives each test its own directory object, since the framework builds a new fixture per test. P()
// turns a bare name into a full path there.
class FilesTest : public ::testing::Test {
 protected:
  testsupport::TempHome home{"cvdoc"};
  fs::path Dir() const { return home.Path(); }
  std::string P(const std::string& name) const { return (home.Path() / name).string(); }
};

TEST(WorkspaceFormat, TagsAreTheFileBytes) {
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(workspace::kWorkspaceTag.bytes.data()), 16), kTagBytes);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(workspace::kFrameTag.bytes.data()), 16),
            Hex("81 CF 95 9A 52 1A 5D 47 A9 94 09 7F 77 DD 17 EF"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(workspace::kCurrencyTag.bytes.data()), 16),
            Hex("63 AA 28 B6 37 93 69 41 B7 24 D5 00 20 E0 C6 1E"));
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(workspace::kWarrantTag.bytes.data()), 16),
            Hex("68 E9 94 84 A8 BE 2D 4C A9 27 68 1A 85 E6 44 9D"));
}

TEST(WorkspaceFormat, CrcIsZlibsAndTheTrailerIsLittleEndian) {
  // The standard check value of this CRC.
  EXPECT_EQ(workspace::Crc32("123456789"), 0xCBF43926u);
  // The CRC 0xCBF43926 is appended lowest byte first.
  EXPECT_EQ(workspace::AppendTrailer("123456789"), "123456789" + Hex("26 39 F4 CB"));

  const std::string good = Tagged(Hex("01 02 03 04"));
  workspace::TrailerCheck check = workspace::CheckTrailer(good);
  EXPECT_TRUE(check.tagged);
  EXPECT_TRUE(check.crcChecked);
  EXPECT_TRUE(check.crcMatches);

  std::string bad = good;
  // The tag fills bytes 0 to 15, so this flips a bit in the second body byte. The file still
  // counts as tagged and only its CRC fails.
  bad[17] = static_cast<char>(bad[17] ^ 0x40);
  check = workspace::CheckTrailer(bad);
  EXPECT_TRUE(check.crcChecked);
  EXPECT_FALSE(check.crcMatches);

  // An older file without the leading tag has no trailer to check.
  check = workspace::CheckTrailer(Hex("64 DA 34 FC 02 00 00 00 AA BB CC DD"));
  EXPECT_FALSE(check.tagged);
  EXPECT_FALSE(check.crcChecked);
}

// The last argument is the number of bytes at the end to leave out, which is how a file's own
// trailer is kept out of its CRC.
TEST_F(FilesTest, FileCrc32ResultsAndErrors) {
  Put(P("nine"), "123456789");
  Put(P("nine_trailer"), "123456789XYZW");
  uint32_t crc = 0;
  EXPECT_EQ(FileCrc32(P("nine"), crc, 0), 0);
  EXPECT_EQ(crc, 0xCBF43926u);
  // Cleared so that the second check cannot pass on the value left by the first.
  crc = 0;
  EXPECT_EQ(FileCrc32(P("nine_trailer"), crc, 4), 0);
  EXPECT_EQ(crc, 0xCBF43926u);

  struct Case {
    std::string name;
    uint64_t leaveOut;
    int result;
  } cases[] = {
      {"", 0, 1006},
      {P("missing"), 0, ENOENT},
      {P("nine"), 9, 24},
      {P("nine"), 100, 24},
  };
  for (const Case& c : cases) {
    crc = 7;
    EXPECT_EQ(FileCrc32(c.name, crc, c.leaveOut), c.result) << c.name << " " << c.leaveOut;
    EXPECT_EQ(crc, 7u) << "a failure leaves the result alone";
  }
}

// A caller can probe for an optional section this way: on a mismatch the archive stands where it
// was, on a match it stands just behind the tag.
TEST(WorkspaceFormat, SectionTagPushesBackWhatItRead) {
  const std::string other = Hex("00 11 22 33 44 55 66 77 88 99 AA BB CC DD EE FF");
  CArchive ar(other + kTagBytes + Hex("05 00 00 00"));
  EXPECT_FALSE(ReadSectionTag(ar, workspace::kWorkspaceTag));
  EXPECT_EQ(ar.GetPosition(), 0u);
  EXPECT_EQ(ar.ReadBytes(16), other);
  EXPECT_TRUE(ReadSectionTag(ar, workspace::kWorkspaceTag));
  EXPECT_EQ(ar.ReadInt(), 5);
  // At the end of the data fewer than 16 bytes count as no match.
  CArchive shortData(Hex("7E 99 E6 64"));
  EXPECT_FALSE(ReadSectionTag(shortData, workspace::kWorkspaceTag));
  // The four bytes that were there are still unread, so a short tail is left to the next reader.
  EXPECT_EQ(shortData.GetRemaining(), 4u);
}

// A backup is a non-empty stem, "_backup_", a real calendar date in eight digits and ".wsp", with
// letter case ignored. The date must exist, so 29 February passes for 2024 and fails for 2023.
TEST(WorkspaceBackups, BackupNames) {
  struct Case {
    const char* name;
    bool backup;
  } cases[] = {
      {"/w/corvanti_backup_20240101.wsp", true},
      {"/w/corvanti_BACKUP_20240101.WSP", true},
      {"x_backup_20240229.wsp", true},   // leap day
      {"x_backup_20230229.wsp", false},  // no such day
      {"x_backup_20241301.wsp", false},
      {"x_backup_20240100.wsp", false},
      {"x_backup_00000101.wsp", false},
      {"x_backup_2024x101.wsp", false},
      {"_backup_20240101.wsp", false},  // nothing before the suffix
      {"x_backup_20240101.tab", false},
      {"corvanti.wsp", false},
      {".wsp", false},
  };
  for (const Case& c : cases) EXPECT_EQ(workspace::IsBackupName(c.name), c.backup) << c.name;

  // The suffix replaces the extension, and the result ends in lower-case ".wsp" whatever the case
  // of the input.
  EXPECT_EQ(workspace::BackupName("/w/Corvanti.WSP", {2024, 1, 2}), "/w/Corvanti_backup_20240102.wsp");
  EXPECT_EQ(workspace::BackupOwner("/w/Corvanti_backup_20240102.wsp"), "/w/Corvanti.wsp");
}

TEST_F(FilesTest, BackupKeepsTheTenNewestAndOnlyBackups) {
  const std::string ws = P("corvanti.wsp");
  Put(ws, "current");
  // Twelve old backups and today's make 13. Ten are kept, so the three oldest, days 1 to 3, are
  // pruned.
  for (int day = 1; day <= 12; ++day) Put(workspace::BackupName(ws, {2024, 1, day}), "day" + std::to_string(day));
  // Files that look alike but are not this workspace's backups stay.
  Put(P("corvanti_backup_notadate.wsp"), "x");
  Put(P("other_backup_20240101.wsp"), "x");

  // The flags are, in order: replace a backup that already exists for this date, and an active
  // frame is present.
  const workspace::BackupResult result = workspace::BackupWorkspace(ws, true, true, {2024, 2, 1});
  EXPECT_EQ(result.kind, workspace::BackupResult::kBackedUp);
  EXPECT_EQ(Slurp(P("corvanti_backup_20240201.wsp")), "current");
  const std::vector<std::string> left = workspace::ListBackups(ws);
  ASSERT_EQ(left.size(), 10u);
  // The list runs from oldest to newest by the date in the name.
  EXPECT_EQ(left.front(), P("corvanti_backup_20240104.wsp"));
  EXPECT_EQ(left.back(), P("corvanti_backup_20240201.wsp"));
  EXPECT_EQ(result.pruned,
            (std::vector<std::string>{P("corvanti_backup_20240101.wsp"), P("corvanti_backup_20240102.wsp"),
                                      P("corvanti_backup_20240103.wsp")}));
  EXPECT_TRUE(fs::exists(P("corvanti_backup_notadate.wsp")));
  EXPECT_TRUE(fs::exists(P("other_backup_20240101.wsp")));
}

TEST_F(FilesTest, TodaysBackupIsReplacedOnlyWhenAsked) {
  const std::string ws = P("a.wsp");
  Put(ws, "first");
  workspace::BackupWorkspace(ws, false, false, {2024, 5, 6});
  Put(ws, "second");
  // With the replace flag off, the first backup of a day stands, even though the workspace has
  // changed since.
  workspace::BackupWorkspace(ws, false, false, {2024, 5, 6});
  EXPECT_EQ(Slurp(P("a_backup_20240506.wsp")), "first");
  workspace::BackupWorkspace(ws, true, false, {2024, 5, 6});
  EXPECT_EQ(Slurp(P("a_backup_20240506.wsp")), "second");
  // Not a workspace name: nothing happens.
  Put(P("b.tab"), "tab");
  EXPECT_EQ(workspace::BackupWorkspace(P("b.tab"), true, true, {2024, 5, 6}).kind, workspace::BackupResult::kNone);
}

// When the file given is itself a backup, its content is copied over the workspace it belongs to,
// and the result names that workspace in `owner`.
TEST_F(FilesTest, ALoadedBackupTakesItsWorkspacesPlace) {
  const std::string ws = P("corvanti.wsp");
  const std::string backup = P("corvanti_backup_20240101.wsp");
  Put(ws, "today");
  Put(backup, "new year");
  // Without an active frame there is nobody to take the name: nothing happens.
  EXPECT_EQ(workspace::BackupWorkspace(backup, true, false, {2024, 2, 1}).kind, workspace::BackupResult::kNone);
  EXPECT_EQ(Slurp(ws), "today");
  const workspace::BackupResult result = workspace::BackupWorkspace(backup, true, true, {2024, 2, 1});
  EXPECT_EQ(result.kind, workspace::BackupResult::kRestoredOwner);
  EXPECT_EQ(result.owner, ws);
  EXPECT_EQ(Slurp(ws), "new year");
  // The backup must not get a dated backup of its own, whose name would carry the suffix twice.
  EXPECT_FALSE(fs::exists(workspace::BackupName(backup, {2024, 2, 1})));
}

TEST_F(FilesTest, RestoreStepsOneBackupFurtherBackEachTime) {
  const std::string ws = P("w.wsp");
  // Written out of date order, so the sequence expected below can only come from the dates in the
  // names. Each file holds the last digit of its day.
  Put(P("w_backup_20240101.wsp"), "1");
  Put(P("w_backup_20240103.wsp"), "3");
  Put(P("w_backup_20240102.wsp"), "2");
  // Carries the position between calls: empty starts at the newest backup, and each success stores
  // the suffix of the one just restored. The next call looks for something older than that.
  std::string last;
  for (const char* expected : {"3", "2", "1"}) {
    ASSERT_TRUE(workspace::RestoreWorkspaceBackup(ws, last));
    EXPECT_EQ(Slurp(ws), expected);
    EXPECT_EQ(last, std::string("_backup_2024010") + expected + ".wsp");
  }
  // Nothing is older than day 1, so the call fails and leaves `last` as it was.
  EXPECT_FALSE(workspace::RestoreWorkspaceBackup(ws, last));
  EXPECT_EQ(last, "_backup_20240101.wsp");
  std::string none;
  EXPECT_FALSE(workspace::RestoreWorkspaceBackup(P("nobackups.wsp"), none));
}

TEST_F(FilesTest, DamagedFilesGoAsideUnderFreeNames) {
  Put(P("w.wsp"), "one");
  EXPECT_EQ(workspace::RenameDamaged(P("w.wsp")), P("w.wsp.damaged"));
  Put(P("w.wsp"), "two");
  // The first free name is taken, so an earlier damaged file is never overwritten. The numbering
  // starts at 2.
  EXPECT_EQ(workspace::RenameDamaged(P("w.wsp")), P("w.wsp.2.damaged"));
  EXPECT_EQ(Slurp(P("w.wsp.damaged")), "one");
  EXPECT_EQ(Slurp(P("w.wsp.2.damaged")), "two");
  // The previous call moved w.wsp away, so there is nothing to rename and no name comes back.
  EXPECT_FALSE(workspace::RenameDamaged(P("w.wsp")).has_value());
}

// ---- the loader

// A document whose body is one 32-bit marker: 0xBAD fails the read,
// 0xC1A55 names a missing view class, 0xE0 reports embedded items.
class FakeTarget : public CWorkspaceLoadTarget {
 public:
  bool NewDocument() override {
    ++documents;
    return true;
  }
  CWorkspaceReadOutcome ReadWorkspace(CArchive& ar) override {
    const uint32_t marker = ar.ReadDword();
    if (marker == 0xBAD) throw CArchiveException(CArchiveException::kBadCount, "bad");
    // Recorded after the throw, so `markers` lists the bodies that were read, including the partly
    // readable ones, but not a failed read.
    markers.push_back(marker);
    CWorkspaceReadOutcome outcome;
    if (marker == 0xC1A55) {
      outcome.kind = CWorkspaceReadOutcome::kMissingViewClass;
      outcome.detail = "CCorvantiViewChart";
    } else if (marker == 0xE0) {
      outcome.kind = CWorkspaceReadOutcome::kEmbeddedItems;
    }
    return outcome;
  }
  void SetWorkspacePath(const std::string& path) override { workspacePath = path; }
  void ProtectFile(const std::string& path) override { protectedPath = path; }
  void DiscardDocument() override { ++discarded; }
  bool HasActiveFrame() const override { return true; }
  void ShowMessage(const std::string& text) override { messages.push_back(text); }
  void NotifyLoaded(bool ok) override { loads.push_back(ok); }

  int documents = 0;
  int discarded = 0;
  std::vector<uint32_t> markers;
  std::vector<bool> loads;
  std::vector<std::string> messages;
  std::string workspacePath;
  std::string protectedPath;
};

// `target` is declared before `loader` because members are built in order and the loader is built
// on the target. The fixed date makes the name of today's backup predictable: it ends in 20240601.
class LoaderTest : public FilesTest {
 protected:
  FakeTarget target;
  CWorkspaceLoader loader{target, home.Path()};
  void SetUp() override { loader.SetToday({2024, 6, 1}); }
  bool AnyMessageHas(const std::string& text) const {
    for (const std::string& m : target.messages)
      if (m.find(text) != std::string::npos) return true;
    return false;
  }
};

TEST_F(LoaderTest, AGoodFileLoadsAndGetsTodaysBackup) {
  Put(P("corvanti.wsp"), Tagged(Le32(7)));
  // A bare name is looked up in the directory given to the loader; the path passed to the target
  // is the full one.
  EXPECT_TRUE(loader.LoadWorkspace("corvanti.wsp"));
  EXPECT_EQ(target.markers, std::vector<uint32_t>{7});
  EXPECT_EQ(target.workspacePath, P("corvanti.wsp"));
  EXPECT_EQ(target.loads, std::vector<bool>{true});
  EXPECT_TRUE(target.messages.empty());
  EXPECT_EQ(Slurp(P("corvanti_backup_20240601.wsp")), Tagged(Le32(7)));
}

TEST_F(LoaderTest, AnOlderUntaggedFileIsReadWithoutACheck) {
  // No tag, so the last four bytes are data, not a trailer.
  Put(P("old.wsp"), Le32(9) + "tail");
  EXPECT_TRUE(loader.LoadWorkspace(P("old.wsp")));
  EXPECT_EQ(target.markers, std::vector<uint32_t>{9});
}

TEST_F(LoaderTest, ADamagedFileIsPutAsideAndTheNewestGoodBackupLoaded) {
  std::string damaged = Tagged(Le32(1));
  // Byte 17 lies in the marker behind the tag, so the file is still recognised as tagged and fails
  // on its CRC.
  damaged[17] = static_cast<char>(damaged[17] ^ 1);
  Put(P("corvanti.wsp"), damaged);
  Put(P("corvanti_backup_20240101.wsp"), Tagged(Le32(101)));
  std::string damagedBackup = Tagged(Le32(102));
  damagedBackup[18] = static_cast<char>(damagedBackup[18] ^ 1);
  Put(P("corvanti_backup_20240102.wsp"), damagedBackup);

  EXPECT_TRUE(loader.LoadWorkspace("corvanti.wsp"));
  // The user's file is kept aside, untouched; the newest backup was damaged
  // too, so the load stepped back one more day.
  EXPECT_EQ(Slurp(P("corvanti.wsp.damaged")), damaged);
  // Only the file the user asked for is put aside. The damaged backup that was tried on the way
  // does not get a name of its own.
  EXPECT_FALSE(fs::exists(P("corvanti.wsp.2.damaged")));
  EXPECT_EQ(Slurp(P("corvanti.wsp")), Tagged(Le32(101)));
  // Neither damaged body reached ReadWorkspace; the CRC check comes first.
  EXPECT_EQ(target.markers, std::vector<uint32_t>{101});
  EXPECT_EQ(loader.GetReport().restoredFrom, "_backup_20240101.wsp");
  EXPECT_TRUE(AnyMessageHas("corvanti.wsp.damaged"));
  // Loading a restored backup writes no new backup over the good ones.
  EXPECT_FALSE(fs::exists(P("corvanti_backup_20240601.wsp")));
  // Both backups are still there, the damaged one of 2 January included.
  EXPECT_EQ(workspace::ListBackups(P("corvanti.wsp")).size(), 2u);
}

// Here the CRC is right and the body itself fails to read, which shows only after NewDocument has
// run. That document has to be discarded before the backup gets a new one: two documents, one
// discard, and a failed load reported before the good one.
TEST_F(LoaderTest, AFailedReadClosesTheHalfBuiltFrameBeforeTheBackup) {
  Put(P("w.wsp"), Tagged(Le32(0xBAD)));
  Put(P("w_backup_20240101.wsp"), Tagged(Le32(5)));
  EXPECT_TRUE(loader.LoadWorkspace(P("w.wsp")));
  EXPECT_EQ(target.loads, (std::vector<bool>{false, true}));
  EXPECT_EQ(target.documents, 2);
  EXPECT_EQ(target.discarded, 1);
  EXPECT_EQ(target.markers, std::vector<uint32_t>{5});
  EXPECT_EQ(Slurp(P("w.wsp.damaged")), Tagged(Le32(0xBAD)));
}

TEST_F(LoaderTest, WithoutBackupsADamagedFileIsKeptAsideAndAFrameStillOpens) {
  std::string damaged = Tagged(Le32(1));
  damaged[16] = static_cast<char>(damaged[16] ^ 1);
  Put(P("w.wsp"), damaged);
  EXPECT_TRUE(loader.LoadWorkspace(P("w.wsp")));
  EXPECT_EQ(Slurp(P("w.wsp.damaged")), damaged);
  // The CRC fails before any document exists, so the single document is the empty one opened at
  // the end, and there is nothing to discard.
  EXPECT_EQ(target.documents, 1);
  EXPECT_TRUE(target.markers.empty());
  // A missing file (the first start) is no damage and says nothing.
  FakeTarget fresh;
  CWorkspaceLoader first(fresh, home.Path());
  EXPECT_TRUE(first.LoadWorkspace("corvanti.wsp"));
  EXPECT_EQ(fresh.documents, 1);
  EXPECT_TRUE(fresh.messages.empty());
}

// These files are intact but hold parts the target cannot take over. Saving would lose those
// parts, so the path is handed to ProtectFile, and the file is neither put aside, nor backed up,
// nor replaced by the good backup next to it.
TEST_F(LoaderTest, APartlyReadableFileIsProtectedAndNeverReplaced) {
  for (uint32_t marker : {0xC1A55u, 0xE0u}) {
    // A new target per marker keeps the message count at one. The local loader needs its own
    // SetToday, as SetUp only sets the fixture's.
    FakeTarget t;
    CWorkspaceLoader l(t, home.Path());
    l.SetToday({2024, 6, 1});
    const std::string file = Tagged(Le32(marker));
    Put(P("part.wsp"), file);
    Put(P("part_backup_20240101.wsp"), Tagged(Le32(3)));
    EXPECT_TRUE(l.LoadWorkspace("part.wsp"));
    EXPECT_EQ(t.protectedPath, P("part.wsp"));
    EXPECT_EQ(Slurp(P("part.wsp")), file);
    EXPECT_FALSE(fs::exists(P("part.wsp.damaged")));
    EXPECT_FALSE(fs::exists(P("part_backup_20240601.wsp")));
    ASSERT_EQ(t.messages.size(), 1u);
    if (marker == 0xC1A55u)
      EXPECT_NE(t.messages[0].find("CCorvantiViewChart"), std::string::npos);
    else
      EXPECT_NE(t.messages[0].find("cannot be read on Linux"), std::string::npos);
  }
}

TEST_F(LoaderTest, NameLengthsAndBlankNames) {
  // A name of nothing but blanks counts as empty and is refused before any document is made.
  EXPECT_FALSE(loader.LoadWorkspace("   "));
  ASSERT_EQ(target.messages.size(), 1u);
  EXPECT_EQ(target.messages[0].substr(0, 36), "ERROR: workspace file name is empty!");
  EXPECT_EQ(target.documents, 0);

  // Absolute names, so the length is the length given.
  const std::string base = home.Path().string() + "/";
  // Directory, filler and the 4 characters of ".wsp" add up to exactly 259, the longest length
  // accepted; the next line makes one more.
  std::string name259 = base + std::string(259 - base.size() - 4, 'n') + ".wsp";
  std::string name260 = base + std::string(260 - base.size() - 4, 'n') + ".wsp";
  ASSERT_EQ(name259.size(), 259u);
  target.messages.clear();
  // No such file exists, so this takes the way of a first start: an empty document and no message.
  EXPECT_TRUE(loader.LoadWorkspace(name259));
  EXPECT_EQ(target.documents, 1);
  EXPECT_FALSE(loader.LoadWorkspace(name260));
  // Both messages come from the 260-character name: the error first, then the name itself as a
  // separate message.
  ASSERT_EQ(target.messages.size(), 2u);
  EXPECT_EQ(target.messages[0].substr(0, 39), "ERROR: workspace file name is too long!");
  EXPECT_EQ(target.messages[1], name260);
  EXPECT_EQ(target.documents, 1);
}
}  // namespace CV_TEST_NS
