// Fuzz target: arbitrary bytes from the server through the port, the link
// framer and the session. The first byte chooses how the bytes arrive:
// even, raw on the wire in pieces of 1 to 128 bytes; odd, the rest split at
// 0xFF bytes into frame bodies that are compressed and framed correctly, so
// the record decoder is reached behind a valid envelope.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "link/session/quote_session.h"
#include "link_frame.h"
#include "memory_port.h"

namespace {

std::string Frame(const std::string& body, uint16_t sequence) { return fuzz::LinkFrame(body, sequence); }

void ReadEveryField(const CQuoteMessage& m) {
  // Generic reads over the whole payload must stay inside it.
  CPayloadReader r(m);
  while (r.Remaining() > 0) {
    r.U8();
    r.Text();
  }
  if (m.nLength < 0 || m.nLength > kMessagePayloadSize) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const uint8_t mode = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

  CMemoryPort port(1 << 15);
  CZipLinkFramer framer(&port);
  CQuoteSession session(&framer);
  auto message = std::make_unique<CQuoteMessage>();

  if (mode & 1) {
    uint16_t sequence = 0;
    size_t start = 0;
    while (start <= rest.size()) {
      size_t end = rest.find('\xff', start);
      if (end == std::string::npos) end = rest.size();
      port.inbox += Frame(rest.substr(start, end - start), sequence++);
      start = end + 1;
    }
  } else {
    port.inbox = rest;
    port.chunk = 1 + (mode >> 1);
  }
  // Until a call that yields no message also takes nothing in: the bytes
  // left (if any) are an incomplete frame.
  size_t lastInbox = std::string::npos;
  int32_t lastPending = -1;
  for (int guard = 0; guard < 100000; ++guard) {
    if (session.GetMessage(message.get())) {
      ReadEveryField(*message);
      continue;
    }
    const size_t inbox = port.inbox.size();
    const int32_t pending = port.GetPendingInput();
    if ((inbox == 0 && pending == 0) || (inbox == lastInbox && pending == lastPending)) break;
    lastInbox = inbox;
    lastPending = pending;
  }
  // Whatever the session queued in reply (error reports) must frame.
  session.Flush();
  return 0;
}
