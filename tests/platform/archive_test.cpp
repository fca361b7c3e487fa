/*
 * Holds the archive to its byte format with handwritten hex: numbers, counts, strings, class and
 * object tags, and GUID sections. Three small classes, registered by name before the tests run,
 * supply a plain object, an owned child and shared links. Later tests feed in cut, false,
 * endlessly nested and cyclic data and expect a CArchiveException with a definite cause. The
 * random test at the end lets no other exception pass.
 */
#include "platform/archive.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "support/hex.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// Returns the cause that f throws. ADD_FAILURE records the failure and lets the test go on, so a
// value is still needed; kGeneric is also a real cause, so the recorded failure is what tells the
// two apart. Any other exception passes through and fails the test.
CArchiveException::Cause CauseOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const CArchiveException& e) {
    return e.GetCause();
  }
  ADD_FAILURE() << "no CArchiveException";
  return CArchiveException::kGeneric;
}

class CTestPoint : public CSerializable {
 public:
  int32_t x = 0, y = 0;
  const char* GetArchiveClassName() const override { return "CTestPoint"; }
  // The same number stands in the registration below and, as 02 00, in the handwritten class
  // headers.
  uint16_t GetArchiveSchema() const override { return 2; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << x << y;
    } else {
      // Noted during the read, while the archive is at this object, so that a test can compare it
      // afterwards.
      seenSchema = ar.GetObjectSchema();
      ar >> x >> y;
    }
  }
  uint16_t seenSchema = 0;
};

// Holds another object: lets a file nest objects (and a hostile one nest
// them without end).
class CTestNest : public CSerializable {
 public:
  // Has a single owner, so it is read with ReadObject, not the shared form. A null child is what
  // ends a chain.
  std::unique_ptr<CSerializable> child;
  const char* GetArchiveClassName() const override { return "CTestNest"; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar.WriteObject(child.get());
    else
      child = ar.ReadObject();
  }
};

// Shares two other objects: lets a file refer back to an object, to itself
// or around a cycle. Counts the links alive, so a test sees what leaked.
class CTestLink : public CSerializable {
 public:
  static inline int live = 0;
  std::shared_ptr<CSerializable> first, second;
  CTestLink() { ++live; }
  ~CTestLink() override { --live; }
  const char* GetArchiveClassName() const override { return "CTestLink"; }
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar.WriteObject(first.get());
      ar.WriteObject(second.get());
    } else {
      // The bytes carry no field names, so the links must be read in the order in which they were
      // written.
      first = ar.ReadObjectShared();
      second = ar.ReadObjectShared();
    }
  }
};

// Runs as the program starts, before any test. The && chain stops at the first registration that
// fails and leaves the later classes unknown, so tests that need them assert this flag first.
const bool kRegistered = RegisterArchiveClass("CTestPoint", 2, [] { return std::make_unique<CTestPoint>(); }) &&
                         RegisterArchiveClass("CTestNest", 1, [] { return std::make_unique<CTestNest>(); }) &&
                         RegisterArchiveClass("CTestLink", 1, [] { return std::make_unique<CTestLink>(); });

TEST(Archive, ScalarsAreLittleEndian) {
  const std::string bytes =
      Hex("12"                         // BYTE
          "34 12"                      // WORD 0x1234
          "78 56 34 12"                // DWORD 0x12345678
          "fe ff ff ff"                // int -2
          "ef cd ab 89 67 45 23 01"    // LONGLONG 0x0123456789abcdef
          "00 00 c0 3f"                // float 1.5
          "00 00 00 00 00 00 f8 bf");  // double -1.5
  CArchive in(bytes);
  EXPECT_TRUE(in.IsLoading());
  EXPECT_EQ(in.ReadByte(), 0x12);
  EXPECT_EQ(in.ReadWord(), 0x1234);
  EXPECT_EQ(in.ReadDword(), 0x12345678u);
  EXPECT_EQ(in.ReadInt(), -2);
  EXPECT_EQ(in.ReadLongLong(), 0x0123456789abcdefLL);
  EXPECT_EQ(in.ReadFloat(), 1.5f);
  EXPECT_EQ(in.ReadDouble(), -1.5);
  // Nothing may be left over: the seven values take 1 + 2 + 4 + 4 + 8 + 4 + 8 = 31 bytes.
  EXPECT_TRUE(in.AtEnd());

  CArchive out;
  EXPECT_TRUE(out.IsStoring());
  // The casts pick the operator and with it the width; a bare 0x12 would go out as a four-byte
  // int.
  out << uint8_t(0x12) << uint16_t(0x1234) << uint32_t(0x12345678) << int32_t(-2) << int64_t(0x0123456789abcdefLL)
      << 1.5f << -1.5;
  EXPECT_EQ(out.GetBuffer(), bytes);
}

