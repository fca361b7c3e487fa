// One decoded quote message: its class byte and the payload fields of the
// class, packed one after another in the order the record layouts list them.
//
// Field encodings in the payload:
//   8-, 16-, 32-bit numbers: little-endian, 1, 2 or 4 bytes;
//   char: 1 byte;
//   text(w): exactly w bytes as received, NUL-padded when the record ended;
//   text of up to n: n + 1 bytes, NUL-terminated and NUL-padded;
//   text (the rest): NUL-terminated, always the last field;
//   data block: the bytes as counted by the field before it.
// CPayloadReader reads the fields back in the same order, bounded by the
// payload length.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

// The message classes; one numbering for both directions.
enum EQuoteClass : uint8_t {
  kClassText = 1,
  kClassRARi = 2,
  kClassRARx = 3,
  kClassRARN = 4,
  kClassRDRi = 5,
  kClassRDR = 6,
  kClassRQRM = 7,
  kClassRQRI = 8,
  kClassRQRH = 9,
  kClassRQRF = 10,
  kClassRQRR = 11,
  kClassRQRC = 12,
  kClassRQRG = 13,
  kClassRQRL = 14,
  kClassRQRE = 15,
  kClassRFV = 16,
  kClassRDL = 17,
  kClassRCD = 18,
  kClassIUPI = 19,
  kClassIUPU = 20,
  kClassIUPO = 21,
  kClassHDR = 22,
  kClassHNI = 23,
  kClassHPG = 24,
  kClassGSA = 25,
  kClassGCN = 26,
  kClassGDR = 27,
  kClassGDT = 28,
  kClassRHA7 = 29,
  kClassRHA8 = 30,
  kClassRHC = 31,
  kClassRSS = 32,
  kClassRARX = 33,
  kClassRQRs = 34,
  kClassDUPT = 100,
  kClassDUPi = 101,
  kClassDUPN = 102,
  kClassDQRA = 103,
  kClassDQRN = 104,
  kClassDQRV = 105,
  kClassDQRM = 107,
  kClassDQRI = 108,
  kClassDQRH = 109,
  kClassDQRF = 110,
  kClassDQRR = 111,
  kClassDQRC = 112,
  kClassDQRG = 113,
  kClassDQRL = 114,
  kClassDQRE = 115,
  kClassDFV = 116,
  kClassBOD = 117,
  kClassDDT = 118,
  kClassEOD = 119,
  kClassHDC = 120,
  kClassHHI = 121,
  kClassHKK = 122,
  kClassHOK = 123,
  kClassGDC = 124,
  kClassGSL = 125,
  kClassDHO = 126,
  kClassDSS = 127,
  kClassDQRs = 128,
  kClassDUPL = 213,
};

// Whether the packed decoder knows the class.
bool IsKnownQuoteClass(uint8_t messageClass);

inline constexpr int kMessageBufferSize = 30720;
inline constexpr int kMessagePayloadSize = 30715;

struct CQuoteMessage {
  uint8_t nClass = 0;
  int32_t nLength = 0;  // payload bytes in use
  uint8_t payload[kMessagePayloadSize];

  void Clear() {
    nClass = 0;
    nLength = 0;
  }
  // Copies the class and the used part of the payload.
  void CopyFrom(const CQuoteMessage& other) {
    nClass = other.nClass;
    nLength = other.nLength;
    std::memcpy(payload, other.payload, static_cast<size_t>(other.nLength));
  }
};

// Appends fields to a message's payload; never writes past it (texts are cut,
// other fields that no longer fit are dropped and Overflowed() turns true).
class CPayloadWriter {
 public:
  explicit CPayloadWriter(CQuoteMessage& message) : m_msg(message) { m_msg.nLength = 0; }

  void U8(uint32_t value);
  void U16(uint32_t value);
  void U32(uint32_t value);
  // Exactly `width` bytes: the text, then NULs.
  void Chars(std::string_view text, int width);
  // A field of max + 1 bytes: up to `max` bytes of the text, NUL-padded.
  void Field(std::string_view text, int max);
  // The rest of the payload: the text (cut to fit) and its NUL.
  void Text(std::string_view text);
  void Bytes(const void* data, int count);
  bool Overflowed() const { return m_bOverflow; }

 private:
  uint8_t* Reserve(int count);
  CQuoteMessage& m_msg;
  bool m_bOverflow = false;
};

// Reads fields back in payload order. Reading past the payload gives 0 or an
// empty text and sets Failed().
class CPayloadReader {
 public:
  explicit CPayloadReader(const CQuoteMessage& message)
      : m_p(message.payload), m_nLength(message.nLength > 0 ? message.nLength : 0) {}
  CPayloadReader(const uint8_t* payload, int length) : m_p(payload), m_nLength(length > 0 ? length : 0) {}

  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  int32_t I32() { return static_cast<int32_t>(U32()); }
  char Char() { return static_cast<char>(U8()); }
  // text(w): the w bytes as stored (NUL padding included).
  std::string_view Chars(int width);
  // text(w) up to its first NUL.
  std::string_view CharsText(int width);
  // A field of max + 1 bytes, up to its NUL.
  std::string_view Field(int max);
  // The last text, up to its NUL.
  std::string_view Text();
  std::string_view Bytes(int count);

  int Position() const { return m_nPos; }
  int Remaining() const { return m_nLength - m_nPos; }
  bool Failed() const { return m_bFailed; }

 private:
  const uint8_t* Take(int count);
  const uint8_t* m_p;
  int m_nLength;
  int m_nPos = 0;
  bool m_bFailed = false;
};
