// The dial and login script language: the action grammar and its line
// form, the escapes of sent data, the three stored forms of a script and
// the built-in scripts against files written by hand, and passwords kept
// out of every stored form.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "link/connect/dial_script.h"
#include "link/connect/entry_text_file.h"
#include "link/connect/named_entry_list.h"
#include "link/link_test_util.h"
#include "platform/files.h"
#include "settings/secret_store.h"
#include "support/fake_secrets.h"
#include "support/temp_home.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using testsupport::Put;
using testsupport::Slurp;

// Table test of the parser: each row gives a line, the fields it must parse into, and the line
// Format must return. The expected output is spelled out separately because it can differ from the
// input: a lower-case keyword comes back in capitals, and a missing number comes back as 0.
TEST(ScriptAction, GrammarOfEveryStatement) {
  struct Case {
    const char* line;
    int kind;
    const char* text;
    // Number 1 carries a variable index, the ABORT number or the CONDITION value; number 2 carries
    // the times of WAITFOR, HAYESCONNECTION and DELAY. A row that mixes them up fails even when
    // its line form looks right.
    int32_t n1;
    int32_t n2;
    const char* label;
    const char* format;
  };
  // A keyword is matched without regard to case and must stand at the very start, so " SENDDATA x"
  // gives the empty action, just as an unknown word does. Numbers take the leading digits: "12abc"
  // is 12, "x" is 0, and 99999999999 stops at the largest 32-bit value, 2147483647. WAITFOR takes
  // one word, one number and then the whole rest as label, blanks included.
  const Case cases[] = {
      {"VARIABLEDEFINE 3 hello world", kScriptVariableDefine, "hello world", 3, 0, "", "VARIABLEDEFINE 3 hello world"},
      {"VARIABLEDEFINE", kScriptVariableDefine, "", 0, 0, "", "VARIABLEDEFINE 0 "},
      {"SENDDATA ATDT", kScriptSendData, "ATDT", 0, 0, "", "SENDDATA ATDT"},
      // The second of two spaces belongs to the data.
      {"SENDDATA  A", kScriptSendData, " A", 0, 0, "", "SENDDATA  A"},
      {"senddata x y \r", kScriptSendData, "x y \r", 0, 0, "", "SENDDATA x y \r"},
      {"SENDDATA", kScriptSendData, "", 0, 0, "", "SENDDATA "},
      {"SENDVARIABLE 7", kScriptSendVariable, "", 7, 0, "", "SENDVARIABLE 7"},
      {"SENDVARIABLE 12abc", kScriptSendVariable, "", 12, 0, "", "SENDVARIABLE 12"},
      {"WAITFOR SELECT: 3000 __Larkspire_noselect", kScriptWaitFor, "SELECT:", 0, 3000, "__Larkspire_noselect",
       "WAITFOR SELECT: 3000 __Larkspire_noselect"},
      // An empty label, written back with its trailing space.
      {"WAITFOR Subscriber 3000 ", kScriptWaitFor, "Subscriber", 0, 3000, "", "WAITFOR Subscriber 3000 "},
      {"waitfor Subscriber 3000 ", kScriptWaitFor, "Subscriber", 0, 3000, "", "WAITFOR Subscriber 3000 "},
      {"WAITFOR Subscriber", kScriptWaitFor, "Subscriber", 0, 0, "", "WAITFOR Subscriber 0 "},
      {"WAITFOR ok 100 two words", kScriptWaitFor, "ok", 0, 100, "two words", "WAITFOR ok 100 two words"},
      {"HAYESCONNECTION 60000 phone0failed", kScriptHayesConnection, "", 0, 60000, "phone0failed",
       "HAYESCONNECTION 60000 phone0failed"},
      {"HAYESDIAL 555 1234", kScriptHayesDial, "555 1234", 0, 0, "", "HAYESDIAL 555 1234"},
      {"ONLINE Connected OK", kScriptOnline, "Connected OK", 0, 0, "", "ONLINE Connected OK"},
      // The word, then the number of what follows it: here none.
      {"ABORT All numbers failed", kScriptAbort, "All", 0, 0, "", "ABORT All 0"},
      {"ABORT No 0", kScriptAbort, "No", 0, 0, "", "ABORT No 0"},
      {"Abort Busy -3", kScriptAbort, "Busy", -3, 0, "", "ABORT Busy -3"},
      {"DELAY 2000", kScriptDelay, "", 0, 2000, "", "DELAY 2000"},
      {"DELAY x", kScriptDelay, "", 0, 0, "", "DELAY 0"},
      {"DELAY 99999999999", kScriptDelay, "", 0, 2147483647, "", "DELAY 2147483647"},
      {"LABEL phone0failed", kScriptLabel, "", 0, 0, "phone0failed", "LABEL phone0failed"},
      {"LABEL a b ", kScriptLabel, "", 0, 0, "a b ", "LABEL a b "},
      {"GOTO a b", kScriptGoto, "", 0, 0, "a b", "GOTO a b"},
      {"CONDITION CARRIER 1 online", kScriptCondition, "CARRIER", 1, 0, "online", "CONDITION CARRIER 1 online"},
      {"condition NOCARRIER 0 lost line", kScriptCondition, "NOCARRIER", 0, 0, "lost line",
       "CONDITION NOCARRIER 0 lost line"},
      {"", kScriptNone, "", 0, 0, "", ""},
      {"FOO bar", kScriptNone, "", 0, 0, "", ""},
      {" SENDDATA x", kScriptNone, "", 0, 0, "", ""},
  };
  for (const Case& c : cases) {
    CScriptAction a(c.line);
    EXPECT_EQ(a.GetKind(), c.kind) << c.line;
    EXPECT_EQ(a.GetText(), c.text) << c.line;
    EXPECT_EQ(a.GetNumber1(), c.n1) << c.line;
    EXPECT_EQ(a.GetNumber2(), c.n2) << c.line;
    EXPECT_EQ(a.GetLabel(), c.label) << c.line;
    // Checked against the canonical form, not the input: "ABORT All numbers failed" keeps only
    // "All" and the number 0, so the rest of the sentence is lost once the line is written back.
    EXPECT_EQ(a.Format(), c.format) << c.line;
    // The line form parses to the same action.
    EXPECT_TRUE(CScriptAction(a.Format()) == a) << c.line;
  }
}

