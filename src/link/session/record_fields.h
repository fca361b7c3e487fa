// The fields of one quote record (the bytes before its NUL), as both the
// packed and the plain record decoders read them, and the layouts the two
// share. Every field that lies past the record's end reads as 0 or empty.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "link/session/quote_message.h"
#include "link/session/record_decoder.h"

class CRecordFields {
 public:
  CRecordFields(const char* p, int length) : m_p(p), m_nLength(length) {}

  const char* Data() const { return m_p; }
  int Length() const { return m_nLength; }
  uint32_t Num(int offset, int width) const {
    if (offset >= m_nLength) return 0;
    return static_cast<uint32_t>(ParseFixedNumber(m_p + offset, std::min(width, m_nLength - offset)));
  }
  uint8_t Char(int offset) const { return offset < m_nLength ? static_cast<uint8_t>(m_p[offset]) : 0; }
  std::string_view Slice(int offset, int width) const {
    if (offset >= m_nLength || width <= 0) return {};
    return {m_p + offset, static_cast<size_t>(std::min(width, m_nLength - offset))};
  }
  // The rest of the record from `offset`.
  std::string_view Rest(int offset) const { return Slice(offset, m_nLength - offset); }
  // The rest of the record from `offset`, at most `max` characters.
  std::string_view Max(int offset, int max) const { return Slice(offset, max); }
  // Characters up to `terminator`, the record's end or `max` of them. The
  // position is left where the text stopped.
  std::string_view UpTo(int& pos, char terminator, int max) const {
    const int start = std::min(pos, m_nLength);
    int end = start;
    while (end < m_nLength && m_p[end] != terminator && end - start < max) ++end;
    pos = end;
    return {m_p + start, static_cast<size_t>(end - start)};
  }
  // Text up to the last `terminator` of the rest (all of it when there is
  // none), at most `max`.
  std::string_view UpToLast(int offset, char terminator, int max) const {
    const std::string_view rest = Rest(offset);
    const size_t last = rest.rfind(terminator);
    return rest.substr(0, std::min<size_t>(last == std::string_view::npos ? rest.size() : last, max));
  }
  // Skips one character when there is one.
  void SkipOne(int& pos) const {
    if (pos < m_nLength) ++pos;
  }
  bool At(int pos, char c) const { return pos < m_nLength && m_p[pos] == c; }
  bool DigitAt(int pos) const { return pos < m_nLength && m_p[pos] >= '0' && m_p[pos] <= '9'; }
  // A continued value from `pos`, at most `max`: it ends at the record's
  // end, '~' + digit or "~."; `pos` stops there.
  std::string_view Value(int& pos, int max) const {
    const int start = std::min(pos, m_nLength);
    int end = start;
    while (end < m_nLength && end - start < max) {
      if (m_p[end] == '~' && (DigitAt(end + 1) || At(end + 1, '.'))) break;
      ++end;
    }
    pos = end;
    return {m_p + start, static_cast<size_t>(end - start)};
  }

 private:
  const char* m_p;
  int m_nLength;
};

// Symbol records (classes 110, 128) from `offset`: text(nameWidth), the
// record number(10), text(40), then the tail below.
void DecodeSymbolRecord(const CRecordFields& r, int offset, int nameWidth, CPayloadWriter& w);

// Whether a symbol record holds its fixed fields: after the blank-ended text
// that starts `nameWidth` + 50 bytes past `offset`, one character skipped,
// number(3) and text(12), which carries the market text and the type letter.
bool SymbolRecordComplete(const CRecordFields& r, int offset, int nameWidth);

// A news record's key from `offset`: record number(10), key number(3) and
// the source text(6).
void DecodeNewsKey(const CRecordFields& r, int offset, CPayloadWriter& w);

// News records from the letter before the headline: the letter, the
// headline up to '*' (max 100), then the rest (at most `restMax`).
void DecodeNewsTail(const CRecordFields& r, int offset, int restMax, CPayloadWriter& w);

// The RHA records (classes 29, 30) from `offset`: two letters, text(10),
// `numbers` numbers(10), then the rest (at most `restMax`).
void DecodeRHA(const CRecordFields& r, int offset, int numbers, int restMax, CPayloadWriter& w);

// The login answer (class 121) from `offset`: text(12), number(3),
// text(44), number(3), six numbers(4), then the rest (at most `restMax`)
// when it starts with a digit.
void DecodeHHI(const CRecordFields& r, int offset, int restMax, CPayloadWriter& w);
