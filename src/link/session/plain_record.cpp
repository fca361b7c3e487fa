/*
 * Turns one text record into a message whose payload later code reads field by field. Decode ends
 * the record at its first NUL, asks ClassOfCode for the class and RequiredLength for the shortest
 * allowed record, then lets DecodeFields write the payload. The counted block classes leave this
 * path before the length check, because their data may contain NULs. Further entries of a repeated
 * record become messages of their own in the caller's queue. Nothing is kept between calls: all
 * results go out through the parameters and the return value.
 */
#include "link/session/plain_record.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "link/session/record_decoder.h"
#include "link/session/record_fields.h"

// A null input gives an empty string, and a null output is left alone. For maximum 3 and input
// "ABCDE" the loop stops at n = 3 and the NUL goes to output[3], so four bytes are written;
// nothing after the NUL is cleared.
void CopyTextUpTo(char* output, const char* input, int maximum) {
  if (output == nullptr) return;
  int n = 0;
  if (input != nullptr)
    while (n < maximum && input[n] != '\0') {
      output[n] = input[n];
      ++n;
    }
  output[n] = '\0';
}

namespace {

// Which class a code names; 0 for a known family with a foreign subtype,
// -1 for an unknown code.
int ClassOfCode(const CRecordFields& r) {
  // Byte 3 holds the subtype for most families. DUP and RHA keep data in byte 3 and their subtype
  // in byte 4, so both are fetched here.
  const std::string_view code = r.Slice(0, 3);
  const char s4 = static_cast<char>(r.Char(3));
  const char s5 = static_cast<char>(r.Char(4));
  if (code.size() < 3) return -1;
  struct Entry {
    const char* code;
    int cls;
  };
  // The letter case matters: 'S' and 's' are two classes with different text limits, 10 and 20
  // characters in TagTextMax.
  if (code == "RQR") {
    switch (s4) {
      case 'C': return kClassRQRC;
      case 'E': return kClassRQRE;
      case 'F': return kClassRQRF;
      case 'S': return kClassRQRS;
      case 'G': return kClassRQRG;
      case 'H': return kClassRQRH;
      case 'I': return kClassRQRI;
      case 'L': return kClassRQRL;
      case 'M': return kClassRQRM;
      case 'R': return kClassRQRR;
      case 's': return kClassRQRs;
      default: return 0;
    }
  }
  if (code == "DQR") {
    switch (s4) {
      case 'A': return kClassDQRA;
      case 'N': return kClassDQRN;
      case 'V': return kClassDQRV;
      case 'C': return kClassDQRC;
      case 'E': return kClassDQRE;
      case 'R': return kClassDQRR;
      case 'F': return kClassDQRF;
      case 's': return kClassDQRs;
      case 'G': return kClassDQRG;
      case 'H': return kClassDQRH;
      case 'I': return kClassDQRI;
      case 'L': return kClassDQRL;
      case 'M': return kClassDQRM;
      case 'S': return kClassDQRS;
      default: return 0;
    }
  }
  if (code == "RAR") {
    switch (s4) {
      case 'i': return kClassRARi;
      case 'x': return kClassRARx;
      case 'X': return kClassRARX;
      case 'N': return kClassRARN;
      // Shares the class number with 'i' but not the field positions, so DecodeFields looks at
      // byte 3 again to tell them apart.
      default: return kClassRARi;  // the other letters' own layout
    }
  }
  // This family has no foreign subtype: any other letter is read as kClassRDR, which takes its id
  // from the record and not from the receive tag. The three letters grouped here still differ in
  // layout, and DecodeFields separates them.
  if (code == "RDR") return s4 == 'i' || s4 == 'N' || s4 == 'I' ? kClassRDRi : kClassRDR;
  if (code == "DUP") {
    switch (s5) {
      case 'i': return kClassDUPi;
      case 'L': return kClassDUPL;
      case 'N': return kClassDUPN;
      case 'T': return kClassDUPT;
      default: return 0;
    }
  }
  if (code == "IUP") {
    switch (s4) {
      case 'I': return kClassIUPI;
      case 'U': return kClassIUPU;
      case 'O': return kClassIUPO;
      default: return 0;
    }
  }
  if (code == "RHA") {
    // The subtype decides how many numbers follow, seven or eight, and with that the size of the
    // closing text.
    if (s5 == ';' || s5 == 'R' || s5 == 'T') return kClassRHA7;
    if (s5 == 'D' || s5 == 'H' || s5 == 'O' || s5 == 'V' || s5 == 'W') return kClassRHA8;
    return 0;
  }
  // Codes that are complete with three letters. Each class in the table is above 0, as 0 would
  // make Decode drop the record silently and a negative value would report it as unknown.
  static constexpr Entry kThree[] = {
      {"RFV", kClassRFV}, {"RDL", kClassRDL}, {"RFD", kClassRFD}, {"RCD", kClassRCD}, {"EOD", kClassEOD},
      {"EOF", kClassEOF}, {"DFV", kClassDFV}, {"BOD", kClassBOD}, {"BOF", kClassBOF}, {"DDT", kClassDDT},
      {"DFT", kClassDFT}, {"DSD", kClassDSD}, {"DSL", kClassDSL}, {"HHI", kClassHHI}, {"HKK", kClassHKK},
      {"HNI", kClassHNI}, {"GCN", kClassGCN}, {"GDC", kClassGDC}, {"GDT", kClassGDT}, {"GSL", kClassGSL},
      {"HDC", kClassHDC}, {"HDR", kClassHDR}, {"RCL", kClassRCL}, {"RHC", kClassRHC}, {"DHO", kClassDHO},
      {"RSS", kClassRSS}, {"DSS", kClassDSS}, {"GDR", kClassGDR}, {"GSA", kClassGSA}, {"HOK", kClassHOK},
      {"HPG", kClassHPG}, {"RRT", kClassRRT}, {"RSA", kClassRSA}, {"RSQ", kClassRSQ}, {"RUC", kClassRUC},
  };
  for (const Entry& e : kThree)
    if (code == e.code) return e.cls;
  return -1;
}

// Bytes a record of a strictly read class must hold (its fixed fields);
// 0 for the classes read leniently.
int RequiredLength(int cls) {
  // The lengths follow from the offsets in DecodeFields and must change with them. GSL, for
  // example, is 3 code letters + 4 + 20 + 4 = 31, and BOD is 3 + 2 + 10 + 10 = 25, which leaves
  // its closing text free to be empty. DQRF and DQRs differ by 20, the difference between their
  // symbol widths of 20 and 40.
  switch (cls) {
    case kClassDUPT: return 19;
    case kClassDUPi:
    case kClassDUPL: return 10;  // the item index; the value may be empty
    case kClassDUPN: return 26;
    case kClassDQRM: return 24;
    case kClassDQRF: return 74;
    case kClassDQRs: return 94;
    case kClassDQRR:
    case kClassDQRE: return 26;
    case kClassDQRC: return 15;
    case kClassDFV: return 23;
    case kClassBOD: return 25;
    case kClassBOF: return 15;
    case kClassEOD:
    case kClassEOF: return 5;
    case kClassHKK:
    case kClassGDC: return 4;
    case kClassGSL: return 31;
    default: return 0;
  }
}

// A counted block: head of `headLength` bytes with number(3) at
// `countAt`; false when the head or the block is cut.
bool CountedBlock(const uint8_t* body, int length, int headLength, int countAt, int& count) {
  // A NUL inside the head means the record ended there, so the count digits can't be used. NULs
  // after the head are ordinary data, which is why the block is measured against the whole body.
  // With a head of 7 and a count of 50, the body must hold at least 57 bytes. The caller must pass
  // a length that isn't negative.
  const void* nul = std::memchr(body, 0, static_cast<size_t>(std::min(length, headLength)));
  if (nul != nullptr || length < headLength) return false;
  count = ParseFixedNumber(reinterpret_cast<const char*>(body) + countAt, 3);
  return count <= length - headLength;
}

// The entries of a continued record after the first, from `pos`.
void QueueEntries(const CRecordFields& r, int pos, uint8_t cls, uint32_t lead, int indexWidth, bool skipOne, int max,
                  CContinuationQueue& queue) {
  // An entry starts with '~' and a digit; a '~' followed by anything else ends the list. The next
  // turn tests the byte at pos again, so the loop depends on where Value leaves pos.
  while (r.At(pos, '~') && r.DigitAt(pos + 1)) {
    ++pos;
    // An entry cut inside its index is not an entry.
    if (pos + indexWidth + (skipOne ? 1 : 0) > r.Length()) return;
    auto message = std::make_unique<CQuoteMessage>();
    message->nClass = cls;
    // The lead repeats what the first entry put in front of its index: the 16-bit tag for IUPI,
    // the 8-bit kind for DUPi and DUPL. A queued message therefore has the same payload layout as
    // the first one.
    CPayloadWriter w(*message);
    if (cls == kClassIUPI)
      w.U16(lead);
    else
      w.U8(lead);
    w.U32(r.Num(pos, indexWidth));
    // Skips the index and, with skipOne, the single byte between index and value. The first DUPi
    // entry does the same: its index fills bytes 5 to 9 and its value starts at 11.
    pos += indexWidth + (skipOne ? 1 : 0);
    w.Text(r.Value(pos, max));
    queue.push_back(std::move(message));
  }
}

// The replies that hold the tag and one text from byte 4: how long the
// text may be.
int TagTextMax(int cls) {
  // The largest limit still fits a payload: 2 bytes of tag + 30620 + 1 NUL = 30623, below
  // kMessagePayloadSize.
  switch (cls) {
    case kClassRQRs: return 20;
    case kClassRQRH: return 99;
    case kClassDQRG: return 8192;
    case kClassDQRH: return 30620;
    case kClassDQRL: return 2048;
    default: return 10;  // RQRF, RQRS, RQRL
  }
}

// The order of the writer calls is the payload layout, so a reader must fetch the fields in the
// same order and a Text has to come last. Offsets count from the start of the record: fields begin
// at 3 after a plain three-letter code and at 4 after a subtype letter. Strict classes arrive here
// with their fixed fields present; classes with a required length of 0 can end anywhere. Only
// DUPi, DUPL and IUPI add to the queue.
void DecodeFields(int cls, const CRecordFields& r, uint16_t tag, CPayloadWriter& w, CContinuationQueue& queue) {
  switch (cls) {
    case kClassRQRC:
      w.U16(tag);
      w.U8(r.Char(4));
      w.Text(r.Slice(5, 10));
      break;
    case kClassRQRE:
      w.U16(tag);
      w.U32(r.Num(4, 10));
      w.U32(r.Num(14, 10));
      w.U8(r.Char(24));
      w.U16(r.Num(25, 3));
      w.U8(r.Char(28));
      w.U8(r.Char(29));
      w.Text(r.Max(30, 100));
      break;
    case kClassRQRF:
    case kClassRQRS:
    case kClassRQRL:
    case kClassRQRs:
    case kClassRQRH:
    case kClassDQRG:
    case kClassDQRH:
    case kClassDQRL:
      w.U16(tag);
      w.Text(r.Max(4, TagTextMax(cls)));
      break;
    case kClassRQRG:
    case kClassGDR:
    // GDR and HOK fill the tag's place with 0, whatever tag the frame had.
    case kClassHOK: w.U16(cls == kClassRQRG ? tag : 0); break;
    case kClassRQRI: {
      w.U16(tag);
      w.Chars(r.Slice(4, 10), 10);
      int pos = 14;
      w.Text(r.UpTo(pos, '.', 65));
      break;
    }
    case kClassRQRM:
      w.U16(tag);
      w.U8(r.Char(4));
      w.U32(r.Num(5, 10));
      w.U16(r.Num(15, 3));
      w.Text(r.Slice(18, 6));
      break;
    case kClassRQRR:
      w.U16(tag);
      w.U32(r.Num(4, 10));
      w.U8(r.Char(14));
      w.U8(r.Char(15));
      w.Text(r.Max(16, 10));
      break;
    case kClassRARi:
      w.U16(tag);
      // With 'i' the number has five digits, so the key starts at 9 and the text at 19. With any
      // other letter it has four, and both move down by one, to 8 and 18.
      if (r.Char(3) == 'i') {
        w.U32(r.Num(4, 5));
        w.Chars(r.Slice(9, 10), 10);
        w.Text(r.UpToLast(19, '.', 100));
      } else {
        w.U32(r.Num(4, 4));
        w.Chars(r.Slice(8, 10), 10);
        w.Text(r.UpToLast(18, '.', 100));
      }
      break;
    case kClassRARx:
    case kClassRARX: {
      // The symbol width moves the text: it starts at 9 + 10 = 19 for RARx and at 9 + 20 = 29 for
      // RARX.
      const int width = cls == kClassRARx ? 10 : 20;
      w.U16(tag);
      w.U32(r.Num(4, 5));
      w.Chars(r.Slice(9, width), width);
      int pos = 9 + width;
      w.Text(r.UpTo(pos, '.', 300));
      break;
    }
    case kClassRARN:
      w.U16(tag);
      w.U8(r.Num(4, 3));
      w.Text(r.Max(7, 400));
      break;
    case kClassRDRi:
      w.U16(tag);
      // Three layouts give the same two numbers: 'i' has two five-digit ones, 'N' has four digits
      // and then the remaining digits, and 'I' has four digits only.
      if (r.Char(3) == 'i') {
        w.U32(r.Num(4, 5));
        w.U32(r.Num(9, 5));
      } else if (r.Char(3) == 'N') {
        w.U32(r.Num(4, 4));
        w.U32(r.Num(8, r.Length()));
      } else {
        w.U32(r.Num(4, 4));
        // This layout has no second number, so 1 is written to keep the payload the same for all
        // three.
        w.U32(1);
      }
      break;
    case kClassRDR:
      w.U16(r.Num(4, 4));  // the record's own request id
      w.Text(r.Max(8, 10));
      break;
    case kClassDUPi:
    case kClassDUPL: {
      const int max = cls == kClassDUPi ? 8192 : 24576;
      // The kind is given once per record, ahead of the subtype letter, so it is kept and handed
      // to QueueEntries for the entries that follow.
      const uint8_t kind = r.Char(3);
      w.U8(kind);
      w.U32(r.Num(5, 5));
      int pos = 11;
      w.Text(r.Value(pos, max));
      QueueEntries(r, pos, static_cast<uint8_t>(cls), kind, 5, true, max, queue);
      break;
    }
    case kClassDUPN:
      w.U8(r.Char(3));
      w.U8(r.Char(5));
      // The news key has 19 bytes of room, 6 to 24 here and 5 to 23 in DQRM, so the part behind it
      // starts at 25 and 24.
      DecodeNewsKey(r, 6, w);
      DecodeNewsTail(r, 25, 100, w);
      break;
    case kClassDUPT: w.Chars(r.Slice(5, 14), 14); break;
    case kClassDQRA:
    case kClassDQRN:
    case kClassDQRV:
      w.U8(r.Char(4));
      w.Text(r.Max(5, 1999));
      break;
    case kClassDQRC:
      w.U16(tag);
      w.U8(r.Char(4));
      w.Chars(r.Slice(5, 10), 10);
      w.Text(r.Max(15, 8100));
      break;
    case kClassDQRE:
    case kClassDQRR:
      // The tag's place is filled with 0, so the receive tag doesn't reach the readers of these
      // two classes.
      w.U16(0);
      w.U8(r.Char(4));
      w.U8(r.Char(5));
      DecodeNewsKey(r, 6, w);
      DecodeNewsTail(r, 25, 100, w);
      break;
    case kClassDQRF:
      w.U16(tag);
      DecodeSymbolRecord(r, 4, 20, w);
      break;
    case kClassDQRs:
      w.U16(tag);
      DecodeSymbolRecord(r, 4, 40, w);
      break;
    case kClassDQRI: {
      w.U16(tag);
      w.Chars(r.Slice(4, 10), 10);
      w.U8(r.Char(14));
      // The 19-byte text starts at 15 or at 16. From 15 it would end at byte 33, so a filled byte
      // 34 shows that it sits one byte later.
      const uint8_t at34 = r.Char(34);
      w.Text(r.Slice(at34 != ' ' && at34 != 0 ? 16 : 15, 19));
      break;
    }
    case kClassDQRM:
      w.U16(tag);
      w.U8(r.Char(4));
      DecodeNewsKey(r, 5, w);
      w.Text(r.Max(24, 8100));
      break;
    case kClassDQRS: {
      w.U16(tag);
      w.Chars(r.Slice(4, 20), 20);
      w.U32(r.Num(24, 8));
      w.Chars(r.Slice(32, 90), 90);
      const std::string_view rest = r.Slice(122, r.Length() - 122);
      // The last dot separates the text from the fields behind it, so the text may contain dots.
      // For the rest "A.B.XYZ" dot is 3, the text is "A.B" and after is 122 + 3 + 1 = 126. Without
      // a dot everything counts as text and after points to the end of the record.
      const size_t dot = rest.rfind('.');
      const std::string_view before = dot == std::string_view::npos ? rest : rest.substr(0, dot);
      w.Field(before.substr(0, 1023), 1023);
      const int after = dot == std::string_view::npos ? r.Length() : 122 + static_cast<int>(dot) + 1;
      w.Chars(r.Slice(after, 11), 11);
      w.U16(r.Num(after + 11, 3));
      break;
    }
    case kClassIUPI: {
      w.U16(tag);
      w.U32(r.Num(4, 6));
      int pos = 10;
      w.Text(r.Value(pos, 19));
      // IUPI has a six-digit index with no byte between it and the value, hence width 6 and
      // skipOne false.
      QueueEntries(r, pos, kClassIUPI, tag, 6, false, 19, queue);
      break;
    }
    case kClassIUPU:
      w.U16(tag);
      w.Chars(r.Slice(4, 10), 10);
      w.U8(r.Char(14));
      w.Text(r.Max(15, 39));
      break;
    case kClassIUPO: {
      w.U16(tag);
      w.Chars(r.Slice(4, 10), 10);
      // The number takes the four characters 14 to 17. With '-' in the first, the other three are
      // its digits: "-012" gives -12, which is stored as its 32-bit two's complement.
      const int32_t number = r.At(14, '-') ? -static_cast<int32_t>(r.Num(15, 3)) : static_cast<int32_t>(r.Num(14, 4));
      w.U32(static_cast<uint32_t>(number));
      w.Text(r.Max(18, 39));
      break;
    }
    case kClassRFV:
      w.U16(tag);
      w.Text(r.Slice(3, r.Length() - 3));
      break;
    case kClassRDL:
    case kClassRFD:
      w.U16(tag);
      // The name is last in the record but first in the payload. It is written as a padded
      // 100-byte field so that the number behind it has a fixed place. DFV, BOD and BOF swap their
      // parts the same way.
      w.Field(r.Max(13, 99), 99);
      w.U32(r.Num(3, 10));
      break;
    case kClassRCD:
    case kClassEOD:
    case kClassEOF: w.U16(r.Num(3, 2)); break;
    case kClassDFV:
      w.U16(tag);
      w.Field(r.Max(23, 99), 99);
      w.U32(r.Num(3, 10));
      w.U32(r.Num(13, 10));
      break;
    case kClassBOD:
      w.U16(tag);
      w.Field(r.Max(25, 99), 99);
      w.U16(r.Num(3, 2));
      w.U32(r.Num(5, 10));
      w.U32(r.Num(15, 10));
      break;
    case kClassBOF:
      w.Field(r.Max(15, 99), 99);
      w.U16(r.Num(3, 2));
      w.U32(r.Num(5, 10));
      break;
    case kClassDSD:
    case kClassDSL: {
      // Both classes share the bytes up to 25: 12 characters, three digits and 8 characters.
      w.Chars(r.Slice(3, 12), 12);
      w.U16(r.Num(15, 3));
      w.Chars(r.Slice(18, 8), 8);
      if (cls == kClassDSD) {
        w.U16(r.Num(26, 3));
        // Ten four-digit numbers, the first at 29 and the last at 29 + 36 = 65.
        for (int i = 0; i < 10; ++i) w.U16(r.Num(29 + 4 * i, 4));
      } else {
        for (int i = 0; i < 3; ++i) w.U16(r.Num(26 + 4 * i, 4));
        w.Chars(r.Slice(38, 20), 20);
      }
      break;
    }
    case kClassHHI: DecodeHHI(r, 3, 300, w); break;
    case kClassHKK:
      w.U16(0);
      w.U8(r.Char(3));
      w.Text(r.Slice(4, 40));
      break;
    case kClassHNI: {
      std::string name(r.Slice(3, 8));
      // The name is 8 characters here but 15 in the packed layout, so it is filled up with spaces
      // to give the same payload.
      name.resize(15, ' ');
      w.Chars(name, 15);
      // Bytes 11 to 15 are skipped; SendHNI puts filler zeros there. The 28 characters end at 43,
      // right before the letter.
      w.Chars(r.Slice(16, 28), 28);
      // A record that ends before its letter gets 'E'.
      w.U8(r.Length() > 44 ? r.Char(44) : static_cast<uint8_t>('E'));
      const std::string_view text = r.Slice(45, r.Length() - 45);
      // A text over 19 characters is replaced by an empty one, not cut.
      w.Text(text.size() <= 19 ? text : std::string_view());
      break;
    }
    case kClassGCN:
      w.U16(tag);
      w.U16(r.Num(3, 4));
      break;
    case kClassGDC:
    case kClassDSS:
      w.U16(tag);
      w.U8(r.Char(3));
      w.Text(cls == kClassGDC ? r.Slice(4, 40) : r.Max(4, 8191));
      break;
    case kClassGSL:
      w.U16(r.Num(3, 4));  // the record's own request id
      w.Chars(r.Slice(7, 20), 20);
      w.U16(r.Num(27, 4));
      break;
    case kClassHDC:
      w.U8(r.Char(3));
      w.Chars(r.Slice(4, 40), 40);
      w.U32(r.Num(44, 4));
      break;
    case kClassHDR:
      w.U8(r.Char(3));
      w.Text(r.Slice(4, 40));
      break;
    case kClassRCL: w.U8(r.Char(3)); break;
    case kClassRHA7:
    case kClassRHA8: {
      const int numbers = cls == kClassRHA7 ? 7 : 8;
      w.U16(tag);
      DecodeRHA(r, 3, numbers, cls == kClassRHA7 ? 2 : 5, w);
      break;
    }
    case kClassRHC:
      w.U16(tag);
      w.U8(r.Char(3));
      w.Text(r.Max(4, 10));
      break;
    case kClassDHO:
      w.U16(tag);
      w.U32(r.Num(3, 5));
      w.Text(r.Max(8, 511));
      break;
    case kClassRSS: {
      w.U16(tag);
      int pos = 3;
      // The first text takes 256 bytes however short it is, so the second starts at payload offset
      // 2 + 256 = 258.
      w.Field(r.UpTo(pos, '*', 255), 255);
      // A longer market text is cut; the rest of it is skipped.
      while (pos < r.Length() && !r.At(pos, '*')) ++pos;
      // Steps over the '*' itself. The length check keeps pos at the end when the record has no
      // '*'.
      if (pos < r.Length()) ++pos;
      w.Text(r.UpTo(pos, '*', 1023));
      break;
    }
    default: break;  // GSA, HPG, RRT, RSA, RSQ, RUC: nothing
  }
}

}  // namespace