// One object goes through several kinds in turn, so anything a setter leaves behind from the kind
// before it would show up.
TEST(ScriptAction, SettersMakeTheirKind) {
  CScriptAction a("LABEL x");
  a.SetSendData("LSTP\r");
  EXPECT_EQ(a.Format(), "SENDDATA LSTP\r");
  a.SetSendVariable(4);
  EXPECT_EQ(a.Format(), "SENDVARIABLE 4");
  // The empty label still gets its separating blank. Without it this line would differ from the
  // form used in the built-in login script.
  a.SetWaitFor("Subscriber", 3000, "");
  EXPECT_EQ(a.Format(), "WAITFOR Subscriber 3000 ");
  EXPECT_EQ(a.GetLabel(), "");
  a.SetDelay(250);
  EXPECT_EQ(a.Format(), "DELAY 250");
  // The text "Subscriber" from the WAITFOR must be gone. The DELAY line form does not print a
  // text, so a leftover could only be seen through the getter.
  EXPECT_EQ(a.GetText(), "");
}

TEST(ScriptEscapes, DecodeEveryFormAndNeverReadPastTheText) {
  struct Case {
    // Both sides are std::string because some results are a single zero byte, which a C string
    // would cut off as its end.
    std::string in;
    std::string out;
  };
  // A backslash that is not followed by a known letter or another backslash takes up to three
  // characters and reads them as a decimal number, of which the low byte is sent. "\065" is 65,
  // "A"; "x\0651" uses 065 and leaves the 1; "\321" is 321 - 256 = 65, again "A"; "\-01" is -1,
  // byte FF. In "\\r" the doubled backslash is consumed first, so the r stays a plain letter.
  const Case cases[] = {
      {"AB", "AB"},
      {"LSTP\r", "LSTP\r"},  // a real carriage return stays
      {"a\\rb", "a\rb"},
      {"\\R\\n\\N\\s\\S\\t\\T", "\r\n\n  \t\t"},
      {"\\\\", "\\"},
      {"\\\\r", "\\r"},
      {"\\065", "A"},
      {"x\\0651", "xA1"},
      {"\\321", "A"},  // low byte of 321
      {"\\-01", "\xFF"},
      {"\\ab9", std::string(1, '\0')},  // no digits: 0
      // Cut short by the end of the text: what is there, and a last
      // backslash stands for itself.
      {"\\", "\\"},
      {"ab\\", "ab\\"},
      {"\\6", "\x06"},
      {"\\65", "A"},
      {"\\x", std::string(1, '\0')},
  };
  for (const Case& c : cases) EXPECT_EQ(DecodeScriptEscapes(c.in), c.out) << c.in;
}

// ---- stored forms ----

using testsupport::FakeSecrets;

