/*
 * Sends request records and hands out received messages, in a packed or a plain form chosen once
 * at construction. A sender formats into one shared buffer; PostPacked then gathers records in a
 * batch, while PostPlain sends each as a frame of its own. On the receiving side HasMessage uses
 * up what the last frame left before it asks the framer for another, and GetMessage copies the
 * current message out. Because the buffers are shared, a formatted record must be posted before
 * the next Format call.
 */
#include "link/session/quote_session.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "link/session/plain_record.h"
#include "link/session/record_decoder.h"

namespace {

// A decompressed body of the largest size plus the NUL behind it.
constexpr int kReceiveAreaSize = kMessageBufferSize + 1;

// Keeps the id within the range of the packed id field by wrapping: kMaxWireRequestId + 1 goes out
// as 0. Plain records don't use this, as their id travels as the framer's send tag.
unsigned short WireId(uint16_t id) { return static_cast<unsigned short>(id % (kMaxWireRequestId + 1)); }

const char* C(const std::string& s) { return s.c_str(); }

}  // namespace

CQuoteSession::CQuoteSession(CLinkFramer* framer)
    : m_pFramer(framer),
      m_bPacked(framer ? framer->IsPacked() : 1),
      m_pCurrent(std::make_unique<CQuoteMessage>()),
      m_pReceive(new uint8_t[kReceiveAreaSize]),
      m_pBatch(new uint8_t[kMessageBufferSize]),
      m_pFormat(new char[kMessageBufferSize]) {}

CQuoteSession::~CQuoteSession() = default;

int CQuoteSession::Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  const int n = std::vsnprintf(m_pFormat.get(), kMessageBufferSize, format, args);
  va_end(args);
  // A text that was cut to fit counts as a failure, like an encoding error. Both post functions
  // turn the -1 into a result of 0, so a truncated record isn't sent.
  return n >= 0 && n < kMessageBufferSize ? n : -1;
}

bool CQuoteSession::SendBatch() {
  if (m_pFramer == nullptr) return false;
  // The mask applies to the next frame, so it must be asked for before Send.
  if (m_bBatchSecret) m_pFramer->MaskNextFrame();
  // A failed send returns with the batch, its length and the secret flag untouched, so a later
  // call can try the same batch again.
  if (!m_pFramer->Send(m_pBatch.get(), m_nBatchLength)) return false;
  // The login record leaves no copy behind in the session.
  if (m_bBatchSecret) std::memset(m_pBatch.get(), 0, static_cast<size_t>(m_nBatchLength));
  m_nBatchLength = 0;
  m_bBatchSecret = false;
  return true;
}

int CQuoteSession::PostPacked(uint8_t messageClass, int length) {
  // Refused outright: such a record could never leave in a frame the peer
  // accepts, and it would block every later request.
  if (length < 0 || length + 1 > kMaxRecordLength) return 0;
  // A record that no longer fits makes the waiting batch leave first. If that fails the new record
  // is refused and the old batch stays. A result of 1 means the record was put in the batch, not
  // that it was sent.
  if (m_nBatchLength > 0 && m_nBatchLength + length + 1 > kBatchLimit) {
    if (!SendBatch()) return 0;
  }
  // A zero byte separates records and none stands before the first. Two records with 5 and 3 bytes
  // of fields take 1 + 5 + 1 + 1 + 3 = 11 bytes.
  if (m_nBatchLength > 0) m_pBatch[m_nBatchLength++] = 0;
  m_pBatch[m_nBatchLength++] = messageClass;
  std::memcpy(m_pBatch.get() + m_nBatchLength, m_pFormat.get(), static_cast<size_t>(length));
  m_nBatchLength += length;
  return 1;
}

int CQuoteSession::PostPlain(int length, bool withTag, uint16_t id) {
  if (length < 0 || m_pFramer == nullptr) return 0;
  // The tag has to be set before Send. Records without an id leave the framer's tag alone.
  if (withTag) m_pFramer->SetSendTag(id);
  return m_pFramer->Send(m_pFormat.get(), length) ? 1 : 0;
}

// The batch goes to the framer first, so that the port flush also covers it. A batch that couldn't
// be sent stays for the next attempt.
void CQuoteSession::Flush() {
  if (m_nBatchLength > 0) SendBatch();
  if (m_pFramer) m_pFramer->FlushPort();
}

void CQuoteSession::FlushPort() {
  if (m_pFramer) m_pFramer->FlushPort();
}

