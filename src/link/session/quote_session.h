// The message layer of a quote connection. Outgoing requests are formatted
// into records and gathered into one batch that leaves as a single frame on
// Flush; incoming frame bodies are cut into records and decoded one message
// at a time.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "link/session/link_framer.h"
#include "link/session/plain_record.h"
#include "link/session/quote_message.h"
#include "link/session/record_decoder.h"
#include "store/common/request_sender.h"

// Packed records carry the request id in four characters; ids are written
// modulo 10000 so a record never grows a fifth character.
inline constexpr uint16_t kMaxWireRequestId = 9999;
// A batch that has grown past this is sent before a new record joins it.
inline constexpr int kBatchLimit = 30620;
// A record longer than this could not leave in any frame and is refused.
inline constexpr int kMaxRecordLength = kMaxFramePayload;

struct CSessionCounters {
  uint32_t checksumErrors = 0;
  uint32_t envelopeErrors = 0;
  uint32_t sequenceGaps = 0;
  uint32_t decompressErrors = 0;
  // Records dropped because they ended inside their class's fixed fields.
  uint32_t shortRecords = 0;
};

class CQuoteSession : public CQuoteRequestSender {
 public:
  // The framer is borrowed. Without one the session works packed and sends
  // nothing.
  explicit CQuoteSession(CLinkFramer* framer);
  ~CQuoteSession() override;
  CQuoteSession(const CQuoteSession&) = delete;
  CQuoteSession& operator=(const CQuoteSession&) = delete;

  // Takes every available message; the base drops them. Returns 0.
  virtual int DispatchMessages();

  // 1 when a message is current (decoding or receiving one if it can).
  int HasMessage();
  // Copies the current message out and releases it; 0 when there is none.
  int GetMessage(CQuoteMessage* message);
  // Sends the batch when it holds records, then flushes the port.
  void Flush();
  // The opening record of a connection (class 1), sent at once. The frame
  // that carries it is masked in port traces: it holds the account's
  // password. Packed mode only; 0 when not sent.
  int AppendText(const std::string& text);

  // Request senders. Each returns 1 when the record was appended to the
  // batch (packed) or sent (plain), 0 when it was not.
  int SendRARN(uint16_t id, int count, const std::string& pageCode);
  int SendRQRM(uint16_t id, char letter, int number10, uint16_t number3, const std::string& text);
  int SendRQRH(uint16_t id, const std::string& requestText);
  int SendRQRR(uint16_t id, int number3, char letter, int number10);
  int SendRQRC(uint16_t id, char letter, const std::string& symbol);
  int SendRQRE(uint16_t id, int number1, int number2, char letter1, int16_t number3, char letter2, char letter3,
               const std::string& text);
  int SendRFV(uint16_t id, const std::string& fileName);
  int SendRDL(uint16_t id, const std::string& fileName, uint32_t number);
  int SendRCD(uint16_t number);
  int SendIUPU(uint16_t id, const std::string& code, char letter, const std::string& text);
  int SendIUPO(uint16_t id, const std::string& code, int number, const std::string& text);
  int SendHNI(const std::string& name, const std::string& clientCode, const std::string& program,
              const std::string& build, char letter, const std::string& text);
  int SendHPG();
  int SendGSA();
  // Numbers in argument order number1..number7; the record writes them as
  // 1, 5, 6, 7, 2, 3, 4.
  int SendRHA7(uint16_t id, char letter1, char letter2, const std::string& code, const std::array<int, 7>& numbers,
               const std::string& text);
  int SendRHA8(uint16_t id, char letter1, char letter2, const std::string& code, const std::array<int, 8>& numbers,
               const std::string& text);
  int SendRHC(uint16_t id, char letter, const std::string& code);
  int SendRSS(uint16_t id, const std::string& market, const std::string& condition);
  int SendHKK(uint16_t id, char kind, const std::string& text);

  // The senders the quote store uses (see CQuoteRequestSender); their result
  // is kept in GetLastSendResult().
  void SendRARi(uint16_t id, int number, const std::string& key, const std::string& text) override;
  void SendRARx(uint16_t id, int number, const std::string& symbol, const std::string& fieldChars) override;
  void SendRARX(uint16_t id, int number, const std::string& symbol, const std::string& fieldChars) override;
  void SendRDRi(uint16_t id, int firstIndex, uint32_t count) override;
  void SendRQRF(uint16_t id, const std::string& symbol) override;
  void SendRQRs(uint16_t id, const std::string& symbol) override;
  // Pushes the port's send ring to the device (not the batch).
  void FlushPort() override;

  int GetLastSendResult() const { return m_nLastSendResult; }
  int IsPacked() const { return m_bPacked; }
  CLinkFramer* GetFramer() const { return m_pFramer; }
  const CSessionCounters& GetCounters() const { return m_counters; }
  int GetBatchLength() const { return m_nBatchLength; }
  const uint8_t* GetBatch() const { return m_pBatch.get(); }
  // Plain mode: entries of a continued record still waiting.
  size_t GetContinuationCount() const { return m_continuation.size(); }

 protected:
  // Makes the next record of the receive area current; 0 when none is left.
  int DecodeNextRecord();
  // Takes the next record of the receive area when no message is current
  // and the record is a whole quote update, read without a message (see
  // CRecordDecoder::ReadQuoteUpdate); false otherwise, and nothing moves.
  // The value stays valid until the next frame is received.
  bool TakeQuoteUpdate(CQuoteUpdateRecord& update);
  // Told of every record dropped for ending inside its fixed fields (after
  // it was counted); the base does nothing more.
  virtual void OnShortRecord(uint8_t messageClass) { (void)messageClass; }

 private:
  // Formats into the format buffer; the length, or -1 when it does not fit.
  int Format(const char* format, ...) __attribute__((format(printf, 2, 3)));
  // The packed sending rule for the record now in the format buffer.
  int PostPacked(uint8_t messageClass, int length);
  // The plain sending rule; withTag: the record carries a request id.
  int PostPlain(int length, bool withTag, uint16_t id);
  // Sends the batch as one frame; true when it left.
  bool SendBatch();
  int Remember(int result) { return m_nLastSendResult = result; }

  CLinkFramer* m_pFramer;
  int m_bPacked;
  std::unique_ptr<CQuoteMessage> m_pCurrent;
  bool m_bReady = false;
  std::unique_ptr<uint8_t[]> m_pReceive;
  int m_nCursor = 0;
  int m_nValid = 0;
  std::unique_ptr<uint8_t[]> m_pBatch;
  int m_nBatchLength = 0;
  bool m_bBatchSecret = false;
  std::unique_ptr<char[]> m_pFormat;
  CSessionCounters m_counters;
  CContinuationQueue m_continuation;
  int m_nLastSendResult = 0;
};

// In the header, so that the dispatch loop that calls it per record inlines
// it.
inline bool CQuoteSession::TakeQuoteUpdate(CQuoteUpdateRecord& update) {
  if (m_bReady || !m_bPacked || m_nValid <= 0) return false;
  if (!CRecordDecoder::ReadQuoteUpdate(m_pReceive.get(), m_nValid, m_nCursor, update)) return false;
  if (m_nCursor >= m_nValid) {
    m_nValid = 0;
    m_nCursor = 0;
  }
  return true;
}