EPlainResult CPlainRecordDecoder::Decode(const uint8_t* body, int length, uint16_t receiveTag, CQuoteMessage& message,
                                         CContinuationQueue& continuation, std::string& report) {
  // Cleared first, so an unknown or dropped record leaves class 0 and length 0. The queue isn't
  // cleared, as it may still hold entries from an earlier record.
  message.Clear();
  report.clear();
  // A null body or negative length becomes an empty record, which then ends as an unknown code.
  if (body == nullptr || length < 0) length = 0;
  const auto* text = reinterpret_cast<const char*>(body);
  const void* nul = length > 0 ? std::memchr(body, 0, static_cast<size_t>(length)) : nullptr;
  const int recordLength = nul ? static_cast<int>(static_cast<const uint8_t*>(nul) - body) : length;
  const CRecordFields r(text, recordLength);
  const int cls = ClassOfCode(r);
  if (cls < 0) {
    char hkk[64];
    const std::string code(r.Slice(0, 3));
    // The text must be 44 characters: "HKK", the kind 'C' and 40 characters, the size SendHKK also
    // gives plain records. "%3.3s" keeps the code at three places even when the record is shorter.
    std::snprintf(hkk, sizeof hkk, "HKKCunknown message class (%3.3s)             ", code.c_str());
    report = hkk;
    return EPlainResult::kUnknown;
  }
  if (cls == 0) return EPlainResult::kDropped;
  // Set before the length checks because the caller passes the class on when the result is kShort.
  message.nClass = static_cast<uint8_t>(cls);
  CPayloadWriter w(message);
  const uint16_t tag = receiveTag;

  // The counted data records run by their count, over NULs, inside the body.
  if (cls == kClassGDT || cls == kClassDDT || cls == kClassDFT) {
    // The count is the last part of the head, so countAt + 3 equals headLength: 4 + 3 for GDT, 6 +
    // 3 for DDT and 5 + 3 for DFT.
    const int headLength = cls == kClassGDT ? 7 : (cls == kClassDDT ? 9 : 8);
    const int countAt = cls == kClassGDT ? 4 : (cls == kClassDDT ? 6 : 5);
    int count = 0;
    if (!CountedBlock(body, length, headLength, countAt, count)) {
      message.nLength = 0;
      return EPlainResult::kShort;
    }
    const uint8_t* data = body + headLength;
    if (cls == kClassGDT) {
      w.U16(tag);
      w.U8(static_cast<uint8_t>(text[3]));
      w.U16(static_cast<uint32_t>(count));
      w.Bytes(data, count);
      // Short blocks are filled with zero bytes up to 128.
      static constexpr uint8_t kZeros[128] = {};
      // A block of 100 bytes gets 28 zeros, while the count written ahead of it stays 100.
      if (count < 128) w.Bytes(kZeros, 128 - count);
    } else if (cls == kClassDDT) {
      w.U16(static_cast<uint32_t>(ParseFixedNumber(text + 3, 2)));
      w.U16(static_cast<uint32_t>(count));
      w.U8(static_cast<uint8_t>(text[5]));
      w.Bytes(data, count);
    } else {
      w.U16(static_cast<uint32_t>(ParseFixedNumber(text + 3, 2)));
      w.U16(static_cast<uint32_t>(count));
      w.Bytes(data, count);
    }
    return EPlainResult::kMessage;
  }

  const int required = RequiredLength(cls);
  // The length is tested first, so SymbolRecordComplete sees only records that hold at least 74 or
  // 94 bytes.
  const bool complete = recordLength >= required && (cls != kClassDQRF || SymbolRecordComplete(r, 4, 20)) &&
                        (cls != kClassDQRs || SymbolRecordComplete(r, 4, 40));
  if (!complete) {
    message.nLength = 0;
    return EPlainResult::kShort;
  }
  DecodeFields(cls, r, tag, w, continuation);
  return EPlainResult::kMessage;
}
