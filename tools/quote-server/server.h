// The quote server's event loop: one loopback listener, its clients, the
// market clock.
#pragma once

#include <csignal>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "files.h"
#include "market.h"
#include "seed.h"
#include "session.h"

namespace qs {

struct ServerOptions {
  unsigned port = 7000;      // 0: any free port
  unsigned tick_ms = 200;    // 0: the market stands still
  unsigned max_seconds = 0;  // 0: no limit
  std::uint32_t random_seed = 1;
  std::string files_folder;
  std::optional<std::string> password;
  std::optional<std::string> clock_text;  // "YYYY-MM-DDThh:mm:ss" exchange time at start
  bool prompt = true;
  bool verbose = false;
  std::vector<ScriptedMessage> notices;  // --notices FILE
  std::string requests_log;              // --requests-log FILE
  std::string trades_file;               // --trades FILE
  unsigned item_delay_ms = 0;            // --item-delay-ms N: a slow subscriber line
};

class Server {
 public:
  Server(ServerOptions options, Seed seed);
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds 127.0.0.1 and listens; false with a message on failure.
  bool Listen(std::string& error);
  unsigned port() const { return port_; }
  // Runs until stop becomes non-zero or the time limit runs out. When drop
  // becomes non-zero, every client's connection is closed at once (a lost
  // line) and drop is cleared.
  int Run(const volatile std::sig_atomic_t& stop, volatile std::sig_atomic_t& drop);

 private:
  struct Client {
    int fd;
    std::unique_ptr<Session> session;
  };

  void Accept();
  bool ReadFrom(Client& c);  // false: the client is gone
  bool WriteTo(Client& c);   // false: the client is gone
  void Log(const std::string& line) const;
  // Makes the trades appended to the trades file since the last call, each
  // sent to the clients at once.
  void ReadTrades();

  ServerOptions options_;
  // Made first: the seed's contracts roll to its day.
  ExchangeClock clock_;
  Seed seed_;
  Market market_;
  std::uint64_t trades_offset_ = 0;  // bytes of the trades file already read
  FileStore files_;
  SessionConfig session_config_;
  int listen_fd_ = -1;
  unsigned port_ = 0;
  int next_client_id_ = 1;
  std::vector<Client> clients_;
};

}  // namespace qs
