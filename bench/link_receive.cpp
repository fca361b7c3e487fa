// Live quote traffic as it arrives: bytes of link frames (built the way
// the quote server sends them: quote update records joined by NULs, zlib
// compressed, framed) -> framer -> record decoder -> dispatcher -> quote
// item table -> watchers and derived fields. Two loads: 4,000 symbols with
// five watched fields each (bid, ask, last and the day's high and low; two
// watchers per field), every update a feed value that changes a price and
// its derived fields; and 16,000 whole records watched by item id, whose
// updates reach the watchers without derived work (the link's own ceiling).
// Beside them, zlib's own inflate of the same frame bodies.
#include <benchmark/benchmark.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "bench_support.h"
#include "link/client/quote_client.h"
#include "link/session/link_framer.h"
#include "link_test_util.h"
#include "memory_port.h"
#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

constexpr int kSymbols = 4000;
constexpr int kRounds = 4;
// A server tick's worth of records per frame body.
constexpr size_t kBodyBytes = 8000;

using cv_bench::CountingWatcher;

// Serves a fixed byte stream, from the start again on Rewind.
class ReplayPort : public CMemoryPort {
 public:
  ReplayPort() : CMemoryPort(1 << 20) {}
  void Receive() override {
    if (m_pos >= stream.size()) return;
    const int32_t n = ReceiveRing().Write(stream.data() + m_pos, static_cast<int32_t>(stream.size() - m_pos));
    m_pos += static_cast<size_t>(n);
  }
  void Rewind() { m_pos = 0; }
  std::string stream;

 private:
  size_t m_pos = 0;
};

struct World {
  CRunTimeState runTime;
  std::unique_ptr<CSymbolDirectory> directory;
  std::unique_ptr<CQuoteItemTable> table;
  ReplayPort port;
  std::unique_ptr<CZipLinkFramer> framer;
  std::unique_ptr<CQuoteClient> client;
  std::vector<std::string> bodies;      // plain frame bodies
  std::vector<std::string> compressed;  // their zlib streams
  int64_t updates = 0;
  int64_t bodyBytes = 0;

  // mode 0: feed fields with derived fields; 1: whole records by item id.
  explicit World(int mode) {
    directory = std::make_unique<CServerSymbolDirectory>();
    SetSymbolDirectory(directory.get());
    const std::vector<std::string> codes = cv_bench::AddStockSymbols(*directory, kSymbols);
    table = std::make_unique<CQuoteItemTable>(directory.get());
    SetQuoteItemTable(table.get());
    runTime.dataManagersReady = true;
    InstallRunTimeState(&runTime);
    const int fields[] = {129, 130, 133, '4', '5'};
    int32_t clientId = 0;
    std::vector<int> recordSlots;
    if (mode == 0) {
      for (const std::string& code : codes)
        for (int field : fields)
          for (int w = 0; w < 2; ++w)
            table->WatchField(code, field, std::make_unique<CountingWatcher>(clientId++ % 1000));
    } else {
      for (int i = 0; i < 4 * kSymbols; ++i)
        recordSlots.push_back(table->WatchItem(200000 + i, std::make_unique<CountingWatcher>(clientId++ % 1000)));
    }

    // The records, symbols interleaved, as the server sends changed values.
    std::vector<std::string> records;
    for (int round = 0; mode == 1 && round < kRounds; ++round) {
      for (size_t i = 0; i < recordSlots.size(); ++i) {
        char text[96];
        std::snprintf(text, sizeof text, "\x65U%06d%8.2f%8.2f%8.2f%12d", recordSlots[i], 10 + i * 0.01 + round * 0.05,
                      10.05 + i * 0.01, 10.10 + i * 0.01 + round, 1000 * round + static_cast<int>(i));
        records.emplace_back(text);
      }
    }
    for (int round = 0; mode == 0 && round < kRounds; ++round) {
      for (int s = 0; s < kSymbols; ++s) {
        const std::string& code = codes[static_cast<size_t>(s)];
        const double base = 10 + (s % 500) * 0.25 + round * 0.05;
        char text[64];
        auto add = [&](int feedChar, const char* fmt, double a, double b) {
          char value[40];
          std::snprintf(value, sizeof value, fmt, a, b);
          std::snprintf(text, sizeof text, "\x65U%06d%s", table->FindField(code, feedChar), value);
          records.emplace_back(text);
        };
        add('9', "%.2f/%.2f", base, base + 0.05);
        add('3', "%.2f", base + 0.02, 0);
        add('4', "%.2f", base + 0.5, 0);
        add('5', "%.2f", base - 0.5, 0);
      }
    }
    updates = static_cast<int64_t>(records.size());
    std::string body;
    uint16_t sequence = 0;
    auto close = [&] {
      if (body.empty()) return;
      compressed.push_back(linktest::Compress(body));
      port.stream += linktest::Envelope(compressed.back(), sequence++);
      bodyBytes += static_cast<int64_t>(body.size());
      bodies.push_back(std::move(body));
      body.clear();
    };
    for (const std::string& r : records) {
      if (body.size() + r.size() + 1 > kBodyBytes) close();
      if (!body.empty()) body.push_back('\0');
      body += r;
    }
    close();

    framer = std::make_unique<CZipLinkFramer>(&port);
    client = std::make_unique<CQuoteClient>(framer.get());
    // One pass so every derived item exists (steady state).
    Pass();
    std::printf("link_receive: %zu frames, %lld updates, %lld body bytes, %zu wire bytes per pass\n", bodies.size(),
                static_cast<long long>(updates), static_cast<long long>(bodyBytes), port.stream.size());
  }
  ~World() {
    client.reset();
    framer.reset();
    runTime.dataManagersReady = false;
    SetQuoteItemTable(nullptr);
    table.reset();
    SetSymbolDirectory(nullptr);
    directory.reset();
    InstallRunTimeState(nullptr);
  }

