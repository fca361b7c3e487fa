// The message session of a quote connection: takes every message the
// session decodes and hands its payload to the handler of its class; keeps
// the server clock; completes the login by making the data managers; routes
// symbol records, history, tick and news replies to their managers.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "history/managers/history_request_sender.h"
#include "history/news/news_request_sender.h"
#include "link/session/quote_session.h"

class CFileTransfer;
class CFileWaiter;
class CNewsList;
class CQuoteClient;

// The session's history request sender, for the history and tick managers.
class CClientHistorySender : public CHistoryRequestSender {
 public:
  explicit CClientHistorySender(CQuoteClient& client) : m_client(client) {}
  int SendRQRH(uint16_t requestId, const std::string& requestText) override;

 private:
  CQuoteClient& m_client;
};

// The session's news request sender, for the news cache and watchers.
class CClientNewsSender : public CNewsRequestSender {
 public:
  explicit CClientNewsSender(CQuoteClient& client) : m_client(client) {}
  int SendRQRR(uint16_t id, int group, char letter, int32_t startTime) override;
  int SendRQRM(uint16_t id, char language, int32_t time, uint16_t group, const std::string& source) override;
  int SendRQRE(uint16_t id, int32_t fromTime, int32_t toTime, char letter, int16_t limit, char logic, char target,
               const std::string& text) override;
  int SendRARN(uint16_t id, int count, const std::string& pageKey) override;

 private:
  CQuoteClient& m_client;
};

class CQuoteClient : public CQuoteSession {
 public:
  // The default symbols whose records tell which exchanges the user may see.
  static constexpr int kProbeCount = 4;
  static constexpr std::array<const char*, kProbeCount> kDefaultSymbols = {"H1", "T1101", "K1155", "S.D05"};
  // A symbol text reply that grows past this is abandoned ("Error occurs!").
  static constexpr size_t kMaxSymbolText = 256 * 1024;

  // The framer is borrowed.
  explicit CQuoteClient(CLinkFramer* framer);
  ~CQuoteClient() override;

  // Handles every available message; returns 0. A call from inside a
  // handler returns at once.
  int DispatchMessages() override;
  // Next id for a request whose answer is routed back: 1 to
  // kMaxWireRequestId, then 1 again; 0 is never handed out. Thread-safe.
  uint16_t NextRequestId();

  // ---- live data and the small pass-on handlers ----
  void OnQuoteUpdate(const CQuoteMessage& m);  // 101, 213
  void OnServerTime(const CQuoteMessage& m);   // 100
  void OnGDT(const CQuoteMessage& m);          // 28
  void OnGDC(const CQuoteMessage& m);          // 124
  void OnGSL(const CQuoteMessage& m);          // 125
  void OnDHO(const CQuoteMessage& m);          // 126
  void OnDSS(const CQuoteMessage& m);          // 127
  void OnSymbolText(const CQuoteMessage& m);   // 112

  // ---- login and symbol records ----
  void OnLoginCompleted(const CQuoteMessage& m);  // 121
  void OnSymbolRecord(const CQuoteMessage& m);    // 110
  void OnDQRs(const CQuoteMessage& m);            // 128
  // longForm: the code of a class-128 record (trimmed, upper-cased, compared
  // as it stands); else a class-110 code (compared blank-padded to 10,
  // without regard to case).
  void ProbeDefaultSymbol(std::string_view code, bool longForm);
  // -1 unknown, 1 record received, 0 refused; index into kDefaultSymbols.
  int32_t GetProbeFlag(int index) const { return index >= 0 && index < kProbeCount ? m_probe[index] : -1; }

  // ---- history, tick and news replies ----
  void OnHistoryReply(const CQuoteMessage& m);  // 109
  void OnDQRR(const CQuoteMessage& m);          // 111
  void OnDQRE(const CQuoteMessage& m);          // 115
  void OnDUPN(const CQuoteMessage& m);          // 102
  void OnDQRM(const CQuoteMessage& m);          // 107

