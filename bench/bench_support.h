// Pieces the store benchmarks share: a watcher that only counts what it is
// told and a directory of numbered stock symbols. (Every benchmark runs on a
// program folder of its own: tests/support/own_program_folder.cpp.)
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "store/common/request_sender.h"
#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace cv_bench {

// Accepts and drops the quote requests (the session is not part of the measures).
class NullSender : public CQuoteRequestSender {
 public:
  void SendRARi(uint16_t, int, const std::string&, const std::string&) override {}
  void SendRARx(uint16_t, int, const std::string&, const std::string&) override {}
  void SendRARX(uint16_t, int, const std::string&, const std::string&) override {}
  void SendRDRi(uint16_t, int, uint32_t) override {}
  void SendRQRF(uint16_t, const std::string&) override {}
  void SendRQRs(uint16_t, const std::string&) override {}
  void FlushPort() override {}
};

// Counts what it is told, like a view that marks a cell dirty.
class CountingWatcher : public CNullWatcher {
 public:
  using CNullWatcher::CNullWatcher;
  int OnItemValue(const std::string&, uint16_t, int, const std::string& value) override {
    ++calls;
    bytes += value.size();
    return 0;
  }
  static inline uint64_t calls = 0;
  static inline uint64_t bytes = 0;
};

// Stores count stock symbols coded "00000", "00001", ... (item ids from
// 100000 up) in the directory; returns their codes in that order.
inline std::vector<std::string> AddStockSymbols(CSymbolDirectory& directory, int count) {
  std::vector<std::string> codes;
  for (int s = 0; s < count; ++s) {
    char code[16];
    std::snprintf(code, sizeof code, "%05d", s);
    codes.push_back(code);
    directory.StoreRecord(
        std::make_unique<CSymbolRecord>(code, code, "", "Name", "", "93459", 1, "HKSE", 'S', ' ', "", 100000 + s));
  }
  return codes;
}

// The data managers the views of a benchmark reach, logged in: a request
// sender that sends nothing, the watcher list, a directory of `symbols`
// numbered stocks and the quote item table. Put back as they were at the end.
struct CQuoteWorld {
  CRunTimeState runTime;
  NullSender sender;
  CWatcherList list;
  std::unique_ptr<CSymbolDirectory> directory;
  std::unique_ptr<CQuoteItemTable> table;
  std::vector<std::string> codes;

  explicit CQuoteWorld(int symbols) {
    SetRequestSender(&sender);
    InstallRunTimeState(&runTime);
    SetWatcherList(&list);
    directory = std::make_unique<CServerSymbolDirectory>();
    SetSymbolDirectory(directory.get());
    codes = AddStockSymbols(*directory, symbols);
    table = std::make_unique<CQuoteItemTable>(directory.get());
    SetQuoteItemTable(table.get());
    runTime.dataManagersReady = true;
  }
  ~CQuoteWorld() {
    runTime.dataManagersReady = false;
    SetQuoteItemTable(nullptr);
    table.reset();
    SetSymbolDirectory(nullptr);
    directory.reset();
    SetWatcherList(nullptr);
    InstallRunTimeState(nullptr);
    SetRequestSender(nullptr);
  }
  CQuoteWorld(const CQuoteWorld&) = delete;
  CQuoteWorld& operator=(const CQuoteWorld&) = delete;
};

}  // namespace cv_bench
