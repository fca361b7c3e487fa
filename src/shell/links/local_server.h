// A listening Unix-domain socket in the user's private socket folder, for
// the same user's programs only: peers of another user id are refused. All
// sockets are non-blocking; Step() accepts, reads and writes what is ready
// and never waits. Each connection's output is a bounded queue: a client
// that stops reading is dropped rather than ever blocking the caller, and
// each Step reads at most kMaxReadPerStep bytes of a connection, so that a
// client's flood is worked off over many turns of the event loop instead
// of holding up one.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

class CLocalServer {
 public:
  static constexpr size_t kMaxQueue = 1 << 20;
  static constexpr size_t kMaxConnections = 64;
  static constexpr size_t kMaxReadPerStep = 16 * 1024;
  // Steps between two tries of a name another program serves.
  static constexpr int kRetrySteps = 50;

  class Handler {
   public:
    virtual ~Handler() = default;
    // Bytes from connection id; false closes the connection.
    virtual bool OnBytes(int id, std::string_view bytes) = 0;
    virtual void OnClosed(int id) = 0;
  };

  explicit CLocalServer(Handler& handler) : m_handler(handler) {}
  ~CLocalServer();
  CLocalServer(const CLocalServer&) = delete;
  CLocalServer& operator=(const CLocalServer&) = delete;

  // Listens under the name in the private socket folder "corvanti-pipes"
  // under `runtime` when given, else under the user's runtime folder when
  // that is private, else under the folder "run" of the settings folder.
  // False when the folder is unsafe, or another program already serves the
  // name; Step then tries again now and then, so that the service is taken
  // over once the other program ends.
  bool Listen(const std::string& name, const std::string& runtime = {});
  const std::string& GetPath() const { return m_path; }
  bool IsListening() const { return m_listenFd >= 0; }
  // Accepts, reads and writes without waiting.
  void Step();
  // Queues bytes for the connection; false (and the connection dropped)
  // when its queue would pass the bound.
  bool Send(int id, std::string_view bytes);
  void Close(int id);
  size_t GetConnectionCount() const { return m_connections.size(); }

 private:
  struct Connection {
    int fd = -1;
    std::string out;
  };
  void Flush(int id, Connection& c);

  Handler& m_handler;
  std::string m_name;  // what Listen was asked for, tried again by Step
  std::string m_runtime;
  int m_stepsToRetry = 0;
  std::string m_path;
  int m_listenFd = -1;
  int m_nextId = 1;
  std::map<int, Connection> m_connections;
};