// A count below 0xFFFF is a plain WORD. 0xFFFF itself is the escape, so it and anything larger go
// out as ff ff and then a DWORD: 0x12345 becomes ff ff 45 23 01 00.
TEST(Archive, CountsUseTheWordEscape) {
  struct Case {
    uint32_t count;
    const char* hex;
  } cases[] = {
      {0, "00 00"},
      {0xFFFE, "fe ff"},
      {0xFFFF, "ff ff ff ff 00 00"},
      {0x12345, "ff ff 45 23 01 00"},
  };
  for (const auto& c : cases) {
    CArchive out;
    out.WriteCount(c.count);
    EXPECT_EQ(out.GetBuffer(), Hex(c.hex)) << c.count;
    // Reading needs the elements to be there: pad with that many bytes.
    CArchive in(Hex(c.hex) + std::string(c.count, '\0'));
    EXPECT_EQ(in.ReadCount(1), c.count);
  }
}

// Lengths up to 254 take one byte. ff then announces a WORD, used up to 0xFFFD, and ff ff ff a
// DWORD. The DWORD form starts at 0xFFFE already, because that WORD value marks UTF-16 text and
// 0xFFFF is the next escape.
TEST(Archive, StringLengthEscapes) {
  struct Case {
    size_t length;
    const char* prefixHex;
  } cases[] = {
      {0, "00"},
      {3, "03"},
      {254, "fe"},
      {255, "ff ff 00"},
      {0xFFFD, "ff fd ff"},
      {0xFFFE, "ff ff ff fe ff 00 00"},
      {0x10000, "ff ff ff 00 00 01 00"},
  };
  for (const auto& c : cases) {
    const std::string text(c.length, 'x');
    const std::string fixture = Hex(c.prefixHex) + text;
    CArchive out;
    out.WriteString(text);
    EXPECT_EQ(out.GetBuffer(), fixture) << c.length;
    CArchive in(fixture);
    EXPECT_EQ(in.ReadString(), text) << c.length;
    EXPECT_TRUE(in.AtEnd());
  }
  // Texts are bytes: Big5 goes through untouched.
  CArchive in(Hex("04 a4 a4 a4 e5"));
  EXPECT_EQ(in.ReadString(), "\xa4\xa4\xa4\xe5");
}

TEST(Archive, Utf16StringsAreReadAsBig5) {
  // 0xFF 0xFFFE marks UTF-16; then the length in the usual form.
  CArchive a(Hex("ff fe ff 02 41 00 42 00"));
  EXPECT_EQ(a.ReadString(), "AB");
  // The length counts 16-bit units, not bytes, so 02 covers the four bytes that follow it.
  CArchive b(Hex("ff fe ff 02 2d 4e 87 65"));  // U+4E2D U+6587
  EXPECT_EQ(b.ReadString(), "\xa4\xa4\xa4\xe5");
  CArchive c(Hex("ff fe ff ff 01 00 41 00"));  // WORD length form
  EXPECT_EQ(c.ReadString(), "A");
  CArchive d(Hex("ff fe ff 00 7a"));  // empty, then a byte that stays unread
  EXPECT_EQ(d.ReadString(), "");
  EXPECT_EQ(d.ReadByte(), 0x7a);
}

