/*
 * Runs the clients, the simulated market and the timers on one thread around a single poll call.
 * The constructor builds the market and the generated files for the clock's day, Listen opens the
 * port, and Run then loops until it is stopped. Each round reads the sockets into their sessions,
 * steps the market and the pumps when due, writes out what the sessions queued, and last removes
 * the clients that are gone. Sessions never touch a socket: they take bytes through OnBytes and
 * leave replies in output(). Listen has to succeed before Run, which polls its descriptor.
 */
#include "server.h"
#include "civil_days.h"
#include "contracts.h"
#include "full_pages.h"
#include "reference_files.h"
#include "text.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace qs {
namespace {

constexpr std::size_t kMaxClients = 16;
// Run waits no longer than this in poll, so it also sets how soon an appended trade is noticed.
constexpr int kPumpMs = 50;

ExchangeClock MakeClock(const ServerOptions& o) {
  // A clock text that FromText cannot read falls back to the system clock, just as if none were
  // given.
  if (o.clock_text)
    if (auto c = ExchangeClock::FromText(*o.clock_text)) return *c;
  return ExchangeClock::FromSystem();
}

// The seed's contracts on the months of the clock's day, with this month's
// and the next one's.
Seed RolledToTheClock(Seed seed, const ExchangeClock& clock) {
  RollContractMonths(seed, clock.Now());
  AddNearContractMonths(seed, clock.Now());
  return seed;
}

}  // namespace

// Members are built in the header's order, whatever the order written here. The clock reads
// options_, not the moved-from parameter, the seed needs the clock, and the market needs the
// rolled seed, so reordering the declarations would read unbuilt members.
Server::Server(ServerOptions options, Seed seed)
    : options_(std::move(options)),
      clock_(MakeClock(options_)),
      seed_(RolledToTheClock(std::move(seed), clock_)),
      market_(seed_, options_.random_seed),
      files_(options_.files_folder) {
  // History and the live walk meet at the clock's moment.
  market_.Open(clock_.Now());
  // Stamped with the exchange day's start: a client that fetched them today
  // keeps its copies, and the next day's holidays and year come in fresh.
  const std::int64_t day_start = FloorDiv(clock_.Now(), 86400) * 86400 - ExchangeClock::kUtcOffsetSeconds;
  std::map<std::string, std::string> made = MakeReferenceFiles(market_, clock_.Now());
  // merge leaves a name that is already present alone, so a reference file wins over a full page
  // of the same name.
  made.merge(MakeFullPages(market_, clock_.Now()));
  // FloorDiv finds midnight in exchange time and the offset turns it into UTC. A day before 1970
  // would be negative and wrap to a huge unsigned stamp, hence the floor at 0.
  files_.SetGenerated(std::move(made), static_cast<std::uint32_t>(std::max<std::int64_t>(0, day_start)));
  // The configuration points into options_ for the password, notices and log path, so those must
  // stay in place while sessions live. A null password means that none is checked.
  session_config_.prompt = options_.prompt;
  session_config_.password = options_.password ? &*options_.password : nullptr;
  session_config_.verbose = options_.verbose;
  session_config_.item_delay_ms = options_.item_delay_ms;
  session_config_.notices = &options_.notices;
  session_config_.requests_log = options_.requests_log.empty() ? nullptr : &options_.requests_log;
}

Server::~Server() {
  // A Client holds a bare descriptor, so whoever removes one has to close it, here as in Run.
  for (Client& c : clients_) ::close(c.fd);
  if (listen_fd_ >= 0) ::close(listen_fd_);
}

void Server::Log(const std::string& line) const {
  std::fprintf(stderr, "quote-server: %s\n", line.c_str());
  std::fflush(stderr);
}

