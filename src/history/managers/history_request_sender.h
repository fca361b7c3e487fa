// The one send operation the history managers need of the message session:
// a history request text with its request tag. The session of a connection
// is plugged in through an adapter (the link owns it); tests plug in a
// recorder. Request texts are bytes and pass through unchanged.
#pragma once

#include <cstdint>
#include <string>

class CHistoryRequestSender {
 public:
  virtual ~CHistoryRequestSender() = default;
  // Sends (or queues in the outgoing batch) a history request record; 0 when
  // the link refused it, nonzero otherwise.
  virtual int SendRQRH(uint16_t requestId, const std::string& requestText) = 0;
};

// The sender of the current connection, or null while there is none.
CHistoryRequestSender* GetHistoryRequestSender();
void SetHistoryRequestSender(CHistoryRequestSender* sender);