// The secret store is a program-wide setting, so it is cleared before and after each test; a store
// left installed would change what later tests save and read. The lists are given bare file names,
// and File gives the path where such a name ends up.
class ScriptFiles : public ::testing::Test {
 protected:
  void SetUp() override { SetSecretStore(nullptr); }
  void TearDown() override { SetSecretStore(nullptr); }
  fs::path File(const char* name) { return GetProgramFolder() / name; }
  // The returned pointer and the installed store are the same object, so a test can look at the
  // saved items, change them or make the store fail while the scripts are using it.
  std::shared_ptr<FakeSecrets> InstallSecrets() {
    auto s = std::make_shared<FakeSecrets>();
    SetSecretStore(s);
    return s;
  }
};

// The list files of the built-in scripts, written by hand. A script line
// may end in its own carriage return ("SENDDATA LSTP" and CR), which stands
// before the line's CR LF; the empty action of the TCP/IP login is its
// index and "=".
const char kModemFile[] =
    "[Standard Modem]\r\n"
    "Version=1\r\n"
    "Variable0=AT&F&D2\r\n"
    "ActionCount=6\r\n"
    "SENDDATA AT\r\r\n"
    "DELAY 2000\r\n"
    "SENDVARIABLE 0\r\n"
    "SENDDATA \r\r\n"
    "DELAY 2000\r\n"
    "ONLINE OK\r\n"
    "\r\n";
// Two scripts in one file, each closed by an empty line. In the second, HAYESCONNECTION names the
// label phone0failed, which is action 6, counted from 0, with the ABORT right after it.
const char kDialFile[] =
    "[TCP/IP connect to Larkspire]\r\n"
    "Version=1\r\n"
    "ActionCount=1\r\n"
    "ONLINE Connected OK\r\n"
    "\r\n"
    "[Async dial-up to Larkspire]\r\n"
    "Version=1\r\n"
    "ActionCount=8\r\n"
    "SENDDATA ATDT\r\n"
    "SENDVARIABLE 0\r\n"
    "SENDDATA \r\r\n"
    "DELAY 2000\r\n"
    "HAYESCONNECTION 60000 phone0failed\r\n"
    "ONLINE Connected OK\r\n"
    "LABEL phone0failed\r\n"
    "ABORT All 0\r\n"
    "\r\n";
// The empty action needs its "2=" because an empty line would end the action list. Keeping it also
// holds the later actions at their index: the label __Larkspire_noselect of the first script is
// action 5 only if the empty action counts.
const char kLoginFile[] =
    "[TCP/IP login to Larkspire]\r\n"
    "Version=1\r\n"
    "ActionCount=9\r\n"
    "WAITFOR SELECT: 3000 __Larkspire_noselect\r\n"
    "SENDDATA LSTP\r\r\n"
    "2=\r\n"
    "WAITFOR Subscriber 3000 \r\n"
    "ONLINE Connected OK\r\n"
    "LABEL __Larkspire_noselect\r\n"
    "ABORT No 0\r\n"
    "LABEL __Larkspire_nopasswordprompt\r\n"
    "ABORT No 0\r\n"
    "\r\n"
    "[ASYNC login to Larkspire]\r\n"
    "Version=1\r\n"
    "ActionCount=11\r\n"
    "DELAY 2000\r\n"
    "WAITFOR SELECT: 15000 __Larkspire_noselect\r\n"
    "SENDDATA LSTP\r\r\n"
    "DELAY 3000\r\n"
    "WAITFOR Subscriber: 15000 __Larkspire_nopasswordprompt\r\n"
    "DELAY 15000\r\n"
    "ONLINE Connected to Larkspire via ASYNC\r\n"
    "LABEL __Larkspire_noselect\r\n"
    "ABORT No 0\r\n"
    "LABEL __Larkspire_nopasswordprompt\r\n"
    "ABORT No 0\r\n"
    "\r\n";

// Saves the built-in list, compares the bytes with the fixture, reads the file into a second list
// and saves that again as text. The path comes from the caller instead of from List::kFileName, so
// a changed file name fails here too. An ASSERT that fails in this helper leaves only the helper;
// the calling test goes on.
template <class List>
void CheckBuiltInListFile(const fs::path& path, const char* fixture) {
  List builtIn;
  builtIn.LoadDefaults();
  // The second argument chooses the direction: true writes the file, false reads it.
  ASSERT_TRUE(builtIn.LoadSave(List::kFileName, true)) << builtIn.GetLastError();
  EXPECT_EQ(Slurp(path), fixture) << List::kFileName;

  List read;
  ASSERT_TRUE(read.LoadSave(List::kFileName, false));
  // Must hold before the loop, which uses the same index in both lists.
  ASSERT_EQ(read.GetCount(), builtIn.GetCount());
  for (int i = 0; i < read.GetCount(); ++i) EXPECT_TRUE(*read.GetAt(i) == *builtIn.GetAt(i)) << List::kFileName << i;
  // Saving what was read catches anything the reader dropped or altered that the comparison of the
  // scripts might not notice.
  EXPECT_EQ(read.SaveText(), fixture);
}

