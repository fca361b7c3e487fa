/*
 * Checks how the client treats the offer, begin, data and end records of a file transfer, and when
 * it keeps, installs or refuses what arrives. The tests feed raw records to the client, then
 * compare the records it sent back, the files in the program folder and the calls noted by
 * recording hooks. Incoming bytes collect under the file's name with a '~' added, and the end
 * record puts them in place; a program is installed as NewCv32 instead, and only after its
 * signature is verified. FileUpdateTest holds the folder, the hooks and the list of names to
 * delete, and ProgramUpdateTest adds a running program and a signing key.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "linksrv_fixture.h"
#include "linksrv_sign_util.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/program_files/program_files.h"

namespace clienttest {
namespace CV_TEST_NS {

namespace fs = std::filesystem;
using namespace fileupdates;

// Body: four-digit request number, ten-digit time, ten-digit size, then the name. Request number
// 0000 belongs to the client itself, higher ones to a view that asked.
const std::string kOffer = "\x74";  // 116
// Body: request number, two-digit transfer id, size, time, name. Size and time stand the other way
// round than in an offer.
const std::string kBegin = "\x75";  // 117
// Body: transfer id, one sequence digit starting at 1, three-digit byte count, then that many
// bytes.
const std::string kData = "\x76";   // 118
// Body: only the transfer id.
const std::string kEnd = "\x77";    // 119

// kOffered is the 1700000000 spelled out in the records. A local file stamped kOld is therefore
// older than an offer, and one stamped kOffered + 100 is newer.
constexpr std::time_t kOld = 1600000000;
constexpr std::time_t kOffered = 1700000000;

// Notes each reload as a word, followed by the file name where the hook gets one, so a test can
// compare both the calls and their order.
class RecordingReloads : public CFileReloadHooks {
 public:
  void ReloadBrokerTable() override { calls.push_back("broker"); }
  void ReadPageListUpdates() override { calls.push_back("pagelist"); }
  void LoadSymbolNameList() override { calls.push_back("namelist"); }
  void LoadNewsGroupNames(const std::string& f) override { calls.push_back("newsgroups " + f); }
  void LoadTimetable() override { calls.push_back("timetable"); }
  void LoadSymbolNameFile(const std::string& f) override { calls.push_back("namefile " + f); }
  void LoadMonitorDBItems() override { calls.push_back("monitor"); }
  std::vector<std::string> calls;
};

// Stands for a window waiting on a file: "data" notes the answer to an information request, "text"
// that the file itself has been installed.
class RecordingView : public CFileWaiter {
 public:
  void OnPageData(const std::string& name, uint32_t time, uint32_t size) override {
    calls.push_back("data " + name + " " + std::to_string(time) + " " + std::to_string(size));
  }
  void OnPageText(const std::string& name) override { calls.push_back("text " + name); }
  std::vector<std::string> calls;
};

// Works on real files in the program folder. Any name a test or the client may create there
// belongs in `made`, or it stays behind for the next test.
class FileUpdateTest : public LinkServerTest {
 protected:
  void SetUp() override {
    LinkServerTest::SetUp();
    folder = GetProgramFolder();
    SetFileReloadHooks(&reloads);
    // The hook captures this fixture, so TearDown has to clear it before the fixture is gone.
    SetLogHook([this](const std::string& line) { log.push_back(line); });
  }
  void TearDown() override {
    SetLogHook({});
    SetFileReloadHooks(nullptr);
    LinkServerTest::TearDown();  // deletes the client, closing its files
    for (const std::string& name : made) {
      // With an error code, names that were never created do not throw. remove_all deletes a
      // symbolic link itself and leaves its target alone, which matters for the tests that plant
      // links.
      std::error_code ec;
      fs::remove_all(folder / name, ec);
    }
  }

  // Creates missing sub-folders and registers the name for deletion. An mtime of 0 leaves the file
  // stamped with the current time, which is later than kOffered.
  void Write(const std::string& name, const std::string& bytes, std::time_t mtime = 0) {
    made.push_back(name);
    fs::create_directories((folder / name).parent_path());
    std::ofstream(folder / name, std::ios::binary) << bytes;
    // The stream above is a temporary, closed at the end of its statement, so no late write can
    // change the time set here.
    if (mtime) {
      struct timespec times[2] = {{mtime, 0}, {mtime, 0}};
      ::utimensat(AT_FDCWD, (folder / name).c_str(), times, 0);
    }
  }
  // A missing file reads as an empty text; use Exists to tell it from an empty one.
  std::string Read(const std::string& name) {
    std::ifstream in(folder / name, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
  // Looks at the name itself without following a link, so a link whose target is gone still counts
  // as existing.
  bool Exists(const std::string& name) {
    std::error_code ec;
    return fs::exists(fs::symlink_status(folder / name, ec));
  }
  // -1 stands for a file that is not there.
  std::time_t MTime(const std::string& name) {
    struct stat st {};
    return ::stat((folder / name).c_str(), &st) == 0 ? st.st_mtime : -1;
  }
  // Records the client sent since the last call.
  std::vector<std::string> Sent() {
    // SentRecords is read from its start each time and `seen` remembers how many were already
    // handed out: with 2 seen of 3, only the third is returned. The min keeps the start inside the
    // list if it has become shorter.
    std::vector<std::string> all = SentRecords();
    std::vector<std::string> fresh(all.begin() + static_cast<std::ptrdiff_t>(std::min(seen, all.size())), all.end());
    seen = all.size();
    return fresh;
  }

  // An offer of `name` asks for nothing, and a download the server sends
  // under it all the same is cancelled at its first data and ends unwritten.
  void ExpectRefused(const std::string& name) {
    FeedAndDispatch({kOffer +
                     "0000"
                     "1700000000"
                     "0000000003" +
                     name});
    EXPECT_TRUE(Sent().empty()) << name;
    FeedAndDispatch({kBegin +
                         "0000"
                         "09"
                         "0000000003"
                         "1700000000" +
                         name,
                     kData + "09"
                             "1"
                             "003"
                             "bad",
                     kEnd + "09"});
    // The type byte and the id are separate literals because a \x escape takes in every hex digit
    // that follows it. The single cancel also shows that the end record for the cancelled transfer
    // gets no answer.
    EXPECT_EQ(Sent(), (std::vector<std::string>{"\x12"
                                                "09"}))
        << name;
    EXPECT_EQ(client->GetTransferCount(), 0u) << name;
  }

  fs::path folder;
  RecordingReloads reloads;
  std::vector<std::string> made;
  std::vector<std::string> log;
  size_t seen = 0;
};

// The time stamps decide: a local file ten seconds newer than the offer draws no request, the same
// file with an old stamp does.
TEST_F(FileUpdateTest, OlderOfferAsksForNothingNewerAsksForTheFile) {
  made.push_back("timetable.conf");
  Write("timetable.conf", "old", kOffered + 10);
  FeedAndDispatch({kOffer + "0000"
                            "1700000000"
                            "0000000005"
                            "timetable.conf"});
  EXPECT_TRUE(Sent().empty());
  Write("timetable.conf", "old", kOld);
  FeedAndDispatch({kOffer + "0000"
                            "1700000000"
                            "0000000005"
                            "timetable.conf"});
  // A download request is the type byte, the request number padded with spaces to four places, a
  // number padded to ten, and the name. The server's records pad with zeros instead.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"\x11"
                                              "   0"
                                              "         0"
                                              "timetable.conf"}));
  EXPECT_TRUE(client->IsOffered("timetable.conf"));
}

TEST_F(FileUpdateTest, CompleteDownloadReplacesTheFileOnlyAtItsEnd) {
  Write("timetable.conf", "old", kOld);
  made.push_back("timetable.conf~");
  FeedAndDispatch({kOffer + "0000"
                            "1700000000"
                            "0000000011"
                            "timetable.conf"});
  // Takes the download request out of the way, so that the last check of this test sees only what
  // the client sends after it.
  Sent();
  FeedAndDispatch({kBegin + "0000"
                            "07"
                            "0000000011"
                            "1700000000"
                            "timetable.conf",
                   kData + "07"
                           "1"
                           "005"
                           "hello"});
  // Until the end record a reader sees the old file.
  EXPECT_EQ(Read("timetable.conf"), "old");
  // The first piece is already on disk when its record has been handled, not held back until the
  // end.
  EXPECT_EQ(Read("timetable.conf~"), "hello");
  EXPECT_EQ(client->GetTransferCount(), 1u);
  FeedAndDispatch({kData + "07"
                           "2"
                           "006"
                           " world",
                   kEnd + "07"});
  EXPECT_EQ(Read("timetable.conf"), "hello world");
  EXPECT_FALSE(Exists("timetable.conf~"));
  // The installed file gets the server's time, not the time of the download. That is what makes
  // the repeated offer below count as current, since an equal time is not newer.
  EXPECT_EQ(MTime("timetable.conf"), kOffered);
  EXPECT_EQ(reloads.calls, (std::vector<std::string>{"timetable"}));
  EXPECT_EQ(client->GetTransferCount(), 0u);
  // The same offer at the next login finds the file current.
  FeedAndDispatch({kOffer + "0000"
                            "1700000000"
                            "0000000011"
                            "timetable.conf"});
  EXPECT_TRUE(Sent().empty());
}

TEST_F(FileUpdateTest, ReloadFollowsTheFileName) {
  struct Case {
    const char* name;
    EReload reload;
  };
  const Case cases[] = {
      {"broker_c.txt", EReload::kBrokerTable},
      {"broker_e.txt", EReload::kBrokerTable},
      {"Broker_e.txt", EReload::kNone},
      {"UpdatePagelist.txt", EReload::kPageListUpdates},
      {"lssymbols.hkse", EReload::kSymbolNameList},
      {"LSSYMBOLS.HKSE", EReload::kSymbolNameFile},
      {"newsgroupname.txt", EReload::kNewsGroupNames},
      {"timetable.conf", EReload::kTimetable},
      {"LsSymbols.Menu", EReload::kSymbolMenu},
      {"lssymbols.shse.new", EReload::kSymbolNameFile},
      {"monitordbitem.CFG", EReload::kMonitorDBItems},
      {"AH.conf", EReload::kNone},
      {"Holidays.list", EReload::kNone},
  };
  // Upper and lower case matter for some names only: Broker_e.txt reloads nothing and
  // LSSYMBOLS.HKSE counts as a plain name file, while LsSymbols.Menu is still the menu.
  for (const Case& c : cases) EXPECT_EQ(ReloadFor(c.name), c.reload) << c.name;
}

TEST_F(FileUpdateTest, InstalledWithoutReloadAndViewToldOfItsFile) {
  RecordingView view;
  // The blanks around the name are removed before it is sent, and the view gets request number 1.
  // The server repeats that number in its begin record, which leads the finished file back to this
  // view.
  client->RequestFile("  AH.conf ", &view);
  const std::vector<std::string> sent = Sent();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0],
            "\x11"
            "   1"
            "         0"
            "AH.conf");
  made.push_back("AH.conf");
  FeedAndDispatch({kBegin + "0001"
                            "03"
                            "0000000002"
                            "1700000000"
                            "AH.conf",
                   kData + "03"
                           "1"
                           "002"
                           "ok",
                   kEnd + "03"});
  EXPECT_EQ(Read("AH.conf"), "ok");
  // AH.conf has no reload of its own, so the view is the only one told.
  EXPECT_TRUE(reloads.calls.empty());
  EXPECT_EQ(view.calls, (std::vector<std::string>{"text AH.conf"}));
}

TEST_F(FileUpdateTest, OfferForAViewGoesOnlyToThatView) {
  RecordingView view, closed;
  client->RequestFileInfo("page1.pag", &view);
  client->RequestFileInfo("page2.pag", &closed);
  // An information request carries no ten-place number, only the request number and the name. Each
  // waiting view gets the next number, here 1 and 2.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"\x10"
                                              "   1"
                                              "page1.pag",
                                              "\x10"
                                              "   2"
                                              "page2.pag"}));
  // A view must give up its waits before it goes away; the answer numbered 0002 then finds nobody
  // and is dropped.
  client->CancelFileWaits(&closed);
  FeedAndDispatch({kOffer + "0001"
                            "1700000000"
                            "0000000123"
                            "page1.pag",
                   kOffer + "0002"
                            "1700000000"
                            "0000000123"
                            "page2.pag"});
  EXPECT_EQ(view.calls, (std::vector<std::string>{"data page1.pag 1700000000 123"}));
  EXPECT_TRUE(closed.calls.empty());
  EXPECT_TRUE(Sent().empty());  // neither is asked for by the client itself
  // A name of blanks is empty once trimmed, and nothing is sent for it.
  client->RequestFileInfo("   ", &view);
  EXPECT_TRUE(Sent().empty());
}

TEST_F(FileUpdateTest, DataWithoutBeginIsCancelled) {
  FeedAndDispatch({kData + "42"
                           "1"
                           "003"
                           "abc"});
  // The client cancels by the id in the data record, although it never opened a transfer 42; this
  // tells the server to stop sending.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"\x12"
                                              "42"}));
  FeedAndDispatch({kEnd + "42"});  // ignored
  EXPECT_TRUE(Sent().empty());
}

TEST_F(FileUpdateTest, SymbolMenuAsksForEachFurtherExchange) {
  // The menu is newer than its offer, so the client reads the local copy instead of fetching it.
  // Only keys of the [main] section count: Skip stands before it and XXX after it. HKSE and TWSE
  // lead to no request, which leaves NYSE and lse.
  Write("lssymbols.menu",
        "; before\r\nSkip=1\r\n[main]\r\n  HKSE = Hong Kong\r\n# comment\r\n\r\nNYSE=New York\r\nlse =London\r\n"
        "TWSE=x\r\n[Other]\r\nXXX=1\r\n",
        kOffered + 100);
  FeedAndDispatch({kOffer + "0000"
                            "1700000000"
                            "0000000100"
                            "lssymbols.menu"});
  // Keys are put in lower case and trimmed, so "lse =London" asks for lssymbols.lse. These are
  // information requests, and the offers that answer them decide whether a list is fetched.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"\x10"
                                              "   0"
                                              "lssymbols.nyse",
                                              "\x10"
                                              "   0"
                                              "lssymbols.lse"}));
  // A current symbol list is read into the name lists.
  Write("lssymbols.NYSE", "x", kOffered + 100);
  FeedAndDispatch({kOffer + "0000"
                            "1700000000"
                            "0000000001"
                            "lssymbols.NYSE",
                   kOffer + "0000"
                            "1700000000"
                            "0000000001"
                            "lssymbols.list"});
  // Now this file is current too, yet it adds no reload: the only call expected below is the one
  // for lssymbols.NYSE, passed on in lower case.
  Write("lssymbols.list", "x", kOffered + 100);
  FeedAndDispatch({kOffer + "0000"
                            "1700000000"
                            "0000000001"
                            "lssymbols.list"});
  EXPECT_EQ(reloads.calls, (std::vector<std::string>{"namefile lssymbols.nyse"}));
  // "=x" and "nokey" come before any key and give nothing, A=1 gives "a", and "line", having no
  // '=', repeats the key before it. The section name matches in either case.
  EXPECT_EQ(SymbolMenuKeys("[Main]\n=x\nnokey\nA=1\nline\n"), (std::vector<std::string>{"a", "a"}));
}

TEST_F(FileUpdateTest, LeftoverPartialFileIsDeletedAndAskedForAgain) {
  // The installed file is newer than the offer, so without the partial file beside it nothing
  // would be asked for. The leftover alone causes the request.
  Write("Holidays.list", "current", kOffered + 100);
  Write("Holidays.list~", "partial");
  FeedAndDispatch({kOffer + "0000"
                            "1700000000"
                            "0000000003"
                            "Holidays.list"});
  EXPECT_FALSE(Exists("Holidays.list~"));
  EXPECT_EQ(Sent(), (std::vector<std::string>{"\x11"
                                              "   0"
                                              "         0"
                                              "Holidays.list"}));
  // A begin record starts from an empty file, never after leftover bytes.
  Write("Holidays.list~", "leftover bytes");
  FeedAndDispatch({kBegin + "0000"
                            "05"
                            "0000000003"
                            "1700000000"
                            "Holidays.list",
                   kData + "05"
                           "1"
                           "003"
                           "new",
                   kEnd + "05"});
  // Had the data been appended to the leftover, this would read "leftover bytesnew".
  EXPECT_EQ(Read("Holidays.list"), "new");
}

TEST_F(FileUpdateTest, UnsafeNamesAreRefused) {
  // The names cover parent steps with either slash, an absolute path, a drive letter, an empty or
  // "." folder part, a parent step behind the corvanti32 prefix, and a control character.
  for (const std::string name :
       {"../escape.txt", "/etc/passwd", "c:\\boot.ini", "a\\..\\..\\b", "dir//x", "./x", "corvanti32\\..\\x", "x\x01y"})
    ExpectRefused(name);
  EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.txt"));
  EXPECT_FALSE(fs::exists(folder.parent_path() / "escape.txt~"));
  // A '\' inside an accepted name is a sub-folder.
  EXPECT_EQ(LocalNameOf("pages\\daily.pag"), std::optional<std::string>("pages/daily.pag"));
  // The leading corvanti32 folder is the server's own and is dropped, and its Cv32.exe becomes the
  // local Cv32.
  EXPECT_EQ(LocalNameOf("corvanti32\\pages\\a.pag"), std::optional<std::string>("pages/a.pag"));
  EXPECT_EQ(LocalNameOf("corvanti32\\Cv32.exe"), std::optional<std::string>("Cv32"));
}

// Files the launcher swaps in or starts come only from the checked program
// update: offered or sent as plain files they are refused, and nothing
// under their names is written.
TEST_F(FileUpdateTest, LauncherNamesAreRefusedAsPlainFiles) {
  for (const std::string name :
       {"NewCv32", "corvanti32\\NewCv32", "OldCv32", "Cv32~", "Cv32-E", "NewCv32-C", "corvanti32\\Cv32Launcher"}) {
    // Without a '\' find returns npos, and npos + 1 wraps to 0, so the whole name is taken.
    const std::string local = name.substr(name.find('\\') + 1);
    made.push_back(local);
    made.push_back(local + "~");
    EXPECT_EQ(LocalNameOf(name), std::nullopt) << name;
    ExpectRefused(name);
    EXPECT_FALSE(Exists(local)) << name;
    EXPECT_FALSE(Exists(local + "~")) << name;
  }
  // The main program itself keeps its road through the signature check;
  // names in a sub-folder are no program files.
  EXPECT_EQ(LocalNameOf("Cv32"), std::optional<std::string>("Cv32"));
  EXPECT_EQ(LocalNameOf("pages\\NewCv32"), std::optional<std::string>("pages/NewCv32"));
}

// Two ways to write outside the folder are tried: a link in place of the partial file, and a link
// in place of a sub-folder.
TEST_F(FileUpdateTest, DownloadsNeverFollowLinks) {
  const fs::path outside = folder.parent_path() / "linksrv-outside";
  fs::create_directories(outside);
  std::ofstream(outside / "target") << "precious";
  made.push_back("broker_e.txt~");
  made.push_back("pages");
  // Opening this partial name in the ordinary way would empty the linked file before any data
  // came.
  ASSERT_EQ(::symlink((outside / "target").c_str(), (folder / "broker_e.txt~").c_str()), 0);
  fs::create_directory_symlink(outside, folder / "pages");
  FeedAndDispatch({kBegin + "0000"
                            "11"
                            "0000000003"
                            "1700000000"
                            "broker_e.txt",
                   kData + "11"
                           "1"
                           "003"
                           "bad",
                   kBegin + "0000"
                            "12"
                            "0000000003"
                            "1700000000"
                            "pages\\target",
                   kData + "12"
                           "1"
                           "003"
                           "bad"});
  // Both begin records are turned down without a word; the cancel goes out once data arrives for
  // the id.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"\x12"
                                              "11",
                                              "\x12"
                                              "12"}));
  std::ifstream in(outside / "target");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "precious");
  fs::remove_all(outside);
}

// While transfer 01 is open, a second begin for the same name is not accepted, so the pieces of
// two downloads cannot mix in one partial file. Transfer 02 ends first here and still changes
// nothing.
TEST_F(FileUpdateTest, OneTransferPerName) {
  made.push_back("AH.conf");
  FeedAndDispatch({kBegin + "0000"
                            "01"
                            "0000000003"
                            "1700000000"
                            "AH.conf",
                   kData + "01"
                           "1"
                           "003"
                           "one",
                   kBegin + "0000"
                            "02"
                            "0000000003"
                            "1700000000"
                            "AH.conf",
                   kData + "02"
                           "1"
                           "003"
                           "two",
                   kEnd + "02", kEnd + "01"});
  EXPECT_EQ(Sent(), (std::vector<std::string>{"\x12"
                                              "02"}));
  EXPECT_EQ(Read("AH.conf"), "one");
}

TEST_F(FileUpdateTest, DownloadsAtOnceAreBounded) {
  std::vector<std::string> records;
  // Runs to kMaxTransfers inclusive, which is one begin record more than the client accepts.
  for (size_t i = 0; i <= kMaxTransfers; ++i) {
    const std::string name = "many" + std::to_string(i) + ".txt";
    made.push_back(name + "~");
    // Room for two digits and the closing zero, so the limit plus one has to stay below 100.
    char id[3];
    std::snprintf(id, sizeof id, "%02zu", i + 1);
    records.push_back(kBegin + "0000" + id +
                      "0000000001"
                      "1700000000" +
                      name);
  }
  FeedAndDispatch(records);
  EXPECT_EQ(client->GetTransferCount(), kMaxTransfers);
  // The refused begin leaves no partial file either.
  EXPECT_FALSE(Exists("many" + std::to_string(kMaxTransfers) + ".txt~"));
}

TEST_F(FileUpdateTest, DeletingTheClientKeepsThePartialFile) {
  made.push_back("AH.conf~");
  FeedAndDispatch({kBegin + "0000"
                            "01"
                            "0000000006"
                            "1700000000"
                            "AH.conf",
                   kData + "01"
                           "1"
                           "003"
                           "par"});
  // This deletes the client with 3 of 6 bytes received. The fixture's own pointer would dangle
  // afterwards and is cleared next.
  Services().client.Reset(nullptr);
  client = nullptr;
  EXPECT_EQ(Read("AH.conf~"), "par");
  EXPECT_FALSE(Exists("AH.conf"));
}

class ProgramUpdateTest : public FileUpdateTest {
 protected:
  void SetUp() override {
    FileUpdateTest::SetUp();
    // The client makes the last two itself, so Write never registers them for deletion.
    made.insert(made.end(), {"Cv32", "Cv32~", "NewCv32"});
    Write("Cv32", "running program", kOld);
  }
  // The server's offer of a 40,000-byte program with the time stamp `stamp`
  // (ten digits).
  void OfferProgram(const std::string& stamp) {
    FeedAndDispatch({kOffer + "0000" + stamp + "0000040000corvanti32\\Cv32.exe"});
  }
  void Download(const std::string& bytes) {
    std::string length = std::to_string(bytes.size());
    // Fills the size up to ten digits: "2500" gets six zeros in front. A longer number would make
    // the count wrap around.
    length.insert(0, 10 - length.size(), '0');
    std::vector<std::string> records = {kBegin +
                                        "0000"
                                        "04" +
                                        length +
                                        "1700000000"
                                        "corvanti32\\Cv32.exe"};
    // 999 is the most a three-digit count can hold; 2,500 bytes go out as 999, 999 and 502.
    for (size_t at = 0; at < bytes.size(); at += 999) {
      const std::string piece = bytes.substr(at, 999);
      char head[8];
      // The sequence digit runs from 1 to 9 and then starts at 1 again, so the tenth piece carries
      // a 1 and 0 does not occur.
      std::snprintf(head, sizeof head, "04%c%03zu", static_cast<char>('1' + (at / 999) % 9), piece.size());
      records.push_back(kData + head + piece);
    }
    records.push_back(kEnd + "04");
    FeedAndDispatch(records);
  }
  TestSigner signer;
};

TEST_F(ProgramUpdateTest, NewProgramPromptsAndWaitsForTheLauncher) {
  AppSettings().m_strUpdateSigningKey = signer.PublicKeyHex();
  OfferProgram("1700000000");
  // A newer program is not fetched on the offer alone. The shell is asked with the local name and
  // the offered size, and the request waits for AnswerNewProgram.
  EXPECT_EQ(notices.calls, (std::vector<std::string>{"Prompt Cv32 40000"}));
  EXPECT_TRUE(Sent().empty());
  EXPECT_EQ(NewProgramPromptText(40000),
            "  We have a New Program        Time:  20s        Would You like to download it?  ");
  client->AnswerNewProgram("Cv32", false);
  EXPECT_TRUE(Sent().empty());
  // Saying no also forgets the offer, so a second offer has to come before the yes below can have
  // an effect.
  EXPECT_FALSE(client->IsOffered("corvanti32\\Cv32.exe"));

  OfferProgram("1700000000");
  client->AnswerNewProgram("Cv32", true);
  EXPECT_EQ(Sent(), (std::vector<std::string>{"\x11"
                                              "   0"
                                              "         0"
                                              "corvanti32\\Cv32.exe"}));
  const std::string program = signer.Sign(std::string(2500, 'P'));
  Download(program);
  // The signature stays at the end of the kept file. The running Cv32 is left as it was, since the
  // swap is the launcher's work.
  EXPECT_EQ(Read("NewCv32"), program);
  EXPECT_EQ(Read("Cv32"), "running program");
  EXPECT_FALSE(Exists("Cv32~"));
  EXPECT_EQ(MTime("NewCv32"), kOffered);
}

// A system-wide install before its first update: the program folder holds
// no terminal, and the one running (installed) decides whether an offer is
// new: one no newer is not fetched, a newer one is offered to the user.
TEST_F(ProgramUpdateTest, WithoutAProgramInTheFolderTheRunningOneDecidesWhetherAnOfferIsNew) {
  fs::remove(folder / "Cv32");
  AppSettings().m_strUpdateSigningKey = signer.PublicKeyHex();
  const std::optional<std::time_t> running = programfiles::RunningProgramTime();
  ASSERT_TRUE(running.has_value());
  // The test needs this order: the first offer counts as old only if the program file now running
  // is newer than kOffered.
  ASSERT_GT(*running, kOffered);

  OfferProgram("1700000000");
  EXPECT_TRUE(notices.calls.empty());
  EXPECT_TRUE(Sent().empty());
  // An offer that is not new is not remembered either, so a later answer could not start a
  // download.
  EXPECT_FALSE(client->IsOffered("corvanti32\\Cv32.exe"));

  // Ten-digit time stamps after the running file's own time.
  OfferProgram("4000000000");
  EXPECT_EQ(notices.calls, (std::vector<std::string>{"Prompt Cv32 40000"}));
  EXPECT_TRUE(client->IsOffered("corvanti32\\Cv32.exe"));
}

TEST_F(ProgramUpdateTest, WithoutASigningKeyTheProgramIsRefused) {
  AppSettings().m_strUpdateSigningKey = "";
  // The refusal falls at the offer, before any prompt or request, and the reason goes to the log.
  OfferProgram("1700000000");
  EXPECT_TRUE(notices.calls.empty());
  EXPECT_TRUE(Sent().empty());
  ASSERT_FALSE(log.empty());
  EXPECT_NE(log.back().find("no update signing key"), std::string::npos) << log.back();
  // A download the server sends anyway is not kept.
  Download(signer.Sign("program"));
  // Neither the final name nor the partial one may be left, even though the data came with a
  // signature.
  EXPECT_FALSE(Exists("NewCv32"));
  EXPECT_FALSE(Exists("Cv32~"));
}

TEST_F(ProgramUpdateTest, SignatureFailuresAreDeleted) {
  AppSettings().m_strUpdateSigningKey = signer.PublicKeyHex();
  TestSigner other;
  std::string altered = signer.Sign("program body");
  // Flips one bit of the body after signing, so the signature is well formed but no longer fits
  // the bytes.
  altered[3] ^= 1;
  // Three failures in turn: no signature at all, a body changed after signing, and a good
  // signature made with another key. Each must leave the running program alone and no partial file
  // behind.
  for (const std::string& bytes : {std::string("unsigned program body, long enough to hold a tail of 72 bytes......"),
                                   altered, other.Sign("program body")}) {
    Download(bytes);
    EXPECT_FALSE(Exists("NewCv32"));
    EXPECT_FALSE(Exists("Cv32~"));
    EXPECT_EQ(Read("Cv32"), "running program");
  }
  std::string why;
  // "zz" replaces the first two characters, so the key keeps its length but is no longer hex. The
  // next line uses the real key, which shows that the key alone caused the failure.
  EXPECT_FALSE(VerifyProgramSignature(signer.Sign("x"), "zz" + signer.PublicKeyHex().substr(2), why));
  EXPECT_TRUE(VerifyProgramSignature(signer.Sign("x"), signer.PublicKeyHex(), why)) << why;
}

TEST_F(ProgramUpdateTest, AnEarlierWaitingProgramIsNotOverwritten) {
  AppSettings().m_strUpdateSigningKey = signer.PublicKeyHex();
  // Stands for an update the launcher has not swapped in yet.
  Write("NewCv32", "earlier", kOld);
  Download(signer.Sign("later"));
  EXPECT_EQ(Read("NewCv32"), "earlier");
  // The later download has passed its check but cannot take the name NewCv32, so it stays under
  // its partial name.
  EXPECT_TRUE(Exists("Cv32~"));
  // The next offer deletes the leftover and asks again.
  OfferProgram("1700000000");
  EXPECT_FALSE(Exists("Cv32~"));
  // With a leftover on disk the request goes out at once: no AnswerNewProgram call comes before
  // it, unlike for a first offer.
  EXPECT_EQ(Sent(), (std::vector<std::string>{"\x11"
                                              "   0"
                                              "         0"
                                              "corvanti32\\Cv32.exe"}));
}

}  // namespace CV_TEST_NS
}  // namespace clienttest
