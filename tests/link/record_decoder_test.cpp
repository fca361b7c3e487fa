/*
 * Builds packed records as byte strings, has CRecordDecoder turn them into CQuoteMessage objects
 * and reads the payloads back with CPayloadReader. DecodeAll walks a body by passing one cursor
 * from call to call, and DecodeOne wraps it for a single record. ReadQuoteUpdate, which reads an
 * update in place, is held to the result of DecodePacked by ExpectSameUpdate. A record ends at a
 * NUL or at the last valid byte, except that a counted data block ends by its count. Payload
 * fields come back in the order they were written, so a test reads even the fields it does not
 * check, to move the reader on.
 */
#include "link/session/record_decoder.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace CV_TEST_NS {

using namespace std::string_literals;

// The width must be at least the length of s, because the subtraction is unsigned and would wrap
// to a huge count. Pad("00005", 20) adds 15 blanks.
std::string Pad(const std::string& s, size_t width) { return s + std::string(width - s.size(), ' '); }

// Decodes every record of a body; `valid` defaults to the whole body.
struct Decoded {
  // Runs parallel to results: the same index is the same record, and skipped or dropped records
  // have an entry in both.
  std::vector<std::unique_ptr<CQuoteMessage>> messages;
  std::vector<EDecodeResult> results;
};

// A negative `valid` stands for the whole body, so 0 stays usable as a real length. Returns what
// was decoded up to kEnd, which gets no entry itself.
Decoded DecodeAll(const std::string& body, int valid = -1) {
  if (valid < 0) valid = static_cast<int>(body.size());
  Decoded d;
  int cursor = 0;
  // The cursor can end up beyond `valid`, hence the test with < and not !=. The guard ends the
  // loop after 1000 records should a decoder fault keep the cursor from moving.
  for (int guard = 0; guard < 1000 && cursor < valid; ++guard) {
    auto msg = std::make_unique<CQuoteMessage>();
    const EDecodeResult r =
        CRecordDecoder::DecodePacked(reinterpret_cast<const uint8_t*>(body.data()), valid, cursor, *msg);
    if (r == EDecodeResult::kEnd) break;
    d.results.push_back(r);
    d.messages.push_back(std::move(msg));
  }
  return d;
}

// Expects exactly one message. The EXPECT checks do not stop the function, so at(0) is used: on an
// empty result it throws, which fails the test, where [0] would be undefined.
std::unique_ptr<CQuoteMessage> DecodeOne(const std::string& record) {
  Decoded d = DecodeAll(record);
  EXPECT_EQ(d.messages.size(), 1u);
  EXPECT_EQ(d.results.at(0), EDecodeResult::kMessage);
  return std::move(d.messages.at(0));
}

// Leading blanks are skipped, then digits are taken until another character, a NUL or the width
// ends them. "  1 2 " gives 1, "  -5" gives 0 because a sign is no digit, and 4294967297, which is
// 2^32 + 1, wraps to 1.
TEST(ParseFixedNumber, Cases) {
  struct Case {
    const char* text;
    int width;
    int value;
  } cases[] = {
      {"000123", 6, 123}, {"  1 2 ", 6, 1},      {"      ", 6, 0},
      {"", 3, 0},         {"12345", 3, 123},     {"  -5", 4, 0},
      {"7x9", 3, 7},      {"4294967297", 10, 1}, {"0000001000", 10, 1000},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseFixedNumber(c.text, c.width), c.value) << '"' << c.text << '"';
  // The NUL ends the number before the width of 6 is used up, so the 34 behind it is not read.
  EXPECT_EQ(ParseFixedNumber("12\0 34", 6), 12);
  EXPECT_EQ(ParseFixedNumber(nullptr, 4), 0);
}

TEST(RecordDecoder, QuoteUpdate) {
  // The record is the class byte, a kind letter, six index characters and the value up to the end.
  // A hex escape in a literal swallows every hex digit behind it; U is none, but where a digit or
  // a letter from A to F follows, the literals here are split in two.
  auto m = DecodeOne("\x65U00012312.5");
  EXPECT_EQ(m->nClass, kClassDUPi);
  CPayloadReader r(*m);
  EXPECT_EQ(r.Char(), 'U');
  EXPECT_EQ(r.U32(), 123u);
  EXPECT_EQ(r.Text(), "12.5");
  EXPECT_EQ(r.Remaining(), 0);
  // A blank after the first digit ends the number.
  m = DecodeOne("\xd5R  1 2 10.5");
  EXPECT_EQ(m->nClass, kClassDUPL);
  CPayloadReader l(*m);
  EXPECT_EQ(l.Char(), 'R');
  EXPECT_EQ(l.U32(), 1u);
  // The value starts after the full six index characters, not at the blank that ended the number.
  EXPECT_EQ(l.Text(), "10.5");
}