int CQuoteSession::AppendText(const std::string& text) {
  // This record exists in packed form only; a plain session answers 0 without sending.
  if (!m_bPacked) return Remember(0);
  const int n = Format("%s", C(text));
  if (n < 0 || n + 1 > kMaxRecordLength) return Remember(0);
  // Makes room before PostPacked would have to, since the result of PostPacked isn't looked at
  // below. A batch that still has room keeps its earlier records, and they are then masked
  // together with this one.
  if (m_nBatchLength > 0 && m_nBatchLength + n + 1 > kBatchLimit && !SendBatch()) {
    Flush();
    return Remember(0);
  }
  PostPacked(kClassText, n);
  // The formatted copy is wiped as soon as the batch holds the record; SendBatch wipes the batch
  // copy after sending.
  std::memset(m_pFormat.get(), 0, static_cast<size_t>(n));
  // Must come after the record is in the batch and before Flush, because SendBatch reads the flag
  // to mask and wipe, then clears it.
  m_bBatchSecret = true;
  Flush();
  return Remember(1);
}

// --- request senders -------------------------------------------------------

void CQuoteSession::SendRARi(uint16_t id, int number, const std::string& key, const std::string& text) {
  // The number is six wide in packed form and five in plain, where the record also ends with '.'.
  // The plain decoder looks for the last '.', so the text itself may contain dots. For number 42
  // the plain record starts "RARi   42", which puts the key at byte 9.
  Remember(m_bPacked ? PostPacked(kClassRARi, Format("%4hu%6d%-10.10s%s", WireId(id), number, C(key), C(text)))
                     : PostPlain(Format("RARi%5d%-10.10s%s.", number, C(key), C(text)), true, id));
}

void CQuoteSession::SendRARx(uint16_t id, int number, const std::string& symbol, const std::string& fieldChars) {
  Remember(m_bPacked ? PostPacked(kClassRARx, Format("%4hu%6d%-10.10s%s", WireId(id), number, C(symbol), C(fieldChars)))
                     : PostPlain(Format("RARx%5d%-10.10s%s.", number, C(symbol), C(fieldChars)), true, id));
}

void CQuoteSession::SendRARX(uint16_t id, int number, const std::string& symbol, const std::string& fieldChars) {
  Remember(m_bPacked ? PostPacked(kClassRARX, Format("%4hu%6d%-20.20s%s", WireId(id), number, C(symbol), C(fieldChars)))
                     : PostPlain(Format("RARX%5d%-20.20s%s.", number, C(symbol), C(fieldChars)), true, id));
}

void CQuoteSession::SendRDRi(uint16_t id, int firstIndex, uint32_t count) {
  // Only the low 16 bits are sent: 65537 goes out as 1.
  const auto count16 = static_cast<unsigned short>(count & 0xFFFF);
  Remember(m_bPacked ? PostPacked(kClassRDRi, Format("%4hu%6d%hu", WireId(id), firstIndex, count16))
                     : PostPlain(Format("RDRi%5d%hu", firstIndex, count16), true, id));
}

void CQuoteSession::SendRQRF(uint16_t id, const std::string& symbol) {
  Remember(m_bPacked ? PostPacked(kClassRQRF, Format("%4hu%-10.10s", WireId(id), C(symbol)))
                     : PostPlain(Format("RQRF%-10.10s", C(symbol)), true, id));
}

void CQuoteSession::SendRQRs(uint16_t id, const std::string& symbol) {
  Remember(m_bPacked ? PostPacked(kClassRQRs, Format("%4hu%-20.20s", WireId(id), C(symbol)))
                     : PostPlain(Format("RQRs%-20.20s", C(symbol)), true, id));
}

int CQuoteSession::SendRARN(uint16_t id, int count, const std::string& pageCode) {
  // "%03d" fills with zeros to three digits, 7 becoming "007", since the page code follows
  // directly with no separator.
  return Remember(m_bPacked ? PostPacked(kClassRARN, Format("%4hu%03d%s", WireId(id), count, C(pageCode)))
                            : PostPlain(Format("RARN%03d%s", count, C(pageCode)), true, id));
}

int CQuoteSession::SendRQRM(uint16_t id, char letter, int number10, uint16_t number3, const std::string& text) {
  return Remember(
      m_bPacked
          ? PostPacked(kClassRQRM, Format("%4hu%c%010d%03hu%-6.6s", WireId(id), letter, number10, number3, C(text)))
          : PostPlain(Format("RQRM%c%010d%03hu%-6.6s", letter, number10, number3, C(text)), true, id));
}

