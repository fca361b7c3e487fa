// Live values to a client of the export window: 100 items of 100 symbols
// are subscribed over the socket, and the quote table takes 5,000 value
// updates a second for 10 seconds from a timer. The service is stepped from
// its own 20 ms timer, as in the program; the client reads on a thread of
// its own. Reports the frames the client received a second and the share of
// the wall time the UI thread spent busy.
#include <benchmark/benchmark.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QtCore/QElapsedTimer>
#include <QtCore/QTimer>
#include <atomic>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "bench_support.h"
#include "shell/links/link_services.h"
#include "ui_busy.h"

namespace {

// Plays both ends of a Unix stream socket in one process. The service and its timers run on the
// calling thread, while a second thread drains the client's descriptor and counts frames. Every
// subscription is in place before the reader starts and before values flow, so the feed meets a
// full set of subscribers. The threads share the descriptor and two atomics, and the reader is
// joined before the descriptor is closed.
constexpr int kItems = 100;
constexpr int kUpdatesPerSecond = 5000;
constexpr int kTickMs = 5;
constexpr int kStepMs = 20;
constexpr int kSeconds = 10;

// The record is 32 bytes in host byte order: window at 0, tag at 4, the selector byte at 8, symbol
// from 12. The zero fill pads a short symbol; the cap of 20 ends exactly at 12 + 20 = 32, so a
// symbol that long has no terminating zero.
std::string ItemRequest(uint32_t window, uint32_t tag, const std::string& symbol) {
  std::string out(32, '\0');
  std::memcpy(out.data(), &window, 4);
  std::memcpy(out.data() + 4, &tag, 4);
  out[8] = 1;  // the last trade
  std::memcpy(out.data() + 12, symbol.data(), std::min<size_t>(symbol.size(), 20));
  return out;
}

void BM_ExportUpdates(benchmark::State& state) {
  cv_bench::CBenchApplication app("export_updates");
  char runtime[] = "/tmp/cv_bench_links_XXXXXX";
  // mkdtemp writes the final name over the X's, so the template has to be a writable array.
  if (!mkdtemp(runtime)) {
    state.SkipWithError("no runtime folder");
    return;
  }
  for (auto _ : state) {
    cv_bench::CQuoteWorld quotes(kItems);
    const std::vector<std::string>& codes = quotes.codes;
    CQuoteItemTable* table = quotes.table.get();
    {
      CExportService service;
      if (!service.Start(runtime)) {
        state.SkipWithError("the export socket could not be made");
        break;
      }
      const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
      sockaddr_un address{};
      address.sun_family = AF_UNIX;
      std::strncpy(address.sun_path, service.GetServer().GetPath().c_str(), sizeof address.sun_path - 1);
      if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        state.SkipWithError("no connection");
        ::close(fd);
        break;
      }
      for (int i = 0; i < kItems; ++i) {
        // The requests wait in the socket until the loop below steps the service, which runs on
        // this same thread.
        const std::string frame = EncodeExportFrame(222, ItemRequest(7, static_cast<uint32_t>(i), codes[i]));
        ::send(fd, frame.data(), frame.size(), MSG_NOSIGNAL);
      }
      while (service.GetView().GetSubscriptionCount() < kItems) service.Step();

      std::atomic<long> frames{0};
      std::atomic<bool> stop{false};
      std::thread client([&] {
        CExportFrameReader reader(CExportFrameReader::kMaxAnswerData);
        char buffer[65536];
        // A 100 ms receive timeout makes recv return -1 on a silent socket, so the loop gets to
        // look at `stop` again and the join cannot hang.
        timeval wait{0, 100000};
        ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &wait, sizeof wait);
        while (!stop) {
          const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
          if (n == 0) break;
          if (n < 0) continue;
          reader.Append(std::string_view(buffer, static_cast<size_t>(n)));
          CExportFrame frame;
          // One read can carry several frames or end inside one, so frames are taken until the
          // reader yields no more.
          while (reader.Next(frame) == CExportFrameReader::Result::kFrame)
            if (frame.code == 777) ++frames;
        }
      });

      std::vector<int> fields;
      for (const std::string& code : codes)
        fields.push_back(table->FindField(CViewDataClient::PadSymbol(code, false), 133));
      long updates = 0;
      QTimer tick;
      QTimer step;
      step.setTimerType(Qt::CoarseTimer);
      QObject::connect(&step, &QTimer::timeout, [&] { service.Step(); });
      QElapsedTimer wall;
      cv_bench::FeedAtRate(tick, wall, kUpdatesPerSecond, updates, [&] {
        char last[16];
        // Prices run from 10.00 to 19.96. An item comes round every 100 updates, which is no
        // multiple of 997, so its text differs each time: item 0 gets 10.00, then 11.00, and 10.03
        // at update 1000.
        std::snprintf(last, sizeof last, "%.2f", 10 + (updates % 997) * 0.01);
        table->SetItemValue(fields[static_cast<size_t>(updates % kItems)], last, 2);
      });
      // Leaves out frames that arrived before the measured feed.
      const long before = frames;
      cv_bench::MeasureUiBusy(state, "export_updates", "updates", kSeconds, wall, {{&tick, kTickMs}, {&step, kStepMs}},
                              updates);
      // Gives values set since the last timer step a chance to go out; the pause then lets the
      // reader take them in.
      service.Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      stop = true;
      client.join();
      ::close(fd);
      const double perSecond = static_cast<double>(frames - before) / kSeconds;
      state.counters["frames_per_s"] = perSecond;
      std::printf("export_updates: %.0f frames/s received by the client\n", perSecond);
    }
  }
  ::rmdir((std::string(runtime) + "/corvanti-pipes").c_str());
  ::rmdir(runtime);
}

}  // namespace

BENCHMARK(BM_ExportUpdates)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);