TEST(Archive, ObjectAndClassTags) {
  ASSERT_TRUE(kRegistered);
  CTestPoint p1, p2;
  p1.x = 1;
  p1.y = 2;
  p2.x = 3;
  p2.y = 4;
  // Index 1: the class, 2: p1, 3: p2.
  const std::string fixture = Hex("ff ff 02 00 0a 00") + "CTestPoint" +
                              Hex("01 00 00 00 02 00 00 00"        // new class, p1
                                  "01 80 03 00 00 00 04 00 00 00"  // class 1, p2
                                  "00 00"                          // null
                                  "02 00");                        // p1 again
  CArchive out;
  out.WriteObject(&p1);
  out.WriteObject(&p2);
  out.WriteObject(nullptr);
  out.WriteObject(&p1);
  EXPECT_EQ(out.GetBuffer(), fixture);

  CArchive in(fixture);
  std::shared_ptr<CSerializable> a = in.ReadObjectShared();
  std::shared_ptr<CSerializable> b = in.ReadObjectShared();
  std::shared_ptr<CSerializable> n = in.ReadObjectShared();
  std::shared_ptr<CSerializable> again = in.ReadObjectShared();
  auto* pa = dynamic_cast<CTestPoint*>(a.get());
  auto* pb = dynamic_cast<CTestPoint*>(b.get());
  ASSERT_TRUE(pa && pb);
  EXPECT_EQ(pa->x, 1);
  EXPECT_EQ(pa->y, 2);
  EXPECT_EQ(pa->seenSchema, 2);
  EXPECT_EQ(pb->x, 3);
  EXPECT_EQ(pb->y, 4);
  EXPECT_EQ(n, nullptr);
  // Compares pointers: the last tag must give the very object that was read first, not an equal
  // copy.
  EXPECT_EQ(again, a);
  EXPECT_TRUE(in.AtEnd());

  // With ownership a second reference cannot be handed out.
  CArchive owned(fixture);
  auto first = owned.ReadObjectAs<CTestPoint>();
  ASSERT_TRUE(first);
  EXPECT_EQ(first->y, 2);
  EXPECT_TRUE(owned.ReadObjectAs<CTestPoint>());
  // The third tag is the null one, so null is the right result here and no failure. The fourth
  // refers to p1, which first already owns; a second owner would free it twice.
  EXPECT_EQ(owned.ReadObject(), nullptr);
  EXPECT_EQ(CauseOf([&] { owned.ReadObject(); }), CArchiveException::kBadIndex);
}

TEST(Archive, BigIndexTagsAreRead) {
  // Class index 1 and object index 2 written in the 0x7FFF + DWORD form.
  const std::string fixture = Hex("ff ff 02 00 0a 00") + "CTestPoint" +
                              Hex("05 00 00 00 06 00 00 00"
                                  "ff 7f 01 00 00 80 07 00 00 00 08 00 00 00"
                                  "ff 7f 02 00 00 00");
  CArchive in(fixture);
  auto a = in.ReadObjectShared();
  auto b = in.ReadObjectShared();
  auto c = in.ReadObjectShared();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(dynamic_cast<CTestPoint&>(*b).x, 7);
  EXPECT_EQ(c, a);
}

TEST(Archive, ReadClassAlone) {
  CArchive out;
  out.WriteClass("CTestPoint", 2);
  // The name is written only once; the second call puts out just the index with its class bit, and
  // the reader turns that back into the name.
  out.WriteClass("CTestPoint", 2);
  EXPECT_EQ(out.GetBuffer(), Hex("ff ff 02 00 0a 00") + "CTestPoint" + Hex("01 80"));
  CArchive in(out.GetBuffer());
  uint16_t schema = 0;
  EXPECT_EQ(in.ReadClass(&schema), "CTestPoint");
  EXPECT_EQ(schema, 2);
  EXPECT_EQ(in.ReadClass(&schema), "CTestPoint");
}

