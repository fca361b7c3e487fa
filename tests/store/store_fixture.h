// Shared test scaffolding for the quote item store: a request sender that
// records what the table sends, a watcher that records what it is told, and a
// fixture that wires a symbol directory and an item table into the globals.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "store/common/request_sender.h"
#include "store/common/run_state.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"
#include "support/run_time_state.h"

namespace storetest {

// One call made on the sender, with a readable text form for assertions.
struct SentCall {
  std::string kind;  // "RARi", "RARx", "RARX", "RDRi", "RQRF", "RQRs"
  uint16_t id = 0;
  int number = 0;    // start index (RAR*, RDRi)
  std::string key;   // key or symbol
  std::string text;  // characters, ids or count text
  uint32_t count = 0;

  std::string Text() const {
    if (kind == "RDRi") return kind + " " + std::to_string(number) + " " + std::to_string(count);
    if (kind == "RQRF" || kind == "RQRs") return kind + " " + std::to_string(id) + " [" + key + "]";
    return kind + " " + std::to_string(number) + " [" + key + "] [" + text + "]";
  }
};

class RecordingSender : public CQuoteRequestSender {
 public:
  void SendRARi(uint16_t id, int number, const std::string& key, const std::string& text) override {
    calls.push_back({"RARi", id, number, key, text, 0});
  }
  void SendRARx(uint16_t id, int number, const std::string& symbol, const std::string& ids) override {
    calls.push_back({"RARx", id, number, symbol, ids, 0});
  }
  void SendRARX(uint16_t id, int number, const std::string& symbol, const std::string& ids) override {
    calls.push_back({"RARX", id, number, symbol, ids, 0});
  }
  void SendRDRi(uint16_t id, int firstIndex, uint32_t count) override {
    calls.push_back({"RDRi", id, firstIndex, "", "", count});
  }
  void SendRQRF(uint16_t id, const std::string& symbol) override { calls.push_back({"RQRF", id, 0, symbol, "", 0}); }
  void SendRQRs(uint16_t id, const std::string& symbol) override { calls.push_back({"RQRs", id, 0, symbol, "", 0}); }
  void FlushPort() override { ++flushes; }

  std::vector<std::string> Texts() const {
    std::vector<std::string> out;
    for (const auto& c : calls) out.push_back(c.Text());
    return out;
  }
  // Only the calls of one kind.
  std::vector<SentCall> Of(const std::string& kind) const {
    std::vector<SentCall> out;
    for (const auto& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  void Clear() {
    calls.clear();
    flushes = 0;
  }

  std::vector<SentCall> calls;
  int flushes = 0;
};

// One OnItemValue call as a watcher received it.
struct ValueCall {
  std::string text;
  int fieldId = 0;
  int kind = 0;
  std::string value;
};

// Records OnItemValue / OnItemRecord calls in a log shared with the test (the
// table owns and may delete the watcher, so the log lives outside it).
class RecordingWatcher : public CNullWatcher {
 public:
  struct Log {
    std::vector<ValueCall> values;
    std::vector<CSymbolRecord*> records;
    std::vector<std::string> recordCodes;
    int destroyed = 0;
  };

  RecordingWatcher(int32_t clientId, std::shared_ptr<Log> log) : CNullWatcher(clientId), m_log(std::move(log)) {}
  ~RecordingWatcher() override { ++m_log->destroyed; }

  int OnItemValue(const std::string& text, uint16_t fieldId, int kind, const std::string& value) override {
    m_log->values.push_back({text, fieldId, kind, value});
    if (onValue) onValue(*this, text, fieldId, kind, value);
    return 0;
  }
  int OnItemRecord(CSymbolRecord* record) override {
    m_log->records.push_back(record);
    m_log->recordCodes.push_back(record ? record->GetCode() : std::string("<null>"));
    return 0;
  }

  // Runs inside OnItemValue (after logging).
  std::function<void(RecordingWatcher&, const std::string&, int, int, const std::string&)> onValue;

 private:
  std::shared_ptr<Log> m_log;
};

inline std::shared_ptr<RecordingWatcher::Log> NewLog() { return std::make_shared<RecordingWatcher::Log>(); }

inline std::unique_ptr<RecordingWatcher> MakeWatcher(int32_t clientId,
                                                     const std::shared_ptr<RecordingWatcher::Log>& log) {
  return std::make_unique<RecordingWatcher>(clientId, log);
}

// Registers a directory, an item table and a recording sender, installs a
// run-time state marked ready and points CORVANTI_HOME at a fresh folder.
class StoreFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    m_home = std::filesystem::temp_directory_path() /
             ("cv_store_test_" + std::to_string(::getpid()) + "_" + std::to_string(++s_counter));
    std::filesystem::create_directories(m_home);
    // Put back afterwards: other suites reuse this fixture under their own
    // program folder.
    const char* old = std::getenv("CORVANTI_HOME");
    m_oldHome = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("CORVANTI_HOME", m_home.c_str(), 1);
    SetRequestSender(&sender);
    directory = std::make_unique<CServerSymbolDirectory>();
    SetSymbolDirectory(directory.get());
    MakeTable();
    runTime.dataManagersReady = true;
  }

  void TearDown() override {
    runTime.dataManagersReady = false;
    SetQuoteItemTable(nullptr);
    table.reset();
    SetSymbolDirectory(nullptr);
    directory.reset();
    SetRequestSender(nullptr);
    std::error_code ec;
    std::filesystem::remove_all(m_home, ec);
    if (m_oldHome) {
      ::setenv("CORVANTI_HOME", m_oldHome->c_str(), 1);
    } else {
      ::unsetenv("CORVANTI_HOME");
    }
  }

  // Replaces the table (e.g. with other capacities).
  void MakeTable(int first = CQuoteItemTable::kFirstCapacity, int second = CQuoteItemTable::kSecondCapacity) {
    SetQuoteItemTable(nullptr);
    table.reset();
    table = std::make_unique<CQuoteItemTable>(directory.get(), first, second);
    SetQuoteItemTable(table.get());
  }

  // Registers a complete record for the code with the given feed characters.
  CSymbolRecord* AddSymbol(const std::string& code, const std::string& feedChars, uint16_t marketId = 1,
                           char type = 'S', int32_t itemId = 0, const std::string& english = "Name",
                           const std::string& traditional = "") {
    return directory->StoreRecord(std::make_unique<CSymbolRecord>(code, code, "", english, traditional, feedChars,
                                                                  marketId, "MKT", type, ' ', "", itemId));
  }

  RecordingSender sender;
  // The server clock, market delay and ready flag the code under test reads.
  testsupport::ScopedRunTimeState runTime;
  std::unique_ptr<CSymbolDirectory> directory;
  std::unique_ptr<CQuoteItemTable> table;

 private:
  std::filesystem::path m_home;
  std::optional<std::string> m_oldHome;
  static inline int s_counter = 0;
};

}  // namespace storetest