// A quote update read in place against the same record decoded into a
// message and read back: kind, index, value and the cursor all agree.
void ExpectSameUpdate(const std::string& area, int cursor, const std::string& what) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(area.data());
  const int valid = static_cast<int>(area.size());
  // Each reader gets its own copy of the cursor, so that the two end positions can be compared.
  int generalCursor = cursor;
  auto m = std::make_unique<CQuoteMessage>();
  // ASSERT macros need a function returning void and leave just this helper, so a loop calling it
  // goes on to its next record.
  ASSERT_EQ(CRecordDecoder::DecodePacked(bytes, valid, generalCursor, *m), EDecodeResult::kMessage) << what;
  CPayloadReader r(*m);
  const char kind = r.Char();
  const int32_t index = r.I32();
  const std::string value(r.Text());
  // One check covers the three reads above. A failed read returns 0 or an empty text, so without
  // it a short payload could pass for index 0.
  ASSERT_FALSE(r.Failed()) << what;
  CQuoteUpdateRecord u;
  int fastCursor = cursor;
  ASSERT_TRUE(CRecordDecoder::ReadQuoteUpdate(bytes, valid, fastCursor, u)) << what;
  EXPECT_EQ(u.kind, kind) << what;
  EXPECT_EQ(u.index, index) << what;
  EXPECT_EQ(u.value, value) << what;
  // Equal end positions let a caller mix the two readers on one area: either one leaves the cursor
  // where the other expects the next record.
  EXPECT_EQ(fastCursor, generalCursor) << what;
}

TEST(RecordDecoder, QuoteUpdatesReadInPlaceMatchTheirMessages) {
  // The characters '/' and ':' are the neighbours of '0' and '9' in ASCII and catch a digit test
  // that is off by one. The byte 0x80 is negative where char is signed. With 2 classes, 4 kinds
  // and 4 values the 16 indexes make 512 records, each tried in two places.
  const char* indexes[] = {"000123",
                           "999999",
                           "000000",
                           "  1 2 ",
                           "      ",
                           " 00042",
                           "12345x",
                           "00012a",
                           "0000 1",
                           "-00001",
                           "+12345",
                           "9:0000",
                           "/00000",
                           "00000:",
                           "\x80"
                           "00000",
                           "1.5000"};
  for (const char* index : indexes)
    for (const char* cls : {"\x65", "\xd5"})
      for (const char* kind : {"L", "R", "U", "X"})
        for (const char* value : {"", "1", "12.5/12.55", "~9 text with blanks "}) {
          const std::string record = std::string(cls) + kind + index + value;
          ExpectSameUpdate(record, 0, record);
          // Behind another record, and followed by one.
          ExpectSameUpdate("\x18\0"s + record + "\0\x19"s, 2, record);
        }
}

TEST(RecordDecoder, QuoteUpdateIndexesOfEveryByte) {
  // Each of the six index characters replaced by every other byte (a NUL
  // would cut the record): the in-place reader reads the index exactly as
  // ParseFixedNumber does.
  for (int at = 0; at < 6; ++at) {
    // Six positions with 255 byte values each give 1530 records.
    for (int byte = 1; byte < 256; ++byte) {
      std::string index = "123456";
      // A blank at position 2 makes "12 456", which reads as 12; a '-' at position 0 makes
      // "-23456", which reads as 0.
      index[static_cast<size_t>(at)] = static_cast<char>(byte);
      const std::string record = "\x65U" + index + "7.5";
      CQuoteUpdateRecord u;
      int cursor = 0;
      ASSERT_TRUE(CRecordDecoder::ReadQuoteUpdate(reinterpret_cast<const uint8_t*>(record.data()),
                                                  static_cast<int>(record.size()), cursor, u));
      ASSERT_EQ(u.index, ParseFixedNumber(index.data(), 6)) << at << " " << byte;
      ExpectSameUpdate(record, 0, "byte " + std::to_string(byte) + " at " + std::to_string(at));
    }
  }
}

