// The loopback quote server at its fastest: one client that watches every
// feed character of every instrument while the market ticks as at
// "--tick-ms 1" (a tick is a millisecond, so the updates a tick sends times
// 1,000 is what the server sends a second, as long as a tick takes less than
// a millisecond of one core), and replies of 2,000 bars from the request's
// frame to the compressed frames of its answer.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>

#include "frame.h"
#include "market.h"
#include "seed.h"
#include "session.h"
#include "wire.h"

namespace {

// The server's pieces as its event loop holds them, on the clock the
// terminal's tests use.
struct World {
  qs::Seed seed;
  std::unique_ptr<qs::Market> market;
  qs::FileStore files{""};
  qs::ExchangeClock clock = *qs::ExchangeClock::FromText("2025-03-14T10:30:00");
  qs::SessionConfig config;
  std::unique_ptr<qs::Session> session;
  std::uint16_t sequence = 0;

  World() {
    std::string error;
    if (!qs::LoadSeedFile(QS_SEED, seed, error)) std::fprintf(stderr, "seed: %s\n", error.c_str());
    market = std::make_unique<qs::Market>(seed, 1);
    market->Open(clock.Now());
    config.prompt = false;
    session = std::make_unique<qs::Session>(1, config, seed.login, *market, files, clock, [](const std::string&) {});
    session->Start();
    Send(std::string(1, static_cast<char>(qs::kText)) + "12345678");
  }

  void Send(const std::string& records) {
    const std::optional<std::string> frame = qs::EncodeFrame(records, sequence++);
    if (frame) session->OnBytes(frame->data(), frame->size());
  }

  // Every feed character of every instrument, a slot each.
  int WatchEverything() {
    std::string batch;
    int slot = 0;
    for (const qs::Instrument& i : market->instruments()) {
      char head[16];
      std::snprintf(head, sizeof head, "   0%6d", slot);
      std::string record = std::string(1, static_cast<char>(qs::kRARi)) + head;
      std::string code = i.code();
      code.resize(10, ' ');
      record += code + i.seed().fields;
      if (!batch.empty()) batch.push_back('\0');
      batch += record;
      slot += static_cast<int>(i.seed().fields.size());
    }
    Send(batch);
    session->output().clear();
    return slot;
  }
};

void BM_LiveUpdatesAtTickOneMillisecond(benchmark::State& state) {
  World world;
  const int slots = world.WatchEverything();
  const std::uint64_t before = world.session->updates_sent();
  std::size_t bytes = 0;
  for (auto _ : state) {
    world.market->Tick(world.clock.Now());
    world.session->OnMarketTick();
    bytes += world.session->output().size();
    world.session->output().clear();
  }
  const double updates = static_cast<double>(world.session->updates_sent() - before);
  state.SetItemsProcessed(static_cast<std::int64_t>(updates));
  const double perTick = updates / static_cast<double>(state.iterations());
  state.counters["slots"] = slots;
  state.counters["updates/tick"] = perTick;
  // What "--tick-ms 1" sends in a second: a thousand ticks.
  state.counters["updates/s@1ms"] = perTick * 1000;
  state.counters["wire_bytes/tick"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_LiveUpdatesAtTickOneMillisecond)->Unit(benchmark::kMicrosecond);

// A history request of 2,000 bars, answered and framed. Argument 0: daily
// bars (eight years of whole days); 1: minute bars (six days and a bit).
void BM_HistoryReplyOf2000Bars(benchmark::State& state) {
  const char* text = state.range(0) == 0 ? "DR!% 00005 D #2000 nCNSG00 OHLCVTI" : "DR!% 00700 M #2000 nCNSG00 OHLCVTI";
  const bool cold = state.range(1) != 0;  // a fresh market: no day summaries kept yet
  std::unique_ptr<World> world = std::make_unique<World>();
  const std::string request = std::string(1, static_cast<char>(qs::kRQRH)) + "   7" + text;
  std::size_t bytes = 0;
  for (auto _ : state) {
    if (cold) {
      state.PauseTiming();
      world = std::make_unique<World>();
      state.ResumeTiming();
    }
    world->Send(request);
    bytes += world->session->output().size();
    world->session->output().clear();
  }
  state.SetItemsProcessed(state.iterations() * 2000);
  state.counters["wire_bytes/reply"] = static_cast<double>(bytes) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_HistoryReplyOf2000Bars)
    ->ArgNames({"minutes", "cold"})
    ->Args({0, 0})
    ->Args({0, 1})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Unit(benchmark::kMillisecond);

}  // namespace