TEST(Archive, GuidTagPushBack) {
  CGuid a, b;
  ASSERT_TRUE(CGuid::Parse("{00112233-4455-6677-8899-AABBCCDDEEFF}", a));
  // Differs from a in its first digit only, which lands in the fourth stored byte, so a comparison
  // that stopped earlier would mistake one for the other. It also shows that braces are optional
  // and lower case is accepted.
  ASSERT_TRUE(CGuid::Parse("10112233-4455-6677-8899-aabbccddeeff", b));
  // Data1..Data3 are stored little-endian, Data4 as it reads.
  EXPECT_EQ(std::string(a.bytes.begin(), a.bytes.end()), Hex("33 22 11 00 55 44 77 66 88 99 aa bb cc dd ee ff"));
  EXPECT_EQ(a.ToString(), "{00112233-4455-6677-8899-AABBCCDDEEFF}");
  CGuid bad;
  // The first text is one digit short; the second has the right length, but G is no hex digit.
  EXPECT_FALSE(CGuid::Parse("{00112233-4455-6677-8899-AABBCCDDEEF}", bad));
  EXPECT_FALSE(CGuid::Parse("{00112233-4455-6677-8899-AABBCCDDEEFG}", bad));

  const std::string fixture = Hex("33 22 11 00 55 44 77 66 88 99 aa bb cc dd ee ff 07 00 00 00");
  CArchive in(fixture);
  EXPECT_FALSE(in.ReadGuidTag(b));  // another section: pushed back
  // With the position unchanged a reader can try one tag after another at the same place, which is
  // how optional sections are found.
  EXPECT_EQ(in.GetPosition(), 0u);
  EXPECT_TRUE(in.ReadGuidTag(a));
  EXPECT_EQ(in.ReadDword(), 7u);
  // Fewer than 16 bytes left: the section is absent and nothing is consumed.
  CArchive shortIn(Hex("01 02 03"));
  EXPECT_FALSE(shortIn.ReadGuidTag(a));
  EXPECT_EQ(shortIn.ReadByte(), 1);
}

