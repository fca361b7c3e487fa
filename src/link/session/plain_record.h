// Plain record decoder: a frame body that is one record led by its code
// (three letters, three letters and a subtype letter, or three letters, a
// data character and the subtype letter) instead of a class byte. The
// request id comes from the framer's receive tag, from the record itself
// (RDR with another subtype, GSL) or not at all. The fields fill the same
// payload as the packed layout of the class; the plain-only classes 200 to
// 212 lay their fields out in record order.
//
// Bounds follow the packed decoder: the classes whose handlers write quote
// items, the clock, symbols, news, history, files or access-port clients
// drop a record that ends inside its fixed fields, and a counted data block
// never runs past the body.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>

#include "link/session/quote_message.h"

// Classes that only plain records carry.
inline constexpr uint8_t kClassRQRS = 200;
inline constexpr uint8_t kClassRCL = 201;
inline constexpr uint8_t kClassRRT = 202;
inline constexpr uint8_t kClassRSA = 203;
inline constexpr uint8_t kClassRSQ = 204;
inline constexpr uint8_t kClassRUC = 205;
inline constexpr uint8_t kClassDSD = 206;
inline constexpr uint8_t kClassDSL = 207;
inline constexpr uint8_t kClassDQRS = 208;
inline constexpr uint8_t kClassRFD = 209;
inline constexpr uint8_t kClassBOF = 210;
inline constexpr uint8_t kClassDFT = 211;
inline constexpr uint8_t kClassEOF = 212;

// Copies at most `maximum` characters, stopping at a NUL, and always adds a
// NUL (so `output` needs maximum + 1 bytes).
void CopyTextUpTo(char* output, const char* input, int maximum);

enum class EPlainResult {
  kMessage,  // `message` is current; further entries, if any, were queued
  kDropped,  // a known family with a subtype letter outside it: no message, no report
  kUnknown,  // an unknown code: `report` holds the 44-character HKK text to send
  kShort,    // ended inside its class's fixed fields; dropped
};

using CContinuationQueue = std::deque<std::unique_ptr<CQuoteMessage>>;

class CPlainRecordDecoder {
 public:
  // `body` holds `length` bytes (the record ends at its first NUL, except
  // the counted blocks of GDT, DDT and DFT, which run by their count inside
  // `length`). Entries after the first of a DUPi, DUPL or IUPI record are
  // appended to `continuation`.
  static EPlainResult Decode(const uint8_t* body, int length, uint16_t receiveTag, CQuoteMessage& message,
                             CContinuationQueue& continuation, std::string& report);
};
