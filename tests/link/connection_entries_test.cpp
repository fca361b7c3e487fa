// Connection profiles and the entry lists: the text splitter, the list
// file's line handling, the three stored forms of a profile and the
// built-in profiles, against files written by hand.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "link/connect/connection_profile.h"
#include "link/connect/entry_text_file.h"
#include "link/connect/named_entry_list.h"
#include "link/connect/text_splitter.h"
#include "platform/files.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using testsupport::Put;
using testsupport::Slurp;

// The checks run in a fixed order: Head cuts at the first separator, Tail returns what follows it,
// and GetResult, called last, still holds the tail. With no separator the whole text is the head
// and the tail is empty.
TEST(TextSplitter, HeadRestAndTail) {
  struct Case {
    const char* source;
    char sep;
    const char* head;
    const char* tail;
  };
  const Case cases[] = {
      {"key=value", '=', "key", "value"},
      {"key=a=b", '=', "key", "a=b"},
      {"novalue", '=', "novalue", ""},
      {"key=", '=', "key", ""},
      {"=value", '=', "", "value"},
      {"", '=', "", ""},
      {"WAITFOR Subscriber 3000 ", ' ', "WAITFOR", "Subscriber 3000 "},
      {"3000 ", ' ', "3000", ""},
  };
  for (const Case& c : cases) {
    CTextSplitter s(c.source);
    EXPECT_EQ(s.Head(c.sep), c.head) << c.source;
    EXPECT_EQ(s.Tail(c.sep), c.tail) << c.source;
    EXPECT_EQ(s.GetResult(), c.tail) << c.source;
  }
  // Rest skips as many characters as the other splitter's source has, plus
  // one.
  CTextSplitter whole("abc:def"), part("abc");
  // "abc" has 3 characters, so 3 + 1 = 4 are skipped and "def" is left.
  EXPECT_EQ(whole.Rest(part), "def");
  CTextSplitter longer("abcdefgh");
  // Here 8 + 1 = 9 characters would be skipped from a text of 3; the answer is an empty string,
  // not an error.
  EXPECT_EQ(CTextSplitter("abc").Rest(longer), "");
}

TEST(EntryTextFile, StripsExactlyOneCarriageReturnBeforeEachLineFeed) {
  CEntryTextFile file("a\r\nb\r\r\n c \r\n\r\nlf only\nx\ry\r\nlast\r");
  std::string line;
  std::vector<std::string> lines;
  while (file.ReadLine(line)) lines.push_back(line);
  // "b\r\r\n" loses one carriage return and keeps the other. "\r\n" alone gives an empty line,
  // which still counts as a line. The final "last\r" has no line feed after it, so its carriage
  // return stays, and the text is returned although the line was never ended.
  const std::vector<std::string> want = {"a", "b\r", " c ", "", "lf only", "x\ry", "last\r"};
  EXPECT_EQ(lines, want);
}

TEST(EntryTextFile, WritesCrLfAndKeepsALineFeedOfTheTextOnItsLine) {
  CEntryTextFile file;
  file.WriteLine("a\r");
  file.WriteLine("");
  file.WriteLine("x\ny");
  // The carriage return of "a\r" is kept and the line end added after it, so a reader that strips
  // one carriage return gets "a\r" back. The line feed inside "x\ny" becomes a backslash and the
  // letter n; written raw it would split one value over two lines.
  EXPECT_EQ(file.GetBytes(), "a\r\r\n\r\nx\\ny\r\n");
}

// ---- profiles ----

// The built-in "TCP/IP Dial-up WinSock" profile as its list file holds it.
const char kWinsockSection[] =
    "[TCP/IP Dial-up WinSock]\r\n"
    "Version=1\r\n"
    "Authentication=\r\n"
    "Encryption=\r\n"
    "Facility0=\r\n"
    "Facility1=\r\n"
    "Facility2=\r\n"
    "Facility3=\r\n"
    "Facility4=\r\n"
    "KeepAlive=\r\n"
    "LinkOpen=Demand\r\n"
    "NetworkEnable=True\r\n"
    "IgnoreCarrier=\r\n"
    "HangupType=\r\n"
    "ModemType=None\r\n"
    "SessionEnabled=True\r\n"
    "TransportKeepAlive=\r\n"
    "TransportFrameSize=\r\n"
    "TransportReceiveBuffer=\r\n"
    "TransportTransmitBuffer=\r\n"
    "TransportEnabled=\r\n"
    "TransportWindowSize=\r\n"
    "PortType=Socket\r\n"
    "PortNumber=\r\n"
    "PortSpeed=\r\n"
    "PortReceiveBuffer=262144\r\n"
    "PortTransmitBuffer=262144\r\n"
    "\r\n";