TEST(RecordDecoder, LongQuoteUpdateValuesAreCutAsTheMessageCutsThem) {
  // Up to the longest record a frame body holds, alone or behind a
  // one-byte record.
  struct Case {
    std::string before;
    // Length of the value relative to kMaxQuoteUpdateValue: -1 is one below the limit, 0 is
    // exactly at it, and above 0 the value has to be cut.
    int extra;
  } cases[] = {{"", -1}, {"", 0}, {"", 1}, {"", 3}, {"\x18\0"s, 0}, {"\x18\0"s, 1}};
  for (const Case& c : cases) {
    const std::string area =
        c.before + "\x65U000001" + std::string(static_cast<size_t>(kMaxQuoteUpdateValue + c.extra), 'v');
    // Keeps the cases honest if a constant changes: the area must still fit a frame body. The head
    // takes 8 bytes, so the two longest cases, 8 + 3 alone and 2 + 8 + 1 behind another record,
    // both come to the maximum plus 11.
    ASSERT_LE(area.size(), static_cast<size_t>(kMessageBufferSize));
    const std::string what = std::to_string(c.before.size()) + " before, extra " + std::to_string(c.extra);
    const int start = static_cast<int>(c.before.size());
    ExpectSameUpdate(area, start, what);
    CQuoteUpdateRecord u;
    int cursor = start;
    ASSERT_TRUE(CRecordDecoder::ReadQuoteUpdate(reinterpret_cast<const uint8_t*>(area.data()),
                                                static_cast<int>(area.size()), cursor, u));
    // With extra -1 the minimum picks the uncut length; for the other cases it picks the limit.
    EXPECT_EQ(u.value.size(), static_cast<size_t>(std::min(kMaxQuoteUpdateValue, kMaxQuoteUpdateValue + c.extra)))
        << what;
  }
}

// ReadQuoteUpdate has to refuse each of these and leave the cursor alone, so that the caller still
// stands at the start of the record.
TEST(RecordDecoder, OnlyWholeQuoteUpdatesAreReadInPlace) {
  struct Case {
    const char* what;
    // The record cut by a NUL is written as two literals because an octal escape takes up to three
    // digits: "\0123" would be the byte \012 and a 3.
    std::string area;
    // Number of valid bytes, or -1 for the whole area. A whole head is class, kind and six digits,
    // 8 bytes, so 7 leaves the index one digit short.
    int valid;
  } cases[] = {
      {"other class",
       "\x66"
       "AB0000000042007HEADLNXheadline*body"s,
       -1},
      {"unknown class", "\x6aU000123"s, -1},
      {"kind alone", "\x65U"s, -1},
      {"one index digit short", "\x65U00012"s, -1},
      {"index cut by a NUL",
       "\x65U000\0"
       "123"s,
       -1},
      {"index cut by the valid bytes", "\x65U000123"s, 7},
      {"cursor at the end", "\x65U000123"s, 0},
  };
  for (const Case& c : cases) {
    const int valid = c.valid < 0 ? static_cast<int>(c.area.size()) : c.valid;
    CQuoteUpdateRecord u;
    int cursor = 0;
    EXPECT_FALSE(CRecordDecoder::ReadQuoteUpdate(reinterpret_cast<const uint8_t*>(c.area.data()), valid, cursor, u))
        << c.what;
    EXPECT_EQ(cursor, 0) << c.what;
  }
  CQuoteUpdateRecord u;
  int cursor = 0;
  // A null area is refused even though the length claims 10 bytes.
  EXPECT_FALSE(CRecordDecoder::ReadQuoteUpdate(nullptr, 10, cursor, u));
  cursor = -1;
  // Nine bytes are the eight of a whole update and the NUL of the literal, so the negative cursor
  // is the one reason to refuse.
  EXPECT_FALSE(CRecordDecoder::ReadQuoteUpdate(reinterpret_cast<const uint8_t*>("\x65U000123"), 9, cursor, u));
}

TEST(RecordDecoder, ClassByteRecordsAndTheEndOfTheArea) {
  const std::string body = "\x18\0\x19"s;
  Decoded d = DecodeAll(body);
  // An ASSERT, because the lines below index both messages.
  ASSERT_EQ(d.messages.size(), 2u);
  EXPECT_EQ(d.messages[0]->nClass, kClassHPG);
  EXPECT_EQ(d.messages[0]->nLength, 0);
  EXPECT_EQ(d.messages[1]->nClass, kClassGSA);
  int cursor = 0;
  CQuoteMessage m;
  // The results are ignored here; what counts is the cursor. The first record is the byte 0x18 at
  // 0 and its NUL at 1, so the next one starts at 2.
  CRecordDecoder::DecodePacked(reinterpret_cast<const uint8_t*>(body.data()), 3, cursor, m);
  EXPECT_EQ(cursor, 2);
  CRecordDecoder::DecodePacked(reinterpret_cast<const uint8_t*>(body.data()), 3, cursor, m);
  EXPECT_EQ(cursor, 4);  // one past the caller's terminator: the area is used up
  // The cursor is now 4 with 3 valid bytes, so the end has to be recognised beyond `valid` as well
  // as at it.
  EXPECT_EQ(CRecordDecoder::DecodePacked(reinterpret_cast<const uint8_t*>(body.data()), 3, cursor, m),
            EDecodeResult::kEnd);
}

TEST(RecordDecoder, NothingPastTheValidBytesIsRead) {
  const std::string area = "\x65U0001231.5ZZZZ";
  // The head takes 8 bytes and "1.5" three more, so 11 valid bytes end just before the Z
  // characters. There is no NUL between them: the length alone has to stop the value.
  Decoded d = DecodeAll(area, 11);
  ASSERT_EQ(d.messages.size(), 1u);
  CPayloadReader r(*d.messages[0]);
  r.Char();
  r.U32();
  EXPECT_EQ(r.Text(), "1.5");
}