TEST(Archive, TruncatedAndHostileInputThrows) {
  using C = CArchiveException;
  // The causes differ by what runs out. A length or count that the remaining bytes cannot hold is
  // kBadCount: 05 61 62 promises five characters and has two. A value or length field that is
  // itself cut is kEndOfFile, like ff ff with no WORD behind it. ReadCount's argument is the size
  // of one item, so a count of 2 with size 8 needs 16 bytes and finds 8.
  struct Case {
    const char* name;
    std::string bytes;
    std::function<void(CArchive&)> read;
    C::Cause cause;
  } cases[] = {
      {"short DWORD", Hex("01 02 03"), [](CArchive& ar) { ar.ReadDword(); }, C::kEndOfFile},
      {"short double", Hex("00 00 00 00"), [](CArchive& ar) { ar.ReadDouble(); }, C::kEndOfFile},
      {"count beyond data", Hex("ff ff ff ff ff 7f 00"), [](CArchive& ar) { ar.ReadCount(1); }, C::kBadCount},
      {"count of 8-byte items", Hex("02 00 00 00 00 00 00 00 00 00"), [](CArchive& ar) { ar.ReadCount(8); },
       C::kBadCount},
      {"string beyond data", Hex("05 61 62"), [](CArchive& ar) { ar.ReadString(); }, C::kBadCount},
      {"huge DWORD string", Hex("ff ff ff 00 00 00 10 41"), [](CArchive& ar) { ar.ReadString(); }, C::kBadCount},
      {"64-bit string", Hex("ff ff ff ff ff ff ff"), [](CArchive& ar) { ar.ReadString(); }, C::kBadCount},
      {"huge UTF-16 string", Hex("ff fe ff ff ff ff ff ff 7f 41 00"), [](CArchive& ar) { ar.ReadString(); },
       C::kBadCount},
      // After the marker 0xFFFE is a length (65534 characters), not a second marker.
      {"UTF-16 length 0xFFFE", Hex("ff fe ff ff fe ff 01 41 00"), [](CArchive& ar) { ar.ReadString(); }, C::kBadCount},
      {"string length cut", Hex("ff ff"), [](CArchive& ar) { ar.ReadString(); }, C::kEndOfFile},
      {"string array count", Hex("10 00 00"), [](CArchive& ar) { ar.ReadStringArray(); }, C::kBadCount},
      {"object index unknown", Hex("05 00"), [](CArchive& ar) { ar.ReadObjectShared(); }, C::kBadIndex},
      {"class index unknown", Hex("01 80"), [](CArchive& ar) { ar.ReadObjectShared(); }, C::kBadIndex},
      {"big class index", Hex("ff 7f 09 00 00 80"), [](CArchive& ar) { ar.ReadObjectShared(); }, C::kBadIndex},
      {"class name too long", Hex("ff ff 01 00 00 20"), [](CArchive& ar) { ar.ReadObjectShared(); }, C::kBadClass},
      {"class name cut", Hex("ff ff 01 00 0a 00 43 54"), [](CArchive& ar) { ar.ReadObjectShared(); }, C::kEndOfFile},
      {"unknown class", Hex("ff ff 01 00 04 00") + "CXyz", [](CArchive& ar) { ar.ReadObjectShared(); }, C::kBadClass},
      {"object fields cut", Hex("ff ff 02 00 0a 00") + "CTestPoint" + Hex("01 00"),
       [](CArchive& ar) { ar.ReadObjectShared(); }, C::kEndOfFile},
      {"class tag where object index expected",
       Hex("ff ff 02 00 0a 00") + "CTestPoint" + Hex("01 00 00 00 02 00 00 00 01 00"),
       [](CArchive& ar) {
         // This first read has to succeed: it makes the class entry 1 and the object entry 2. The
         // second read then meets 01 00, an index in use, but for a class.
         ar.ReadObjectShared();
         ar.ReadObjectShared();
       },
       C::kBadIndex},
  };
  for (auto& c : cases) {
    CArchive ar(c.bytes);
    EXPECT_EQ(CauseOf([&] { c.read(ar); }), c.cause) << c.name;
  }
}

TEST(Archive, EndlessNestingIsRefused) {
  // A nest whose child is a nest whose child is ... (class index 1 each time).
  std::string bytes = Hex("ff ff 01 00 09 00") + "CTestNest";
  // Each tag makes one nest's Serialize read the next, so the call depth follows the file. Without
  // a limit in the archive, a long enough file would exhaust the stack.
  for (int i = 0; i < 5000; ++i) bytes += Hex("01 80");
  CArchive in(bytes);
  EXPECT_EQ(CauseOf([&] { in.ReadObject(); }), CArchiveException::kGeneric);

  // A modest depth reads fine.
  std::string ok = Hex("ff ff 01 00 09 00") + "CTestNest";
  for (int i = 0; i < 10; ++i) ok += Hex("01 80");
  ok += Hex("00 00");
  CArchive in2(ok);
  auto top = in2.ReadObjectAs<CTestNest>();
  int depth = 0;
  for (CTestNest* n = top.get(); n; n = dynamic_cast<CTestNest*>(n->child.get())) ++depth;
  // One nest comes from the class header and ten from the loop; the null tag ends the chain.
  EXPECT_EQ(depth, 11);
}