  // The frames replayed; the sequence restarts each pass, which the framer
  // counts as one gap and delivers all the same.
  void Pass() {
    port.Rewind();
    client->DispatchMessages();
  }

  // One world at a time: the store's registrations point at it.
  static World& Get(int mode) {
    static std::unique_ptr<World> world;
    static int current = -1;
    if (current != mode) {
      world.reset();
      world = std::make_unique<World>(mode);
      current = mode;
    }
    return *world;
  }
};

void BM_LinkReceive(benchmark::State& state) {
  World& w = World::Get(static_cast<int>(state.range(0)));
  const uint64_t before = w.client->GetDispatchedCount();
  for (auto _ : state) w.Pass();
  const int64_t passes = state.iterations();
  if (w.client->GetDispatchedCount() - before != static_cast<uint64_t>(passes * w.updates))
    state.SkipWithError("not every update was dispatched");
  state.SetItemsProcessed(passes * w.updates);
  state.counters["frames/s"] = benchmark::Counter(static_cast<double>(passes * static_cast<int64_t>(w.bodies.size())),
                                                  benchmark::Counter::kIsRate);
  state.counters["wire_MB/s"] = benchmark::Counter(
      static_cast<double>(passes) * static_cast<double>(w.port.stream.size()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["body_MB/s"] =
      benchmark::Counter(static_cast<double>(passes * w.bodyBytes) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_LinkReceive)->ArgName("records_only")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// zlib alone on the same compressed bodies.
void BM_ZlibInflateSameBodies(benchmark::State& state) {
  World& w = World::Get(static_cast<int>(state.range(0)));
  std::string out(kMessageBufferSize + 1, '\0');
  for (auto _ : state) {
    for (const std::string& c : w.compressed) {
      uLongf n = out.size();
      uncompress(reinterpret_cast<Bytef*>(out.data()), &n, reinterpret_cast<const Bytef*>(c.data()),
                 static_cast<uLong>(c.size()));
      benchmark::DoNotOptimize(n);
    }
  }
  const int64_t passes = state.iterations();
  state.SetItemsProcessed(passes * static_cast<int64_t>(w.compressed.size()));
  state.counters["frames/s"] = benchmark::Counter(
      static_cast<double>(passes * static_cast<int64_t>(w.compressed.size())), benchmark::Counter::kIsRate);
  state.counters["wire_MB/s"] = benchmark::Counter(
      static_cast<double>(passes) * static_cast<double>(w.port.stream.size()) / 1e6, benchmark::Counter::kIsRate);
  state.counters["body_MB/s"] =
      benchmark::Counter(static_cast<double>(passes * w.bodyBytes) / 1e6, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ZlibInflateSameBodies)->ArgName("records_only")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
