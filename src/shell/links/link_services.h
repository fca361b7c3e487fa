// The two local services on their sockets: the export service
// ("_corvanti_export_wnd_": frames of a 32-bit code, a 32-bit byte count and
// the record) and the spreadsheet link service ("Corvanti": text lines).
// The window layer calls Step() from a timer on the user-interface thread.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "shell/links/dde_service.h"
#include "shell/links/export_view.h"
#include "shell/links/link_frames.h"
#include "shell/links/local_server.h"

class CExportService : private CLocalServer::Handler, private CExportReplySink {
 public:
  CExportService();
  ~CExportService() override;

  bool Start(const std::string& runtime = {}) { return m_server.Listen(CCorvantiViewExport::kWindowText, runtime); }
  void Step() { m_server.Step(); }
  CCorvantiViewExport& GetView() { return *m_pView; }
  const CLocalServer& GetServer() const { return m_server; }
  // Client windows named by the connections.
  size_t GetWindowCount() const { return m_windows.size(); }

  // The client windows one connection may name; answers to further ones
  // are not delivered.
  static constexpr size_t kMaxConnectionWindows = 64;

 private:
  bool OnBytes(int id, std::string_view bytes) override;
  // The connection names the window (a window another one named is its now).
  void NameWindow(int id, uint32_t window);
  void OnClosed(int id) override;
  void PostReply(uint32_t window, uint32_t code, std::string data) override;
  void PostToSender(uint32_t sender, uint32_t code, std::string data) override;

  CLocalServer m_server;
  std::unique_ptr<CCorvantiViewExport> m_pView;
  std::map<int, CExportFrameReader> m_readers;
  // The connection that last named each client window.
  std::map<uint32_t, int> m_windows;
};

class CDdeSocketService : private CLocalServer::Handler, private CDdeAdviseSink {
 public:
  CDdeSocketService();
  ~CDdeSocketService() override;

  // Listens under the service name; false when the socket cannot be made.
  bool Register(const std::string& runtime = {}) { return m_server.Listen(CDdeService::kServiceName, runtime); }
  void Step() { m_server.Step(); }
  CDdeService& GetService() { return *m_pService; }
  const CLocalServer& GetServer() const { return m_server; }

 private:
  struct Peer {
    CDdeLineReader reader;
    CDdeConversation conversation;
  };
  bool OnBytes(int id, std::string_view bytes) override;
  void OnClosed(int id) override;
  void DdePostAdvise(const std::string& topic, const std::string& item, const std::string& text) override;

  CLocalServer m_server;
  std::unique_ptr<CDdeService> m_pService;
  std::map<int, Peer> m_peers;
};
