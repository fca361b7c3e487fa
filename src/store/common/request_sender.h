// The send operations of the message session that the store uses. The link's
// session implements them; tests plug in a recorder.
#pragma once

#include <cstdint>
#include <string>

class CQuoteRequestSender {
 public:
  virtual ~CQuoteRequestSender() = default;
  // A run of whole records or of feed characters: start index, key or symbol, text.
  virtual void SendRARi(uint16_t id, int number, const std::string& key, const std::string& text) = 0;
  // Numbered fields of a symbol of up to 10 / 11 to 20 characters.
  virtual void SendRARx(uint16_t id, int number, const std::string& symbol, const std::string& fieldIds) = 0;
  virtual void SendRARX(uint16_t id, int number, const std::string& symbol, const std::string& fieldIds) = 0;
  // Release a run of item slots (count taken as unsigned 16-bit).
  virtual void SendRDRi(uint16_t id, int firstIndex, uint32_t count) = 0;
  // Symbol record of a code of up to 10 / more characters.
  virtual void SendRQRF(uint16_t id, const std::string& symbol) = 0;
  virtual void SendRQRs(uint16_t id, const std::string& symbol) = 0;
  // Pushes what is queued to the port.
  virtual void FlushPort() = 0;
};

// The session of the current connection, or null while there is none.
CQuoteRequestSender* GetRequestSender();
void SetRequestSender(CQuoteRequestSender* sender);
