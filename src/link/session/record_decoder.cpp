/*
 * Cuts a packed receive area into records and rewrites the text fields of each one as a binary
 * message payload. DecodePacked reads the class byte at the cursor, finds where the record ends,
 * has its length checked, lets the field decoder write the payload and then moves the cursor past
 * the record. Classes with a counted block of raw bytes take a separate path, since a NUL inside
 * the block must not end the record. Unknown and short records also move the cursor, so one bad
 * record does not stop the ones behind it.
 */
#include "link/session/record_decoder.h"

#include "link/session/record_fields.h"

#include <algorithm>
#include <cstring>
#include <string_view>

// Skips leading spaces, then reads digits up to the first other character or the width: "  42x7"
// with width 6 gives 42. A blank field gives 0, and so does "-12", because signs are not read.
int ParseFixedNumber(const char* text, int width) {
  if (text == nullptr) return 0;
  int i = 0;
  while (i < width && text[i] == ' ') ++i;
  // Unsigned, because a ten-digit field can exceed 32 bits: the value then wraps modulo 2^32
  // (4294967297 becomes 1), where a signed int would overflow with undefined behaviour.
  uint32_t value = 0;
  while (i < width && text[i] >= '0' && text[i] <= '9') {
    value = value * 10u + static_cast<uint32_t>(text[i] - '0');
    ++i;
  }
  return static_cast<int>(value);
}

