/*
 * Joins the socket server to the export view and the DDE service. Bytes from a connection go
 * through its own reader, each whole frame or line is carried out at once, and answers come back
 * through the sink methods into the server's send queue. A send that overruns the queue closes the
 * connection inside the call, so OnClosed can erase a reader or peer while its OnBytes is still
 * running.
 */
#include "shell/links/link_services.h"

#include <algorithm>
#include <cstring>

CExportService::CExportService()
    : m_server(*this), m_pView(std::make_unique<CCorvantiViewExport>(static_cast<CExportReplySink&>(*this))) {}

// The view goes first, while the window map and the server its sink calls use still exist.
CExportService::~CExportService() { m_pView.reset(); }

bool CExportService::OnBytes(int id, std::string_view bytes) {
  CExportFrameReader& reader = m_readers[id];
  reader.Append(bytes);
  CExportFrame frame;
  for (;;) {
    switch (reader.Next(frame)) {
      case CExportFrameReader::Result::kNeedMore: return true;
      case CExportFrameReader::Result::kBroken: return false;
      case CExportFrameReader::Result::kFrame: break;
    }
    if (frame.code >= export_records::kSubscribe && frame.code <= export_records::kHistoryByRange &&
        frame.data.size() >= 4) {
      uint32_t window = 0;
      // Little-endian, highest byte first into the shift: 34 12 00 00 gives 0x1234. The window is
      // named before the request runs, so answers posted during it already have a route.
      for (int i = 3; i >= 0; --i) window = (window << 8) | static_cast<uint8_t>(frame.data[static_cast<size_t>(i)]);
      NameWindow(id, window);
    }
    m_pView->OnCopyData(static_cast<uint32_t>(id), frame.code, frame.data);
    // An answer that overran the queue dropped the connection.
    if (!m_readers.count(id)) return true;
  }
}

// The last connection to name a window gets its answers. One that already holds 64 names gets no
// further one, though its request is still carried out.
void CExportService::NameWindow(int id, uint32_t window) {
  const auto it = m_windows.find(window);
  if (it != m_windows.end() && it->second == id) return;
  const auto named = std::count_if(m_windows.begin(), m_windows.end(), [id](const auto& e) { return e.second == id; });
  if (static_cast<size_t>(named) >= kMaxConnectionWindows) return;
  m_windows[window] = id;
}

void CExportService::OnClosed(int id) {
  m_readers.erase(id);
  m_pView->ReleaseSender(static_cast<uint32_t>(id));
  std::erase_if(m_windows, [id](const auto& entry) { return entry.second == id; });
}

void CExportService::PostReply(uint32_t window, uint32_t code, std::string data) {
  const auto it = m_windows.find(window);
  if (it != m_windows.end()) m_server.Send(it->second, EncodeExportFrame(code, data));
}

void CExportService::PostToSender(uint32_t sender, uint32_t code, std::string data) {
  m_server.Send(static_cast<int>(sender), EncodeExportFrame(code, data));
}

CDdeSocketService::CDdeSocketService()
    : m_server(*this), m_pService(std::make_unique<CDdeService>(static_cast<CDdeAdviseSink&>(*this))) {}

CDdeSocketService::~CDdeSocketService() { m_pService.reset(); }

bool CDdeSocketService::OnBytes(int id, std::string_view bytes) {
  Peer& peer = m_peers[id];
  peer.reader.Append(bytes);
  std::string line;
  for (;;) {
    switch (peer.reader.Next(line)) {
      case CDdeLineReader::Result::kNeedMore: return true;
      case CDdeLineReader::Result::kBroken: return false;
      case CDdeLineReader::Result::kLine: break;
    }
    // The transaction may advise this peer before it is answered.
    const std::string answer = m_pService->DdeServerCallback(line, peer.conversation);
    // An advise that overran the queue dropped the connection.
    if (!m_peers.count(id) || !m_server.Send(id, answer + "\n")) return true;
    // A link that already has a value shows it right after the answer.
    std::string_view rest = line;
    // "ADVISE a b c" gives topic "a" and item "b c", since only the first space splits; without a
    // space the item is empty.
    if (answer == "ACK" && rest.substr(0, 7) == "ADVISE ") {
      rest.remove_prefix(7);
      const size_t gap = rest.find(' ');
      const std::string topic(rest.substr(0, gap));
      const std::string item(gap == std::string_view::npos ? std::string_view() : rest.substr(gap + 1));
      const std::string text = m_pService->GetItemText(topic, item);
      if (!text.empty() && !m_server.Send(id, "DATA " + topic + " " + item + " " + text + "\n")) return true;
    }
  }
}

void CDdeSocketService::OnClosed(int id) {
  const auto it = m_peers.find(id);
  // A connection that closed before sending any bytes has no peer entry.
  if (it == m_peers.end()) return;
  m_pService->EndConversation(it->second.conversation);
  m_peers.erase(it);
}

void CDdeSocketService::DdePostAdvise(const std::string& topic, const std::string& item, const std::string& text) {
  const std::string line = "DATA " + topic + " " + item + " " + text + "\n";
  // The ids are collected first because a failing Send runs OnClosed, which erases from m_peers
  // and would break a loop over it.
  std::vector<int> targets;
  for (const auto& [id, peer] : m_peers)
    if (peer.conversation.Advises(topic, item)) targets.push_back(id);
  for (int id : targets) m_server.Send(id, line);
}