  // ---- server texts, notices and refusals (server_texts.cpp) ----
  virtual void OnServerText(const CQuoteMessage& m);    // 103
  virtual void OnServerNotice(const CQuoteMessage& m);  // 104 (and 105)
  void OnDQRV(const CQuoteMessage& m) { OnServerNotice(m); }
  virtual void OnHKK(const CQuoteMessage& m);  // 122

  // ---- file updates and downloads (file_updates.cpp) ----
  virtual void OnFileUpdate(const CQuoteMessage& m);  // 116
  virtual void OnBOD(const CQuoteMessage& m);         // 117
  virtual void OnDDT(const CQuoteMessage& m);         // 118
  virtual void OnEOD(const CQuoteMessage& m);         // 119
  // A view asks for a file's offer / the file itself; the answer reaches
  // the waiter (borrowed: a closing view calls CancelFileWaits).
  void RequestFileInfo(const std::string& name, CFileWaiter* view);
  void RequestFile(const std::string& name, CFileWaiter* view);
  void CancelFileWaits(const CFileWaiter* view);
  // Reads the symbol menu file and asks for the symbol list files it names.
  void LoadSymbolMenu(const std::string& name);
  // The user's answer to the new-program prompt of `localName`.
  void AnswerNewProgram(const std::string& localName, bool accept);
  size_t GetTransferCount() const { return m_transfers.size(); }
  bool IsOffered(const std::string& serverName) const { return m_offered.count(serverName) != 0; }

  // ---- host map (host_map.cpp) ----
  virtual void UpdateHostMap(int32_t taiwanFlag, int32_t klFlag, int32_t singaporeFlag);

  CHistoryRequestSender* GetHistorySender() { return &m_historySender; }
  CNewsRequestSender* GetNewsSender() { return &m_newsSender; }
  const std::string& GetSymbolTextAccumulator() const { return m_strSymbolText; }
  // Messages taken by DispatchMessages so far.
  uint64_t GetDispatchedCount() const { return m_nDispatched; }

  // Tests: sets the counter behind NextRequestId.
  void SetRequestIdCounterForTesting(int32_t value) { m_nRequestCounter.store(value); }

 protected:
  // Logs the first message of a class that nobody here handles.
  void NoteUnhandled(uint8_t messageClass);
  // Logs the first record of each class that was dropped for being cut
  // short; the session counts them all.
  void OnShortRecord(uint8_t messageClass) override;

 private:
  void Dispatch(const CQuoteMessage& m);
  // The table write of a quote update, however it was read.
  void ApplyQuoteUpdate(char kind, int32_t index, std::string_view value);
  void HandOverNewsBatch(uint8_t messageClass, uint16_t requestId, std::unique_ptr<CNewsList> batch, char last);

  std::string m_strSymbolText;
  std::array<int32_t, kProbeCount> m_probe = {-1, -1, -1, -1};
  std::atomic<int32_t> m_nRequestCounter{0};
  std::unique_ptr<CQuoteMessage> m_pMessage;
  int m_nDispatchDepth = 0;
  uint64_t m_nDispatched = 0;
  std::string m_strValue;  // reused for every quote value
  CClientHistorySender m_historySender{*this};
  CClientNewsSender m_newsSender{*this};
  std::array<bool, 256> m_unhandledNoted{};
  std::array<bool, 256> m_shortNoted{};
  // File updates: offers asked for (server name -> offered time stamp),
  // downloads in progress by transfer id, and the views waiting for an
  // offer or a file by request id (not owned).
  std::map<std::string, uint32_t> m_offered;
  std::map<uint16_t, std::unique_ptr<CFileTransfer>> m_transfers;
  std::map<uint16_t, CFileWaiter*> m_fileInfoWaiters;
  std::map<uint16_t, CFileWaiter*> m_fileWaiters;
};

// The session of the current connection, or null. Owned by the connection's
// data services, which also make it the request sender of the quote store
// and of the history managers while they hold it.
CQuoteClient* GetQuoteClient();