TEST(RecordDecoder, UnknownClassIsSkippedThroughItsNul) {
  Decoded d = DecodeAll("\x18\0\x6aXYZ\0\x19"s);
  ASSERT_EQ(d.results.size(), 3u);
  EXPECT_EQ(d.results[1], EDecodeResult::kUnknown);
  // The message still carries the class of the skipped record (0x6a is 106), so a caller can tell
  // what was passed over.
  EXPECT_EQ(d.messages[1]->nClass, 106);
  EXPECT_EQ(d.messages[2]->nClass, kClassGSA);
  // The probes sit on both sides of the edges: 1 to 34, 100 to 105, 107 to 128, and 213 by itself
  // are the ranges they mark out.
  for (int c : {0, 35, 99, 106, 129, 212, 214, 255}) EXPECT_FALSE(IsKnownQuoteClass(static_cast<uint8_t>(c))) << c;
  for (int c : {1, 34, 100, 105, 107, 128, 213}) EXPECT_TRUE(IsKnownQuoteClass(static_cast<uint8_t>(c))) << c;
}

TEST(RecordDecoder, SymbolRecord) {
  // The fixed part is the class byte, a 4-character id, a code of 20, a 10-digit number and a name
  // of 40. Behind it come a text ended by a blank, a 3-digit number, 12 characters of market text,
  // two texts ended by '*' and two 3-digit numbers.
  const std::string head = "\x6e  12" + Pad("00005", 20) + "0000001000" + Pad("CHEUNG KONG", 40);
  auto m = DecodeOne(head + "HKD 002STOCKTYPE   first*second*003004");
  EXPECT_EQ(m->nClass, kClassDQRF);
  CPayloadReader r(*m);
  EXPECT_EQ(r.U16(), 12);
  EXPECT_EQ(r.Chars(20), Pad("00005", 20));
  EXPECT_EQ(r.U32(), 1000u);
  EXPECT_EQ(r.Chars(40), Pad("CHEUNG KONG", 40));
  // The blank that ended this text in the record is dropped, whereas the fixed-width fields keep
  // their padding.
  EXPECT_EQ(r.Field(100), "HKD");
  EXPECT_EQ(r.U16(), 2);
  EXPECT_EQ(r.Chars(12), "STOCKTYPE   ");
  EXPECT_EQ(r.Field(50), "first");
  EXPECT_EQ(r.Field(50), "second");
  EXPECT_EQ(r.U8(), 3);
  EXPECT_EQ(r.U8(), 4);
  EXPECT_EQ(r.Remaining(), 0);
  EXPECT_FALSE(r.Failed());

  // Without the '*' and digits at the end, the two small numbers are 0.
  m = DecodeOne(head + "HKD 002STOCKTYPE   first*second");
  CPayloadReader t(*m);
  t.U16();
  t.Chars(20);
  t.U32();
  t.Chars(40);
  t.Field(100);
  t.U16();
  t.Chars(12);
  t.Field(50);
  EXPECT_EQ(t.Field(50), "second");
  EXPECT_EQ(t.U8(), 0);
  EXPECT_EQ(t.U8(), 0);
}

TEST(RecordDecoder, LongSymbolRecord) {
  // Same layout as the shorter symbol record, except that the code is 40 characters wide instead
  // of 20.
  const std::string rec = "\x80   7" + Pad("HSI.FUTURES.2024.LONG", 40) + "0000000042" + Pad("NAME", 40) + "X 001" +
                          Pad("T", 12) + "a*b*010020";
  auto m = DecodeOne(rec);
  EXPECT_EQ(m->nClass, kClassDQRs);
  CPayloadReader r(*m);
  EXPECT_EQ(r.U16(), 7);
  EXPECT_EQ(r.Chars(40), Pad("HSI.FUTURES.2024.LONG", 40));
  EXPECT_EQ(r.U32(), 42u);
  EXPECT_EQ(r.Chars(40), Pad("NAME", 40));
  EXPECT_EQ(r.Field(100), "X");
  EXPECT_EQ(r.U16(), 1);
  EXPECT_EQ(r.Chars(12), Pad("T", 12));
  EXPECT_EQ(r.Field(50), "a");
  EXPECT_EQ(r.Field(50), "b");
  EXPECT_EQ(r.U8(), 10);
  EXPECT_EQ(r.U8(), 20);
}

