/*
 * Reads the fields of one record through CRecordFields and hands them to the payload writer, in
 * the layouts that several record classes share. Reads past the record's end give 0 or empty, so a
 * short record still makes every write. SymbolRecordComplete writes nothing and steps through the
 * same positions as DecodeSymbolRecord, so the two must change together.
 */
#include "link/session/record_fields.h"

namespace {

// The symbol records' tail from the blank-ended text on.
void DecodeSymbolTail(const CRecordFields& r, int pos, CPayloadWriter& w) {
  w.Field(r.UpTo(pos, ' ', 100), 100);
  r.SkipOne(pos);
  w.U16(r.Num(pos, 3));
  pos = std::min(pos + 3, r.Length());
  const std::string_view tradeText = r.Slice(pos, 12);
  pos = std::min(pos + 12, r.Length());
  const std::string_view first = r.UpTo(pos, '*', 50);
  // Only a real '*' is skipped, so a text cut at 50 runs on into the second: 60 characters without
  // '*' give 50 and 10.
  if (r.At(pos, '*')) ++pos;
  const std::string_view second = r.UpTo(pos, '*', 50);
  uint32_t a = 0;
  uint32_t b = 0;
  if (r.At(pos, '*') && r.DigitAt(pos + 1)) {
    a = r.Num(pos + 1, 3);
    b = r.Num(pos + 4, 3);
  }
  w.Chars(tradeText, 12);
  w.Field(first, 50);
  w.Field(second, 50);
  w.U8(a);
  w.U8(b);
}

}  // namespace

void DecodeSymbolRecord(const CRecordFields& r, int offset, int nameWidth, CPayloadWriter& w) {
  w.Chars(r.Slice(offset, nameWidth), nameWidth);
  w.U32(r.Num(offset + nameWidth, 10));
  w.Chars(r.Slice(offset + nameWidth + 10, 40), 40);
  DecodeSymbolTail(r, offset + nameWidth + 50, w);
}

bool SymbolRecordComplete(const CRecordFields& r, int offset, int nameWidth) {
  const int tail = offset + nameWidth + 50;
  if (r.Length() < tail) return false;
  int pos = tail;
  r.UpTo(pos, ' ', 100);
  if (pos >= r.Length()) return false;  // no character to skip
  ++pos;
  // With offset 1, nameWidth 10 and a blank at once, the tail starts at 61, pos is 62 here and the
  // record needs 77 bytes.
  return pos + 3 + 12 <= r.Length();
}

void DecodeNewsKey(const CRecordFields& r, int offset, CPayloadWriter& w) {
  w.U32(r.Num(offset, 10));
  w.U16(r.Num(offset + 10, 3));
  w.Chars(r.Slice(offset + 13, 6), 6);
}

void DecodeNewsTail(const CRecordFields& r, int offset, int restMax, CPayloadWriter& w) {
  w.U8(r.Char(offset));
  int pos = offset + 1;
  w.Field(r.UpTo(pos, '*', 100), 100);
  // The layout skips one character: the '*', or where the text was cut.
  r.SkipOne(pos);
  w.Text(r.Max(pos, restMax));
}

void DecodeRHA(const CRecordFields& r, int offset, int numbers, int restMax, CPayloadWriter& w) {
  w.U8(r.Char(offset));
  w.U8(r.Char(offset + 1));
  w.Chars(r.Slice(offset + 2, 10), 10);
  for (int i = 0; i < numbers; ++i) w.U32(r.Num(offset + 12 + 10 * i, 10));
  w.Text(r.Max(offset + 12 + 10 * numbers, restMax));
}

void DecodeHHI(const CRecordFields& r, int offset, int restMax, CPayloadWriter& w) {
  w.Chars(r.Slice(offset, 12), 12);
  w.U16(r.Num(offset + 12, 3));
  w.Chars(r.Slice(offset + 15, 44), 44);
  w.U16(r.Num(offset + 59, 3));
  for (int i = 0; i < 6; ++i) w.U16(r.Num(offset + 62 + 4 * i, 4));
  // The numbers end at 62 + 6 * 4 = 86; without a digit there the text is written empty.
  w.Text(r.DigitAt(offset + 86) ? r.Max(offset + 86, restMax) : std::string_view());
}