TEST_F(ScriptFiles, BuiltInScriptsWriteAndReadBackByteForByte) {
  CheckBuiltInListFile<CModemScriptList>(File("kvrmodem.ini"), kModemFile);
  CheckBuiltInListFile<CDialScriptList>(File("kvrdial.ini"), kDialFile);
  CheckBuiltInListFile<CLoginScriptList>(File("kvrnet.ini"), kLoginFile);

  CLoginScriptList logins;
  logins.LoadDefaults();
  // Script names, and the labels looked up below, are found without regard to case.
  const CDialScript* tcp = logins.FindByName("tcp/ip LOGIN to larkspire");
  ASSERT_NE(tcp, nullptr);
  ASSERT_EQ(tcp->GetActionCount(), 9);
  EXPECT_EQ(tcp->GetAction(1)->GetText(), "LSTP\r");
  EXPECT_EQ(tcp->GetAction(2)->GetKind(), kScriptNone);
  // FindLabel returns the index of the LABEL action itself, and -1 when there is none, so a caller
  // has to test for -1 before using the result as an index.
  EXPECT_EQ(tcp->FindLabel("__LARKSPIRE_NOSELECT"), 5);
  EXPECT_EQ(tcp->FindLabel("missing"), -1);
}

TEST_F(ScriptFiles, TextReaderKeysActionsAndTheirLimits) {
  // The keys are deliberately mixed: lower-case names, a non-digit and a two-digit variable
  // number, an unknown key and text before the first section. The wrong ones are passed over
  // without failing the load.
  std::string file =
      "before the first section\r\n"
      "[Mine]\r\n"
      "Version=1\r\n"
      "help=Some help\r\n"
      "variableprompt3=Phone\r\n"
      "VariableHelp3=The number\r\n"
      "Variable3=5551234\r\n"
      "VariablePassword4=TRUE\r\n"
      "VariableX=not a digit\r\n"
      "Variable10=two digits\r\n"
      "Unknown=1\r\n"
      "\r\n"  // an empty line among the keys does not end them
      "ActionCount=99\r\n"
      "0=SENDDATA a=b\r\n"
      "7=\r\n"
      "9\r\n"
      "LABEL x\r\n"
      "\r\n"
      "[Second]\r\n"
      "ActionCount=0\r\n";
  Put(File("mine.ini"), file);
  CDialScriptList list;
  ASSERT_TRUE(list.LoadSave("mine.ini", false));
  ASSERT_EQ(list.GetCount(), 2);
  const CDialScript* s = list.GetAt(0);
  EXPECT_EQ(s->GetName(), "Mine");
  EXPECT_EQ(s->GetHelp(), "Some help");
  EXPECT_EQ(s->GetVariablePrompt(3), "Phone");
  EXPECT_EQ(s->GetVariableHelp(3), "The number");
  EXPECT_EQ(s->GetVariable(3), "5551234");
  EXPECT_TRUE(s->IsPassword(4));
  EXPECT_FALSE(s->IsPassword(3));
  // Slot 1 would catch "Variable10" being read as variable 1 with a leftover 0. Slot 4 has a
  // password flag but no value, and no store is installed, so it stays empty as well.
  for (int i = 0; i < 10; ++i) {
    if (i == 3) continue;
    EXPECT_EQ(s->GetVariable(i), "") << i;
  }
  // The file claims 99 actions but has four lines before the empty line, and the lines decide. The
  // number before "=" is no position either: "7=" simply becomes the second action.
  ASSERT_EQ(s->GetActionCount(), 4);
  // Only the first "=" separates the index from the action; the one in "a=b" belongs to the data.
  EXPECT_EQ(s->GetAction(0)->Format(), "SENDDATA a=b");
  EXPECT_EQ(s->GetAction(1)->GetKind(), kScriptNone);
  EXPECT_EQ(s->GetAction(2)->GetKind(), kScriptNone);  // a digit and no "="
  EXPECT_EQ(s->GetAction(3)->Format(), "LABEL x");
  EXPECT_EQ(list.GetAt(1)->GetActionCount(), 0);
}