// Serves both COM-port built-ins, which differ in nothing but the name. Against the WinSock
// section, ModemType is Hayes, PortType is Async and the two port buffers are 65536. The blank
// line at the end is part of the bytes compared.
std::string AsyncSection(const char* name) {
  return std::string("[") + name +
         "]\r\nVersion=1\r\nAuthentication=\r\nEncryption=\r\nFacility0=\r\nFacility1=\r\nFacility2=\r\n"
         "Facility3=\r\nFacility4=\r\nKeepAlive=\r\nLinkOpen=Demand\r\nNetworkEnable=True\r\nIgnoreCarrier=\r\n"
         "HangupType=\r\nModemType=Hayes\r\nSessionEnabled=True\r\nTransportKeepAlive=\r\nTransportFrameSize=\r\n"
         "TransportReceiveBuffer=\r\nTransportTransmitBuffer=\r\nTransportEnabled=\r\nTransportWindowSize=\r\n"
         "PortType=Async\r\nPortNumber=\r\nPortSpeed=\r\nPortReceiveBuffer=65536\r\nPortTransmitBuffer=65536\r\n\r\n";
}

class ProfileFiles : public ::testing::Test {
 protected:
  fs::path File(const char* name) { return GetProgramFolder() / name; }
};

TEST_F(ProfileFiles, BuiltInProfilesAreWrittenByteForByte) {
  CProfileList list;
  list.LoadDefaults();
  ASSERT_EQ(list.GetCount(), 3);
  // The second argument of LoadSave picks the direction: true writes the list to the file, false
  // reads the file into the list.
  ASSERT_TRUE(list.LoadSave(CProfileList::kFileName, true)) << list.GetLastError();
  EXPECT_EQ(Slurp(File("kvrprof.ini")), kWinsockSection + AsyncSection("Async over COM") + AsyncSection("Direct"));

  // The fields the built-in rows do not name stay empty, not "None".
  const CConnectionProfile* p = list.FindByName("tcp/ip dial-up winsock");
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->m_strAuthentication, "");
  EXPECT_EQ(p->m_strEncryption, "");
  EXPECT_EQ(p->m_strHangupType, "");
  EXPECT_EQ(p->m_strPortType, "Socket");
}

TEST_F(ProfileFiles, AHandWrittenFileReadsAsTheBuiltInsAndWritesBackTheSame) {
  const std::string bytes = kWinsockSection + AsyncSection("Async over COM") + AsyncSection("Direct");
  Put(File("kvrprof.ini"), bytes);
  CProfileList read;
  ASSERT_TRUE(read.LoadSave("kvrprof.ini", false)) << read.GetLastError();
  CProfileList builtIn;
  builtIn.LoadDefaults();
  ASSERT_EQ(read.GetCount(), 3);
  // Empty values must survive the reading for this to hold: "Authentication=" is a key that is
  // present, so it gives "" as in the built-in profile. The default "None" applies only when the
  // line is missing.
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(*read.GetAt(i) == *builtIn.GetAt(i)) << i;
  EXPECT_EQ(read.SaveText(), bytes);
}

TEST_F(ProfileFiles, TextReaderDefaultsCaseAndBlanks) {
  // No TransportWindowSize or PortSpeed line; a key in lower case; blanks
  // around a value are part of it; unknown keys and "Version" are ignored;
  // lines before the first bracket line are skipped; LF-only line ends.
  Put(File("kvrprof.ini"),
      "; comment\n"
      "PortType=Ignored\n"
      "[Mine]\n"
      "Version=7\n"
      "portnumber=3\n"
      "PortType= Async \n"
      "Unknown=x\n"
      "NoEqualsSign\n"
      "\n"
      "between\n"
      "[]\n"
      "\n");
  CProfileList list;
  ASSERT_TRUE(list.LoadSave("kvrprof.ini", false));
  // Two bracket lines make two profiles, "[Mine]" and "[]". The PortType line above the first
  // bracket creates no entry and does not reach "Mine".
  ASSERT_EQ(list.GetCount(), 2);
  const CConnectionProfile* p = list.GetAt(0);
  EXPECT_EQ(p->GetName(), "Mine");
  EXPECT_EQ(p->m_strPortNumber, "3");
  EXPECT_EQ(p->m_strPortType, " Async ");
  // This and the next values come from the text form's own defaults, since "Mine" has no such
  // lines. The INI form answers "65536" and "64K" for the same two keys, so the two sets of
  // defaults must not be merged.
  EXPECT_EQ(p->m_strTransportWindowSize, "8");
  EXPECT_EQ(p->m_strPortSpeed, "65536");
  EXPECT_EQ(p->m_strAuthentication, "None");
  EXPECT_EQ(p->m_strHangupType, "DTR");
  EXPECT_EQ(p->m_strTransportEnabled, "False");
  EXPECT_EQ(p->m_strFacility[2], "");
  // A bracket line with nothing between the brackets gives an empty name.
  EXPECT_EQ(list.GetAt(1)->GetName(), "");
  EXPECT_EQ(list.GetAt(1)->m_strPortType, "Socket");
}