int CQuoteSession::SendRQRH(uint16_t id, const std::string& requestText) {
  return Remember(m_bPacked ? PostPacked(kClassRQRH, Format("%4hu%s", WireId(id), C(requestText)))
                            : PostPlain(Format("RQRH%s", C(requestText)), true, id));
}

int CQuoteSession::SendRQRR(uint16_t id, int number3, char letter, int number10) {
  // The ten-digit number comes first on the wire although it is the last parameter. In plain form
  // it fills bytes 4 to 13, the letter is at 14, the fixed 'G' at 15 and the three digits start at
  // 16.
  return Remember(m_bPacked ? PostPacked(kClassRQRR, Format("%4hu%010d%cG%03d", WireId(id), number10, letter, number3))
                            : PostPlain(Format("RQRR%010d%cG%03d", number10, letter, number3), true, id));
}

int CQuoteSession::SendRQRC(uint16_t id, char letter, const std::string& symbol) {
  return Remember(m_bPacked ? PostPacked(kClassRQRC, Format("%4hu%c%-10.10s", WireId(id), letter, C(symbol)))
                            : PostPlain(Format("RQRC%c%-10.10s", letter, C(symbol)), true, id));
}

int CQuoteSession::SendRQRE(uint16_t id, int number1, int number2, char letter1, int16_t number3, char letter2,
                            char letter3, const std::string& text) {
  // The precision fills the numbers with zeros in spite of the left alignment: 7 becomes
  // "0000000007" and number3 5 becomes "005". The text has no set length, so it must stay last.
  return Remember(m_bPacked ? PostPacked(kClassRQRE, Format("%4hu%-10.10d%-10.10d%c%3.3hd%c%c%s", WireId(id), number1,
                                                            number2, letter1, number3, letter2, letter3, C(text)))
                            : PostPlain(Format("RQRE%-10.10d%-10.10d%c%3.3hd%c%c%s", number1, number2, letter1, number3,
                                               letter2, letter3, C(text)),
                                        true, id));
}

int CQuoteSession::SendRFV(uint16_t id, const std::string& fileName) {
  return Remember(m_bPacked ? PostPacked(kClassRFV, Format("%4hu%s", WireId(id), C(fileName)))
                            : PostPlain(Format("RFV%s", C(fileName)), true, id));
}

int CQuoteSession::SendRDL(uint16_t id, const std::string& fileName, uint32_t number) {
  // The number stands before the file name because the name has no fixed width. It is filled with
  // spaces on the left to ten places.
  return Remember(m_bPacked ? PostPacked(kClassRDL, Format("%4hu%10u%s", WireId(id), number, C(fileName)))
                            : PostPlain(Format("RDL%10u%s", number, C(fileName)), true, id));
}

int CQuoteSession::SendRCD(uint16_t number) {
  // No id is sent in either form, and the plain one leaves the framer's tag as it was. The number
  // gets at least two digits, 5 becoming "05".
  return Remember(m_bPacked ? PostPacked(kClassRCD, Format("%2.2hu", number))
                            : PostPlain(Format("RCD%2.2hu", number), false, 0));
}

int CQuoteSession::SendIUPU(uint16_t id, const std::string& code, char letter, const std::string& text) {
  return Remember(m_bPacked ? PostPacked(kClassIUPU, Format("%4hu%-10.10s%c%s", WireId(id), C(code), letter, C(text)))
                            : PostPlain(Format("IUPU%-10.10s%c%s", C(code), letter, C(text)), true, id));
}

int CQuoteSession::SendIUPO(uint16_t id, const std::string& code, int number, const std::string& text) {
  return Remember(m_bPacked
                      ? PostPacked(kClassIUPO, Format("%4hu%-10.10s%4.4d%s", WireId(id), C(code), number, C(text)))
                      : PostPlain(Format("IUPO%-10.10s%4.4d%s", C(code), number, C(text)), true, id));
}

int CQuoteSession::SendHNI(const std::string& name, const std::string& clientCode, const std::string& program,
                           const std::string& build, char letter, const std::string& text) {
  // The client code goes without its first character.
  const std::string code = clientCode.empty() ? std::string() : clientCode.substr(1);
  // In both forms the fixed '7', 7 characters of code, 8 of program and 12 of build make up 28
  // bytes. The plain form cuts the name to 8 and adds five zeros, so this block starts at 3 + 8 +
  // 5 = 16, where the plain decoder reads it.
  return Remember(m_bPacked ? PostPacked(kClassHNI, Format("%-15.15s7%-7.7s%-8.8s%-12.12s%c%s", C(name), C(code),
                                                           C(program), C(build), letter, C(text)))
                            : PostPlain(Format("HNI%-8.8s000007%-7.7s%-8.8s%-12.12s%c%s", C(name), C(code), C(program),
                                               C(build), letter, C(text)),
                                        false, 0));
}