// In the text form only ActionCount ends the keys of a script. Neither the empty line nor the
// header "[Second]" does, so both are passed over, the next ActionCount is taken, and the action
// after it lands in "First". The result is one script, not two.
TEST_F(ScriptFiles, ASectionWithoutActionCountReadsOnIntoTheNext) {
  Put(File("noac.ini"), "[First]\r\nVersion=1\r\n\r\n[Second]\r\nVersion=1\r\nActionCount=1\r\nONLINE x\r\n\r\n");
  CDialScriptList list;
  ASSERT_TRUE(list.LoadSave("noac.ini", false));
  ASSERT_EQ(list.GetCount(), 1);
  EXPECT_EQ(list.GetAt(0)->GetName(), "First");
  ASSERT_EQ(list.GetAt(0)->GetActionCount(), 1);
  EXPECT_EQ(list.GetAt(0)->GetAction(0)->Format(), "ONLINE x");
}

TEST_F(ScriptFiles, ActionCountReadFromAFileIsBounded) {
  std::string file = "[Big]\r\nActionCount=5\r\n";
  // The count says 5, yet five lines more than the limit follow. Reading goes by the lines, so the
  // limit has to be applied while they are being added.
  for (int i = 0; i < CDialScript::kMaxActions + 5; ++i) file += "LABEL l" + std::to_string(i) + "\r\n";
  file += "\r\n[After]\r\nActionCount=1\r\nONLINE ok\r\n\r\n";
  Put(File("big.ini"), file);
  CDialScriptList list;
  ASSERT_TRUE(list.LoadSave("big.ini", false));
  ASSERT_EQ(list.GetCount(), 2);
  EXPECT_EQ(list.GetAt(0)->GetActionCount(), CDialScript::kMaxActions);
  // The lines past the bound are skipped, not taken for the next script.
  EXPECT_EQ(list.GetAt(1)->GetName(), "After");
  EXPECT_EQ(list.GetAt(1)->GetActionCount(), 1);

  // The INI form trusts its count no more.
  Put(File("bigcount.ini"), "[S]\r\nActionCount=2000000000\r\n0=ONLINE ok\r\n\r\n[T]\r\nActionCount=-4\r\n");
  CDialScript s;
  ASSERT_TRUE(s.ReadWriteIni("bigcount.ini", "S", false));
  // Here the count, cut down to the limit, sets the number of actions, unlike in the text form. An
  // index without a key becomes an empty action, so action 0 is the ONLINE and action 1 is already
  // empty.
  EXPECT_EQ(s.GetActionCount(), CDialScript::kMaxActions);
  EXPECT_EQ(s.GetAction(0)->Format(), "ONLINE ok");
  EXPECT_EQ(s.GetAction(1)->GetKind(), kScriptNone);
  CDialScript t;
  ASSERT_TRUE(t.ReadWriteIni("bigcount.ini", "T", false));
  // A negative count is taken as no actions, and the read still succeeds.
  EXPECT_EQ(t.GetActionCount(), 0);
}

// In this form each action is stored under its own index as a key, so the order comes from the
// numbers and not from the position of the lines.
TEST_F(ScriptFiles, IniFormOfTheBuiltInLoginScript) {
  CLoginScriptList logins;
  logins.LoadDefaults();
  CDialScript* tcp = logins.FindByName("TCP/IP login to Larkspire");
  ASSERT_TRUE(tcp->ReadWriteIni("net-ini.ini", tcp->GetName(), true));
  // A private-profile line holds no carriage return: the one after LSTP is
  // written as its escape, which sends the same byte; the trailing blank of
  // the empty-label WAITFOR survives in quotes.
  const std::string fixture =
      "[TCP/IP login to Larkspire]\r\n"
      "Version=1\r\n"
      "ActionCount=9\r\n"
      "0=WAITFOR SELECT: 3000 __Larkspire_noselect\r\n"
      "1=SENDDATA LSTP\\r\r\n"
      "2=\r\n"
      "3=\"WAITFOR Subscriber 3000 \"\r\n"
      "4=ONLINE Connected OK\r\n"
      "5=LABEL __Larkspire_noselect\r\n"
      "6=ABORT No 0\r\n"
      "7=LABEL __Larkspire_nopasswordprompt\r\n"
      "8=ABORT No 0\r\n";
  EXPECT_EQ(Slurp(File("net-ini.ini")), fixture);

  CDialScript back;
  ASSERT_TRUE(back.ReadWriteIni("net-ini.ini", "TCP/IP login to Larkspire", false));
  ASSERT_EQ(back.GetActionCount(), 9);
  for (int i = 0; i < 9; ++i) {
    const CScriptAction* a = back.GetAction(i);
    const CScriptAction* b = tcp->GetAction(i);
    EXPECT_EQ(a->GetKind(), b->GetKind()) << i;
    // One side may hold a real carriage return and the other its two-character escape, so the raw
    // texts need not be equal. Decoded, both are LSTP and one carriage return, which is what
    // counts when sending.
    EXPECT_EQ(DecodeScriptEscapes(a->GetText()), DecodeScriptEscapes(b->GetText())) << i;
    EXPECT_EQ(a->GetNumber2(), b->GetNumber2()) << i;
    EXPECT_EQ(a->GetLabel(), b->GetLabel()) << i;
  }
  // Written again, the file is the same.
  fs::remove(File("net-ini.ini"));
  // The file was removed first so that leftover contents cannot make the comparison pass. The
  // section name now comes from the script that was read, so this also shows that reading set its
  // name.
  ASSERT_TRUE(back.ReadWriteIni("net-ini.ini", back.GetName(), true));
  EXPECT_EQ(Slurp(File("net-ini.ini")), fixture);
}

