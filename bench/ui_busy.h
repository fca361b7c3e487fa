// The share of its time the user-interface thread spends busy (its CPU
// time over the wall time) while a real event loop runs, as the terminal's
// does: it sleeps between the timers that feed it.
#pragma once

#include <benchmark/benchmark.h>
#include <time.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QEventLoop>
#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <utility>

namespace cv_bench {

// The widgets application a benchmark runs in: the offscreen platform
// unless the caller chose one.
class CBenchApplication {
 public:
  explicit CBenchApplication(const char* name) : m_argv{const_cast<char*>(name), nullptr} {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    m_app = std::make_unique<QApplication>(m_argc, m_argv);
  }

 private:
  int m_argc = 1;
  char* m_argv[2];
  std::unique_ptr<QApplication> m_app;
};

inline double ThreadCpuSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec / 1e9;
}

// Starts `wall` and each timer at its interval, runs the event loop for
// `seconds`, then stores and prints the busy share and the `updates` the
// timers made ("<name>: N <what> in S s, UI thread busy P% of the time").
inline void MeasureUiBusy(benchmark::State& state, const char* name, const char* what, int seconds, QElapsedTimer& wall,
                          std::initializer_list<std::pair<QTimer*, int>> timers, const long& updates) {
  const double cpu0 = ThreadCpuSeconds();
  wall.start();
  for (const auto& [timer, ms] : timers) timer->start(ms);
  QEventLoop loop;
  QTimer::singleShot(seconds * 1000, &loop, &QEventLoop::quit);
  loop.exec();
  for (const auto& timer : timers) timer.first->stop();
  QCoreApplication::processEvents();
  const double elapsed = wall.nsecsElapsed() * 1e-9;
  const double busy = (ThreadCpuSeconds() - cpu0) / elapsed;
  state.SetIterationTime(elapsed);
  state.counters["ui_busy_pct"] = busy * 100;
  state.counters["updates"] = static_cast<double>(updates);
  state.SetItemsProcessed(updates);
  std::printf("%s: %ld %s in %.1f s, UI thread busy %.1f%% of the time\n", name, updates, what, elapsed, busy * 100);
}

// Feeds `one` `perSecond` times a second of `wall` time from `tick`, a coarse
// timer as the page timers are (a precise short timer makes the event loop
// poll without sleeping, which would be measured as work); the rate holds
// when a tick comes late.
template <class F>
void FeedAtRate(QTimer& tick, const QElapsedTimer& wall, double perSecond, long& updates, F one) {
  tick.setTimerType(Qt::CoarseTimer);
  QObject::connect(&tick, &QTimer::timeout, [&wall, &updates, perSecond, one]() mutable {
    const long due = static_cast<long>(wall.nsecsElapsed() * 1e-9 * perSecond);
    for (; updates < due; ++updates) one();
  });
}

}  // namespace cv_bench
