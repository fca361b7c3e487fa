// Plain records (one record per frame, led by its code): fixtures written
// by hand from the plain layouts, decoded alone and through the session.
#include <cstring>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "link/session/plain_record.h"
#include "link/session/quote_session.h"
#include "link/session/record_decoder.h"

namespace CV_TEST_NS {

using namespace std::string_literals;

// Hands the session queued frame bodies with their tags; keeps what is sent.
class QueueFramer : public CLinkFramer {
 public:
  // The base gets a null pointer, so this class must supply all traffic itself: frames come from
  // the queue in Receive and replies end in a vector through Send.
  QueueFramer() : CLinkFramer(nullptr) {}
  // An empty queue gives kFrameNone and leaves out and length untouched. Otherwise one frame is
  // handed over per call, oldest first.
  int Receive(void* out, int& length) override {
    if (frames.empty()) return kFrameNone;
    // The binding holds a copy of the pair, since pop_front destroys the queue's own element
    // before the body is used.
    const auto [tag, body] = frames.front();
    frames.pop_front();
    std::memcpy(out, body.data(), body.size());
    // The closing NUL lies behind the counted bytes: out needs room for body.size() + 1, while
    // length leaves the NUL out.
    static_cast<char*>(out)[body.size()] = '\0';
    length = static_cast<int>(body.size());
    // The tag has to be set before the frame is returned, because the session asks the framer for
    // it and not the body. Tag 77 on an IUPI frame comes back as the lead number of its messages.
    SetReceiveTag(tag);
    return kFrameOk;
  }
  int Send(const void* data, int length) override {
    sent.emplace_back(static_cast<const char*>(data), static_cast<size_t>(length));
    return 1;
  }
  // Goes through Send, so texts and counted data land in one list in the order of the calls.
  int SendText(const char* text) override { return Send(text, static_cast<int>(std::strlen(text))); }
  std::deque<std::pair<uint16_t, std::string>> frames;
  std::vector<std::string> sent;
};

// Everything one decode fills, built afresh for each record, so no continuation or report carries
// over from an earlier case.
struct Decoded {
  EPlainResult result;
  CQuoteMessage message;
  CContinuationQueue more;
  std::string report;
};

// Passes the body by its counted size, so NUL bytes inside a record reach the decoder. The tag
// takes the place of the id that a plain record does not carry itself.
Decoded DecodePlain(const std::string& body, uint16_t tag = 0) {
  Decoded d;
  d.result = CPlainRecordDecoder::Decode(reinterpret_cast<const uint8_t*>(body.data()), static_cast<int>(body.size()),
                                         tag, d.message, d.more, d.report);
  return d;
}

// Takes nLength bytes rather than stopping at a NUL, so zero filling in fixed fields is compared
// as well.
std::string Payload(const CQuoteMessage& m) {
  return std::string(reinterpret_cast<const char*>(m.payload), static_cast<size_t>(m.nLength));
}

// The maximum counts characters without the closing NUL: "abcdef" with 3 writes four bytes, "abc"
// and the NUL.
TEST(PortsPlainRecord, CopyTextUpToStopsAtItsMaximumOrANul) {
  const struct {
    const char* input;
    int maximum;
    const char* output;
  } cases[] = {{"abcdef", 3, "abc"}, {"ab", 10, "ab"}, {"", 4, ""}, {"xyz", 0, ""}};
  for (const auto& c : cases) {
    char out[16];
    // The filling makes a missing NUL visible: with a maximum of 0, out would read as a row of Q
    // instead of "".
    std::memset(out, 'Q', sizeof out);
    CopyTextUpTo(out, c.input, c.maximum);
    EXPECT_STREQ(out, c.output) << c.input << " " << c.maximum;
  }
}

// The plain form of a class fills the same payload as its packed form: the
// packed record with its class byte and id, the plain one with its code.
TEST(PortsPlainRecord, PlainAndPackedFormsFillTheSamePayload) {
  // Twenty letters and twenty blanks give the 40 characters of the fixed name field; one more or
  // less would shift all fields behind it.
  const std::string name40 = "CHEUNG KONG HOLDINGS" + std::string(20, ' ');
  const std::string symbolFields =
      "0005.HK             "
      "0000012345" +
      name40 +
      "HKEX 001MAIN        A"
      "first*second*012034";
  const std::string hhi =
      "260101093000"
      "005" +
      std::string(44, 'L') +
      "007"
      "0001"
      "0002"
      "0003"
      "0004"
      "0005"
      "0006"
      "9tail";
  // Some literals are split after the class byte because \x swallows every hex digit that follows:
  // "\x7D" joined to "0123" would be one escape too large for a char. In the DUPT row the letter
  // before the T has no partner in the packed record, so it must not show in the payload.
  const struct {
    const char* what;
    std::string packed;
    std::string plain;
    // Equals the four-character id of the packed record where the payload holds one: 12 matches "
    // 12". DQRE and GSL get tags their packed records do not have (5 against 0, 999 against none),
    // so equal payloads show that the tag is not used there.
    uint16_t tag;
  } cases[] = {
      {"DQRF", "\x6E  12"s + symbolFields, "DQRF" + symbolFields, 12},
      {"DQRs",
       "\x80  12"s + std::string(40, 'S') + "0000000077" + name40 +
           "SEHK 002WARR        W"
           "a*b",
       "DQRs" + std::string(40, 'S') + "0000000077" + name40 +
           "SEHK 002WARR        W"
           "a*b",
       12},
      {"DQRM", "\x6B  31N0000000042007HKEXNWbody text", "DQRMN0000000042007HKEXNWbody text", 31},
      {"DUPN", "\x66UB0000000099003SRC001Hheadline*detail", "DUPUNB0000000099003SRC001Hheadline*detail", 0},
      {"DQRE", "\x73   0SB0000000099003SRC001Hheadline*detail", "DQRESB0000000099003SRC001Hheadline*detail", 5},
      {"HHI", "\x79"s + hhi, "HHI" + hhi, 0},
      {"GSL",
       "\x7D"
       "0123"
       "ACCESS PORT ONE     "
       "0456",
       "GSL0123"
       "ACCESS PORT ONE     "
       "0456",
       999},
      {"DUPT",
       "\x64"
       "20260101093000",
       "DUPxT20260101093000", 0},
      {"DFV", "\x74  170000001234000000005612345.txt", "DFV0000001234000000005612345.txt", 17},
      {"BOD", "\x75  1703000000123400000000561.txt", "BOD03000000123400000000561.txt", 17},
      {"IUPO", "\x15  44CODE000001-012rest", "IUPOCODE000001-012rest", 44},
      {"RHC", "\x1F   9EXCODE", "RHCEXCODE", 9},
  };
  for (const auto& c : cases) {
    CQuoteMessage packed;
    int cursor = 0;
    // Both decodes are asserted before anything is compared, since a refused record would leave no
    // payload worth comparing.
    ASSERT_EQ(CRecordDecoder::DecodePacked(reinterpret_cast<const uint8_t*>(c.packed.data()),
                                           static_cast<int>(c.packed.size()), cursor, packed),
              EDecodeResult::kMessage)
        << c.what;
    Decoded plain = DecodePlain(c.plain, c.tag);
    ASSERT_EQ(plain.result, EPlainResult::kMessage) << c.what;
    EXPECT_EQ(plain.message.nClass, packed.nClass) << c.what;
    EXPECT_EQ(Payload(plain.message), Payload(packed)) << c.what;
  }
}

TEST(PortsPlainRecord, LayoutsOfTheirOwn) {
  {
    // RAR with another letter: number(4), text(10), text up to the final '.'.
    Decoded d = DecodePlain("RARz1234KEY       ABtext.with.dots.", 8);
    ASSERT_EQ(d.result, EPlainResult::kMessage);
    EXPECT_EQ(d.message.nClass, kClassRARi);
    // The reader moves forward with each call, so the order and widths of the reads are themselves
    // the check of the layout.
    CPayloadReader r(d.message);
    // The frame's tag comes first in the payload as 16 bits, ahead of the number read from the
    // record.
    EXPECT_EQ(r.U16(), 8);
    EXPECT_EQ(r.U32(), 1234u);
    EXPECT_EQ(r.Chars(10), "KEY       ");
    EXPECT_EQ(r.Text(), "ABtext.with.dots");
  }
  {
    // RDRN: number(4) and a decimal number running to the end.
    Decoded d = DecodePlain("RDRN0012123456789", 3);
    CPayloadReader r(d.message);
    EXPECT_EQ(d.message.nClass, kClassRDRi);
    EXPECT_EQ(r.U16(), 3);
    // Only the fixed width of four separates the two numbers: "0012" gives 12, and the nine digits
    // left give 123456789.
    EXPECT_EQ(r.U32(), 12u);
    EXPECT_EQ(r.U32(), 123456789u);
  }
  {
    // RDR with another letter carries its own request id.
    Decoded d = DecodePlain("RDRq0042ABC", 7);
    CPayloadReader r(d.message);
    EXPECT_EQ(d.message.nClass, kClassRDR);
    // The 42 comes from the digits "0042"; the tag 7 given to the decoder must not replace it.
    EXPECT_EQ(r.U16(), 42);
    EXPECT_EQ(r.Text(), "ABC");
  }
  {
    // RSS: the market text is cut at 255 and skipped up to its '*'.
    Decoded d = DecodePlain("RSS" + std::string(300, 'M') + "*cond*ignored", 1);
    CPayloadReader r(d.message);
    EXPECT_EQ(r.U16(), 1);
    // Of 300 letters 255 are kept and 45 are passed over. If the skip were missing, the next field
    // would begin with those 45 instead of "cond".
    EXPECT_EQ(r.Field(255), std::string(255, 'M'));
    // The second '*' ends this text, so "ignored" does not get into the payload.
    EXPECT_EQ(r.Text(), "cond");
  }
  {
    // HNI that ends before its letter: 'E'.
    Decoded d = DecodePlain("HNIabcdefgh");
    ASSERT_EQ(d.result, EPlainResult::kMessage);
    CPayloadReader r(d.message);
    // Eight characters are present, and seven blanks fill the field to 15. The next field, wholly
    // absent, stays zero bytes instead of blanks.
    EXPECT_EQ(r.Chars(15), "abcdefgh       ");
    EXPECT_EQ(r.Chars(28), std::string(28, '\0'));
    EXPECT_EQ(r.Char(), 'E');
    EXPECT_EQ(r.Text(), "");
  }
  {
    // A plain-only class: DSL.
    Decoded d = DecodePlain("DSLSTOCKNAME12A042SECTION1000100020003TWENTY-CHARS-NAME-XY");
    ASSERT_EQ(d.result, EPlainResult::kMessage);
    EXPECT_EQ(d.message.nClass, kClassDSL);
    CPayloadReader r(d.message);
    // No separators exist in this record, so the widths alone divide it: 12 characters, 3 digits,
    // 8 characters, three times 4 digits, 20 characters.
    EXPECT_EQ(r.Chars(12), "STOCKNAME12A");
    EXPECT_EQ(r.U16(), 42);
    EXPECT_EQ(r.Chars(8), "SECTION1");
    EXPECT_EQ(r.U16(), 1);
    EXPECT_EQ(r.U16(), 2);
    EXPECT_EQ(r.U16(), 3);
    EXPECT_EQ(r.Chars(20), "TWENTY-CHARS-NAME-XY");
  }
}

TEST(PortsPlainRecord, CountedBlocksRunOverNulsButNotPastTheBody) {
  // The s suffix keeps the NUL in the literal; a plain C string would end at "ab" and leave two of
  // the five counted bytes.
  Decoded gdt = DecodePlain("GDTx005ab\0de"s, 21);
  ASSERT_EQ(gdt.result, EPlainResult::kMessage);
  CPayloadReader r(gdt.message);
  EXPECT_EQ(r.U16(), 21);
  EXPECT_EQ(r.Char(), 'x');
  EXPECT_EQ(r.U16(), 5);
  // A short block is filled with zero bytes up to 128.
  EXPECT_EQ(r.Bytes(128), "ab\0de"s + std::string(123, '\0'));
  // Nothing follows the filled block: its size in the payload is fixed at 128, whatever the count
  // says.
  EXPECT_EQ(r.Remaining(), 0);

  Decoded ddt = DecodePlain("DDT07Z003\x01\0\x02"s);
  ASSERT_EQ(ddt.result, EPlainResult::kMessage);
  CPayloadReader d(ddt.message);
  // The payload order differs from the record order: the record has 07, Z, 003, the payload 7, 3,
  // 'Z'.
  EXPECT_EQ(d.U16(), 7);
  EXPECT_EQ(d.U16(), 3);
  EXPECT_EQ(d.Char(), 'Z');
  EXPECT_EQ(d.Bytes(3), "\x01\0\x02"s);

  // Counts that promise more than the body holds are refused whole: 009 and 010 stand before three
  // bytes. "DDT07" ends before its letter and count.
  for (const std::string& cut : {"GDTx009abc"s, "DDT07Z010abc"s, "DFT01\0"s, "DDT07"s})
    EXPECT_EQ(DecodePlain(cut).result, EPlainResult::kShort) << cut;
}

TEST(PortsPlainRecord, RecordsCutInsideTheirFixedFieldsAreDropped) {
  // A strict class is refused as soon as one fixed field is incomplete: "DUPxT2026010109" brings
  // ten of the fourteen clock digits.
  const char* cut[] = {
      "DUPUi001",                            // item index cut: would write item 1
      "DUPxT2026010109",                     // clock text cut
      "GSL0123ACCESS",                       // access port without its number
      "DQRF0005.HK             0000012345",  // symbol record without its tail
      "BOD0300000012",                       // file start without its size
      "EOD0",                                // end of file without its number
      "HKK",                                 // no kind
  };
  for (const char* record : cut) EXPECT_EQ(DecodePlain(record).result, EPlainResult::kShort) << record;
  // Lenient classes read missing fields as 0 or empty.
  Decoded hdc = DecodePlain("HDCa");
  ASSERT_EQ(hdc.result, EPlainResult::kMessage);
  CPayloadReader r(hdc.message);
  EXPECT_EQ(r.Char(), 'a');
  EXPECT_EQ(r.Chars(40), std::string(40, '\0'));
  EXPECT_EQ(r.U32(), 0u);
}

// One frame may hold several entries, and GetMessage gives one per call. The queued rest must run
// out before the framer is asked again, or entries of different frames would mix.
TEST(PortsPlainRecord, SessionDeliversContinuationsBeforeTheNextFrame) {
  QueueFramer framer;
  CQuoteSession session(&framer);
  ASSERT_EQ(session.IsPacked(), 0);
  // Each entry is a five-digit index, '=' and a value up to '~'. The '.' behind the last '~' must
  // not make a fourth entry.
  framer.frames.emplace_back(0, "DUPUi00123=12.5~00124=13.0~00125=14.5~.");
  // The tag 77 belongs to the frame, so it has to appear in both messages made from it.
  framer.frames.emplace_back(77, "IUPI000042abc~000043def");
  framer.frames.emplace_back(0, "GSA");
  struct Entry {
    uint8_t cls;
    uint32_t lead;
    uint32_t index;
    std::string value;
  };
  std::vector<Entry> got;
  CQuoteMessage m;
  while (session.GetMessage(&m)) {
    CPayloadReader r(m);
    Entry e{m.nClass, 0, 0, {}};
    if (m.nClass == kClassDUPi) {
      // The lead is one byte here and 16 bits for IUPI; reading the wrong width would shift the
      // index.
      e.lead = r.U8();
      e.index = r.U32();
      e.value = r.Text();
      // The two further entries wait until the first is taken.
      if (e.index == 123) {
        // After 123 is taken, 124 and 125 are left. The entries of the IUPI frame are not among
        // them, as that frame has not been read yet.
        EXPECT_EQ(session.GetContinuationCount(), 2u);
      }
    } else if (m.nClass == kClassIUPI) {
      e.lead = r.U16();
      e.index = r.U32();
      e.value = r.Text();
    }
    got.push_back(e);
  }
  // Three entries, two entries and one plain record make six. The assert also keeps the loop below
  // inside want.
  ASSERT_EQ(got.size(), 6u);
  const Entry want[] = {{kClassDUPi, 'U', 123, "12.5"}, {kClassDUPi, 'U', 124, "13.0"}, {kClassDUPi, 'U', 125, "14.5"},
                        {kClassIUPI, 77, 42, "abc"},    {kClassIUPI, 77, 43, "def"},    {kClassGSA, 0, 0, ""}};
  for (size_t i = 0; i < got.size(); ++i) {
    EXPECT_EQ(got[i].cls, want[i].cls) << i;
    EXPECT_EQ(got[i].lead, want[i].lead) << i;
    EXPECT_EQ(got[i].index, want[i].index) << i;
    EXPECT_EQ(got[i].value, want[i].value) << i;
  }
}

TEST(PortsPlainRecord, UnknownCodesAreReportedAndForeignSubtypesDroppedQuietly) {
  QueueFramer framer;
  CQuoteSession session(&framer);
  framer.frames.emplace_back(0, "ZZZ123");
  framer.frames.emplace_back(0, "RQRz");
  // The index and value are well formed, so the letter q alone decides that this record is
  // dropped.
  framer.frames.emplace_back(0, "DUPUq00001=1");
  framer.frames.emplace_back(0, "DUPUi0");  // cut: counted, no message
  framer.frames.emplace_back(5, "HOK");
  CQuoteMessage m;
  std::vector<uint8_t> classes;
  // A fixed number of calls, more than the five frames, because a dropped record may give a call
  // without a message and a while loop would stop there.
  for (int i = 0; i < 10; ++i)
    if (session.GetMessage(&m)) classes.push_back(m.nClass);
  EXPECT_EQ(classes, std::vector<uint8_t>{kClassHOK});
  // Only the code ZZZ earns a reply; the foreign subtypes and the cut record send nothing.
  ASSERT_EQ(framer.sent.size(), 1u);
  EXPECT_EQ(framer.sent[0], "HKKCunknown message class (ZZZ)             ");
  // Four characters of code and kind, then a text of 40: 27 characters and 13 blanks.
  EXPECT_EQ(framer.sent[0].size(), 44u);
  // Counts "DUPUi0" alone. Records dropped for their subtype are not short records.
  EXPECT_EQ(session.GetCounters().shortRecords, 1u);
}

}  // namespace CV_TEST_NS