// Writing replaces the section as a whole. Keys of the old one that the new script does not write,
// here Stale and 9, must not survive, while the section "Other" keeps its contents.
TEST_F(ScriptFiles, IniFormVariablesAndReplacedSection) {
  Put(File("modem-ini.ini"), "[Standard Modem]\r\nStale=1\r\n9=ABORT x 0\r\n\r\n[Other]\r\nA=1\r\n");
  CModemScriptList modems;
  modems.LoadDefaults();
  CDialScript* m = modems.GetAt(0);
  m->SetHelp("Resets the modem");
  m->SetVariablePrompt(0, "Init");
  // Leading and trailing blanks would be lost in a plain INI value, so this one has to be written
  // in quotes and come back without them.
  m->SetVariableHelp(0, " padded ");
  ASSERT_TRUE(m->ReadWriteIni("modem-ini.ini", "Standard Modem", true));
  // The old section goes; the new one is written after the others.
  EXPECT_EQ(Slurp(File("modem-ini.ini")),
            "[Other]\r\nA=1\r\n\r\n[Standard Modem]\r\nVersion=1\r\nHelp=Resets the modem\r\nVariablePrompt0=Init\r\n"
            "VariableHelp0=\" padded \"\r\nVariable0=AT&F&D2\r\nActionCount=6\r\n0=SENDDATA AT\\r\r\n1=DELAY 2000\r\n"
            "2=SENDVARIABLE 0\r\n3=SENDDATA \\r\r\n4=DELAY 2000\r\n5=ONLINE OK\r\n");
  CDialScript back;
  // The section is found although its name is given in lower case.
  ASSERT_TRUE(back.ReadWriteIni("modem-ini.ini", "standard modem", false));
  EXPECT_EQ(back.GetHelp(), "Resets the modem");
  EXPECT_EQ(back.GetVariableHelp(0), " padded ");
  EXPECT_EQ(back.GetVariable(0), "AT&F&D2");
  EXPECT_EQ(back.GetActionCount(), 6);
}

// The archive form of the built-in TCP/IP dial script: DWORD version, name,
// help, ten variables (value, prompt, help, DWORD flag), DWORD count, then
// the ONLINE action (DWORD version, DWORD kind 6, its text).
const char kTcpDialArchive[] =
    "01000000"
    "1B"
    "5443502F495020636F6E6E65637420746F204C61726B7370697265"  // "TCP/IP connect to Larkspire"
    "00"
    "00000000000000"
    "00000000000000"
    "00000000000000"
    "00000000000000"
    "00000000000000"
    "00000000000000"
    "00000000000000"
    "00000000000000"
    "00000000000000"
    "00000000000000"
    "01000000"
    "01000000"
    "06000000"
    "0C"
    "436F6E6E6563746564204F4B";  // "Connected OK"

// Writing and reading are each held against fixed bytes. A round trip alone would miss a mistake
// made the same way in both directions, and that would make archives already stored unreadable.
TEST(ScriptArchive, BuiltInDialScriptMatchesTheHandWrittenBytes) {
  CDialScriptList dials;
  dials.LoadDefaults();
  CArchive out;
  dials.GetAt(0)->Serialize(out);
  EXPECT_EQ(out.GetBuffer(), linktest::Hex(kTcpDialArchive));

  CArchive in(linktest::Hex(kTcpDialArchive));
  CDialScript s;
  s.Serialize(in);
  // Nothing may be left over: in a larger archive, the next object would start reading at the
  // wrong byte.
  EXPECT_TRUE(in.AtEnd());
  EXPECT_TRUE(s == *dials.GetAt(0));
}

