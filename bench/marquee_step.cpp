// One step of the ticker line on a 1,280-pixel bar while online, with 30
// items on the list and their values changing as live quotes do: the step
// takes and measures the entries that scroll in, draws what fits into the
// off-screen image and asks for the bar's repaint.
#include <benchmark/benchmark.h>

#include <QtWidgets/QApplication>
#include <cstdlib>
#include <string>

#include "pages/marquee/ui/marquee_bar.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"

namespace {

constexpr int kItems = 30;

void BM_MarqueeStep(benchmark::State& state) {
  int argc = 1;
  char name[] = "marquee_step";
  char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  CRunTimeState online;
  online.dataManagersReady = true;
  InstallRunTimeState(&online);
  CAppSettings& s = AppSettings();
  s.m_nLanguage = 1;
  s.m_bTickerBidAsk = s.m_bTickerLastTrade = s.m_bTickerChange = s.m_bTickerChangePct = 1;
  s.m_strTickerSymbols.clear();
  for (int i = 0; i < kItems; ++i) s.m_strTickerSymbols.push_back("0" + std::to_string(1000 + i));
  {
    CMarqueeBar bar;
    bar.resize(1280, bar.sizeHint().height());
    bar.show();
    CMarquee& marquee = bar.Marquee();
    auto quote = [&](int i, int tick) {
      const std::string& code = s.m_strTickerSymbols[static_cast<size_t>(i)];
      marquee.OnItemValue(code, 131, 1, std::to_string(100 + tick) + ".10/" + std::to_string(100 + tick) + ".20");
      marquee.OnItemValue(code, 133, 2, std::to_string(100 + tick) + ".15");
      marquee.OnItemValue(code, 139, 2, "+1.25%");
      marquee.OnItemValue(code, 140, 2, "+1.35");
    };
    for (int i = 0; i < kItems; ++i) quote(i, 0);
    int tick = 0;
    for (auto _ : state) {
      marquee.OnTimer();
      // A value changes every step, as on a busy market.
      state.PauseTiming();
      quote(tick % kItems, tick);
      ++tick;
      state.ResumeTiming();
    }
    if (marquee.Pieces().empty()) state.SkipWithError("the line showed nothing");
  }
  InstallRunTimeState(nullptr);
}

}  // namespace

BENCHMARK(BM_MarqueeStep)->Unit(benchmark::kMicrosecond);