TEST_F(ProfileFiles, TextFormRoundTripKeepsEveryValue) {
  CConnectionProfile p;
  int n = 0;
  // A different value per key, "v0 x" to "v24 x", so that two fields swapped or written twice show
  // up in the comparison. The blank inside each value checks that it is not cut there.
  for (const char* key : CConnectionProfile::GetKeys())
    *p.FindField(key) = std::string("v") + std::to_string(n++) + " x";
  CEntryTextFile out;
  // Writing also gives the profile the name passed in, as the next check shows.
  p.ReadWriteText(out, "Named", true);
  EXPECT_EQ(p.GetName(), "Named");
  CEntryTextFile in(out.GetBytes());
  CConnectionProfile q;
  q.ReadWriteText(in, "Named", false);
  EXPECT_TRUE(p == q);
  // GetKeys lists 25 keys, numbered from 0, so the last one, PortTransmitBuffer, holds v24.
  EXPECT_EQ(q.m_strPortTransmitBuffer, "v24 x");
}

TEST_F(ProfileFiles, LoadingTwiceAppendsAndFindByNameAnswersTheFirst) {
  Put(File("kvrprof.ini"), kWinsockSection);
  CProfileList list;
  ASSERT_TRUE(list.LoadSave("kvrprof.ini", false));
  ASSERT_TRUE(list.LoadSave("kvrprof.ini", false));
  ASSERT_EQ(list.GetCount(), 2);
  // The pointers are compared, not the contents: both entries are equal, and only the address
  // tells that the first one was found.
  EXPECT_EQ(list.FindByName("TCP/IP DIAL-UP WINSOCK"), list.GetAt(0));
  EXPECT_EQ(list.FindByName("nothing"), nullptr);
}

TEST_F(ProfileFiles, MissingOrForeignFilesLeaveTheListAsItWas) {
  CProfileList list;
  list.LoadDefaults();
  EXPECT_FALSE(list.LoadSave("missing.ini", false));
  EXPECT_NE(list.GetLastError().find("missing.ini"), std::string::npos);
  // A failed load neither clears the list nor adds to it, so the three built-ins are still there.
  EXPECT_EQ(list.GetCount(), 3);
  // Only bare names inside the program folder.
  for (const char* bad : {"../kvrprof.ini", "/etc/passwd", "a/b.ini", ""}) {
    EXPECT_FALSE(list.LoadSave(bad, false)) << bad;
    EXPECT_FALSE(list.LoadSave(bad, true)) << bad;
  }
  EXPECT_EQ(list.GetCount(), 3);
  // A save that cannot replace the file reports it.
  fs::create_directories(File("adir.ini") / "x");
  EXPECT_FALSE(list.LoadSave("adir.ini", true));
  EXPECT_TRUE(fs::is_directory(File("adir.ini") / "x"));
}

TEST_F(ProfileFiles, IniFormDefaultsDifferInTwoKeys) {
  Put(File("prof-test.ini"),
      "[Other]\r\nPortType=Named\r\n\r\n"
      "[Mine]\r\nPortType=INT14\r\nPORTNUMBER=2\r\nFacility1=\"  quoted  \"\r\nEncryption=\r\n");
  CConnectionProfile p;
  ASSERT_TRUE(p.ReadWriteIni("prof-test.ini", "mine", false));
  // The section is found without regard to case, but the profile takes the name as the caller
  // spelled it, "mine", not "Mine" from the file.
  EXPECT_EQ(p.GetName(), "mine");
  EXPECT_EQ(p.m_strPortType, "INT14");
  EXPECT_EQ(p.m_strPortNumber, "2");
  // The quotes are taken off and the blanks inside them are kept.
  EXPECT_EQ(p.m_strFacility[1], "  quoted  ");
  EXPECT_EQ(p.m_strEncryption, "");  // present but empty: not the default
  EXPECT_EQ(p.m_strAuthentication, "None");
  EXPECT_EQ(p.m_strTransportWindowSize, "65536");
  EXPECT_EQ(p.m_strPortSpeed, "64K");
  EXPECT_EQ(p.m_strLinkOpen, "True");
}