int CQuoteSession::SendHPG() {
  // The packed record is the class byte alone, so length 0 is posted and the format buffer isn't
  // used.
  return Remember(m_bPacked ? PostPacked(kClassHPG, 0) : PostPlain(Format("HPG"), false, 0));
}

int CQuoteSession::SendGSA() {
  return Remember(m_bPacked ? PostPacked(kClassGSA, 0) : PostPlain(Format("GSA"), false, 0));
}

int CQuoteSession::SendRHA7(uint16_t id, char letter1, char letter2, const std::string& code,
                            const std::array<int, 7>& n, const std::string& text) {
  // The numbers don't go out in array order: n[4], n[5] and n[6] come right after n[0], and n[1]
  // to n[3] follow. Both forms use the same order, so a change has to be made in both.
  return Remember(m_bPacked ? PostPacked(kClassRHA7, Format("%4hu%c%c%-10.10s%010d%010d%010d%010d%010d%010d%010d%-2.2s",
                                                            WireId(id), letter1, letter2, C(code), n[0], n[4], n[5],
                                                            n[6], n[1], n[2], n[3], C(text)))
                            : PostPlain(Format("RHA%c%c%-10.10s%010d%010d%010d%010d%010d%010d%010d%-2.2s", letter1,
                                               letter2, C(code), n[0], n[4], n[5], n[6], n[1], n[2], n[3], C(text)),
                                        true, id));
}

int CQuoteSession::SendRHA8(uint16_t id, char letter1, char letter2, const std::string& code,
                            const std::array<int, 8>& n, const std::string& text) {
  // Unlike SendRHA7, the numbers go out in array order, and the closing text has five places
  // instead of two.
  return Remember(m_bPacked
                      ? PostPacked(kClassRHA8, Format("%4hu%c%c%-10.10s%010d%010d%010d%010d%010d%010d%010d%010d%-5.5s",
                                                      WireId(id), letter1, letter2, C(code), n[0], n[1], n[2], n[3],
                                                      n[4], n[5], n[6], n[7], C(text)))
                      : PostPlain(Format("RHA%c%c%-10.10s%010d%010d%010d%010d%010d%010d%010d%010d%-5.5s", letter1,
                                         letter2, C(code), n[0], n[1], n[2], n[3], n[4], n[5], n[6], n[7], C(text)),
                                  true, id));
}

int CQuoteSession::SendRHC(uint16_t id, char letter, const std::string& code) {
  return Remember(m_bPacked ? PostPacked(kClassRHC, Format("%4hu%c%-10.10s", WireId(id), letter, C(code)))
                            : PostPlain(Format("RHC%c%-10.10s", letter, C(code)), true, id));
}

int CQuoteSession::SendRSS(uint16_t id, const std::string& market, const std::string& condition) {
  // The '*' separates the two texts, and the first one found ends the market, so a market that
  // contains '*' would be split too early.
  return Remember(m_bPacked ? PostPacked(kClassRSS, Format("%4hu%s*%s", WireId(id), C(market), C(condition)))
                            : PostPlain(Format("RSS%s*%s", C(market), C(condition)), true, id));
}

int CQuoteSession::SendHKK(uint16_t id, char kind, const std::string& text) {
  // The plain text is cut or filled to 40 characters, which makes a 44-character record; the
  // packed form sends it whole.
  return Remember(m_bPacked ? PostPacked(kClassHKK, Format("%4hu%c%s", WireId(id), kind, C(text)))
                            : PostPlain(Format("HKK%c%-40.40s", kind, C(text)), true, id));
}

// --- receiving ---------------------------------------------------------------

