// A full page's text export: a 70 x 160 text grid holding 1,000 gadgets
// (items with long values, some wrapped over two rows, symbol entries and
// captions) laid out as text, and laid out and written to the program
// folder through a temporary file. The time column is the ms of one
// export; the goal is under 5 ms.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/text_export.h"
#include "platform/files.h"

namespace {

constexpr int kRows = 70;
constexpr int kColumns = 160;
constexpr int kGadgets = 1000;

std::unique_ptr<CFullPage> MakePage() {
  auto page = std::make_unique<CFullPage>();
  page->layoutVersion = 0;
  page->textRows = {kRows, kRows};
  page->textColumns = {kColumns, kColumns};
  CWindowGadgetList& list = page->gadgets[kLayoutEnglish];
  for (int i = 0; i < kGadgets; ++i) {
    const int row = 1 + i % kRows;
    const int column = 1 + (i / kRows) * 11;
    std::unique_ptr<CGadgetProperties> gadget;
    if (i % 10 == 0) {
      gadget = CreateWindowGadget(kWindowGadgetText);
      gadget->SetProperty("Label", "Caption " + std::to_string(i));
    } else if (i % 10 == 1) {
      gadget = std::make_unique<CSymbolGadget>();
      gadget->SetProperty("Value", "00005");
    } else {
      auto item = std::make_unique<CItemGadget>();
      item->m_shownText = "   " + std::to_string(1000 + i) + ".125 12,345,678";
      item->SetIntProperty("NumOfRow", i % 7 == 0 ? 2 : 1);
      gadget = std::move(item);
    }
    gadget->SetTextCell(row, column, 10);
    list.push_back(std::move(gadget));
  }
  return page;
}

CTextExportInput Input(const CFullPage& page, const std::string& path) {
  CTextExportInput in;
  in.page = &page;
  in.shown = &page.gadgets[kLayoutEnglish];
  in.path = path;
  const std::time_t now = std::time(nullptr);
  localtime_r(&now, &in.local);
  return in;
}

void BM_TextExportBuild(benchmark::State& state) {
  const std::unique_ptr<CFullPage> page = MakePage();
  size_t bytes = 0;
  for (auto _ : state) {
    const CTextExportResult result = BuildTextExport(Input(*page, "/tmp/quote.txt"));
    bytes = result.bytes.size();
    benchmark::DoNotOptimize(bytes);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_TextExportBuild)->Unit(benchmark::kMillisecond);

void BM_TextExportWrite(benchmark::State& state) {
  // The benchmark's own program folder (own_program_folder.cpp): a run never
  // touches the user's files.
  const std::unique_ptr<CFullPage> page = MakePage();
  const std::filesystem::path path = GetProgramFolder() / "quote.txt";
  for (auto _ : state) {
    const CTextExportResult result = BuildTextExport(Input(*page, path.string()));
    if (!AtomicWriteFile(path, result.bytes, nullptr, 0644, false, /*durable=*/false))
      state.SkipWithError("the file could not be written");
  }
}
BENCHMARK(BM_TextExportWrite)->Unit(benchmark::kMillisecond);

}  // namespace