// For these classes a missing field is no error: it reads as 0 or as an empty text, and the record
// still counts as a message.
TEST(RecordDecoder, ShortRecordsOfLenientClassesReadAsZeroAndEmpty) {
  // A result text (class 126) cut after its id, then HPG.
  Decoded d = DecodeAll("\x7e  1\0\x18"s);
  ASSERT_EQ(d.messages.size(), 2u);
  EXPECT_EQ(d.results[0], EDecodeResult::kMessage);
  CPayloadReader r(*d.messages[0]);
  // A whole id is 4 characters wide. Here the NUL comes after three, and the digits read so far
  // still count.
  EXPECT_EQ(r.U16(), 1);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_EQ(r.Text(), "");
  EXPECT_EQ(d.messages[1]->nClass, kClassHPG);
  // A news story request (class 7) cut inside its number.
  auto m = DecodeOne("\x07   3K00");
  // The record holds the id "   3", the letter K and two zeros of the number, so everything after
  // the letter comes out as 0 or empty.
  CPayloadReader q(*m);
  EXPECT_EQ(q.U16(), 3);
  EXPECT_EQ(q.Char(), 'K');
  EXPECT_EQ(q.U32(), 0u);
  EXPECT_EQ(q.U16(), 0);
  EXPECT_EQ(q.Text(), "");
}

// For these classes a record that lacks part of its fixed fields gives kShort and an empty
// message, and decoding goes on at the next record.
TEST(RecordDecoder, ShortRecordsOfClassesThatWriteDataAreDropped) {
  // The name starts at byte 35 (1 + 4 + 20 + 10), so the 60 bytes taken by substr below end 25
  // characters into it.
  const std::string symbolHead = "\x6e  12" + Pad("00005", 20) + "0000001000" + Pad("CHEUNG KONG", 40);  // 75 bytes
  const std::string longHead = "\x80   7" + Pad("HSI.FUTURES.2024.LONG", 40) + "0000000042" + Pad("NAME", 40);
  struct Case {
    const char* what;
    std::string record;
  } cases[] = {
      {"quote update cut inside its index", "\x65U00"},
      {"quote update without the last index digit", "\x65U00012"},
      {"class-213 update of its kind alone", "\xd5R"},
      {"server time of 13 characters",
       "\x64"
       "1503202309300"},
      {"symbol record cut inside its names", symbolHead.substr(0, 60)},
      {"symbol record cut after its names", symbolHead},
      {"symbol record cut inside its market text", symbolHead + "HKD 002STOCK"},
      {"long symbol record without its tail", longHead + "X"},
      {"live news cut before its letter",
       "\x66"
       "AB0000000042007HEADLN"},
      {"headline cut inside its source", "\x6f  33CD0000000001002ABC"},
      {"search record of its id alone", "\x73  33"},
      {"news story cut inside its source", "\x6b  12A0000000042  7HK"},
      {"history reply cut inside its id", "\x6d  1"},
      {"symbol text cut inside its code", "\x70   1Y00005"},
      {"refusal without its kind", "\x7a   3"},
      {"file offer cut inside its numbers", "\x74   1         1"},
      {"download start cut inside its numbers", "\x75   101         5"},
      {"download end without its number",
       "\x77"
       "0"},
      {"access port close without its letter", "\x7c 314"},
      {"access port definition without its TCP port", "\x7d   7" + Pad("QUOTEFEED", 20)},
      {"access data with a cut head", "\x1c 300D00"},
      {"download data with a cut head",
       "\x76"
       "03"},
  };
  for (const Case& c : cases) {
    // Each cut record between two good ones: only it is dropped.
    const std::string body = "\x18\0"s + c.record + "\0"s +
                             "\x65U000123"
                             "12.5";
    Decoded d = DecodeAll(body);
    // Three results mean that the cut record neither swallowed its neighbour nor fell apart into
    // several records.
    ASSERT_EQ(d.results.size(), 3u) << c.what;
    EXPECT_EQ(d.results[0], EDecodeResult::kMessage) << c.what;
    EXPECT_EQ(d.results[1], EDecodeResult::kShort) << c.what;
    // The class survives a dropped record. The cast matters for classes from 0x80 up, which are
    // negative as a signed char.
    EXPECT_EQ(d.messages[1]->nClass, static_cast<uint8_t>(c.record[0])) << c.what;
    // No half-written payload may be left behind.
    EXPECT_EQ(d.messages[1]->nLength, 0) << c.what;
    EXPECT_EQ(d.results[2], EDecodeResult::kMessage) << c.what;
    // Reading the last update in full shows that the decoder found its place again after the cut
    // record.
    CPayloadReader r(*d.messages[2]);
    r.Char();
    EXPECT_EQ(r.U32(), 123u) << c.what;
    EXPECT_EQ(r.Text(), "12.5") << c.what;
  }

  // (A counted block shorter than its count can only end at the end of the
  // area: its count runs over NULs and following records; see below.)

  // Records that just hold their fixed fields are whole: an update with an
  // empty value, a symbol record whose tail ends after its market text.
  auto m = DecodeOne("\x65L000042");
  CPayloadReader u(*m);
  EXPECT_EQ(u.Char(), 'L');
  EXPECT_EQ(u.U32(), 42u);
  EXPECT_EQ(u.Text(), "");
  // This is the shortest whole symbol record: the 12 characters of market text are complete,
  // unlike in the dropped case ending in STOCK.
  m = DecodeOne(symbolHead + "HKD 002STOCKTYPE   ");
  CPayloadReader s(*m);
  s.U16();
  s.Chars(20);
  EXPECT_EQ(s.U32(), 1000u);
  s.Chars(40);
  EXPECT_EQ(s.Field(100), "HKD");
  EXPECT_EQ(s.U16(), 2);
  EXPECT_EQ(s.Chars(12), "STOCKTYPE   ");
  // Nothing follows the market text, so the first name is empty and the record is still whole.
  EXPECT_EQ(s.Field(50), "");
  m = DecodeOne(
      "\x64"
      "15032023093005");
  // Fourteen characters are just enough; the case with 13 above is dropped.
  EXPECT_EQ(CPayloadReader(*m).Chars(14), "15032023093005");
}