// Numbers are stored low byte first, so B80B0000 is 0BB8 hex, 3000. Each string has its length in
// front: 07 for "SELECT:", 14 hex, 20, for the label. The reader has to consume both copies of the
// time-out and label, which the check for the end of the archive proves.
TEST(ScriptArchive, WaitForStoresItsTimeOutAndLabelTwice) {
  const std::string bytes = linktest::Hex(
      "01000000"
      "03000000"
      "07"
      "53454C4543543A"  // "SELECT:"
      "B80B0000"
      "14"
      "5F5F4C61726B73706972655F6E6F73656C656374"  // 3000, "__Larkspire_noselect"
      "B80B0000"
      "14"
      "5F5F4C61726B73706972655F6E6F73656C656374");
  CScriptAction a("WAITFOR SELECT: 3000 __Larkspire_noselect");
  CArchive out;
  a.Serialize(out);
  EXPECT_EQ(out.GetBuffer(), bytes);
  CArchive in(bytes);
  CScriptAction b;
  b.Serialize(in);
  EXPECT_TRUE(b == a);
  EXPECT_TRUE(in.AtEnd());
}

TEST(ScriptArchive, EveryBuiltInScriptRoundTrips) {
  CModemScriptList modems;
  CDialScriptList dials;
  CLoginScriptList logins;
  modems.LoadDefaults();
  dials.LoadDefaults();
  logins.LoadDefaults();
  // The three lists are handled through their common base class, so one loop covers the built-in
  // scripts of each.
  for (CScriptList* list : std::initializer_list<CScriptList*>{&modems, &dials, &logins}) {
    for (int i = 0; i < list->GetCount(); ++i) {
      CArchive out;
      list->GetAt(i)->Serialize(out);
      CArchive in(out.GetBuffer());
      CDialScript back;
      back.Serialize(in);
      EXPECT_TRUE(back == *list->GetAt(i)) << list->GetAt(i)->GetName();
      // Writing the copy again compares the stored bytes too, beyond what the equality operator
      // looks at.
      CArchive again;
      back.Serialize(again);
      EXPECT_EQ(again.GetBuffer(), out.GetBuffer()) << list->GetAt(i)->GetName();
    }
  }
}

// Serialize has to read and check everything before it changes the script: after a failure the
// object must still be what it was, not half of the new one.
TEST(ScriptArchive, HostileCountsAndTruncationThrowAndLeaveTheScript) {
  CDialScriptList dials;
  dials.LoadDefaults();
  CArchive out;
  dials.GetAt(1)->Serialize(out);
  const std::string good = out.GetBuffer();
  // The action count stands after the ten variables.
  const size_t countAt = 4 + 1 + 26 + 1 + 10 * 7;
  // The count stands at 4 + 1 + 26 + 1 + 70 = 102: version, length byte, 26-character name, empty
  // help, and ten empty variables of 7 bytes each. Checking for the 8 first makes sure the loop
  // patches the count and not some other field.
  ASSERT_EQ(good.substr(countAt, 4), linktest::Hex("08000000"));
  // Low byte first these are 1001, 4294967295 and 9. The last is small enough to look plausible
  // but is one more than the eight actions stored, so the data runs out.
  for (const char* count : {"E9030000", "FFFFFFFF", "09000000"}) {
    std::string bad = good;
    bad.replace(countAt, 4, linktest::Hex(count));
    // The script starts with a name and one action, so a partial load would be visible in the
    // checks below.
    CDialScript s("Kept");
    s.AddAction(std::string_view("ONLINE x"));
    CArchive in(bad);
    EXPECT_THROW(s.Serialize(in), CArchiveException) << count;
    EXPECT_EQ(s.GetName(), "Kept");
    EXPECT_EQ(s.GetActionCount(), 1);
  }
  // Without its last two bytes the archive breaks off inside the last action, with a count that is
  // itself correct.
  CArchive truncated(good.substr(0, good.size() - 2));
  CDialScript s;
  EXPECT_THROW(s.Serialize(truncated), CArchiveException);
}

// ---- passwords ----

CDialScript PasswordScript() {
  // Variable 1 is the password and variable 2 an ordinary value, so the tests can show that only
  // the flagged one is kept out of the file.
  CDialScript s("Secret login");
  s.SetVariablePrompt(1, "Password");
  s.SetVariable(1, "s3cret-pw");
  s.SetPassword(1, true);
  s.SetVariable(2, "plain");
  s.AddAction(std::string_view("SENDVARIABLE 1"));
  return s;
}