// On failure the descriptor stays in listen_fd_ and the destructor closes it.
bool Server::Listen(std::string& error) {
  listen_fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listen_fd_ < 0) {
    error = std::string("socket: ") + std::strerror(errno);
    return false;
  }
  int one = 1;
  ::setsockopt(listen_fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);  // loopback only, never a public interface
  addr.sin_port = htons(static_cast<std::uint16_t>(options_.port));
  if (::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
    error = "bind 127.0.0.1:" + std::to_string(options_.port) + ": " + std::strerror(errno);
    return false;
  }
  if (::listen(listen_fd_, 8) != 0) {
    error = std::string("listen: ") + std::strerror(errno);
    return false;
  }
  // With port 0 the kernel picks the port, so the real number is read back. Sessions put it in the
  // login reply, which is why it is stored before any client is accepted.
  socklen_t len = sizeof addr;
  ::getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  session_config_.listen_port = port_;
  return true;
}

void Server::Accept() {
  for (;;) {
    const int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    // The connection is accepted and then closed, because one left in the backlog would keep the
    // listener readable and make poll return at once, round after round.
    if (clients_.size() >= kMaxClients) {
      Log("too many clients; connection refused");
      ::close(fd);
      continue;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    const int id = next_client_id_++;
    // The session refers to members of this server, and its log callback holds this. clients_ is
    // declared last, so the sessions are destroyed before what they refer to.
    auto session = std::make_unique<Session>(id, session_config_, seed_.login, market_, files_, clock_,
                                             [this](const std::string& l) { Log(l); });
    session->Start();
    clients_.push_back(Client{fd, std::move(session)});
  }
}

bool Server::ReadFrom(Client& c) {
  char buf[65536];
  for (;;) {
    const ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
    if (n > 0) {
      c.session->OnBytes(buf, static_cast<std::size_t>(n));
      // A short read means the socket is drained for now. If more arrives, the next poll reports
      // it.
      if (static_cast<std::size_t>(n) < sizeof buf) return true;
      continue;
    }
    if (n == 0) return false;
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
  }
}

bool Server::WriteTo(Client& c) {
  std::string& out = c.session->output();
  while (!out.empty()) {
    // MSG_NOSIGNAL turns a write to a closed connection into an error here instead of a SIGPIPE
    // that would end the process. An unsent rest stays in output, and Run then polls for POLLOUT.
    const ssize_t n = ::send(c.fd, out.data(), out.size(), MSG_NOSIGNAL);
    if (n > 0) {
      out.erase(0, static_cast<std::size_t>(n));
      continue;
    }
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return true;
    return false;
  }
  return true;
}

void Server::ReadTrades() {
  if (options_.trades_file.empty()) return;
  std::ifstream in(options_.trades_file, std::ios::binary);
  if (!in) return;
  in.seekg(static_cast<std::streamoff>(trades_offset_));
  // Complete lines only: a line still being written waits for its end.
  constexpr std::size_t kMaxRead = 64 * 1024;
  std::string chunk(kMaxRead, '\0');
  in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
  chunk.resize(static_cast<std::size_t>(in.gcount()));
  const std::size_t end = chunk.rfind('\n');
  if (end == std::string::npos) {
    // A line longer than a whole read is no trade: skip what was read.
    if (chunk.size() == kMaxRead) trades_offset_ += kMaxRead;
    return;
  }
  // The offset moves past the last complete line. After "A 1\nB 2" it grows by 4, and "B 2" is
  // read again once its line end is there.
  trades_offset_ += end + 1;
  std::string_view rest(chunk.data(), end + 1);
  while (!rest.empty()) {
    // rest ends with a line end, so find succeeds each time and eol + 1 stays in range.
    const std::size_t eol = rest.find('\n');
    std::string_view line = rest.substr(0, eol);
    rest.remove_prefix(eol + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The code ends at the first blank and the remainder goes to the market as it stands.
    const std::size_t blank = line.find(' ');
    if (blank != std::string_view::npos && market_.Trade(line.substr(0, blank), line.substr(blank + 1))) {
      Log("trade " + std::string(line));
      // Each trade goes out on its own, as the market's steps do.
      for (Client& c : clients_) c.session->OnMarketTick();
    } else if (!line.empty()) {
      Log("trades file: line not taken: " + std::string(line.substr(0, 80)));
    }
  }
}

int Server::Run(const volatile std::sig_atomic_t& stop, volatile std::sig_atomic_t& drop) {
  const std::int64_t started = SteadyMs();
  const std::int64_t deadline = options_.max_seconds ? started + std::int64_t{options_.max_seconds} * 1000 : -1;
  std::int64_t next_tick = options_.tick_ms ? started + options_.tick_ms : -1;
  std::int64_t next_pump = started + kPumpMs;
  std::vector<pollfd> fds;

  while (!stop) {
    std::int64_t now = SteadyMs();
    if (deadline >= 0 && now >= deadline) {
      Log("time limit reached");
      break;
    }
    std::int64_t wake = next_pump;
    if (next_tick >= 0) wake = std::min(wake, next_tick);
    if (deadline >= 0) wake = std::min(wake, deadline);

    fds.clear();
    // The listener takes entry 0, so client i sits at i + 1. clients_ must not change until the
    // results are read, which is why Accept comes after the read loop.
    fds.push_back(pollfd{listen_fd_, POLLIN, 0});
    for (const Client& c : clients_) {
      // POLLOUT is asked for only with output waiting: an idle socket is nearly always writable
      // and would wake poll at once.
      short events = POLLIN;
      if (!c.session->output().empty()) events |= POLLOUT;
      fds.push_back(pollfd{c.fd, events, 0});
    }
    // A negative timeout would make poll wait without limit, so an overdue time becomes 0.
    const int timeout = static_cast<int>(std::max<std::int64_t>(0, wake - now));
    const int ready = ::poll(fds.data(), fds.size(), timeout);
    if (ready < 0 && errno != EINTR) {
      Log(std::string("poll: ") + std::strerror(errno));
      return 1;
    }

    std::vector<bool> gone(clients_.size(), false);
    if (ready > 0) {
      for (std::size_t i = 0; i < clients_.size(); ++i) {
        const short re = fds[i + 1].revents;
        if (re & (POLLIN | POLLHUP | POLLERR)) gone[i] = !ReadFrom(clients_[i]);
      }
      if (fds[0].revents & POLLIN) Accept();
    }

    now = SteadyMs();
    if (next_tick >= 0 && now >= next_tick) {
      market_.Tick(clock_.Now());
      for (Client& c : clients_) c.session->OnMarketTick();
      // Counting from the due time keeps the pace steady. With 200 ms ticks, one due at 1000 and
      // served at 1030 is followed by 1200; served at 1500, it is followed by 1700.
      next_tick += options_.tick_ms;
      if (next_tick < now) next_tick = now + options_.tick_ms;  // after a stall, skip missed ticks
    }
    if (now >= next_pump) {
      ReadTrades();
      for (Client& c : clients_) c.session->Pump();
      next_pump = now + kPumpMs;
    }

    gone.resize(clients_.size(), false);
    const bool dropping = drop != 0;
    if (dropping) {
      drop = 0;
      Log("dropping every line on signal");
    }
    for (std::size_t i = 0; i < clients_.size(); ++i) {
      // A dropped client skips WriteTo, so its queued output is lost as on a broken line.
      if (dropping) gone[i] = true;
      if (!gone[i]) gone[i] = !WriteTo(clients_[i]);
      // A closing session stays until its output is sent, so a last message such as a login
      // refusal can still go out.
      if (!gone[i] && clients_[i].session->closing() && clients_[i].session->output().empty()) gone[i] = true;
    }
    // Going backwards, an erase shifts only entries already visited, so i keeps matching gone.
    for (std::size_t i = clients_.size(); i-- > 0;) {
      if (!gone[i]) continue;
      Log("[client " + std::to_string(clients_[i].session->id()) + "] disconnected");
      ::close(clients_[i].fd);
      clients_.erase(clients_.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  if (stop) Log("stopping on signal");
  return 0;
}

}  // namespace qs