TEST(RecordDecoder, NewsRecords) {
  auto m = DecodeOne(
      "\x66"
      "AB0000000042007HEADLNXheadline*body text");
  EXPECT_EQ(m->nClass, kClassDUPN);
  // The record is two letters, a 10-digit number, a 3-digit number, six characters, one letter, a
  // headline up to '*' and the body up to the end.
  CPayloadReader r(*m);
  EXPECT_EQ(r.Char(), 'A');
  EXPECT_EQ(r.Char(), 'B');
  EXPECT_EQ(r.U32(), 42u);
  EXPECT_EQ(r.U16(), 7);
  EXPECT_EQ(r.Chars(6), "HEADLN");
  EXPECT_EQ(r.Char(), 'X');
  EXPECT_EQ(r.Field(100), "headline");
  EXPECT_EQ(r.Text(), "body text");

  // A headline cut at 100 characters: one character is skipped after it.
  m = DecodeOne("\x6f  33CD0000000001002ABCDEFZ" + std::string(100, 'h') + "Qrest");
  EXPECT_EQ(m->nClass, kClassDQRR);
  CPayloadReader q(*m);
  EXPECT_EQ(q.U16(), 33);
  EXPECT_EQ(q.Char(), 'C');
  EXPECT_EQ(q.Char(), 'D');
  EXPECT_EQ(q.U32(), 1u);
  EXPECT_EQ(q.U16(), 2);
  EXPECT_EQ(q.Chars(6), "ABCDEF");
  EXPECT_EQ(q.Char(), 'Z');
  EXPECT_EQ(q.Field(100), std::string(100, 'h'));
  // The Q stands where the '*' would be and is skipped like one, so the body starts at "rest".
  EXPECT_EQ(q.Text(), "rest");
}

TEST(RecordDecoder, LoginCompleted) {
  // The head is a name of 12, a 3-digit number, a text of 44, another 3-digit number and six
  // numbers of four digits each.
  const std::string head = "\x79HOST12345678015" + Pad("Welcome", 44) + "003" + "000100020003000400050006";
  auto m = DecodeOne(head + "15,30");
  EXPECT_EQ(m->nClass, kClassHHI);
  CPayloadReader r(*m);
  EXPECT_EQ(r.Chars(12), "HOST12345678");
  EXPECT_EQ(r.U16(), 15);
  EXPECT_EQ(r.Chars(44), Pad("Welcome", 44));
  EXPECT_EQ(r.U16(), 3);
  for (int i = 1; i <= 6; ++i) EXPECT_EQ(r.U16(), i);
  EXPECT_EQ(r.Text(), "15,30");
  // A last text that begins with a letter is not taken.
  m = DecodeOne(head + "ABC");
  CPayloadReader t(*m);
  t.Chars(12);
  t.U16();
  t.Chars(44);
  // Seven numbers: the 003 and the six behind it.
  for (int i = 0; i < 7; ++i) t.U16();
  EXPECT_EQ(t.Text(), "");
}