int CQuoteSession::DecodeNextRecord() {
  if (!m_bPacked) {
    // The whole frame body is one record led by its code.
    const int valid = m_nValid;
    // Cleared before decoding, so the frame isn't decoded twice whatever the result is.
    m_nValid = 0;
    m_nCursor = 0;
    if (valid <= 0) return 0;
    std::string report;
    const uint16_t tag = m_pFramer != nullptr ? m_pFramer->GetReceiveTag() : 0;
    switch (CPlainRecordDecoder::Decode(m_pReceive.get(), valid, tag, *m_pCurrent, m_continuation, report)) {
      case EPlainResult::kMessage: m_bReady = true; return 1;
      case EPlainResult::kShort:
        ++m_counters.shortRecords;
        // Decode leaves the class in the message for a short record, so it can be passed on here.
        OnShortRecord(m_pCurrent->nClass);
        return 0;
      case EPlainResult::kUnknown:
        // The report already begins with its code, so it goes straight to the framer and not
        // through SendHKK.
        if (m_pFramer != nullptr) m_pFramer->SendText(report.c_str());
        return 0;
      case EPlainResult::kDropped: return 0;
    }
    return 0;
  }
  // Each call gives at most one message. The cursor keeps its place between calls, so the next
  // call goes on with the following record of the same frame.
  for (;;) {
    if (m_nValid <= 0) return 0;
    const EDecodeResult result = CRecordDecoder::DecodePacked(m_pReceive.get(), m_nValid, m_nCursor, *m_pCurrent);
    // The frame is given up as soon as its last record has been read. The result of that record is
    // still handled below, and after a short or unknown one the check at the top of the loop ends
    // the call.
    if (m_nCursor >= m_nValid) {
      m_nValid = 0;
      m_nCursor = 0;
    }
    if (result == EDecodeResult::kMessage) {
      m_bReady = true;
      return 1;
    }
    if (result == EDecodeResult::kEnd) {
      m_nValid = 0;
      m_nCursor = 0;
      return 0;
    }
    if (result == EDecodeResult::kShort) {
      // A cut record yields no message; the next one is decoded.
      ++m_counters.shortRecords;
      OnShortRecord(m_pCurrent->nClass);
      continue;
    }
    char text[48];
    std::snprintf(text, sizeof text, "Unknown message class (%u)", static_cast<unsigned>(m_pCurrent->nClass));
    // The answer only joins the batch and isn't flushed here. It uses the format and batch
    // buffers, not the receive buffer, so decoding can go on.
    SendHKK(0, 'C', text);
  }
}

int CQuoteSession::HasMessage() {
  // A message stays current until GetMessage takes it, so repeated calls neither lose it nor read
  // further.
  if (m_bReady) return 1;
  // The rest of a packed frame comes before Receive, which would overwrite the buffer.
  if (m_bPacked && DecodeNextRecord()) return 1;
  // Further entries of a plain record come before the next frame.
  if (!m_bPacked && !m_continuation.empty()) {
    m_pCurrent->CopyFrom(*m_continuation.front());
    m_continuation.pop_front();
    m_bReady = true;
    return 1;
  }
  if (m_pFramer == nullptr) return 0;
  // Carries the room of the buffer in and the number of received bytes out.
  int length = kReceiveAreaSize;
  switch (m_pFramer->Receive(m_pReceive.get(), length)) {
    // A gap is counted, but the frame that showed it is decoded like any other.
    case kFrameGap: ++m_counters.sequenceGaps; [[fallthrough]];
    case kFrameOk:
      m_nCursor = 0;
      m_nValid = length;
      return DecodeNextRecord();
    case kFrameChecksum:
      // The peer is told at once: Flush sends the packed batch with this record instead of leaving
      // it to wait for more requests. The call returns 0, and the next one asks for a new frame.
      // The two cases below work the same way.
      SendHKK(0, 'K', "Checksum error");
      Flush();
      ++m_counters.checksumErrors;
      return 0;
    case kFrameEnvelope:
      SendHKK(0, 'E', "Envelope error");
      Flush();
      ++m_counters.envelopeErrors;
      return 0;
    case kFrameDecompress:
      SendHKK(0, 'Z', "Compression error");
      Flush();
      ++m_counters.decompressErrors;
      return 0;
    default: return 0;
  }
}

int CQuoteSession::GetMessage(CQuoteMessage* message) {
  // A null target is refused before HasMessage runs, so the waiting message isn't used up.
  if (message == nullptr || !HasMessage()) return 0;
  message->CopyFrom(*m_pCurrent);
  m_bReady = false;
  return 1;
}

int CQuoteSession::DispatchMessages() {
  // Kept on the heap because the payload alone is 30715 bytes.
  auto message = std::make_unique<CQuoteMessage>();
  // Runs until GetMessage returns 0. A damaged frame or one without a message also brings that
  // about, so more frames may still be waiting afterwards.
  while (GetMessage(message.get())) {
  }
  return 0;
}
