// One batch of 5,000 headlines (three groups, a few to the second, in time
// order as the cache delivers them) into a shown headline page: copied,
// sorted into the page's lists and shown in its list, which then paints.
#include <benchmark/benchmark.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QApplication>
#include <cstdlib>
#include <memory>
#include <string>

#include "history/news/news_record.h"
#include "pages/news/ui/headline_view.h"
#include "settings/app_settings.h"

namespace {

constexpr int kHeadlines = 5000;
constexpr int32_t kStart = 1741910400;  // 2025-03-14 08:00 in Hong Kong

std::unique_ptr<CNewsList> Batch() {
  auto list = std::make_unique<CNewsList>();
  for (int i = 0; i < kHeadlines; ++i) {
    auto r = std::make_unique<CNewsRecord>();
    r->m_nTime = kStart + i / 3;
    r->m_nGroup = static_cast<uint16_t>(1 + i % 3);
    r->m_cLanguage = 'E';
    r->m_cFlag = 'N';
    r->m_strHeadline = "10:" + std::to_string(i % 60) + " Bank results beat forecasts & more #" + std::to_string(i);
    r->SetRelatedCodes(i % 2 ? "00005" : "00700,00005");
    r->SetSourceText("QSNEWS");
    list->AddTail(std::move(r));
  }
  return list;
}

void BM_HeadlineBatch(benchmark::State& state) {
  int argc = 1;
  char name[] = "headline_batch";
  char* argv[] = {name, nullptr};
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication qapp(argc, argv);
  AppSettings().m_nNewsLanguage = 1;
  const std::unique_ptr<CNewsList> batch = Batch();
  for (auto _ : state) {
    state.PauseTiming();
    auto page = std::make_unique<CCorvantiViewHeadLine>();
    page->resize(1000, 700);
    page->show();
    QCoreApplication::processEvents();
    state.ResumeTiming();
    page->OnRecordList(batch.get(), "FINISH");
    page->repaint();
    state.PauseTiming();
    if (page->Page().GetRowCount() != kHeadlines) state.SkipWithError("not every headline was listed");
    page.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kHeadlines);
}
BENCHMARK(BM_HeadlineBatch)->Unit(benchmark::kMillisecond);

}  // namespace