TEST(RecordDecoder, CountedDataBlocksMayHoldNuls) {
  // The three digits 005 give the size of the block, so its two NULs are data. The NUL after the
  // fifth byte is the one that ends the record.
  Decoded d = DecodeAll("\x1c  12D005a\0b\0c\0\x18"s);
  ASSERT_EQ(d.messages.size(), 2u);
  CPayloadReader r(*d.messages[0]);
  EXPECT_EQ(r.U16(), 12);
  EXPECT_EQ(r.Char(), 'D');
  EXPECT_EQ(r.U16(), 5);
  // The s suffix keeps the NULs; a plain literal would be compared up to the first one.
  EXPECT_EQ(r.Bytes(5), "a\0b\0c"s);
  EXPECT_EQ(d.messages[1]->nClass, kClassHPG);

  d = DecodeAll(
      "\x76"
      "03X004wxyz"s);
  ASSERT_EQ(d.messages.size(), 1u);
  CPayloadReader t(*d.messages[0]);
  EXPECT_EQ(t.U16(), 3);
  // In the record the letter comes before the count; in the message the count comes first.
  EXPECT_EQ(t.U16(), 4);
  EXPECT_EQ(t.Char(), 'X');
  EXPECT_EQ(t.Bytes(4), "wxyz");
}

TEST(RecordDecoder, CountedDataBlocksNeverRunPastTheValidBytes) {
  // Declares 9 bytes where the area holds 3: dropped, and the area used up.
  std::string area = "\x1c  12D009abc"s + "ZZZZZZ";
  // Twelve valid bytes end after "abc". The six Z characters bring the block to exactly the nine
  // bytes declared, so a decoder that ignored the limit would find them in memory and return a
  // full block.
  Decoded d = DecodeAll(area, 12);
  ASSERT_EQ(d.results.size(), 1u);
  EXPECT_EQ(d.results[0], EDecodeResult::kShort);
  int cursor = 0;
  CQuoteMessage m;
  CRecordDecoder::DecodePacked(reinterpret_cast<const uint8_t*>(area.data()), 12, cursor, m);
  // One past the 12 valid bytes, as after any last record, so the next call finds the end.
  EXPECT_EQ(cursor, 13);
  d = DecodeAll(
      "\x76"
      "03X004wx"s);
  ASSERT_EQ(d.results.size(), 1u);
  EXPECT_EQ(d.results[0], EDecodeResult::kShort);
  // A head cut by a NUL: the record ends there and the next one is read.
  d = DecodeAll(
      "\x76"
      "03\0\x18"s);
  ASSERT_EQ(d.results.size(), 2u);
  EXPECT_EQ(d.results[0], EDecodeResult::kShort);
  EXPECT_EQ(d.messages[1]->nClass, kClassHPG);
}

TEST(RecordDecoder, FileRecordsPutTheirNameFirst) {
  auto m = DecodeOne("\x74  120000000100       200file.txt");
  EXPECT_EQ(m->nClass, kClassDFV);
  // The record has the name last, because it runs to the end; the message has it directly after
  // the id, before the numbers.
  CPayloadReader r(*m);
  EXPECT_EQ(r.U16(), 12);
  EXPECT_EQ(r.Field(99), "file.txt");
  EXPECT_EQ(r.U32(), 100u);
  EXPECT_EQ(r.U32(), 200u);

  m = DecodeOne("\x75   30700000000090000000000" + std::string(150, 'n'));
  CPayloadReader b(*m);
  EXPECT_EQ(b.U16(), 3);
  EXPECT_EQ(b.Field(99), std::string(99, 'n'));  // cut to the field
  // The numbers are intact although the name in front of them was cut from 150 characters to 99.
  // The digits after the id split into 07, 0000000009 and 0000000000.
  EXPECT_EQ(b.U16(), 7);
  EXPECT_EQ(b.U32(), 9u);
  EXPECT_EQ(b.U32(), 0u);

  m = DecodeOne(
      "\x77"
      "05");
  CPayloadReader e(*m);
  EXPECT_EQ(e.U16(), 5);
}

TEST(RecordDecoder, SignedAndOpenEndedNumbers) {
  auto m = DecodeOne("\x15   1RBLESSON  -012tail");
  CPayloadReader r(*m);
  r.U16();
  EXPECT_EQ(r.Chars(10), "RBLESSON  ");
  // This field takes a sign, while ParseFixedNumber reads "  -5" as 0.
  EXPECT_EQ(r.I32(), -12);
  EXPECT_EQ(r.Text(), "tail");
  m = DecodeOne("\x15   1RBLESSON  0345x");
  CPayloadReader p(*m);
  p.U16();
  p.Chars(10);
  EXPECT_EQ(p.I32(), 345);

  m = DecodeOne("\x05   0    4012345678");
  CPayloadReader d(*m);
  d.U16();
  // Nothing separates the two numbers, so the field width alone ends the first at 40; the second
  // runs to the end of the record.
  EXPECT_EQ(d.U32(), 40u);
  EXPECT_EQ(d.U32(), 12345678u);
}

TEST(RecordDecoder, StockSearchCutsItsMarketText) {
  auto m = DecodeOne("\x20   5" + std::string(300, 'm') + "*PE<10");
  CPayloadReader r(*m);
  EXPECT_EQ(r.U16(), 5);
  EXPECT_EQ(r.Field(255), std::string(255, 'm'));
  // The 45 characters beyond the limit are dropped up to the '*'. A headline that is too long
  // behaves differently: one character is skipped and the rest becomes the body.
  EXPECT_EQ(r.Text(), "PE<10");
}