// A shared object that refers to itself, or to an object whose reading has
// not finished (a cycle), would own itself and never be freed: such a file
// is refused. References to finished objects still share them.
TEST(Archive, SelfAndCyclicReferencesAreRefused) {
  ASSERT_TRUE(kRegistered);
  const std::string head = Hex("ff ff 01 00 09 00") + "CTestLink";  // class 1; the first object is 2
  // An object takes its index before its fields are read: A is 2, B is 3, C is 4. In the third
  // case 03 00 therefore names B while B is still being read, and that must be refused.
  struct Case {
    const char* name;
    std::string bytes;
  } refused[] = {
      {"itself", head + Hex("02 00  00 00")},
      {"A -> B -> A", head + Hex("01 80  02 00 00 00  00 00")},
      {"A -> B -> C -> B", head + Hex("01 80  01 80  03 00 00 00  00 00  00 00")},
      {"owned A -> shared B -> A", head + Hex("01 80  02 00 00 00  00 00")},
  };
  for (const auto& c : refused) {
    {
      CArchive in(c.bytes);
      // The prefix of the case name chooses the call, so a new case for ReadObject must have a
      // name that starts with "owned". The casts to void below give both branches one type.
      const bool owned = std::string(c.name).rfind("owned", 0) == 0;
      EXPECT_EQ(CauseOf([&] { owned ? (void)in.ReadObject() : (void)in.ReadObjectShared(); }),
                CArchiveException::kBadIndex)
          << c.name;
    }
    // The archive was destroyed with the inner block, so a link that still counts here is kept
    // alive by a cycle.
    EXPECT_EQ(CTestLink::live, 0) << c.name << ": objects leaked";
    // Set back so that one leaking case does not fail the cases after it.
    CTestLink::live = 0;
  }

  {
    // A holds B twice (the second time as a reference to the finished B);
    // then the top level refers to A again.
    CArchive in(head + Hex("01 80 00 00 00 00  03 00  02 00"));
    const std::shared_ptr<CSerializable> a = in.ReadObjectShared();
    const std::shared_ptr<CSerializable> again = in.ReadObjectShared();
    auto* link = dynamic_cast<CTestLink*>(a.get());
    ASSERT_TRUE(link);
    ASSERT_TRUE(link->first);
    EXPECT_EQ(link->first, link->second);
    EXPECT_EQ(again, a);
    EXPECT_TRUE(in.AtEnd());
  }
  // The archive and both pointers went with the block, so sharing a finished object must leave
  // nothing alive.
  EXPECT_EQ(CTestLink::live, 0);
}

TEST(Archive, WrongModeThrows) {
  CArchive out;
  EXPECT_EQ(CauseOf([&] { out.ReadByte(); }), CArchiveException::kWrongMode);
  // The constructor sets the mode: given bytes the archive loads, given none it stores.
  CArchive in(std::string("x"));
  EXPECT_EQ(CauseOf([&] { in.WriteByte(1); }), CArchiveException::kWrongMode);
}

TEST(Archive, RandomBytesNeverEscapeAsAnythingElse) {
  // A fixed seed makes the rounds the same each time, so a failure can be repeated.
  std::mt19937 rng(12345);
  const std::string prefix = Hex("ff ff 02 00 0a 00") + "CTestPoint";
  for (int round = 0; round < 20000; ++round) {
    // Odd rounds start with a valid class header, or random bytes would hardly ever name a known
    // class. By round % 4 these are cases 1 and 3, so it is ReadObject that gets as far as the
    // fields.
    std::string bytes = (round % 2) ? prefix : std::string();
    const size_t n = rng() % 24;
    // At least a quarter of the bytes are forced to 0xff, the byte that starts the escapes, so the
    // long forms come up often.
    for (size_t i = 0; i < n; ++i) bytes.push_back(static_cast<char>(rng() % 4 == 0 ? 0xff : rng()));
    CArchive ar(bytes);
    try {
      switch (round % 4) {
        case 0:
          ar.ReadObjectShared();
          ar.ReadObjectShared();
          break;
        case 1:
          ar.ReadObject();
          ar.ReadString();
          break;
        case 2: ar.ReadStringArray(); break;
        case 3:
          ar.ReadString();
          ar.ReadCount(4);
          break;
      }
    } catch (const CArchiveException&) {
    }
    // Holds whether the read succeeded or threw: the position may reach the end of the data but
    // not pass it.
    EXPECT_LE(ar.GetPosition(), bytes.size());
  }
}
}  // namespace CV_TEST_NS
