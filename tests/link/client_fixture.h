// Scaffolding of the quote client tests: a client on a zip framer over a
// memory port, fed with frames whose bodies the tests write byte by byte,
// and recorders for what the client hands on.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "history/core/clock_config.h"
#include "history/news/news_cache.h"
#include "link/client/client_shell.h"
#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "link/client/run_time.h"
#include "link/session/link_framer.h"
#include "link_test_util.h"
#include "memory_port.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"
#include "store/watchers/watcher.h"

namespace clienttest {

using namespace std::string_literals;

// Everything a watcher was told, shared with the test (the watcher itself
// belongs to whoever it was handed to).
struct Log {
  std::vector<std::string> lines;
  std::vector<int> states;
};

class RecordingWatcher : public CNullWatcher {
 public:
  RecordingWatcher(int32_t clientId, std::shared_ptr<Log> log) : CNullWatcher(clientId), m_log(std::move(log)) {}
  int OnItemValue(const std::string& text, uint16_t fieldId, int kind, const std::string& value) override {
    m_log->lines.push_back(text + "|" + std::to_string(fieldId) + "|" + std::to_string(kind) + "|" + value);
    return 0;
  }
  int OnConnectState(int state) override {
    m_log->states.push_back(state);
    return 0;
  }

 private:
  std::shared_ptr<Log> m_log;
};

class RecordingShell : public CLinkShell {
 public:
  void ClearMarquee() override { calls.push_back("ClearMarquee"); }
  void AddMarqueeNewsById(int kind, int id) override {
    calls.push_back("Marquee " + std::to_string(kind) + " " + std::to_string(id));
  }
  void UpdateTitle() override { calls.push_back("UpdateTitle"); }
  void RebuildMenu() override { calls.push_back("RebuildMenu"); }
  void StopKeepAliveTimer() override { calls.push_back("StopKeepAlive"); }
  void RefreshConnectionStatus() override { calls.push_back("RefreshStatus"); }
  void ShowConnectionLogLine(const std::string& line) override { calls.push_back("Log " + line); }
  void DestroyConnectionLog() override { calls.push_back("DestroyLog"); }
  std::string GetOSVersionText() override { return "TestOS 1"; }
  std::vector<std::string> calls;
};

// Hands the object to the slot, which owns it from now on, and returns it.
template <class Base, class T>
T* Place(CServiceSlot<Base>& slot, std::unique_ptr<T> object) {
  T* raw = object.get();
  slot.Reset(std::move(object));
  return raw;
}

// Makes a fresh run-time object (no news cache, an empty clock), installs a
// fresh watcher list and the shell, with the time zone (UTC+8) and language
// the client tests assume; returns the list.
inline CWatcherList* InstallLinkGlobals(CLinkShell* shell, std::unique_ptr<CLinkRunTime>& runTime) {
  runTime = std::make_unique<CLinkRunTime>();
  auto* list = new CWatcherList();
  SetWatcherList(list);
  SetLinkShell(shell);
  AppSettings().m_nGMT = -480;
  ClockConfig().SetExchangeTimeZoneMinutes(-480);
  AppSettings().m_nLanguage = 1;
  return list;
}

// Disconnects what a connection left behind, deletes the run-time object
// (and its news cache), then the shell and the watcher list.
inline void RemoveLinkGlobals(CWatcherList* list, std::unique_ptr<CLinkRunTime>& runTime) {
  TearDownDataManagers();
  runTime.reset();
  SetLinkShell(nullptr);
  SetWatcherList(nullptr);
  delete list;
}

// A client on a framer on a memory port, all held by the data services of
// the run-time object (the fixture's tear-down deletes them as the
// disconnect does).
class ClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_pList = InstallLinkGlobals(&shell, runTime);
    port = Place(Services().port, std::make_unique<CMemoryPort>(1 << 18));
    framer = Place(Services().framer, std::make_unique<CZipLinkFramer>(port));
    MakeClient();
  }
  void TearDown() override { RemoveLinkGlobals(m_pList, runTime); }

  // Overridden by tests that need a client subclass.
  virtual void MakeClient() { client = Place(Services().client, std::make_unique<CQuoteClient>(framer)); }

  CDataServices& Services() { return runTime->Services(); }

  // One frame with these records (each a class byte and its text),
  // separated by NULs as the server batches them.
  void Feed(const std::vector<std::string>& records) {
    std::string body;
    for (size_t i = 0; i < records.size(); ++i) {
      if (i) body.push_back('\0');
      body += records[i];
    }
    port->inbox += linktest::Frame(body, m_nSeq++);
  }
  void FeedAndDispatch(const std::vector<std::string>& records) {
    Feed(records);
    client->DispatchMessages();
  }
  // The records of every frame the client sent so far.
  std::vector<std::string> SentRecords() {
    client->Flush();
    std::vector<std::string> out;
    for (const auto& f : linktest::ParseFrames(port->outbox)) {
      size_t pos = 0;
      while (pos <= f.body.size()) {
        size_t end = f.body.find('\0', pos);
        if (end == std::string::npos) end = f.body.size();
        out.push_back(f.body.substr(pos, end - pos));
        pos = end + 1;
      }
    }
    return out;
  }
  std::shared_ptr<Log> AddListWatcher() {
    auto log = std::make_shared<Log>();
    m_pList->Add(std::make_unique<RecordingWatcher>(m_pList->NextClientId(), log));
    return log;
  }

  RecordingShell shell;
  std::unique_ptr<CLinkRunTime> runTime;
  CMemoryPort* port = nullptr;
  CZipLinkFramer* framer = nullptr;
  CQuoteClient* client = nullptr;
  CWatcherList* m_pList = nullptr;
  uint16_t m_nSeq = 0;
};

}  // namespace clienttest