TEST(RecordDecoder, ServerRecords) {
  struct Case {
    std::string record;
    uint8_t cls;
    // Has to read the whole payload, since the loop below expects nothing to remain afterwards.
    std::function<void(CPayloadReader&)> check;
  };
  const std::vector<Case> cases = {
      {"\x64"
       "15032023093005",
       kClassDUPT, [](CPayloadReader& r) { EXPECT_EQ(r.Chars(14), "15032023093005"); }},
      {"\x6b  12A0000000001002ABCDEFbody", kClassDQRM,
       [](CPayloadReader& r) {
         EXPECT_EQ(r.U16(), 12);
         EXPECT_EQ(r.Char(), 'A');
         EXPECT_EQ(r.U32(), 1u);
         EXPECT_EQ(r.U16(), 2);
         EXPECT_EQ(r.Chars(6), "ABCDEF");
         EXPECT_EQ(r.Text(), "body");
       }},
      {"\x6d 100reply text", kClassDQRH,
       [](CPayloadReader& r) {
         EXPECT_EQ(r.U16(), 100);
         EXPECT_EQ(r.Text(), "reply text");
       }},
      {"\x70   1Y00005     piece", kClassDQRC,
       [](CPayloadReader& r) {
         EXPECT_EQ(r.U16(), 1);
         EXPECT_EQ(r.Char(), 'Y');
         EXPECT_EQ(r.Chars(10), "00005     ");
         EXPECT_EQ(r.Text(), "piece");
       }},
      {"\x7a   9CUnknown symbol", kClassHKK,
       [](CPayloadReader& r) {
         EXPECT_EQ(r.U16(), 9);
         EXPECT_EQ(r.Char(), 'C');
         EXPECT_EQ(r.Text(), "Unknown symbol");
       }},
      {"\x7b  44", kClassHOK, [](CPayloadReader& r) { EXPECT_EQ(r.U16(), 44); }},
      {"\x7d  17" + Pad("Excel link", 20) + "6000", kClassGSL,
       [](CPayloadReader& r) {
         EXPECT_EQ(r.U16(), 17);
         EXPECT_EQ(r.Chars(20), Pad("Excel link", 20));
         EXPECT_EQ(r.U16(), 6000);
       }},
      {"\x7e   100042described", kClassDHO,
       [](CPayloadReader& r) {
         EXPECT_EQ(r.U16(), 1);
         EXPECT_EQ(r.U32(), 42u);
         EXPECT_EQ(r.Text(), "described");
       }},
      {"\x78"
       "D" +
           Pad("host", 40) + "1234",
       kClassHDC,
       [](CPayloadReader& r) {
         EXPECT_EQ(r.Char(), 'D');
         EXPECT_EQ(r.Chars(40), Pad("host", 40));
         EXPECT_EQ(r.U32(), 1234u);
       }},
  };
  for (const Case& c : cases) {
    auto m = DecodeOne(c.record);
    EXPECT_EQ(m->nClass, c.cls) << c.record;
    CPayloadReader r(*m);
    c.check(r);
    EXPECT_EQ(r.Remaining(), 0) << c.record;
  }
  // These three classes share one layout, a letter followed by text.
  for (uint8_t cls : {kClassDQRA, kClassDQRN, kClassDQRV}) {
    auto m = DecodeOne(std::string(1, static_cast<char>(cls)) + "AServer text");
    CPayloadReader r(*m);
    EXPECT_EQ(r.Char(), 'A');
    EXPECT_EQ(r.Text(), "Server text");
  }
}

TEST(RecordDecoder, LongTextsAreCutToTheMessage) {
  // One class byte, four id characters and the text make kMessageBufferSize - 1 bytes.
  const std::string rec = "\x6d   1" + std::string(kMessageBufferSize - 6, 'v');
  auto m = DecodeOne(rec);
  EXPECT_EQ(m->nLength, kMessagePayloadSize);
  CPayloadReader r(*m);
  EXPECT_EQ(r.U16(), 1);
  // The 3 are the two bytes of the number and one more byte that the payload spends beside the
  // text.
  EXPECT_EQ(r.Text().size(), static_cast<size_t>(kMessagePayloadSize - 3));
}

TEST(PayloadReader, ReadingPastTheEndFails) {
  CQuoteMessage m;
  CPayloadWriter w(m);
  // Writes two bytes, so the four-byte read below runs past the end: it returns 0 and marks the
  // reader as failed, and later reads come back empty.
  w.U16(0xBEEF);
  CPayloadReader r(m);
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_TRUE(r.Failed());
  EXPECT_EQ(r.Text(), "");
}

}  // namespace CV_TEST_NS