// A saved script carries the password flag but not the value; the value goes to the store under a
// key made from the script name and the variable index, and reading fetches it from there.
// Renaming a script therefore changes the key its password is looked up under.
TEST_F(ScriptFiles, PasswordVariablesGoToTheSecretStoreInEveryForm) {
  auto secrets = InstallSecrets();
  const std::string key = CDialScript::SecretKey("Secret login", 1);

  // Text form.
  CDialScriptList list;
  list.AddEntry(std::make_unique<CDialScript>(PasswordScript()));
  ASSERT_TRUE(list.LoadSave("pw.ini", true)) << list.GetLastError();
  const std::string text = Slurp(File("pw.ini"));
  EXPECT_EQ(text.find("s3cret"), std::string::npos);
  // There is no Variable1 line at all, only the flag, while Variable2 is written as usual.
  EXPECT_EQ(text,
            "[Secret login]\r\nVersion=1\r\nVariablePrompt1=Password\r\nVariablePassword1=True\r\n"
            "Variable2=plain\r\nActionCount=1\r\nSENDVARIABLE 1\r\n\r\n");
  EXPECT_EQ(secrets->items[key], "s3cret-pw");
  CDialScriptList read;
  ASSERT_TRUE(read.LoadSave("pw.ini", false));
  EXPECT_EQ(read.GetAt(0)->GetVariable(1), "s3cret-pw");

  // INI form.
  CDialScript ini = PasswordScript();
  ASSERT_TRUE(ini.ReadWriteIni("pw-ini.ini", ini.GetName(), true));
  EXPECT_EQ(Slurp(File("pw-ini.ini")).find("s3cret"), std::string::npos);
  // The stored value is changed between writing and reading, so the result can only come from the
  // store and not from the file.
  secrets->items[key] = "from-store";
  CDialScript iniBack;
  ASSERT_TRUE(iniBack.ReadWriteIni("pw-ini.ini", "Secret login", false));
  EXPECT_EQ(iniBack.GetVariable(1), "from-store");
  EXPECT_TRUE(iniBack.IsPassword(1));

  // Archive form.
  CDialScript arc = PasswordScript();
  CArchive out;
  arc.Serialize(out);
  EXPECT_EQ(out.GetBuffer().find("s3cret"), std::string::npos);
  // The store held "from-store" since the INI part, so this shows that writing the archive saved
  // the password again.
  EXPECT_EQ(secrets->items[key], "s3cret-pw");
  CArchive in(out.GetBuffer());
  CDialScript arcBack;
  arcBack.Serialize(in);
  EXPECT_EQ(arcBack.GetVariable(1), "s3cret-pw");
  EXPECT_EQ(arcBack.GetVariable(2), "plain");
}

// A value found in the file is still accepted when the store has none. In this file the value
// stands before its password flag, so reading must not depend on their order. The next save moves
// the password into the store and drops the line.
TEST_F(ScriptFiles, APlainPasswordOfAnOlderFileIsReadAndNotWrittenBackInClear) {
  auto secrets = InstallSecrets();
  Put(File("old.ini"),
      "[Old]\r\nVariable0=oldpass\r\nVariablePassword0=True\r\nActionCount=1\r\nSENDVARIABLE 0\r\n\r\n");
  CDialScriptList list;
  ASSERT_TRUE(list.LoadSave("old.ini", false));
  EXPECT_EQ(list.GetAt(0)->GetVariable(0), "oldpass");
  ASSERT_TRUE(list.LoadSave("old.ini", true));
  EXPECT_EQ(Slurp(File("old.ini")),
            "[Old]\r\nVersion=1\r\nVariablePassword0=True\r\nActionCount=1\r\nSENDVARIABLE 0\r\n\r\n");
  // The save must put the password here; with its line gone from the file, this is the only stored
  // copy left.
  EXPECT_EQ(secrets->items[CDialScript::SecretKey("Old", 0)], "oldpass");
}

// A failed password save does not stop the rest: the script is still written, flag included, but
// the call returns false so that the caller can tell the user.
TEST_F(ScriptFiles, WithoutASecretStoreThePasswordIsNotWrittenAndTheSaveSaysSo) {
  CDialScriptList list;
  list.AddEntry(std::make_unique<CDialScript>(PasswordScript()));
  EXPECT_FALSE(list.LoadSave("nostore.ini", true));
  EXPECT_NE(list.GetLastError().find("no password store"), std::string::npos);
  const std::string text = Slurp(File("nostore.ini"));
  EXPECT_NE(text.find("VariablePassword1=True"), std::string::npos);
  EXPECT_EQ(text.find("s3cret"), std::string::npos);

  auto secrets = InstallSecrets();
  // Now a store is there but refuses, which has to be told apart from having none: the message
  // differs, and the value stays out of the output in both cases.
  secrets->fail = true;
  CDialScript s = PasswordScript();
  CEntryTextFile out;
  // Writes into a text object in memory, so the bytes can be checked without a file on disk.
  EXPECT_FALSE(s.ReadWriteText(out, s.GetName(), true));
  EXPECT_NE(s.GetSaveStatus().find("could not be saved"), std::string::npos);
  EXPECT_EQ(out.GetBytes().find("s3cret"), std::string::npos);
}

}  // namespace CV_TEST_NS
