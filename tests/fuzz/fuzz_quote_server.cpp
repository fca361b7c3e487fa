// Fuzz target: arbitrary bytes from a client through the loopback quote
// server's session: the protocol prompt, the frame reader, the records and
// every request handler, on the seed the demo serves. The first byte
// chooses how the bytes arrive: even, raw on the wire in pieces of 1 to 128
// bytes (the prompt first unless bit 1 is set); odd, after a login the rest
// split at 0xFF bytes into frame bodies that are compressed and framed
// correctly, so every handler is reached behind a valid envelope. The
// market then ticks long enough for the watched news pages to be pushed.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "link_frame.h"
#include "market.h"
#include "racing_meeting.h"
#include "seed.h"
#include "session.h"

#ifndef QS_SEED
#error QS_SEED must name the seed file
#endif

namespace {

struct ServerSide {
  qs::Seed seed;
  std::unique_ptr<qs::Market> market;
  qs::FileStore files{std::string()};
  // Before the day's first trade message (09:00), so the trade page's day
  // is still empty.
  qs::ExchangeClock clock = *qs::ExchangeClock::FromText("2025-03-14T08:30:00");
};

ServerSide& Side() {
  static ServerSide* side = [] {
    auto* s = new ServerSide;
    std::string error;
    if (!qs::LoadSeedFile(QS_SEED, s->seed, error)) {
      std::fprintf(stderr, "fuzz_quote_server: %s\n", error.c_str());
      std::abort();
    }
    qs::AddRacingMeeting(s->seed);
    s->market = std::make_unique<qs::Market>(s->seed, 1);
    s->market->Open(s->clock.Now());
    return s;
  }();
  return *side;
}

std::string Frame(const std::string& body, uint16_t sequence) { return fuzz::LinkFrame(body, sequence); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  ServerSide& side = Side();
  const uint8_t mode = data[0];
  const std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);

  qs::SessionConfig config;
  config.prompt = (mode & 3) == 0;
  config.listen_port = 7000;
  qs::Session session(1, config, side.seed.login, *side.market, side.files, side.clock, [](const std::string&) {});
  session.Start();
  auto take = [&] {
    // What the session would write stays bounded.
    if (session.output().size() > qs::Session::kMaxOutput + (64u << 10)) std::abort();
    session.output().clear();
  };

  if (mode & 1) {
    uint16_t sequence = 0;
    const std::string login = Frame(std::string("\x01") + "12345678", sequence++);
    session.OnBytes(login.data(), login.size());
    take();
    size_t start = 0;
    while (start <= rest.size() && !session.closing()) {
      size_t end = rest.find('\xff', start);
      if (end == std::string::npos) end = rest.size();
      const std::string frame = Frame(rest.substr(start, end - start), sequence++);
      session.OnBytes(frame.data(), frame.size());
      take();
      start = end + 1;
    }
  } else {
    const size_t chunk = 1 + (mode >> 2);
    for (size_t at = 0; at < rest.size() && !session.closing(); at += chunk) {
      session.OnBytes(rest.data() + at, std::min(chunk, rest.size() - at));
      take();
    }
  }
  for (int tick = 0; tick < 50 && !session.closing(); ++tick) {
    session.OnMarketTick();
    session.Pump();
    take();
  }
  return 0;
}