namespace {

// The bytes of one record before its NUL; the packed records carry their
// request id in number(4) behind the class byte.
class CRecord : public CRecordFields {
 public:
  CRecord(const uint8_t* p, int length) : CRecordFields(reinterpret_cast<const char*>(p), length) {}
  // The id fills offsets 1 to 4, which is why the classes that carry one begin their next field at
  // offset 5.
  uint16_t Id() const { return static_cast<uint16_t>(Num(1, 4)); }
};

// Returns an index into the whole area, not one relative to `from`. Without a NUL the result is
// `valid`, so a last record lacking its terminator ends with the received bytes.
int FindNul(const uint8_t* area, int from, int valid) {
  // Keeps the length below from going negative, which the cast would turn into a huge size.
  if (from >= valid) return valid;
  const void* nul = std::memchr(area + from, 0, static_cast<size_t>(valid - from));
  return nul ? static_cast<int>(static_cast<const uint8_t*>(nul) - area) : valid;
}

// Offsets count from the class byte at 0. The order of the writes is the payload layout and may
// differ from the order in the record, so neither can be changed alone. Classes for which
// RequiredRecordLength returns 0 arrive here at any length.
void DecodeFields(uint8_t cls, const CRecord& r, CPayloadWriter& w) {
  switch (cls) {
    case kClassText: w.Text(r.Rest(1)); break;
    case kClassRARi:
    case kClassRARx:
      w.U16(r.Id());
      w.U32(r.Num(5, 6));
      w.Chars(r.Slice(11, 10), 10);
      w.Text(r.Rest(21));
      break;
    case kClassRARX:
      w.U16(r.Id());
      w.U32(r.Num(5, 6));
      // The key is 20 wide here against 10 in the two classes above, which moves the text from
      // offset 21 to 31.
      w.Chars(r.Slice(11, 20), 20);
      w.Text(r.Rest(31));
      break;
    case kClassRARN:
      w.U16(r.Id());
      w.U8(r.Num(5, 3));
      w.Text(r.Rest(8));
      break;
    case kClassRDRi:
      w.U16(r.Id());
      w.U32(r.Num(5, 6));
      // Passing the whole record length as the width leaves this last number without a fixed
      // column width.
      w.U32(r.Num(11, r.Length()));
      break;
    case kClassRDR:
    case kClassRQRH:
    case kClassRQRF:
    case kClassRQRL:
    case kClassRFV:
    case kClassRQRs:
    case kClassDQRH:
    case kClassDQRG:
    case kClassDQRL:
      w.U16(r.Id());
      w.Text(r.Rest(5));
      break;
    case kClassRQRM:
      w.U16(r.Id());
      w.U8(r.Char(5));
      w.U32(r.Num(6, 10));
      w.U16(r.Num(16, 3));
      w.Text(r.Rest(19));
      break;
    case kClassRQRI:
      w.U16(r.Id());
      w.Chars(r.Slice(5, 10), 10);
      w.Text(r.Rest(15));
      break;
    case kClassRQRR:
      w.U16(r.Id());
      w.U32(r.Num(5, 10));
      w.U8(r.Char(15));
      w.U8(r.Char(16));
      w.Text(r.Rest(17));
      break;
    case kClassRQRC:
    case kClassRHC:
    case kClassHKK:
    case kClassGDC:
    case kClassDSS:
      w.U16(r.Id());
      w.U8(r.Char(5));
      w.Text(r.Rest(6));
      break;
    case kClassRQRG:
    case kClassGDR:
    case kClassHOK: w.U16(r.Id()); break;
    case kClassRQRE:
      w.U16(r.Id());
      w.U32(r.Num(5, 10));
      w.U32(r.Num(15, 10));
      w.U8(r.Char(25));
      w.U16(r.Num(26, 3));
      w.U8(r.Char(29));
      w.U8(r.Char(30));
      w.Text(r.Rest(31));
      break;
    case kClassRDL:
      w.U16(r.Id());
      // The name comes last in the record, where it needs no fixed width, but goes first into the
      // payload.
      w.Field(r.Rest(15), 99);
      w.U32(r.Num(5, 10));
      break;
    case kClassRCD:
    case kClassEOD: w.U16(r.Num(1, 2)); break;
    case kClassIUPI:
      w.U16(r.Id());
      w.U32(r.Num(5, 7));
      w.Text(r.Rest(12));
      break;
    case kClassIUPU:
    case kClassDQRI:
      w.U16(r.Id());
      w.Chars(r.Slice(5, 10), 10);
      w.U8(r.Char(15));
      w.Text(r.Rest(16));
      break;
    case kClassIUPO: {
      w.U16(r.Id());
      w.Chars(r.Slice(5, 10), 10);
      // The number has four columns, and a minus sign takes the first: "-012" gives -12 and "0012"
      // gives 12.
      const int32_t number = r.At(15, '-') ? -static_cast<int32_t>(r.Num(16, 3)) : static_cast<int32_t>(r.Num(15, 4));
      w.U32(static_cast<uint32_t>(number));
      w.Text(r.Rest(19));
      break;
    }
    case kClassHDR:
    case kClassDQRA:
    case kClassDQRN:
    case kClassDQRV:
      w.U8(r.Char(1));
      w.Text(r.Rest(2));
      break;
    case kClassHNI:
      w.Chars(r.Slice(1, 15), 15);
      w.Chars(r.Slice(16, 28), 28);
      w.U8(r.Char(44));
      w.Text(r.Rest(45));
      break;
    case kClassHPG:
    case kClassGSA: break;
    case kClassGCN:
      w.U16(r.Id());
      w.U16(r.Num(5, 4));
      break;
    case kClassRHA7:
    case kClassRHA8: {
      const int numbers = cls == kClassRHA7 ? 7 : 8;
      w.U16(r.Id());
      DecodeRHA(r, 5, numbers, r.Length(), w);
      break;
    }
    case kClassRSS: {
      w.U16(r.Id());
      int pos = 5;
      w.Field(r.UpTo(pos, '*', 255), 255);
      // A longer market text is cut; the rest of it is skipped.
      while (pos < r.Length() && !r.At(pos, '*')) ++pos;
      // Steps over the '*' so that it does not become part of the text: with a market in offsets 5
      // and 6 and the '*' at 7, the text starts at 8.
      r.SkipOne(pos);
      w.Text(r.Rest(pos));
      break;
    }
    case kClassDUPT: w.Chars(r.Slice(1, 14), 14); break;
    case kClassDUPi:
    case kClassDUPL: {
      // HoldsFixedFields has already made sure that kQuoteUpdateFixedLength bytes are present.
      const CQuoteUpdateRecord u = QuoteUpdateFields(reinterpret_cast<const uint8_t*>(r.Data()), r.Length());
      w.U8(static_cast<uint8_t>(u.kind));
      w.U32(static_cast<uint32_t>(u.index));
      w.Text(u.value);
      break;
    }
    case kClassDUPN:
      w.U8(r.Char(1));
      w.U8(r.Char(2));
      // The news key spans 19 characters wherever it occurs: 3 to 21 here, 6 to 24 in DQRM, 7 to
      // 25 in DQRR and DQRE. What follows it starts right behind.
      DecodeNewsKey(r, 3, w);
      DecodeNewsTail(r, 22, r.Length(), w);
      break;
    case kClassDQRM:
      w.U16(r.Id());
      w.U8(r.Char(5));
      DecodeNewsKey(r, 6, w);
      w.Text(r.Rest(25));
      break;
    case kClassDQRF:
      w.U16(r.Id());
      DecodeSymbolRecord(r, 5, 20, w);
      break;
    case kClassDQRs:
      w.U16(r.Id());
      DecodeSymbolRecord(r, 5, 40, w);
      break;
    case kClassDQRR:
    case kClassDQRE:
      w.U16(r.Id());
      w.U8(r.Char(5));
      w.U8(r.Char(6));
      DecodeNewsKey(r, 7, w);
      DecodeNewsTail(r, 26, r.Length(), w);
      break;
    case kClassDQRC:
      w.U16(r.Id());
      w.U8(r.Char(5));
      w.Chars(r.Slice(6, 10), 10);
      w.Text(r.Rest(16));
      break;
    case kClassDFV:
      w.U16(r.Id());
      w.Field(r.Rest(25), 99);
      w.U32(r.Num(5, 10));
      w.U32(r.Num(15, 10));
      break;
    case kClassBOD:
      w.U16(r.Id());
      w.Field(r.Rest(27), 99);
      w.U16(r.Num(5, 2));
      w.U32(r.Num(7, 10));
      w.U32(r.Num(17, 10));
      break;
    case kClassHDC:
      w.U8(r.Char(1));
      w.Chars(r.Slice(2, 40), 40);
      w.U32(r.Num(42, 4));
      break;
    case kClassHHI: DecodeHHI(r, 1, r.Length(), w); break;
    case kClassGSL:
      w.U16(r.Id());
      w.Chars(r.Slice(5, 20), 20);
      w.U16(r.Num(25, 4));
      break;
    case kClassDHO:
      w.U16(r.Id());
      w.U32(r.Num(5, 5));
      w.Text(r.Rest(10));
      break;
    default: break;
  }
}

// Records with a counted block of raw bytes (which may hold NULs): the
// block runs by its count, bounded by the valid bytes, and the record ends
// at the first NUL behind it. `complete` turns false when the head is cut or
// the block is shorter than its count; nothing is written then.
int DecodeDataRecord(uint8_t cls, const uint8_t* area, int valid, int start, CPayloadWriter& w, bool& complete) {
  // Class byte, id(4), letter and count(3) make 9; class byte, number(2), letter and count(3) make
  // 7.
  const int headLength = cls == kClassGDT ? 9 : 7;
  // The search stops at the end of the head, so a NUL among the raw bytes is not mistaken for a
  // cut head.
  const int headNul = FindNul(area, start, std::min(valid, start + headLength));
  const bool headComplete = headNul - start == headLength;
  const CRecord head(area + start, headNul - start);
  int count = 0;
  int dataStart = start + headLength;
  complete = headComplete;
  if (headComplete) {
    const int declared = static_cast<int>(head.Num(cls == kClassGDT ? 6 : 4, 3));
    // With a 9-byte head at offset 0, 50 valid bytes and a declared count of 100, `count` becomes
    // 41 and the record is short.
    count = std::max(0, std::min(declared, valid - dataStart));
    complete = count == declared;
  }
  if (!headComplete) return headNul;
  // The block ran out of valid bytes, so this returns `valid` and nothing behind it is read as a
  // record.
  if (!complete) return FindNul(area, dataStart + count, valid);
  if (cls == kClassGDT) {
    w.U16(head.Id());
    w.U8(head.Char(5));
    w.U16(static_cast<uint32_t>(count));
  } else {
    // The count goes before the letter here, whereas the branch above writes the letter first.
    w.U16(head.Num(1, 2));
    w.U16(static_cast<uint32_t>(count));
    w.U8(head.Char(3));
  }
  w.Bytes(area + dataStart, count);
  return FindNul(area, dataStart + count, valid);
}

// Whether a record of a strictly read class holds all its fixed fields.
bool HoldsFixedFields(uint8_t cls, const CRecord& r) {
  // A minimum of 0 lets a class pass at any length. The two symbol classes need a second check
  // because their tail goes on behind the fixed minimum.
  if (r.Length() < RequiredRecordLength(cls)) return false;
  if (cls == kClassDQRF) return SymbolRecordComplete(r, 5, 20);
  if (cls == kClassDQRs) return SymbolRecordComplete(r, 5, 40);
  return true;
}

}  // namespace