TEST_F(ProfileFiles, IniFormWritesVersionAndTheKeysInOrderReplacingTheSection) {
  Put(File("prof-out.ini"), "[Keep]\r\nA=1\r\n\r\n[Direct]\r\nStale=1\r\n");
  CProfileList list;
  list.LoadDefaults();
  CConnectionProfile* direct = list.FindByName("Direct");
  // Blanks at the ends of a value make the writer put quotes around it, as the expected Facility0
  // line shows; reading removes them again, so the comparison at the end holds.
  direct->m_strFacility[0] = " padded ";
  ASSERT_TRUE(direct->ReadWriteIni("prof-out.ini", "Direct", true));
  // The old section is replaced as a whole, so "Stale=1" is gone, while "[Keep]" is untouched.
  // Unlike the list file, no blank line follows the last key.
  EXPECT_EQ(Slurp(File("prof-out.ini")),
            "[Keep]\r\nA=1\r\n\r\n"
            "[Direct]\r\nVersion=1\r\nAuthentication=\r\nEncryption=\r\nFacility0=\" padded \"\r\nFacility1=\r\n"
            "Facility2=\r\nFacility3=\r\nFacility4=\r\nKeepAlive=\r\nLinkOpen=Demand\r\nNetworkEnable=True\r\n"
            "IgnoreCarrier=\r\nHangupType=\r\nModemType=Hayes\r\nSessionEnabled=True\r\nTransportKeepAlive=\r\n"
            "TransportFrameSize=\r\nTransportReceiveBuffer=\r\nTransportTransmitBuffer=\r\nTransportEnabled=\r\n"
            "TransportWindowSize=\r\nPortType=Async\r\nPortNumber=\r\nPortSpeed=\r\nPortReceiveBuffer=65536\r\n"
            "PortTransmitBuffer=65536\r\n");
  CConnectionProfile back;
  ASSERT_TRUE(back.ReadWriteIni("prof-out.ini", "Direct", false));
  EXPECT_TRUE(back == *direct);
}

// The archive form of the built-in "Direct" profile: WORD version 1, then
// 26 strings (length byte and text) with the port fields in their own order.
std::string DirectArchive() {
  // The length 2 is needed because the second byte is zero, where a plain C string would end. The
  // low byte of the version comes first.
  std::string b("\x01\x00", 2);
  auto str = [&](const std::string& s) {
    b.push_back(static_cast<char>(s.size()));
    b += s;
  };
  str("Direct");
  for (int i = 0; i < 8; ++i) str("");  // Authentication .. KeepAlive
  str("Demand");                        // LinkOpen
  str("True");                          // NetworkEnable
  str("");                              // IgnoreCarrier
  str("");                              // HangupType
  str("Hayes");                         // ModemType
  str("True");                          // SessionEnabled
  for (int i = 0; i < 6; ++i) str("");  // Transport*
  // The text form has PortType, PortNumber, PortSpeed and then the two buffers. Reading the
  // archive in that order would put "Async" into the port number.
  str("");                              // PortNumber
  str("Async");                         // PortType
  str("65536");                         // PortReceiveBuffer
  str("");                              // PortSpeed
  str("65536");                         // PortTransmitBuffer
  return b;
}

TEST(ProfileArchive, BuiltInProfileMatchesTheHandWrittenBytes) {
  CProfileList list;
  list.LoadDefaults();
  CArchive out;
  list.FindByName("Direct")->Serialize(out);
  EXPECT_EQ(out.GetBuffer(), DirectArchive());

  CArchive in(DirectArchive());
  CConnectionProfile p;
  p.Serialize(in);
  // Nothing may be left over: the reader has to take exactly the version and the 26 strings.
  EXPECT_TRUE(in.AtEnd());
  EXPECT_TRUE(p == *list.FindByName("Direct"));
}

TEST(ProfileArchive, TruncatedArchiveThrowsAndLeavesTheProfile) {
  std::string bytes = DirectArchive();
  // The last string is a length byte of 5 and "65536"; without 3 bytes only "65" is left. The
  // other 25 strings can still be read, so the failure comes at the latest possible point.
  bytes.resize(bytes.size() - 3);
  CConnectionProfile p;
  p.SetName("Before");
  p.m_strPortType = "Socket";
  CArchive in(bytes);
  EXPECT_THROW(p.Serialize(in), CArchiveException);
  // By then "Direct" and "Async" have already been read. The old values remain only if Serialize
  // changes the profile after the whole archive has been read, or puts it back on failure.
  EXPECT_EQ(p.GetName(), "Before");
  EXPECT_EQ(p.m_strPortType, "Socket");
}

}  // namespace CV_TEST_NS