// Lengths include the class byte, so the 14 characters of DUPT need 15. They must stay in step
// with the offsets in DecodeFields, and for the counted records with the head lengths in
// DecodeDataRecord, which does its own check.
int RequiredRecordLength(uint8_t cls) {
  switch (cls) {
    case kClassDUPT: return 15;  // 14 characters of date and time
    case kClassDUPi:
    case kClassDUPL: return kQuoteUpdateFixedLength;
    case kClassDUPN: return 23;  // up to the letter before the headline
    case kClassDQRM: return 25;  // up to the source code
    case kClassDQRH: return 5;   // the request id
    case kClassDQRF: return 75;  // then the symbol tail
    case kClassDQRs: return 95;
    case kClassDQRR:
    case kClassDQRE: return 27;
    case kClassDQRC: return 16;  // last flag and code
    case kClassDFV: return 25;
    case kClassBOD: return 27;
    case kClassEOD: return 3;
    case kClassHKK: return 6;  // id and kind
    case kClassGDC: return 6;
    case kClassGSL: return 29;
    case kClassGDT: return 9;  // the heads of the counted data records
    case kClassDDT: return 7;
    default: return 0;
  }
}

// On kEnd neither the cursor nor the message is touched. Any other result sets the class and moves
// the cursor forward by at least one byte, so a loop over the area terminates.
EDecodeResult CRecordDecoder::DecodePacked(const uint8_t* area, int valid, int& cursor, CQuoteMessage& message) {
  if (area == nullptr || valid <= 0 || cursor < 0 || cursor >= valid) return EDecodeResult::kEnd;
  const int start = cursor;
  const uint8_t cls = area[start];
  message.nClass = cls;
  CPayloadWriter writer(message);
  int end;
  bool complete = true;
  if (!IsKnownQuoteClass(cls)) {
    // An unknown record is still measured, so that the next one can be found.
    end = FindNul(area, start, valid);
  } else if (cls == kClassGDT || cls == kClassDDT) {
    end = DecodeDataRecord(cls, area, valid, start, writer, complete);
  } else {
    end = FindNul(area, start, valid);
    const CRecord record(area + start, end - start);
    complete = HoldsFixedFields(cls, record);
    if (complete) DecodeFields(cls, record, writer);
  }
  // Steps past the NUL. When the record had none, the cursor becomes valid + 1, which the next
  // call answers with kEnd.
  cursor = end + 1;
  if (!IsKnownQuoteClass(cls)) return EDecodeResult::kUnknown;
  if (!complete) {
    // Empties the payload whatever length the message held on entry; the class stays set and tells
    // which kind of record was dropped.
    message.nLength = 0;
    return EDecodeResult::kShort;
  }
  return EDecodeResult::kMessage;
}
