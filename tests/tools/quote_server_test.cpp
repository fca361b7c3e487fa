// Black-box tests of the loopback quote server: the binary runs on a free
// port and a raw socket talks to it. Requests are frames written byte by byte
// from the frame and record layouts; replies are checked field by field.
#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>
#include <zlib.h>

#include "support/child_process.h"
#include "support/hex.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#ifndef QS_BINARY
#error QS_BINARY must name the quote-server executable
#endif
#ifndef QS_SEED
#error QS_SEED must name the seed file
#endif

namespace CV_TEST_NS {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using namespace std::string_literals;

std::string FromHex(std::string_view hex) {
  std::string out;
  auto nibble = [](char c) { return c <= '9' ? c - '0' : (c | 0x20) - 'a' + 10; };
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    out.push_back(static_cast<char>(nibble(hex[i]) * 16 + nibble(hex[i + 1])));
  return out;
}

std::string ToHex(std::string_view bytes) {
  static const char* digits = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out.push_back(digits[c >> 4]);
    out.push_back(digits[c & 15]);
  }
  return out;
}

// A zlib stream of one stored block, written out by hand: header 78 01, final
// stored block 01, LEN and ~LEN little-endian, the bytes, Adler-32 big-endian.
std::string StoredZlib(std::string_view payload) {
  std::uint32_t a = 1, b = 0;
  for (unsigned char c : payload) {
    a = (a + c) % 65521;
    b = (b + a) % 65521;
  }
  const std::uint32_t adler = (b << 16) | a;
  const auto n = static_cast<std::uint16_t>(payload.size());
  std::string out = "\x78\x01\x01"s;
  out.push_back(static_cast<char>(n & 0xFF));
  out.push_back(static_cast<char>(n >> 8));
  out.push_back(static_cast<char>(~n & 0xFF));
  out.push_back(static_cast<char>((~n >> 8) & 0xFF));
  out.append(payload);
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<char>((adler >> shift) & 0xFF));
  return out;
}

// 0x01, length of the whole frame and sequence (little-endian), body,
// additive checksum of everything before it, 0x04.
std::string MakeFrame(std::uint16_t seq, std::string_view payload) {
  const std::string body = StoredZlib(payload);
  const std::size_t length = body.size() + 7;
  std::string f;
  f.push_back('\x01');
  f.push_back(static_cast<char>(length & 0xFF));
  f.push_back(static_cast<char>(length >> 8));
  f.push_back(static_cast<char>(seq & 0xFF));
  f.push_back(static_cast<char>(seq >> 8));
  f += body;
  unsigned sum = 0;
  for (unsigned char c : f) sum += c;
  f.push_back(static_cast<char>(sum & 0xFF));
  f.push_back('\x04');
  return f;
}

// Packed records joined by NUL, as the client batches them.
std::string Batch(std::initializer_list<std::string> records) {
  std::string out;
  for (const std::string& r : records) {
    if (!out.empty()) out.push_back('\0');
    out += r;
  }
  return out;
}

// Login record (class 1, text "12345678") in frame 0.
const std::string kLoginFrame = FromHex("011b0000007801010900f6ff013132333435363738074a01a63104");
// Frame 1: RQRF id 7 "00005", RQRF id 8 "T1101", RQRs id 9 "HSI.17600.L5".
const std::string kSymbolFrame = FromHex(
    "014b0001007801013900c6ff0a2020203730303030352020202020000a20202038543131303120202020200022202020"
    "394853492e31373630302e4c352020202020202020fc01090ade04");
// Frame 1: HPG (class 24 alone).
const std::string kKeepAliveFrame = FromHex("01130001007801010100feff1800190019d704");

struct Record {
  std::uint8_t cls;
  std::string text;  // everything after the class byte
};

// Splits a reply body into records. A data record (class 118) carries a
// counted block that may hold NUL bytes.
std::vector<Record> SplitRecords(std::string_view body) {
  std::vector<Record> out;
  std::size_t pos = 0;
  while (pos < body.size()) {
    const auto cls = static_cast<std::uint8_t>(body[pos]);
    std::size_t end;
    if (cls == 118 && pos + 7 <= body.size()) {
      const std::size_t n = std::stoul(std::string(body.substr(pos + 4, 3)));
      end = std::min(body.size(), pos + 7 + n);
    } else {
      end = body.find('\0', pos);
      if (end == std::string_view::npos) end = body.size();
    }
    out.push_back(Record{cls, std::string(body.substr(pos + 1, end - pos - 1))});
    pos = end + 1;
  }
  return out;
}

// In a forked child: becomes the server binary with the arguments; exits 127
// when it cannot be run.
[[noreturn]] void ExecServer(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(QS_BINARY));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  ::execv(QS_BINARY, argv.data());
  ::_exit(127);
}

// The whole file, empty when it cannot be read.
std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class ServerProcess {
 public:
  ~ServerProcess() { Kill(); }

  void Start(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& stderr_path) {
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    stderr_path_ = stderr_path;
    const pid_t parent = ::getpid();
    pid_ = ::fork();
    ASSERT_GE(pid_, 0);
    if (pid_ == 0) {
      // A server of a killed test run stops with it.
      testsupport::EndWithParent(parent, SIGTERM);
      ::dup2(out[1], 1);
      const int err = ::open(stderr_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      if (err >= 0) ::dup2(err, 2);
      ::close(out[0]);
      for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
      ExecServer(args);
    }
    ::close(out[1]);
    out_fd_ = out[0];
    // The first line names the port.
    std::string line;
    const auto deadline = Clock::now() + 10s;
    while (line.find('\n') == std::string::npos && Clock::now() < deadline) {
      pollfd p{out_fd_, POLLIN, 0};
      if (::poll(&p, 1, 100) <= 0) continue;
      char buf[256];
      const ssize_t n = ::read(out_fd_, buf, sizeof buf);
      if (n <= 0) break;
      line.append(buf, static_cast<std::size_t>(n));
    }
    const std::string prefix = "listening on 127.0.0.1:";
    ASSERT_EQ(line.rfind(prefix, 0), 0u) << "first line: " << line;
    port_ = static_cast<unsigned>(std::stoul(line.substr(prefix.size())));
    ASSERT_GT(port_, 0u);
  }

  // Waits for the process to end by itself; the exit status, or -1.
  int WaitExit(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (pid_ > 0 && Clock::now() < deadline) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      }
      std::this_thread::sleep_for(20ms);
    }
    return -1;
  }

  int Terminate() {
    if (pid_ <= 0) return -1;
    ::kill(pid_, SIGTERM);
    return WaitExit(5s);
  }

  void Signal(int number) {
    if (pid_ > 0) ::kill(pid_, number);
  }

  void Kill() {
    if (pid_ > 0) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (out_fd_ >= 0) {
      ::close(out_fd_);
      out_fd_ = -1;
    }
  }

  bool running() const { return pid_ > 0 && ::kill(pid_, 0) == 0; }
  unsigned port() const { return port_; }
  std::string StderrText() const { return ReadFileText(stderr_path_); }

 private:
  pid_t pid_ = -1;
  int out_fd_ = -1;
  unsigned port_ = 0;
  std::string stderr_path_;
};

struct Frame {
  std::uint16_t seq = 0;
  std::string body;
};

class Client {
 public:
  ~Client() {
    if (fd_ >= 0) ::close(fd_);
  }

  void Connect(unsigned port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_GE(fd_, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    ASSERT_EQ(::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0) << std::strerror(errno);
  }

  void Send(std::string_view bytes) {
    ASSERT_EQ(::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  }

  // Reads raw bytes until the text holds marker; returns what was read.
  std::string ReadRawUntil(std::string_view marker, std::chrono::milliseconds limit = 3s) {
    const auto deadline = Clock::now() + limit;
    while (buf_.find(marker) == std::string::npos && Fill(deadline)) {
    }
    const std::size_t at = buf_.find(marker);
    if (at == std::string::npos) return std::exchange(buf_, std::string());
    std::string got = buf_.substr(0, at + marker.size());
    buf_.erase(0, at + marker.size());
    return got;
  }

  // The next frame, its envelope checked; nothing on time-out or close.
  std::optional<Frame> ReadFrame(std::chrono::milliseconds limit = 3s) {
    const auto deadline = Clock::now() + limit;
    while (buf_.size() < 3 && Fill(deadline)) {
    }
    if (buf_.size() < 3) return std::nullopt;
    EXPECT_EQ(static_cast<unsigned char>(buf_[0]), 0x01) << "start byte; buffer " << ToHex(buf_.substr(0, 32));
    const std::size_t length =
        static_cast<unsigned char>(buf_[1]) | (static_cast<std::size_t>(static_cast<unsigned char>(buf_[2])) << 8);
    EXPECT_GE(length, 7u);
    EXPECT_LE(length, 30720u);
    if (length < 7 || length > 30720) return std::nullopt;
    while (buf_.size() < length && Fill(deadline)) {
    }
    if (buf_.size() < length) return std::nullopt;
    const std::string f = buf_.substr(0, length);
    buf_.erase(0, length);
    EXPECT_EQ(static_cast<unsigned char>(f[length - 1]), 0x04) << "end byte";
    unsigned sum = 0;
    for (std::size_t i = 0; i + 2 < length; ++i) sum += static_cast<unsigned char>(f[i]);
    EXPECT_EQ(sum & 0xFF, static_cast<unsigned char>(f[length - 2])) << "checksum";
    Frame out;
    out.seq = static_cast<std::uint16_t>(static_cast<unsigned char>(f[3]) | (static_cast<unsigned char>(f[4]) << 8));
    std::string inflated(30720, '\0');
    uLongf n = inflated.size();
    EXPECT_EQ(uncompress(reinterpret_cast<Bytef*>(inflated.data()), &n, reinterpret_cast<const Bytef*>(f.data() + 5),
                         length - 7),
              Z_OK);
    out.body = inflated.substr(0, n);
    return out;
  }

  // Records of every frame until one record satisfies stop (included) or time runs out.
  template <typename Pred>
  std::vector<Record> ReadUntil(Pred stop, std::chrono::milliseconds limit = 3s) {
    std::vector<Record> all;
    const auto deadline = Clock::now() + limit;
    for (;;) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
      if (left.count() <= 0) return all;
      std::optional<Frame> f = ReadFrame(left);
      if (!f) return all;
      for (Record& r : SplitRecords(f->body)) {
        const bool done = stop(r);
        all.push_back(std::move(r));
        if (done) return all;
      }
    }
  }

  // Every record that arrives within the time given.
  std::vector<Record> ReadFor(std::chrono::milliseconds span) {
    return ReadUntil([](const Record&) { return false; }, span);
  }

  // True when the server closed the connection within the time given.
  bool ClosedWithin(std::chrono::milliseconds limit) {
    const auto deadline = Clock::now() + limit;
    while (Fill(deadline)) {
    }
    return closed_;
  }

  const std::string& pending() const { return buf_; }

 private:
  bool Fill(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0 || closed_) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
    char b[65536];
    const ssize_t n = ::recv(fd_, b, sizeof b, 0);
    if (n <= 0) {
      closed_ = true;
      return false;
    }
    buf_.append(b, static_cast<std::size_t>(n));
    return true;
  }

  int fd_ = -1;
  std::string buf_;
  bool closed_ = false;
};

bool IsClass(const Record& r, std::uint8_t cls) { return r.cls == cls; }

// Runs the binary to its end; the exit status and what it wrote to standard error.
std::pair<int, std::string> RunToExit(const std::vector<std::string>& args, const std::string& err_path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int err = ::open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (err >= 0) ::dup2(err, 2);
    ExecServer(args);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, ReadFileText(err_path)};
}

class QuoteServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char tmpl[] = "/tmp/cv-tools-XXXXXX";
    ASSERT_NE(::mkdtemp(tmpl), nullptr);
    home_ = tmpl;
    ::setenv("CORVANTI_HOME", home_.c_str(), 1);
  }
  void TearDown() override {
    server_.Kill();
    std::error_code ec;
    std::filesystem::remove_all(home_, ec);
  }

  // A server with still prices and a fixed exchange clock unless told otherwise.
  // An extra "--clock" replaces the fixed one; "--clock" "system" runs on the
  // computer's clock.
  void StartServer(std::vector<std::string> extra = {}, std::vector<std::string> env = {}) {
    std::vector<std::string> args = {"--port", "0", "--seed", QS_SEED, "--max-seconds", "60"};
    bool has_tick = false, has_clock = false;
    for (const std::string& e : extra) {
      has_tick |= e == "--tick-ms";
      has_clock |= e == "--clock";
    }
    if (!has_clock) args.insert(args.end(), {"--clock", "2025-03-14T09:30:05"});
    for (std::size_t i = 0; i + 1 < extra.size(); ++i) {
      if (extra[i] == "--clock" && extra[i + 1] == "system") {
        extra.erase(extra.begin() + static_cast<std::ptrdiff_t>(i), extra.begin() + static_cast<std::ptrdiff_t>(i) + 2);
        break;
      }
    }
    if (!has_tick) args.insert(args.end(), {"--tick-ms", "0"});
    args.insert(args.end(), extra.begin(), extra.end());
    server_.Start(args, env, home_ + "/server.log");
  }

  // Prompt, protocol choice and login; returns the welcome frame.
  Frame Login(Client& c) {
    c.Connect(server_.port());
    EXPECT_EQ(c.ReadRawUntil("SELECT: "), "\r\nSELECT: ");
    c.Send("LSTP\r");
    EXPECT_EQ(c.ReadRawUntil("Subscriber: "), "\r\nSubscriber: ");
    c.Send(kLoginFrame);
    std::optional<Frame> f = c.ReadFrame();
    EXPECT_TRUE(f.has_value());
    return f.value_or(Frame{});
  }

  // The seed's market delay text: market 100 15 minutes, market 1 30, markets 2 and 3 none.
  static constexpr char kSeedDelay[] =
      "100015"
      "001030"
      "002000"
      "003000";

  std::string ExpectedWelcome(const std::string& delay = kSeedDelay) const {
    char port[4];
    std::snprintf(port, sizeof port, "%3u", server_.port() % 1000);
    // host(8) tag(4) port(3) caps(8) extra(16) handler(8) version(12) loading(3)
    // six numbers of 4, then the market delay text.
    return "\x79"s + "QSDEV01 " + "0001" + port + "11000000" + std::string(16, ' ') + "DEVQS   " + "QS-1.0      " +
           "  1" + "   0" + "4096" + "   0" + "   0" + "   0" + "   0" + delay;
  }

  std::string home_;
  ServerProcess server_;
};

TEST_F(QuoteServerTest, PromptThenLoginGetsTheWelcomeAloneInFrameZero) {
  StartServer();
  Client c;
  const Frame welcome = Login(c);
  EXPECT_EQ(welcome.seq, 0);
  EXPECT_EQ(welcome.body, ExpectedWelcome());
  // The welcome is read raw by the client: nothing may follow it unasked.
  EXPECT_FALSE(c.ReadFrame(300ms).has_value());
  EXPECT_TRUE(c.pending().empty());

  // The next reply carries sequence 1.
  c.Send(kKeepAliveFrame);
  std::optional<Frame> f = c.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->seq, 1);
  EXPECT_EQ(f->body, "\x7b   0"s);  // HOK, request id 0
}

TEST_F(QuoteServerTest, FrameRightAfterThePromptSkipsTheProtocolChoice) {
  StartServer();
  Client c;
  c.Connect(server_.port());
  EXPECT_EQ(c.ReadRawUntil("SELECT: "), "\r\nSELECT: ");
  c.Send(kLoginFrame);
  std::optional<Frame> f = c.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->body, ExpectedWelcome());

  // Without the prompt the frames start at once.
  server_.Kill();
  StartServer({"--no-prompt"});
  Client d;
  d.Connect(server_.port());
  d.Send(kLoginFrame);
  f = d.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->body, ExpectedWelcome());
}

TEST_F(QuoteServerTest, TheWelcomeEndsWithTheMarketDelayText) {
  // The seed's text, then texts given on the command line in its place.
  const std::pair<std::vector<std::string>, std::string> cases[] = {
      {{}, "100015001030002000003000"},
      {{"--delay", "001015003030"}, "001015003030"},
      {{"--delay", "#001:015"}, "#001:015"},
      {{"--delay", ""}, ""},
  };
  for (const auto& [extra, delay] : cases) {
    StartServer(extra);
    Client c;
    const Frame welcome = Login(c);
    EXPECT_EQ(welcome.body, ExpectedWelcome(delay)) << delay;
    ASSERT_GE(welcome.body.size(), delay.size());
    EXPECT_EQ(welcome.body.substr(welcome.body.size() - delay.size()), delay);
    server_.Kill();
  }
  // A text the login reply cannot carry is refused before the server starts.
  for (const std::string& bad : {"001\t015"s, "001015\x80"s, std::string(601, '0')}) {
    const auto [status, err] = RunToExit({"--port", "0", "--seed", QS_SEED, "--delay", bad}, home_ + "/err.txt");
    EXPECT_EQ(status, 2) << bad;
    EXPECT_NE(err.find("bad value for --delay"), std::string::npos) << err;
  }
}

TEST_F(QuoteServerTest, WrongLoginTextIsRefusedAndNoLoginTextIsLogged) {
  StartServer({"--password-env", "QS_TEST_LOGIN", "--verbose"}, {"QS_TEST_LOGIN=s3cret-7781"});
  {
    Client c;
    c.Connect(server_.port());
    c.ReadRawUntil("SELECT: ");
    c.Send(MakeFrame(0, "\x01guess-4455"));
    EXPECT_NE(c.ReadRawUntil("invalid password").find("Login failed"), std::string::npos);
    EXPECT_TRUE(c.ClosedWithin(2s));
  }
  {
    Client c;
    c.Connect(server_.port());
    c.ReadRawUntil("SELECT: ");
    c.Send(MakeFrame(0, "\x01s3cret-7781"));
    std::optional<Frame> f = c.ReadFrame();
    ASSERT_TRUE(f);
    EXPECT_EQ(f->body, ExpectedWelcome());
  }
  EXPECT_EQ(server_.Terminate(), 0);
  const std::string log = server_.StderrText();
  EXPECT_NE(log.find("login refused"), std::string::npos) << log;
  EXPECT_NE(log.find("login accepted"), std::string::npos) << log;
  EXPECT_EQ(log.find("guess-4455"), std::string::npos) << log;
  EXPECT_EQ(log.find("s3cret-7781"), std::string::npos) << log;
}

TEST_F(QuoteServerTest, RecordsBeforeLoginAreDropped) {
  StartServer({"--no-prompt"});
  Client c;
  c.Connect(server_.port());
  c.Send(MakeFrame(0, "\x0a   700005     "));
  EXPECT_FALSE(c.ReadFrame(300ms).has_value());
  c.Send(MakeFrame(1,
                   "\x01"
                   "12345678"));
  std::optional<Frame> f = c.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->body, ExpectedWelcome());
}

TEST_F(QuoteServerTest, SymbolRequestsAreAnsweredFromTheSeed) {
  StartServer();
  Client c;
  Login(c);
  c.Send(kSymbolFrame);
  std::vector<Record> got = c.ReadUntil([](const Record& r) { return r.cls == 128; });
  ASSERT_EQ(got.size(), 3u);

  // DQRF: id(4) code(10) alt(10) item(10) English name(20) Big5 name(20)
  // layout + blank, market id(3), market(10), type, flag, aliases '*' description.
  EXPECT_EQ(got[0].cls, 110);
  EXPECT_EQ(got[0].text, "   7"s + "00005     " + "0005.HK   " + "      1001" + "HSBC HOLDINGS       " +
                             "\xB6\xD7\xC2\xD7\xB1\xB1\xAA\xD1" + std::string(12, ' ') +
                             "0123456EO9ABCD<>!@abcdefghijklmnop " + "  1" + "HKSE      " + "S" + "N" +
                             "HSBC,0005*HSBC Holdings plc");

  // Refusal of a code of the login's denied markets: HKK kind 'S' (not
  // allowed), the code blank-padded to ten between brackets.
  EXPECT_EQ(got[1].cls, 122);
  EXPECT_EQ(got[1].text, "   8SSymbol not found (T1101     )");

  // DQRs: the long form, codes 20 wide; the option's layout gives start positions.
  EXPECT_EQ(got[2].cls, 128);
  EXPECT_EQ(got[2].text, "   9"s + "HSI.17600.L5        " + "HSI17600L5          " + "      4001" +
                             "HSI 17600 CALL DEC  " + "\xAB\xED\xAB\xFC\xBB\x7B\xC1\xCA" + std::string(12, ' ') +
                             "00S00010120230340450560670I80 " + "  3" + "HKFE      " + "O" + " " + "*");

  // Codes match without regard to case; Big5 bytes such as 0x54 pass untouched.
  c.Send(MakeFrame(2, Batch({"\x0a   1h1        ", "\x0a   200700     "})));
  got = c.ReadUntil([](const Record& r) { return r.text.rfind("   2", 0) == 0; });
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[0].text.substr(0, 14), "   1H1        ");
  EXPECT_EQ(got[1].text.substr(54, 8), "\xC4\xCB\xB0\x54\xB1\xB1\xAA\xD1");

  // A code the server does not hold is refused as unknown (kind 'N'), the
  // code trimmed; the denied list matches without regard to case.
  c.Send(MakeFrame(3, Batch({"\x0a   3NOSUCH    ", "\x0a   4s.d05     ", "\x22   5NO.SUCH.LONG.CODE   "})));
  got = c.ReadUntil([](const Record& r) { return r.text.rfind("   5", 0) == 0; });
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].cls, 122);
  EXPECT_EQ(got[0].text, "   3NSymbol not found (NOSUCH)");
  EXPECT_EQ(got[1].text, "   4SSymbol not found (s.d05     )");
  EXPECT_EQ(got[2].text, "   5NSymbol not found (NO.SUCH.LONG.CODE)");
}

TEST_F(QuoteServerTest, ItemRequestsAreAnsweredWithFullValues) {
  StartServer();
  Client c;
  Login(c);
  // RARi "%4hu%6d%-10.10s%s": feed characters 0 3 6 9 of 00005 into slots 0..3;
  // a run of one whole record, item 4001, into slot 10; item 777 is unknown;
  // RARx numbered fields 271, 256 (bid odd lots) and 309 (closing auction)
  // into slots 20-22; then HPG to mark the end.
  c.Send(MakeFrame(
      1, Batch({"\x02   0     000005     0369", "\x02   0    10#000004001 000001", "\x02   0    11#000000777 000001",
                "\x03   0    2000005     271", "\x03   0    2100005     256", "\x03   0    2200005     309", "\x18"})));
  std::vector<Record> got = c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  ASSERT_EQ(got.size(), 9u);
  for (std::size_t i = 0; i < 8; ++i) EXPECT_EQ(got[i].cls, 101) << i;
  EXPECT_EQ(got[0].text, "L00000062.00");
  EXPECT_EQ(got[1].text, "L00000162.50");
  EXPECT_EQ(got[2].text, "L00000212,345,600");
  EXPECT_EQ(got[3].text, "L00000362.45/62.55");
  // The option's whole record: each feed field ten characters wide in layout order S0123456I.
  EXPECT_EQ(got[4].text, "L000010"s + "17600     " + "342       " + "349       " + "351       " + "350       " +
                             "350       " + "345       " + "1,520     " + "8,800     ");
  EXPECT_EQ(got[5].text, "L0000200.85");
  EXPECT_EQ(got[6].text, "L00002162.45 3 120,62.40 1 80");
  EXPECT_EQ(got[7].text, "L000022N");
  EXPECT_EQ(got[8].text, "   0");

  // A feed character the symbol does not carry, and an unknown symbol, get no value.
  c.Send(MakeFrame(2, Batch({"\x02   0    3000005     Q", "\x02   0    31NOSUCH    3", "\x18"})));
  got = c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  ASSERT_EQ(got.size(), 1u);
}

TEST_F(QuoteServerTest, MovingPricesSendLiveUpdatesUntilReleased) {
  StartServer({"--tick-ms", "20"});
  Client c;
  Login(c);
  // Slot 0: last trade of 00005; slot 1: last of HSI; slot 2: previous close of 00005.
  c.Send(MakeFrame(1, Batch({"\x02   0     000005     3", "\x02   0     1HSI       3", "\x02   0     200005     0"})));
  std::vector<Record> got = c.ReadFor(1500ms);
  std::vector<std::string> last0, last1;
  for (const Record& r : got) {
    ASSERT_EQ(r.cls, 101);
    const char kind = r.text[0];
    const std::string slot = r.text.substr(1, 6);
    const std::string value = r.text.substr(7);
    ASSERT_TRUE(kind == 'L' || kind == 'U' || kind == 'R') << r.text;
    ASSERT_TRUE(slot == "000000" || slot == "000001" || slot == "000002") << r.text;
    if (slot == "000002") {
      EXPECT_EQ(value, "62.00");  // the previous close never moves
      EXPECT_NE(kind, 'U');
    }
    if (kind == 'U' && slot == "000000") last0.push_back(value);
    if (kind == 'U' && slot == "000001") last1.push_back(value);
  }
  EXPECT_FALSE(last0.empty());
  EXPECT_FALSE(last1.empty());
  for (std::size_t i = 1; i < last1.size(); ++i) EXPECT_NE(last1[i], last1[i - 1]) << "an update repeats its value";

  // RDRi "%4hu%6d%hu": release slot 0, count 1; HPG marks when it was handled.
  c.Send(MakeFrame(2, Batch({"\x05   0     01", "\x18"})));
  c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  got = c.ReadFor(1000ms);
  bool slot1_moved = false;
  for (const Record& r : got) {
    EXPECT_NE(r.text.substr(1, 6), "000000") << "released slot still served: " << r.text;
    slot1_moved |= r.text.rfind("U000001", 0) == 0;
  }
  EXPECT_TRUE(slot1_moved);
}

TEST_F(QuoteServerTest, TradesAppendedToTheTradesFileGoOutAsUpdates) {
  const std::string trades = home_ + "/trades.txt";
  { std::ofstream(trades) << ""; }
  StartServer({"--tick-ms", "0", "--trades", trades});
  Client c;
  Login(c);
  // Slot 0: last trade of 00005 (two decimals); slot 1: its high.
  c.Send(MakeFrame(1, Batch({"\x02   0     000005     3", "\x02   0     100005     4", "\x18"})));
  c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  {
    std::ofstream out(trades, std::ios::app);
    // Unknown code, too many decimals, no price and a half-written line
    // are not taken; 70.5 and 61 are.
    out << "NOSUCH 1.00\n00005 70.123\n00005\n00005 70.5\n00005 61\n00005 6";
  }
  std::vector<Record> got = c.ReadFor(700ms);
  std::vector<std::string> updates;
  for (const Record& r : got)
    if (r.cls == 101 && r.text[0] == 'U') updates.push_back(r.text);
  EXPECT_EQ(updates, (std::vector<std::string>{"U00000070.50", "U00000170.50", "U00000061.00"}));
  // The end of the half-written line completes it.
  { std::ofstream(trades, std::ios::app) << "3.25\n"; }
  got = c.ReadFor(700ms);
  updates.clear();
  for (const Record& r : got)
    if (r.cls == 101 && r.text[0] == 'U') updates.push_back(r.text);
  EXPECT_EQ(updates, std::vector<std::string>{"U00000063.25"});
}

TEST_F(QuoteServerTest, CorruptFramesAreIgnoredAndTheServerGoesOn) {
  StartServer();
  Client c;
  Login(c);

  // The keep-alive frame with its checksum one off.
  std::string bad = kKeepAliveFrame;
  bad[bad.size() - 2] = static_cast<char>(bad[bad.size() - 2] + 1);
  c.Send(bad);
  // An empty body (length 7) does not inflate.
  c.Send(FromHex("01070002000a04"));
  EXPECT_FALSE(c.ReadFrame(400ms).has_value());

  // Garbage, a head with an impossible length, then a good frame sent a byte at a time.
  c.Send("noise\x01\xff\xff"s);
  const std::string good = MakeFrame(3, "\x18");
  for (char ch : good) {
    c.Send(std::string(1, ch));
    std::this_thread::sleep_for(2ms);
  }
  std::optional<Frame> f = c.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->body, "\x7b   0"s);

  // A frame without its end byte. Its body holds the bytes 01 01 01, which read
  // as the head of a 257-byte frame: the reader waits for that many bytes, finds
  // no end byte there either, and resynchronises on the next start byte.
  std::string no_end = MakeFrame(4, "\x18");
  no_end.back() = '\x05';
  c.Send(no_end);
  c.Send(std::string(300, '\0'));
  c.Send(MakeFrame(5, "\x18"));
  f = c.ReadFrame();
  ASSERT_TRUE(f);
  EXPECT_EQ(f->body, "\x7b   0"s);
  EXPECT_FALSE(c.ReadFrame(200ms).has_value()) << "a dropped frame was answered";
  EXPECT_TRUE(server_.running());

  // Another client is still served.
  Client d;
  EXPECT_EQ(Login(d).body, ExpectedWelcome());
  const std::string log = server_.StderrText();
  EXPECT_NE(log.find("checksum error"), std::string::npos) << log;
}

TEST_F(QuoteServerTest, UnknownClassGetsAnErrorRecordAndItsNeighboursAreServed) {
  StartServer();
  Client c;
  Login(c);
  c.Send(MakeFrame(1, Batch({"\x18",
                             "\x6a"
                             "abc",
                             "\x19"})));
  std::vector<Record> got = c.ReadUntil([](const Record& r) { return IsClass(r, 100); });
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].cls, 123);
  EXPECT_EQ(got[1].cls, 122);
  EXPECT_EQ(got[1].text, "   0CUnknown message class (106)");
  // GSA is answered with the server time in UTC (the exchange clock, 09:30:05
  // on 14 March 2025, less 8 hours): day, month, year, hour, minute, second.
  EXPECT_EQ(got[2].cls, 100);
  ASSERT_EQ(got[2].text.size(), 14u);
  EXPECT_EQ(got[2].text.substr(0, 12), "140320250130");
  const int second = std::stoi(got[2].text.substr(12));
  EXPECT_GE(second, 5);
  EXPECT_LE(second, 8);
}

// A quote value edit (IUPU, class 20) gets no answer and is kept in the
// requests log byte for byte: request id, the 10-character key, the field
// character and the new text. HPG after it shows the server went on.
TEST_F(QuoteServerTest, ValueEditsAreLoggedUnanswered) {
  const std::string log_path = home_ + "/requests.log";
  StartServer({"--requests-log", log_path});
  Client c;
  Login(c);
  c.Send(MakeFrame(1, Batch({"\x14   000005     162.75", "\x18"})));
  std::vector<Record> got = c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(ReadFileText(log_path), "20    000005     162.75\n");
}

// The server time message carries UTC: the exchange clock less 8 hours,
// back across midnight and a month end, and the computer's own UTC time when
// no clock is given.
TEST_F(QuoteServerTest, ServerTimeIsUtc) {
  auto serverTime = [this](const std::string& clock) {
    StartServer({"--clock", clock});
    Client c;
    Login(c);
    c.Send(MakeFrame(1, Batch({"\x19"})));
    const std::vector<Record> got = c.ReadUntil([](const Record& r) { return IsClass(r, 100); });
    server_.Kill();
    return got.empty() ? std::string() : got.back().text;
  };
  EXPECT_EQ(serverTime("2025-03-01T05:00:00").substr(0, 12), "280220252100");

  const std::time_t before = std::time(nullptr);
  const std::string text = serverTime("system");
  const std::time_t after = std::time(nullptr);
  ASSERT_EQ(text.size(), 14u);
  std::tm tm{};
  tm.tm_mday = std::stoi(text.substr(0, 2));
  tm.tm_mon = std::stoi(text.substr(2, 2)) - 1;
  tm.tm_year = std::stoi(text.substr(4, 4)) - 1900;
  tm.tm_hour = std::stoi(text.substr(8, 2));
  tm.tm_min = std::stoi(text.substr(10, 2));
  tm.tm_sec = std::stoi(text.substr(12, 2));
  const std::time_t sent = ::timegm(&tm);
  EXPECT_GE(sent, before - 1) << text;
  EXPECT_LE(sent, after + 1) << text;
}

// Without a signal file of its own the folder serves the sample, scrambled
// with 0x5A: "D:2025/03/14", two "B:" lines and one "S:" line.
TEST_F(QuoteServerTest, TheSignalSampleIsServedScrambled) {
  const std::string folder = home_ + "/signals";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  StartServer({"--files", folder});
  Client c;
  Login(c);
  c.Send(MakeFrame(1, "\x11   5         0hkse_signal.dat"));
  std::string received;
  for (const Record& r : c.ReadUntil([](const Record& r) { return IsClass(r, 119); }))
    if (r.cls == 118) received += r.text.substr(6);
  for (char& ch : received) ch = static_cast<char>(static_cast<unsigned char>(ch) ^ 0x5A);
  EXPECT_EQ(received, "D:2025/03/14\r\nB:5 HSBC HOLDINGS\r\nB:3988 BANK OF CHINA\r\nS:700 TENCENT\r\n");
}

TEST_F(QuoteServerTest, ReferenceFilesAreOfferedAndSentFromTheFolder) {
  const std::string folder = home_ + "/files";
  std::filesystem::create_directory(folder);
  std::string content;
  for (int i = 0; i < 2500; ++i) content.push_back(static_cast<char>(i % 251));  // NUL bytes included
  {
    std::ofstream out(folder + "/timetable.conf", std::ios::binary);
    out << content;
  }
  utimbuf times{1700000000, 1700000000};
  ASSERT_EQ(::utime((folder + "/timetable.conf").c_str(), &times), 0);
  {
    std::ofstream secret(home_ + "/outside.txt");
    secret << "not to be served";
  }

  StartServer({"--files", folder});
  Client c;
  Login(c);
  // RFV "%4hu%s": a file the folder holds (in place of the server's own
  // timetable), and one that neither the folder nor the server has.
  c.Send(MakeFrame(1, Batch({"\x10   0timetable.conf", "\x10  12nothing.txt"})));
  std::vector<Record> got = c.ReadUntil([](const Record& r) { return r.text.find("nothing") != std::string::npos; });
  ASSERT_EQ(got.size(), 2u);
  // DFV: id(4), time stamp(10), size(10), name.
  EXPECT_EQ(got[0].cls, 116);
  EXPECT_EQ(got[0].text, "   01700000000      2500timetable.conf");
  EXPECT_EQ(got[1].text, "  12         0         0nothing.txt");

  // RDL "%4hu%10u%s": the whole file.
  c.Send(MakeFrame(2, "\x11   5         0timetable.conf"));
  got = c.ReadUntil([](const Record& r) { return IsClass(r, 119); });
  ASSERT_GE(got.size(), 3u);
  // BOD: requester id(4), transfer id(2), size(10), time stamp(10), name.
  EXPECT_EQ(got.front().cls, 117);
  EXPECT_EQ(got.front().text, "   501      25001700000000timetable.conf");
  std::string received;
  char expect_counter = '1';
  for (std::size_t i = 1; i + 1 < got.size(); ++i) {
    ASSERT_EQ(got[i].cls, 118);
    // DDT: transfer id(2), counter, length(3), data.
    EXPECT_EQ(got[i].text.substr(0, 2), "01");
    EXPECT_EQ(got[i].text[2], expect_counter);
    expect_counter = expect_counter == '9' ? '0' : static_cast<char>(expect_counter + 1);
    const std::size_t n = std::stoul(got[i].text.substr(3, 3));
    ASSERT_EQ(got[i].text.size(), 6 + n);
    received += got[i].text.substr(6);
  }
  EXPECT_EQ(got.back().text, "01");  // EOD
  EXPECT_EQ(received, content);

  // Resuming at byte 2000 sends the last 500 bytes.
  c.Send(MakeFrame(3, "\x11   0      2000timetable.conf"));
  got = c.ReadUntil([](const Record& r) { return IsClass(r, 119); });
  received.clear();
  for (const Record& r : got)
    if (r.cls == 118) received += r.text.substr(6);
  EXPECT_EQ(received, content.substr(2000));

  // Names that leave the folder are refused.
  c.Send(MakeFrame(4, Batch({"\x11   0         0../outside.txt", "\x11   0         0/etc/passwd", "\x18"})));
  got = c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].text, "   0FFile not available: ../outside.txt");
  EXPECT_EQ(got[1].text, "   0FFile not available: /etc/passwd");
}

// Bytes as hexadecimal pairs, for messages that show where two differ.
std::string HexOf(std::string_view bytes) {
  std::string out;
  char two[3];
  for (unsigned char b : bytes) {
    std::snprintf(two, sizeof two, "%02X", b);
    out += two;
  }
  return out;
}

// The whole of a served file, downloaded as a client does (RDL from byte 0);
// empty when it is refused.
std::string Download(Client& c, const std::string& name) {
  c.Send(MakeFrame(9, "\x11   0         0" + name));
  std::string received;
  for (const Record& r : c.ReadUntil([](const Record& r) { return IsClass(r, 119) || IsClass(r, 122); }))
    if (r.cls == 118) received += r.text.substr(6);
  return received;
}

// Without a folder the server serves the reference files of a login, made
// from the seed and its calendar: offered with the exchange day's start as
// their time stamp, each in the layout its reader takes.
TEST_F(QuoteServerTest, TheReferenceFilesOfALoginComeFromTheSeed) {
  StartServer({"--clock", "2025-03-14T10:30:00"});
  Client c;
  Login(c);
  const char* names[] = {"broker_c.txt",      "broker_e.txt",   "lssymbols.shse.new", "lssymbols.szse.new",
                         "newsgroupname.txt", "timetable.conf", "lssymbols.menu",     "MonitorDBItem.cfg",
                         "AH.conf",           "Holidays.list",  "lssymbols.hkse",     "lssymbols.hkfe"};
  for (const char* name : names) {
    c.Send(MakeFrame(1, "\x10   0"s + name));
    const std::vector<Record> got = c.ReadUntil([&](const Record& r) { return IsClass(r, 116); });
    ASSERT_FALSE(got.empty()) << name;
    // 2025-03-14 00:00 exchange time is 2025-03-13 16:00 UTC.
    EXPECT_EQ(got.back().text.substr(4, 10), "1741881600") << name;
    EXPECT_GT(std::stoul(got.back().text.substr(14, 10)), 0u) << name;
  }

  // The Hong Kong list: the seed's stocks with their Big5 names under the
  // menu's stock sector, the warrants under the warrant sector.
  const std::string hkse = Download(c, "lssymbols.hkse");
  EXPECT_NE(hkse.find("[MAIN]\r\n00005=HSBC HOLDINGS,\xB6\xD7\xC2\xD7\xB1\xB1\xAA\xD1\r\n"), std::string::npos) << hkse;
  EXPECT_NE(hkse.find("00001=CKH HOLDINGS\r\n"), std::string::npos) << "no Chinese name: the English one alone";
  EXPECT_NE(hkse.find("[Warrant]\r\n21001=HSBC CALL WT,,HKEXW.FPG\r\n"), std::string::npos) << hkse;
  // The warrant groups of a warrant page's filters, calls and puts apart.
  EXPECT_NE(hkse.find("[Derivative Warrants-Call]\r\n21001=HSBC CALL WT,,HKEXW.FPG\r\n["), std::string::npos) << hkse;
  EXPECT_NE(hkse.find("[Derivative Warrants-Put]\r\n21002=HSBC PUT WT,,HKEXW.FPG\r\n"), std::string::npos) << hkse;
  EXPECT_EQ(hkse.find("HSIZ5"), std::string::npos) << "futures are in the futures list";
  const std::string menu = Download(c, "lssymbols.menu");
  EXPECT_NE(menu.find("[main]\r\nHKSE=Hong Kong Stocks,"), std::string::npos) << menu;
  EXPECT_NE(menu.find("Warrant=Warrants,\xBB\x7B\xAA\xD1\xC3\xD2,HKEXW.FPG\r\n"), std::string::npos) << menu;
  const std::string hkfe = Download(c, "lssymbols.hkfe");
  EXPECT_NE(hkfe.find("HSIZ5=HSI FUTURES DEC,"), std::string::npos);
  EXPECT_NE(hkfe.find("HSIOH5=HSI OPTIONS MAR,"), std::string::npos) << "this month's chain is listed: " << hkfe;

  // Sessions as the history keeps them; the year's weekday holidays (in
  // 2025 all six fall on weekdays).
  const std::string timetable = Download(c, "timetable.conf");
  EXPECT_NE(timetable.find("[Sessions]\r\n1=0930-1200,1300-1600\r\n"), std::string::npos) << timetable;
  EXPECT_NE(timetable.find("\r\n1=0101,0501,0701,1001,1225,1226\r\n"), std::string::npos) << timetable;
  EXPECT_NE(timetable.find("\r\n\r\n[Weekend]\r\nSat=1,"), std::string::npos) << timetable;
  const std::string holidays = Download(c, "Holidays.list");
  EXPECT_NE(holidays.find("[HK]\r\n2025\r\n2025-01-01=\xA4\xB8\xA5\xB9,New Year's Day\r\n"), std::string::npos)
      << holidays;
  EXPECT_NE(holidays.find("\r\n2026\r\n2026-01-01="), std::string::npos) << "and the next year's";

  // The A/H pairs are the seed's A shares and the H shares of their names.
  EXPECT_EQ(Download(c, "AH.conf"),
            "[General]\r\nRMB=108.50\r\nNumber=2\r\n[Mapping]\r\nMAP0=600028,00386\r\nMAP1=601857,00857\r\n"
            "[APClose]\r\n0=5.75\r\n1=8.32\r\n[HPClose]\r\n0=4.45\r\n1=6.15\r\n");
  EXPECT_NE(Download(c, "broker_e.txt").find("1010/3 Yangtze Securities Limited\r\n"), std::string::npos);
  EXPECT_NE(Download(c, "newsgroupname.txt").find("[English]\r\n1=Market News\r\n"), std::string::npos);
  EXPECT_NE(Download(c, "MonitorDBItem.cfg").find("\r\n289\t\xB0\xD1"), std::string::npos);
}

// The full pages are text pages of the network's layout: the header line
// (screen mode 8, black, 26 rows of 100 columns), the market and
// description record 88, the record 99 with the revision at column 3 and
// the title at column 12, then the gadget records; the page list names each
// page with that revision.
TEST_F(QuoteServerTest, TheFullPagesAreTextPagesListedWithTheirRevision) {
  StartServer({"--clock", "2025-03-14T10:30:00"});
  Client c;
  Login(c);
  EXPECT_EQ(Download(c, "UpdatePagelist.txt"),
            "overview.fpg 1\r\nwarrants.fpg 1\r\nmetals.fpg 1\r\nhkquote.fpg 1\r\nWarrant.tab 1\r\n");
  const std::string overview = Download(c, "corvanti32\\overview.fpg");
  EXPECT_EQ(overview.substr(0, overview.find("HONG KONG")),
            "!@#$&*FullPage 8 0 0 0 0 0 0 0 0 0 26 100\r\n"
            "88 HKSE Hong Kong Market\r\n"
            "99 1        Overview\r\n"
            "2 1 2 25 14 0 ");
  // Row 4 is the first stock: its code as text, a hidden entry R1 on it, and
  // the items of its columns (name on the left, numbers on the right).
  EXPECT_NE(overview.find("\r\n2 4 2 7 14 0 00005  \r\n0 4 2 7 14 0 1 1 R1 * 00005 _ 0 0 0 0\r\n"
                          "1 4 9 16 15 0 0 0 142 14 0 R1 0 0 0 0\r\n1 4 26 9 10 0 3 0 133 14 0 R1 0 0 0 0\r\n"),
            std::string::npos)
      << overview;
  // The two-layout page: both header lines, the Chinese records, Chinese
  // rows from 1000 on.
  const std::string warrants = Download(c, "corvanti32\\warrants.fpg");
  EXPECT_EQ(
      warrants.rfind("!@#$^*FullPage 8 0 0 0 0 0 0 0 0 0 20 100\r\n!@#$^*FullPage 8 0 0 0 0 0 0 0 0 0 20 100\r\n", 0),
      0u)
      << warrants;
  EXPECT_NE(warrants.find("\r\n1099 1        \xBB\x7B\xAA\xD1\xC3\xD2\r\n"), std::string::npos);
  EXPECT_NE(warrants.find("\r\n0 1003 2 7 14 0 1 1 R1 * 21001 _ 0 0 0 0\r\n"), std::string::npos);
  EXPECT_EQ(Download(c, "corvanti32\\..\\seed.txt"), "");
}

// The object page, byte by byte as the page layout gives it: page kind
// 12040, body version 9, the header lines, the base view block (version 3
// and its three tagged parts), the page's colours, sizes, zoom and broker
// flags, then the English list: its count and the first object, a static
// caption behind the new-class tag of its class.
TEST_F(QuoteServerTest, TheObjectPageIsWrittenInTheObjectPageLayout) {
  StartServer({"--clock", "2025-03-14T10:30:00"});
  Client c;
  Login(c);
  EXPECT_NE(Download(c, "UpdatePagelist.txt").find("hkquote.fpg 1\r\n"), std::string::npos);
  const std::string page = Download(c, "corvanti32\\hkquote.fpg");
  const std::string expected = testsupport::Hex(
      "082F 09000000"
      "21402324252A46756C6C706167650A"       // !@#$%*Fullpage
      "53746F636B2051756F74650A 484B53450A"  // Stock Quote, HKSE
      "486F6E67204B6F6E67204D61726B65740A"   // Hong Kong Market
      "AAD1B2BCB3F8BBF90A 484B53450A ADBBB4E4A5ABB3F50A"
      "0300 D7086E876505 9E47 AD7E4C85A7A30654 00 0000"  // view block: version, tag A, no text, mode 0
      "138DD7883F2BC74094E6C46FB38EE766 000000000000F0BF 000000000000F0BF"
      "CFA702216C50F946AF8D2F58D9297209 00000000"
      "00000000 00000000 00"  // backgrounds, no stored name
      "00000000 00000000 F8030000 5A020000 F8030000 5A020000"
      "64000000 00000000 01000000 01000000 01000000 0100 0000"
      "1800"                                             // 24 English objects
      "FFFF 0000 1000 434761646765745374617469634F626A"  // CGadgetStaticObj
      "08000000 08000000 78000000 20000000 0000"
      "00008000 C0C0C000 FFFFFF00"
      "F0FFFFFF 00000000 00000000 00000000 90010000 00000001 04000222"
      "417269616C000000000000000000000000000000000000000000000000000000"
      "00 04436F6465 00 01000000"
      "0C6C65D8F5494E43B4410F16F12D5E3D 00000000"
      "FFFF 0000 1000 434761646765745379 6D626F6C4F626A");  // then the entry's class
  ASSERT_GE(page.size(), expected.size());
  auto hex = [](std::string_view bytes) {
    std::string out;
    char two[3];
    for (unsigned char b : bytes) {
      std::snprintf(two, sizeof two, "%02X", b);
      out += two;
    }
    return out;
  };
  EXPECT_EQ(hex(page.substr(0, expected.size())), hex(expected));
}

// The warrant layout's tab file, listed and served with the pages: its
// splitter tree (a 1x1 root, a 2x1 splitter, a 1x2 splitter whose first
// pane is the full page), the full page's block (body version, marker, then
// the page named "Warrant.tab" whose entry starts on the seed's share with
// warrants), the chart's record head and the monitor's: its base view block,
// page kind 1664, version 2 and its columns behind their tag.
TEST_F(QuoteServerTest, TheWarrantTabIsServedWithThePages) {
  StartServer({"--clock", "2025-03-14T10:30:00"});
  Client c;
  Login(c);
  EXPECT_NE(Download(c, "UpdatePagelist.txt").find("\r\nWarrant.tab 1\r\n"), std::string::npos);
  const std::string tab = Download(c, "corvanti32\\Warrant.tab");
  const std::string head = testsupport::Hex(
      "0B 43 53 70 6C 69 74 45 78 57 6E 64  01000000 01000000"        // "CSplitExWnd" 1x1
      "0B 43 53 70 6C 69 74 45 78 57 6E 64  02000000 01000000"        // 2x1
      "0B 43 53 70 6C 69 74 45 78 57 6E 64  01000000 02000000"        // 1x2
      "15 43436F7276616E746956696577 46756C6C70616765"                // "CCorvantiViewFullpage"
      "09000000 21402324252A46756C6C706167650A 57617272616E74730A");  // body 9, marker, "Warrants"
  ASSERT_GE(tab.size(), head.size());
  EXPECT_EQ(HexOf(tab.substr(0, head.size())), HexOf(head));
  // The page keeps its name; its entry is the share with warrants.
  EXPECT_NE(tab.find(std::string("\x0BWarrant.tab", 12)), std::string::npos);
  EXPECT_NE(tab.find(testsupport::Hex("01000000 00000000 00000000 00000000 00000000 012A 0448333838")),
            std::string::npos)
      << "the entry: auto run, mask *, action symbol H388";
  const std::size_t chart = tab.find(
      "\x12"
      "CCorvantiViewChart");
  ASSERT_NE(chart, std::string::npos);
  EXPECT_EQ(HexOf(tab.substr(chart + 19, 9)),
            "7806000008000000"
            "00");  // kind 1656, version 8, no caption
  const std::size_t monitor = tab.find(
      "\x14"
      "CCorvantiViewMonitor");
  ASSERT_NE(monitor, std::string::npos);
  const std::string monitorHead = testsupport::Hex(
      "0300 D7086E876505 9E47 AD7E4C85A7A30654 00 0100"  // view block: version 3, tag, no text, mode 1
      "138DD7883F2BC74094E6C46FB38EE766 000000000000F0BF 000000000000F0BF"
      "CFA702216C50F946AF8D2F58D9297209 00000000"
      "80060000 02000000 FFFFFF00 00000000"  // kind 1664, version 2, colour, flag
      "C721977BEF16BB4E8BD031E2B2EFCF50 08000000 8E00 8500 8B00 8100 8200 9000 9100 9300");  // 8 columns
  EXPECT_EQ(HexOf(tab.substr(monitor + 21, monitorHead.size())), HexOf(monitorHead));
  // The tree ends with the monitor's pane size and the root's.
  EXPECT_EQ(HexOf(tab.substr(tab.size() - 16)), HexOf(testsupport::Hex("04010000FC030000 80020000FC030000")));
}

TEST_F(QuoteServerTest, StopsOnSigtermAndAtTheTimeLimit) {
  StartServer();
  Client c;
  Login(c);
  EXPECT_EQ(server_.Terminate(), 0);
  EXPECT_TRUE(c.ClosedWithin(2s));

  server_.Kill();
  StartServer({"--max-seconds", "1"});  // the later value wins over the default 60
  const auto start = Clock::now();
  EXPECT_EQ(server_.WaitExit(5s), 0);
  EXPECT_LT(Clock::now() - start, 4s);
}

// SIGUSR1 is a lost line: every client's connection closes, the server
// stays and takes the next login.
TEST_F(QuoteServerTest, DropsEveryLineOnSigusr1AndTakesTheNextLogin) {
  StartServer();
  Client first, second;
  Login(first);
  Login(second);
  server_.Signal(SIGUSR1);
  EXPECT_TRUE(first.ClosedWithin(2s));
  EXPECT_TRUE(second.ClosedWithin(2s));
  EXPECT_TRUE(server_.running());
  Client again;
  EXPECT_EQ(Login(again).seq, 0);
  EXPECT_NE(ReadFileText(home_ + "/server.log").find("dropping every line on signal"), std::string::npos);
}

// ---- history and tick requests ----

// RQRH "%4hu%s": class 9, the request id in four characters, the "DR" text.
std::string HistoryRequest(std::string_view text) { return "\x09"s + "   7" + std::string(text); }

// The class-109 replies of one request, up to its end: "DT" without '+', a
// "DS" without '+' (failure) or "??". Each text without its four-character id.
std::vector<std::string> ReadHistoryReply(Client& c) {
  std::vector<std::string> texts;
  auto ended = [](const std::string& t) {
    return t.size() >= 5 &&
           (t.substr(0, 2) == "??" || ((t.substr(0, 2) == "DT" || t.substr(0, 2) == "DS") && t[4] != '+'));
  };
  const std::vector<Record> got =
      c.ReadUntil([&](const Record& r) { return r.cls == 109 && r.text.size() >= 4 && ended(r.text.substr(4)); }, 5s);
  for (const Record& r : got) {
    EXPECT_EQ(r.cls, 109);
    EXPECT_EQ(r.text.substr(0, 4), "   7") << "the request's id comes back";
    texts.push_back(r.text.substr(4));
  }
  return texts;
}

// The records of the "DT" replies: each "R" + key + tokens; a blank before
// the next "R" separates them.
std::vector<std::string> DataRecords(const std::vector<std::string>& texts) {
  std::vector<std::string> out;
  for (const std::string& t : texts) {
    if (t.substr(0, 2) != "DT" || t[4] != '+') continue;
    EXPECT_EQ(t[5], ' ');
    std::string body = t.substr(6);
    std::size_t start = 0;
    while (start < body.size()) {
      std::size_t next = body.find(" R", start);
      out.push_back(body.substr(start, next == std::string::npos ? std::string::npos : next - start));
      if (next == std::string::npos) break;
      start = next + 1;
    }
  }
  return out;
}

std::string KeyOf(const std::string& record) { return record.substr(1, record.find(' ') - 1); }

// Token letter -> value, from hexadecimal digits and one scale character.
std::map<char, double> Tokens(const std::string& record) {
  std::map<char, double> out;
  std::istringstream in(record.substr(record.find(' ') + 1));
  std::string tok;
  while (in >> tok) {
    const std::string digits = tok.substr(1, tok.size() - 2);
    const char scale = tok.back();
    if (tok[0] == 'F') {
      out['F'] = scale;
      continue;
    }
    double v = static_cast<double>(std::stoull(digits, nullptr, 16));
    if (scale >= '0' && scale <= '9') v /= std::pow(10.0, scale - '0');
    if (scale == 'T') v *= 1000;
    if (scale == 'M') v *= 1000000;
    EXPECT_EQ(out.count(tok[0]), 0u) << record;
    out[tok[0]] = v;
  }
  return out;
}

// Minutes of the day of a minute-bar key: the hour byte less 2, the minute byte less 6.
int KeyMinutes(const std::string& key) {
  return (static_cast<unsigned char>(key[3]) - 'A' - 2) * 60 + (static_cast<unsigned char>(key[4]) - 'A' - 6);
}

TEST_F(QuoteServerTest, HistoryRequestsAreAnsweredWithBarsOfThePeriod) {
  StartServer();  // exchange clock 2025-03-14 (a Friday) 09:30:05
  Client c;
  Login(c);
  // Three daily bars of 00005 up to 2025-03-14 16:00 (sent as hour 18 'S',
  // minute 6 'G', seconds "00"): the 12th, 13th and 14th (opened at 09:30).
  c.Send(MakeFrame(1, HistoryRequest("DR!% 00005 D #3 nCNSG00 OHLCVTI")));
  std::vector<std::string> texts = ReadHistoryReply(c);
  ASSERT_EQ(texts.size(), 3u);
  EXPECT_EQ(texts[0], "DS!%+ 3");
  EXPECT_EQ(texts[2], "DT!%-");
  std::vector<std::string> records = DataRecords(texts);
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(KeyOf(records[0]), "nCLAA");
  EXPECT_EQ(KeyOf(records[1]), "nCMAA");
  EXPECT_EQ(KeyOf(records[2]), "nCNAA");
  for (const std::string& r : records) {
    // The field set's order; 00005 has no open interest.
    std::istringstream words(r);
    std::string key, o, h, l, cl, v, t;
    words >> key >> o >> h >> l >> cl >> v >> t;
    EXPECT_EQ(std::string() + o[0] + h[0] + l[0] + cl[0] + v[0] + t[0], "OHLCVT") << r;
    EXPECT_EQ(o.back(), '2') << "two decimals: " << r;
    const std::map<char, double> f = Tokens(r);
    EXPECT_EQ(f.count('I'), 0u) << r;
    EXPECT_GE(f.at('H'), std::max(f.at('O'), f.at('C'))) << r;
    EXPECT_LE(f.at('L'), std::min(f.at('O'), f.at('C'))) << r;
    EXPECT_GT(f.at('L'), 55.0) << r;  // near the seed's 62.50
    EXPECT_LT(f.at('H'), 70.0) << r;
    EXPECT_GT(f.at('V'), 0) << r;
    EXPECT_NEAR(f.at('T'), f.at('V') * f.at('C'), f.at('V') * 0.01 + 1) << r;
  }
  // The same request gets the same answer.
  c.Send(MakeFrame(2, HistoryRequest("DR!% 00005 D #3 nCNSG00 OHLCVTI")));
  EXPECT_EQ(ReadHistoryReply(c), texts);

  // A range of daily bars: "@" and the start key (2025-03-10 00:00 as hour 2
  // 'C', minute 6 'G'), open interest for the futures, the alternate code.
  c.Send(MakeFrame(3, HistoryRequest("DR!& HSI1225 D @nCJCG00 nCMSG00 OHLCVTI")));
  records = DataRecords(ReadHistoryReply(c));
  ASSERT_EQ(records.size(), 4u);
  EXPECT_EQ(KeyOf(records.front()), "nCJAA");
  EXPECT_EQ(KeyOf(records.back()), "nCMAA");
  EXPECT_GT(Tokens(records[0]).at('I'), 120000);
}

TEST_F(QuoteServerTest, ADelayedItemLineLetsTheHistoryReplyOvertakeTheSubscription) {
  StartServer({"--item-delay-ms", "400"});
  Client c;
  Login(c);
  // Slot 0: last trade of 00005; slot 1 taken, released and taken again by
  // its previous close; then a history request, all in one frame.
  c.Send(MakeFrame(1, Batch({"\x02   0     000005     3", "\x02   0     100005     4", "\x05   0     11",
                             "\x02   0     100005     0", HistoryRequest("DR!% 00005 D #3 nCNSG00 OHLCVTI")})));
  // The history reply comes first (it reads nothing but class 109).
  EXPECT_EQ(ReadHistoryReply(c).size(), 3u);
  const std::vector<Record> got = c.ReadUntil([](const Record& r) { return r.text == "L00000162.00"; });
  std::vector<std::string> values;
  for (const Record& r : got)
    if (r.cls == 101) values.push_back(r.text);
  // The held requests are served in their order: the release takes the
  // high away, and the subscription after it stands.
  ASSERT_EQ(values.size(), 3u);
  EXPECT_EQ(values[0], "L00000062.50");
  EXPECT_EQ(values[1].substr(0, 7), "L000001");
  EXPECT_EQ(values[2], "L00000162.00");
}

TEST_F(QuoteServerTest, EveryPeriodLetterHasItsOwnKeys) {
  StartServer();
  Client c;
  Login(c);
  // The two newest bars up to 2025-03-13 16:00, for every period letter the
  // client asks for; keys as the client turns them back into bar times.
  struct Case {
    const char* letter;
    std::vector<std::string> keys;
  } cases[] = {
      {"D", {"nCLAA", "nCMAA"}},     // the 12th, the 13th
      {"W", {"nCGAA", "nCNAA"}},     // Fridays: this week's bar is under way
      {"O", {"nB\\AA", "nC_AA"}},    // last trading days of February and March
      {"H", {"nCMRA", "nCMSA"}},     // 15:00, 16:00: hour + 2
      {"F", {"nCMRA", "nCMRB"}},     // 15:30 (hour + 2, 'A'), 16:00 (hour + 1, 'B')
      {"Q", {"nCMRF", "nCMSC"}},     // 15:45, 16:00: 'A' + minute / 15 + 2
      {"V", {"nCMR~", "nCMSG"}},     // 15:55, 16:00: minute + 6
      {"M", {"nCMR\x82", "nCMSG"}},  // 15:59, 16:00
  };
  std::uint16_t seq = 1;
  for (const Case& k : cases) {
    const std::string key = k.letter[0] == 'Q' ? "nCMSC" : "nCMSG00";  // 'Q' keys carry the quarter
    c.Send(MakeFrame(seq++, HistoryRequest("DR!% HSI "s + k.letter + " #2 " + key + " OHLCVTI")));
    const std::vector<std::string> records = DataRecords(ReadHistoryReply(c));
    ASSERT_EQ(records.size(), 2u) << k.letter;
    EXPECT_EQ(KeyOf(records[0]), k.keys[0]) << k.letter;
    EXPECT_EQ(KeyOf(records[1]), k.keys[1]) << k.letter;
    EXPECT_EQ(Tokens(records[0]).size(), 6u) << k.letter;  // the index has no open interest
  }
  // Per change and per tick: trades with seconds, carrying a price and a volume only.
  for (const char* letter : {"T", "R"}) {
    c.Send(MakeFrame(seq++, HistoryRequest("DR!% HSI "s + letter + " #5 nCMSG00 OHLCVTI")));
    const std::vector<std::string> records = DataRecords(ReadHistoryReply(c));
    ASSERT_EQ(records.size(), 5u) << letter;
    for (const std::string& r : records) {
      EXPECT_EQ(KeyOf(r).size(), 7u) << r;
      const std::map<char, double> f = Tokens(r);
      EXPECT_EQ(f.size(), 2u) << r;
      EXPECT_EQ(f.count('C') + f.count('V'), 2u) << r;
    }
  }
}

TEST_F(QuoteServerTest, LargeHistoryRequestsComeInBlocksUpToTheMaximum) {
  StartServer();
  Client c;
  Login(c);
  c.Send(MakeFrame(1, HistoryRequest("DR!% 00700 M #2500 nCMSG00 OHLCVTI")));
  const std::vector<std::string> texts = ReadHistoryReply(c);
  ASSERT_EQ(texts.size(), 22u);
  EXPECT_EQ(texts.front(), "DS!%+ 2000");  // the server's maximum per request
  const std::vector<std::string> records = DataRecords(texts);
  ASSERT_EQ(records.size(), 2000u);
  for (std::size_t i = 1; i + 1 < texts.size(); ++i) EXPECT_EQ(DataRecords({texts[i]}).size(), 100u) << "block " << i;
  // Oldest first, one trading minute apart within the sessions 09:30-12:00 and 13:00-16:00.
  EXPECT_EQ(KeyOf(records.back()), "nCMSG");
  int previousDay = -1, previous = -1;
  for (const std::string& r : records) {
    const std::string key = KeyOf(r);
    const int day = key[2] - 'A' + 1, minutes = KeyMinutes(key);
    EXPECT_TRUE((minutes > 570 && minutes <= 720) || (minutes > 780 && minutes <= 960)) << key;
    if (day == previousDay) {
      EXPECT_TRUE(minutes == previous + 1 || (previous == 720 && minutes == 781)) << key;
    }
    previousDay = day;
    previous = minutes;
  }
}

TEST_F(QuoteServerTest, TickBarsOfARangeComeAPageAtATimeWithTheDaysCumulativeVolume) {
  StartServer();
  Client c;
  Login(c);
  // The newest 100 per-tick bars of 00700 (another market than the local
  // one) up to 2025-03-13 16:00, then pages of the range from the 13th's
  // midnight (hour 2 'C', minute 6 'G') up to each page's oldest bar.
  std::uint16_t seq = 1;
  c.Send(MakeFrame(seq++, HistoryRequest("DR!% 00700 R #100 nCMSG00 CVF")));
  std::vector<std::string> page = DataRecords(ReadHistoryReply(c));
  ASSERT_EQ(page.size(), 100u);
  std::vector<std::string> all(page.rbegin(), page.rend());  // newest first
  int pages = 1;
  while (page.size() == 100u && pages < 30) {
    c.Send(MakeFrame(seq++, HistoryRequest("DR!% 00700 R @nCMCG00 " + KeyOf(page.front()) + " CVF")));
    const std::vector<std::string> older = DataRecords(ReadHistoryReply(c));
    ++pages;
    ASSERT_FALSE(older.empty());
    ASSERT_LE(older.size(), 100u) << "a range of tick bars comes a page at a time";
    // The seam bar comes again as the newest of the next page, alike.
    EXPECT_EQ(older.back(), page.front());
    for (auto it = older.rbegin() + 1; it != older.rend(); ++it) all.push_back(*it);
    page = older;
  }
  EXPECT_GT(pages, 5) << "a day of tick bars is several pages deep";
  EXPECT_LT(pages, 30);
  // Newest first down to the first trade of the 13th; the volume is the
  // day's running total, so it falls towards the day's start; no sides
  // for a symbol whose trades have none.
  double previous = 1e18;
  for (const std::string& r : all) {
    const std::string key = KeyOf(r);
    ASSERT_EQ(key.substr(0, 3), "nCM") << r;
    const std::map<char, double> f = Tokens(r);
    EXPECT_EQ(f.count('F'), 0u) << r;
    ASSERT_LT(f.at('V'), previous) << r;
    previous = f.at('V');
  }
  // The first bar of the day carries its own volume: that of the day's first
  // trade (the trades up to 09:31:00, unshifted key "nCMJ`00").
  c.Send(MakeFrame(seq++, HistoryRequest("DR85 00700 ; #500 nCMJ`00")));
  const std::vector<std::string> trades = DataRecords(ReadHistoryReply(c));
  ASSERT_FALSE(trades.empty());
  EXPECT_EQ(previous, Tokens(trades.front()).at('V')) << "the first bar of the day carries its own volume";
  // A symbol whose trades have sides marks them under 'F'.
  c.Send(MakeFrame(seq++, HistoryRequest("DR!% 03988 R #100 nCMSG00 CVF")));
  int sides = 0;
  for (const std::string& r : DataRecords(ReadHistoryReply(c))) {
    const std::map<char, double> f = Tokens(r);
    if (f.count('F')) {
      ++sides;
      EXPECT_TRUE(f.at('F') == 'B' || f.at('F') == 'A') << r;
    }
  }
  EXPECT_GT(sides, 50);
}

TEST_F(QuoteServerTest, HistoryRequestsItCannotServeAreRefused) {
  StartServer();
  Client c;
  Login(c);
  c.Send(MakeFrame(1, HistoryRequest("DR!% NOSUCH D #3 nCNSG00 OHLCVTI")));
  EXPECT_EQ(ReadHistoryReply(c), std::vector<std::string>{"DS!%- 0"});
  c.Send(MakeFrame(2, HistoryRequest("DR!% 00005 Z #3 nCNSG00 OHLCVTI")));
  EXPECT_EQ(ReadHistoryReply(c), std::vector<std::string>{"?\?!%-"});
  c.Send(MakeFrame(3, HistoryRequest("DR!% 00005 D #x nCNSG00")));
  EXPECT_EQ(ReadHistoryReply(c), std::vector<std::string>{"?\?!%-"});
  c.Send(MakeFrame(4, HistoryRequest("XX")));
  EXPECT_EQ(ReadHistoryReply(c), std::vector<std::string>{"??  -"});
  // Nothing before the first bar: the end alone.
  c.Send(MakeFrame(5, HistoryRequest("DR!% 00005 D @TAACG00 TABCG00 OHLCVTI")));  // January 1999
  EXPECT_EQ(ReadHistoryReply(c), std::vector<std::string>{"DT!%-"});
  EXPECT_TRUE(server_.running());
  const std::string log = server_.StderrText();
  EXPECT_NE(log.find("unknown symbol 'NOSUCH'"), std::string::npos) << log;
}

TEST_F(QuoteServerTest, TickRequestsAreAnsweredInBatches) {
  StartServer();
  Client c;
  Login(c);
  // "DR" + id "%2d" + blank + symbol + " ; #500 " + key: the trades of 00005
  // up to 2025-03-13 16:00:00.
  c.Send(MakeFrame(1, HistoryRequest("DR85 00005 ; #500 nCMQA00")));
  const std::vector<std::string> texts = ReadHistoryReply(c);
  ASSERT_GE(texts.size(), 3u);
  EXPECT_EQ(texts.front(), "DS85+ 500");
  EXPECT_EQ(texts.back(), "DT85-");
  // Batches of 60: more than the 50 after which the client hands a batch on.
  for (std::size_t i = 1; i + 2 < texts.size(); ++i) EXPECT_EQ(DataRecords({texts[i]}).size(), 60u);
  const std::vector<std::string> records = DataRecords(texts);
  ASSERT_EQ(records.size(), 500u);
  std::string previous;
  for (const std::string& r : records) {
    const std::string key = KeyOf(r);
    ASSERT_EQ(key.size(), 7u) << r;
    EXPECT_EQ(key.substr(0, 3), "nCM") << r;
    const std::string sortable = key.substr(3, 2) + key.substr(5);  // hour, minute bytes, seconds
    EXPECT_LE(previous, sortable) << r;
    previous = sortable;
    const std::map<char, double> f = Tokens(r);
    EXPECT_GT(f.at('C'), 55.0) << r;
    EXPECT_LT(f.at('C'), 70.0) << r;
    EXPECT_GE(f.at('V'), 400) << r;
    if (f.count('F')) {
      EXPECT_EQ(f.at('F'), 'A') << r;
    }
  }
  EXPECT_LE(KeyMinutes(KeyOf(records.back())), 960);

  // Up to a moment of the day; a day without trading; an unknown symbol; a
  // request that cannot be read.
  c.Send(MakeFrame(2, HistoryRequest("DR86 00005 ; #500 nCMK_00")));  // 10:30, as it is
  std::vector<std::string> morning = DataRecords(ReadHistoryReply(c));
  ASSERT_FALSE(morning.empty());
  EXPECT_LE(KeyMinutes(KeyOf(morning.back())), 10 * 60 + 30);
  c.Send(MakeFrame(3, HistoryRequest("DR87 00005 ; #500 nCHQA00")));  // Saturday the 8th
  EXPECT_EQ(ReadHistoryReply(c), std::vector<std::string>{"DT87-"});
  c.Send(MakeFrame(4, HistoryRequest("DR88 NOSUCH ; #500 nCMQA00")));
  EXPECT_EQ(ReadHistoryReply(c), std::vector<std::string>{"DS88- 0"});
  c.Send(MakeFrame(5, HistoryRequest("DR89 00005 ; #500 nC")));
  EXPECT_EQ(ReadHistoryReply(c), std::vector<std::string>{"??89-"});
}

TEST_F(QuoteServerTest, BadSeedFilesAreRefusedWithTheLineNamed) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"[symbol A]\nfields = 3\nprice = 1.234\ndecimals = 2\n", "bad price '1.234'"},
      {"[symbol A]\nfields = 33\nprice = 1\n", "repeated feed character"},
      {"[symbol A]\nfields = 3\nprice = 1\nname = ABCDEFGHIJKLMNOPQRSTU\n", "longer than 20 bytes"},
      {"[symbol A]\nfields = 3\nprice = 1\n[symbol a]\nfields = 3\nprice = 1\n", "seed line 4"},
      {"[symbol A]\nfields = 3\nprice = 1\nname_tc = \\x00\n", "bad escape"},
      {"[symbol A]\nfields = 3\nprice = 1\ncolour = red\n", "unknown symbol key colour"},
      {"[login]\nhost = X\n", "no symbols"},
      {"[login]\ndelay = 001015\\x0d\n[symbol A]\nfields = 3\nprice = 1\n", "seed line 2: delay must be printable"},
      {"[login]\ndenied = T1101, ABCDEFGHIJKLMNOPQRSTU\n[symbol A]\nfields = 3\nprice = 1\n",
       "seed line 2: a denied code has at most 20 characters"},
  };
  for (const Case& c : cases) {
    const std::string path = home_ + "/bad-seed.txt";
    {
      std::ofstream out(path, std::ios::binary);
      out << c.text;
    }
    const auto [status, err] = RunToExit({"--port", "0", "--seed", path, "--max-seconds", "5"}, home_ + "/err.txt");
    EXPECT_EQ(status, 2) << c.text;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.text << " -> " << err;
  }
  // A missing seed file is named.
  const auto [status, err] =
      RunToExit({"--port", "0", "--seed", home_ + "/none.txt", "--max-seconds", "5"}, home_ + "/err.txt");
  EXPECT_EQ(status, 2);
  EXPECT_NE(err.find("none.txt"), std::string::npos) << err;
}

// The race meeting's records sit at offsets from their heads' item ids
// (R3A is item 130000): selection, amount, an A pool pair record, a matrix
// cell and the QP total; an offset the meeting does not use has no value.
// The local-market stock 03988: its trades carry their side and now and then
// a 'D' time suffix; its queue characters hold five levels and more.
TEST_F(QuoteServerTest, LocalStockTradesCarrySidesAndItsQueueItsLevels) {
  StartServer();
  Client c;
  Login(c);
  c.Send(MakeFrame(1, HistoryRequest("DR85 03988 ; #500 nCMQA00")));
  const std::vector<std::string> records = DataRecords(ReadHistoryReply(c));
  ASSERT_EQ(records.size(), 500u);
  std::map<std::string, int> sides;
  int marked = 0;
  for (const std::string& r : records) {
    std::string side = "X";
    if (r.find(" FB") != std::string::npos) side = "B";
    if (r.find(" FA") != std::string::npos) side = "A";
    ++sides[side];
    marked += r.find(" TD") != std::string::npos;
  }
  EXPECT_GT(sides["B"], 100);
  EXPECT_GT(sides["A"], 100);
  EXPECT_GT(sides["X"], 20);
  EXPECT_GT(marked, 0);
  EXPECT_LT(marked, 60);

  // Still prices (last 3.85, tick 0.01, lot 1000): bid 3.84, ask 3.86, the
  // levels a tick further out each; counts and volumes follow the walk.
  c.Send(MakeFrame(2, Batch({"\x02   0     003988     12ABCD<>!@abij", "\x18"})));
  std::vector<Record> got = c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  ASSERT_EQ(got.size(), 15u);
  const char* want[] = {"L0000003.84",
                        "L0000013.86",
                        "L0000025",
                        "L0000038",
                        "L0000044",
                        "L0000057",
                        "L0000063/6/1/4/7/2/5/8",
                        "L0000072/5/8/3/6/1/4/7",
                        "L0000088000",
                        "L0000092000",
                        "L0000103.83",
                        "L0000113.87",
                        "L0000126000",
                        "L0000139000"};
  for (std::size_t i = 0; i < 14; ++i) EXPECT_EQ(got[i].text, want[i]) << i;
}

// The live transaction lines of 03988 on item id + 25 (3126): one line per
// trade, "HH:MM:SS volume price" and the side; never sent again as a refresh.
TEST_F(QuoteServerTest, LiveTransactionLinesTravelOnItemIdPlus25) {
  StartServer({"--tick-ms", "20"});
  Client c;
  Login(c);
  c.Send(MakeFrame(1, Batch({"\x02   0     5#000003126 000001"})));
  const std::vector<Record> got = c.ReadFor(1500ms);
  int updates = 0;
  for (const Record& r : got) {
    ASSERT_EQ(r.cls, 101);
    ASSERT_EQ(r.text.substr(1, 6), "000005") << r.text;
    ASSERT_NE(r.text[0], 'R') << "a trade line was sent again: " << r.text;
    const std::string line = r.text.substr(7);
    ASSERT_GE(line.size(), 15u) << line;
    EXPECT_EQ(line.substr(0, 6), "09:30:") << line;
    EXPECT_EQ(line[8], ' ') << line;
    const std::size_t blank = line.find(' ', 9);
    ASSERT_NE(blank, std::string::npos) << line;
    EXPECT_EQ(std::stol(line.substr(9, blank - 9)) % 1000, 0) << line;
    if (r.text[0] == 'U') {
      ++updates;
      EXPECT_TRUE(line.back() == 'A' || line.back() == 'B') << line;
    }
  }
  EXPECT_GT(updates, 5);
}

// The large-trade page HX784 (item 7840): row r, column k at item 7840 + r +
// 23k. Rows 2-4 are filled at start; row 5 gets its trades after 5 ticks.
TEST_F(QuoteServerTest, LargeTradeSegmentsTravelBehindTheirPage) {
  StartServer({"--tick-ms", "20"});
  Client c;
  Login(c);
  c.Send(MakeFrame(
      1, Batch({"\x02   0     0#000007842 000001", "\x02   0     1#000007865 000001", "\x02   0     2#000007888 000001",
                "\x02   0     3#000007891 000001", "\x02   0     4#000007840 000001"})));
  std::map<std::string, std::string> first;
  std::string row5;
  for (const Record& r : c.ReadFor(800ms)) {
    if (r.cls != 101) continue;
    if (r.text[0] == 'L') first.emplace(r.text.substr(1, 6), r.text.substr(7));
    if (r.text[0] == 'U' && r.text.substr(1, 6) == "000003") row5 = r.text.substr(7);
  }
  EXPECT_EQ(first["000000"], "5 HSBC HOLDINGS");
  EXPECT_EQ(first["000001"], "62.50");
  const std::string& shared = first["000002"];
  ASSERT_NE(shared.find(' '), std::string::npos) << shared;
  EXPECT_GT(std::stol(shared.substr(0, shared.find(' '))) * 6250 / 100, 200000) << shared;
  EXPECT_EQ(first["000003"], "");  // row 5: not filled yet
  EXPECT_NE(row5.find(' '), std::string::npos) << "row 5 was never filled";
}

// A metal's futures record (LF.CU, item 5200) serves its cash price on
// item id + 1 and its three-month price, 45 ticks over, on + 11; the items
// between are nobody's.
TEST_F(QuoteServerTest, MetalPricesTravelOnItemIdPlus1AndPlus11) {
  StartServer();
  Client c;
  Login(c);
  c.Send(MakeFrame(1, Batch({"\x02   0     7#000005201 000001", "\x02   0     8#000005211 000001",
                             "\x02   0     9#000005202 000001"})));
  std::map<std::string, std::string> first;
  for (const Record& r : c.ReadFor(800ms))
    if (r.cls == 101 && r.text[0] == 'L') first.emplace(r.text.substr(1, 6), r.text.substr(7));
  EXPECT_EQ(first["000007"], "8672.5");
  EXPECT_EQ(first["000008"], "8695.0");
  EXPECT_EQ(first.count("000009"), 0u);
}

TEST_F(QuoteServerTest, RaceMeetingRecordsAreServedByItemId) {
  StartServer();
  Client c;
  Login(c);
  auto run = [](int slot, int item) {
    char buf[40];
    std::snprintf(buf, sizeof buf, "\x02   0%6d#%09d 000001", slot, item);
    return std::string(buf);
  };
  c.Send(MakeFrame(1, Batch({run(1, 130111), run(2, 130564), run(3, 130440), run(4, 132016), run(5, 131001),
                             run(6, 130300), "\x18"})));
  std::vector<Record> got = c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  ASSERT_EQ(got.size(), 6u);
  EXPECT_EQ(got[0].text, "L0000016");
  EXPECT_EQ(got[1].text, "L000002$2,205,000");
  EXPECT_EQ(got[2].text, "L00000322.0 24.5 27.0 29.5");
  EXPECT_EQ(got[3].text, "L0000044.5");
  EXPECT_EQ(got[4].text, "L000005$1,638,000");
  EXPECT_EQ(got[5].cls, 123);
}

TEST_F(QuoteServerTest, BadNoticeFilesAreRefusedWithTheLineNamed) {
  struct Case {
    const char* text;
    const char* message;
  } cases[] = {
      {"# texts\n100 Xnot a text class\n", "notices.txt:2: class must be 103, 104, 105 or 122"},
      {"103 Ebad escape \\x4\n", "notices.txt:1: malformed payload"},
      {"104 Ea NUL \\x00 ends records\n", "notices.txt:1: malformed payload"},
      {"103 Efine\n122 12\n", "notices.txt:2: malformed payload"},
  };
  for (const Case& c : cases) {
    const std::string path = home_ + "/notices.txt";
    {
      std::ofstream out(path, std::ios::binary);
      out << c.text;
    }
    const auto [status, err] = RunToExit({"--port", "0", "--notices", path, "--max-seconds", "5"}, home_ + "/err.txt");
    EXPECT_EQ(status, 2) << c.text;
    EXPECT_NE(err.find(c.message), std::string::npos) << c.text << " -> " << err;
  }
}

// An option chain's underlying code: the layout leads with the strike count
// (two), and the item id is that of its first series.
TEST_F(QuoteServerTest, OptionChainCodeCarriesItsStrikeCount) {
  StartServer();
  Client c;
  Login(c);
  c.Send(MakeFrame(1, Batch({"\x0a  11HSIOZ5    "})));
  std::vector<Record> got = c.ReadUntil([](const Record& r) { return r.cls == 110; });
  ASSERT_FALSE(got.empty());
  const std::string& text = got.back().text;
  EXPECT_EQ(text.substr(0, 34), "  11HSIOZ5    HSIOZ5          4100");
  EXPECT_NE(text.find("02S00008O16624Z32340148256464572I80 "), std::string::npos) << text;
}

// A holiday is no trading day of the history: no daily bar on 1 Jan 2025,
// and the week of Christmas 2024 (Wednesday and Thursday shut) has three.
TEST_F(QuoteServerTest, NoBarsOnTheHolidaysTheTimetableNames) {
  StartServer({"--clock", "2025-03-14T10:30:00"});
  Client c;
  Login(c);
  c.Send(MakeFrame(1, HistoryRequest("DR!% 00005 D #60 nCNSG00 OHLCVTI")));
  const std::vector<std::string> records = DataRecords(ReadHistoryReply(c));
  ASSERT_FALSE(records.empty());
  int inChristmasWeek = 0;
  for (const std::string& r : records) {
    const std::string key = KeyOf(r);
    ASSERT_GE(key.size(), 3u);
    const int year = 1980 + (key[0] - 'A'), month = key[1] - 'A' + 1, day = key[2] - 'A' + 1;
    EXPECT_FALSE(year == 2025 && month == 1 && day == 1) << r;
    if (year == 2024 && month == 12 && day >= 23 && day <= 27) ++inChristmasWeek;
  }
  EXPECT_EQ(inChristmasWeek, 3);
}

// A news page request (class 11, RQRR) of the trade page: id, start time
// (C time, 10 digits), language letter, "G" and the group.
std::string TradePageRequest(unsigned id, std::int64_t start, unsigned group = 15) {
  char text[40];
  std::snprintf(text, sizeof text, "\x0b%4u%010lldEG%03u", id, static_cast<long long>(start), group);
  return text;
}

// 00:00 exchange time of 13 and 14 March 2025, in UTC.
constexpr std::int64_t kMarch13 = 1741795200;
constexpr std::int64_t kMarch14 = 1741881600;

// Whether the server still answers: a keep-alive brings its answer.
bool StillAnswers(Client& c, std::uint16_t seq) {
  c.Send(MakeFrame(seq, "\x18"));
  const std::vector<Record> got = c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  return !got.empty() && got.back().cls == 123;
}

// The trade page asks for the day before and for today. Before the day's
// first trade (09:00) today has none: the request gets "No news found" and
// the server goes on; at 09:30 today has its 09:00 trade, copper's.
TEST_F(QuoteServerTest, TradePageRequestsAreAnsweredBeforeAndAfterTheDaysFirstTrade) {
  struct Case {
    const char* clock;
    std::int64_t start;
    std::vector<std::string> lines;  // headline, related code
  };
  const std::vector<Case> cases = {
      {"2025-03-14T08:30:00", kMarch14, {}},
      {"2025-03-14T08:30:00",
       kMarch13,
       {"25-03-13 09:00 CU 5 @ 8601.5 BRK1 Metal Broker 1 CU", "25-03-13 10:00 AL 10 @ 2202.5 BRK2 Metal Broker 2 AL",
        "25-03-13 11:00 CU 15 @ 8603.5 BRK3 Metal Broker 3 CU", "25-03-13 12:00 AL 20 @ 2204.5 BRK4 Metal Broker 4 AL",
        "25-03-13 13:00 CU 25 @ 8605.5 BRK5 Metal Broker 5 CU", "25-03-13 14:00 AL 30 @ 2206.5 BRK6 Metal Broker 6 AL",
        "25-03-13 15:00 CU 35 @ 8607.5 BRK7 Metal Broker 7 CU",
        "25-03-13 16:00 AL 40 @ 2208.5 BRK8 Metal Broker 8 AL"}},
      {"2025-03-14T09:30:00", kMarch14, {"25-03-14 09:00 CU 5 @ 8601.5 BRK1 Metal Broker 1 CU"}},
      // Midnight: today has nothing, even at its first second.
      {"2025-03-14T00:00:00", kMarch14, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(std::string(k.clock) + " from " + std::to_string(k.start));
    server_.Kill();
    StartServer({"--clock", k.clock});
    Client c;
    Login(c);
    c.Send(MakeFrame(1, TradePageRequest(61, k.start)));
    const std::vector<Record> got =
        c.ReadUntil([](const Record& r) { return IsClass(r, 122) || (IsClass(r, 111) && r.text[4] == 'Y'); });
    ASSERT_FALSE(got.empty());
    if (k.lines.empty()) {
      ASSERT_EQ(got.size(), 1u);
      EXPECT_EQ(got[0].cls, 122);
      EXPECT_EQ(got[0].text, "  61ENo news found");
    } else {
      std::vector<std::string> lines;
      for (const Record& r : got) {
        ASSERT_EQ(r.cls, 111);
        ASSERT_GE(r.text.size(), 28u) << r.text;
        EXPECT_EQ(r.text.substr(0, 4), "  61");
        EXPECT_EQ(r.text.substr(16, 3), " 15") << r.text;
        // [id][last] E time(10) group(3) source(6) flag related '*' headline
        const std::size_t star = r.text.find('*');
        ASSERT_NE(star, std::string::npos) << r.text;
        lines.push_back(r.text.substr(star + 1) + " " + r.text.substr(26, star - 26));
      }
      EXPECT_EQ(lines, k.lines);
    }
    EXPECT_TRUE(StillAnswers(c, 2));
    EXPECT_TRUE(server_.running());
  }
}

// Requests of every class the client may send, cut short, overlong, out of
// range or of garbage, arrive after login: the server answers what it can,
// and a keep-alive after each batch is still answered.
TEST_F(QuoteServerTest, MalformedRequestsOfEveryClassNeverEndTheServer) {
  StartServer({"--tick-ms", "5"});
  Client c;
  Login(c);
  const std::vector<std::string> bodies = {
      "",
      "9",
      "   1",
      std::string(40, '9'),
      std::string(40, ' '),
      std::string(40, '\xff'),
      "9999" + std::string(60, '9'),
      "   1-000000001EG015",
      "   10000000000 G999",
      "   14294967295CG000",
      "   14294967295EG015",
      "   1#99999999999999999999",
      "   1" + std::string(30, '#'),
      "  99  9999" + std::string(300, '1'),
      "   1 000 E000",
      "   1001 000",
      "   1001C",
  };
  std::uint16_t seq = 1;
  for (unsigned cls = 2; cls <= 40; ++cls) {
    std::vector<std::string> records;
    for (const std::string& b : bodies) records.push_back(std::string(1, static_cast<char>(cls)) + b);
    std::string batch;
    for (const std::string& r : records) {
      if (!batch.empty()) batch.push_back('\0');
      batch += r;
    }
    c.Send(MakeFrame(seq++, batch));
    ASSERT_TRUE(StillAnswers(c, seq++)) << "class " << cls;
  }
  // The watched pages get their pushed headlines on the market's ticks.
  c.ReadFor(500ms);
  EXPECT_TRUE(StillAnswers(c, seq++));
  EXPECT_TRUE(server_.running());
}

// The seed's contracts are written for March to December 2025; on another
// day each family (futures, options) rolls so that its first contract is the
// clock's month: code, alternate code and name, the item id unchanged. A
// code answers "code alt item name", trimmed; one the day lacks is refused.
TEST_F(QuoteServerTest, FuturesAndOptionMonthsRollToTheClocksMonth) {
  struct Case {
    const char* clock;
    std::vector<std::pair<std::string, std::string>> answers;  // code asked, answer ("" refused)
  };
  const std::vector<Case> cases = {
      {"2025-03-14T10:30:00",
       {{"HSIH5", "HSIH5 HSI0325 3002 HSI FUTURES MAR"},
        {"HSIZ5", "HSIZ5 HSI1225 3001 HSI FUTURES DEC"},
        {"HSIOZ5", "HSIOZ5 HSIOZ5 4100 HSI OPTIONS DEC"},
        {"HSI.17600.L5", "HSI.17600.L5 HSI17600L5 4001 HSI 17600 CALL DEC"},
        {"HSIK5", ""},
        // This month's option chain and the next one's, made from the
        // seed's December chain on item ids of their own; no further month.
        {"HSIOH5", "HSIOH5 HSIOH5 4200 HSI OPTIONS MAR"},
        {"HSI17400C5", "HSI17400C5 HSI17400C5 4200 HSI 17400 CALL MAR"},
        {"HSI17800O5", "HSI17800O5 HSI17800O5 4203 HSI 17800 PUT MAR"},
        {"HSIOJ5", "HSIOJ5 HSIOJ5 4300 HSI OPTIONS APR"},
        {"HSI17400D5", "HSI17400D5 HSI17400D5 4300 HSI 17400 CALL APR"},
        {"HSIOK5", ""}}},
      // In a gap of the seed's futures months: this month's contract is a
      // copy of the nearest one (June's), the next month's is the seed's.
      {"2025-05-14T10:30:00",
       {{"HSIK5", "HSIK5 HSI0525 3104 HSI FUTURES MAY"},
        {"HSIM5", "HSIM5 HSI0625 3004 HSI FUTURES JUN"},
        {"HSIOK5", "HSIOK5 HSIOK5 4200 HSI OPTIONS MAY"},
        {"HSIOM5", "HSIOM5 HSIOM5 4300 HSI OPTIONS JUN"},
        {"HSIQ5", ""}}},
      {"2025-12-10T10:30:00",
       {{"HSIZ5", "HSIZ5 HSI1225 3001 HSI FUTURES DEC"}, {"HSIOZ5", "HSIOZ5 HSIOZ5 4100 HSI OPTIONS DEC"}}},
      // A year on: the futures chain starts in December 2026 with the seed's
      // gaps (February, May to August), the options are December's.
      {"2026-12-28T10:30:00",
       {{"HSIZ6", "HSIZ6 HSI1226 3002 HSI FUTURES DEC"},
        {"HSIF7", "HSIF7 HSI0127 3003 HSI FUTURES JAN"},
        {"HSIG7", ""},
        {"HSIH7", "HSIH7 HSI0327 3004 HSI FUTURES MAR"},
        {"HSIJ7", "HSIJ7 HSI0427 3005 HSI FUTURES APR"},
        {"HSIU7", "HSIU7 HSI0927 3001 HSI FUTURES SEP"},
        {"HSIZ5", ""},
        {"HSIOZ6", "HSIOZ6 HSIOZ6 4100 HSI OPTIONS DEC"},
        {"HSIOZ5", ""},
        {"HSI17400L6", "HSI17400L6 HSI17400L6 4100 HSI 17400 CALL DEC"},
        {"HSI17400X6", "HSI17400X6 HSI17400X6 4101 HSI 17400 PUT DEC"},
        {"HSI.17600.L6", "HSI.17600.L6 HSI17600L6 4001 HSI 17600 CALL DEC"}}},
      // March 2031: calls of March are 'C', puts 'O'.
      {"2031-03-04T09:30:00",
       {{"HSIH1", "HSIH1 HSI0331 3002 HSI FUTURES MAR"},
        {"HSIOH1", "HSIOH1 HSIOH1 4100 HSI OPTIONS MAR"},
        {"HSI17800C1", "HSI17800C1 HSI17800C1 4102 HSI 17800 CALL MAR"},
        {"HSI17800O1", "HSI17800O1 HSI17800O1 4103 HSI 17800 PUT MAR"}}},
      // Before the seed's months.
      {"2024-05-02T09:30:00",
       {{"HSIK4", "HSIK4 HSI0524 3002 HSI FUTURES MAY"}, {"HSIOK4", "HSIOK4 HSIOK4 4100 HSI OPTIONS MAY"}}},
  };
  auto words = [](std::string_view text) {
    std::string out;
    std::istringstream in{std::string(text)};
    for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
    return out;
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.clock);
    server_.Kill();
    StartServer({"--clock", k.clock});
    Client c;
    Login(c);
    std::uint16_t seq = 1;
    for (const auto& [code, answer] : k.answers) {
      const bool long_form = code.size() > 10;
      std::string request(1, long_form ? '\x22' : '\x0a');
      request += "  12" + code + std::string((long_form ? 20 : 10) - code.size(), ' ');
      c.Send(MakeFrame(seq++, request));
      const std::vector<Record> got = c.ReadUntil([](const Record& r) { return r.text.rfind("  12", 0) == 0; });
      ASSERT_FALSE(got.empty()) << code;
      const Record& r = got.back();
      if (answer.empty()) {
        EXPECT_EQ(r.cls, 122) << code << ": " << r.text;
        continue;
      }
      ASSERT_EQ(r.cls, long_form ? 128 : 110) << code << ": " << r.text;
      // code(w) alt(w) item(10) name(20)
      const std::size_t w = long_form ? 20 : 10;
      EXPECT_EQ(words(r.text.substr(4, w)) + " " + words(r.text.substr(4 + w, w)) + " " +
                    words(r.text.substr(4 + 2 * w, 10)) + " " + words(r.text.substr(14 + 2 * w, 20)),
                answer)
          << code;
    }
  }
}

// ---- a believable market ----

// A history end key for a date at 16:00 (hour + 2 'S', minute + 6 'G').
std::string DayEndKey(int year, int month, int day) {
  return std::string{static_cast<char>('A' + year - 1980), static_cast<char>('A' + month - 1),
                     static_cast<char>('A' + day - 1)} +
         "SG00";
}

// The bars of one date (key prefix) as one: their number, volume and range.
// Intraday bars carry the day's running volume: the day's volume is its
// last bar's, and a bar's own volume the step from the bar before.
struct Together {
  int bars = 0;
  double volume = 0, high = 0, low = 1e18;
};
Together Join(const std::vector<std::string>& records, const std::string& date) {
  Together t;
  for (const std::string& r : records) {
    if (KeyOf(r).substr(0, 3) != date) continue;
    const std::map<char, double> f = Tokens(r);
    ++t.bars;
    EXPECT_GE(f.at('V'), t.volume) << "a running volume never falls within its day: " << r;
    t.volume = f.at('V');
    t.high = std::max(t.high, f.at('H'));
    t.low = std::min(t.low, f.at('L'));
  }
  return t;
}

TEST_F(QuoteServerTest, DailyHistoryIsAWalkThatOpensNearTheCloseAndGoesBackYears) {
  StartServer({"--clock", "2025-03-14T10:30:00"});
  Client c;
  Login(c);
  // Page back as the client does: each request ends at the oldest bar of the
  // one before, which comes again as the newest.
  std::vector<std::string> bars;  // oldest first
  std::string end = "nCNSG00";
  std::uint16_t seq = 1;
  for (int page = 0; page < 4 && bars.size() < 3000; ++page) {
    c.Send(MakeFrame(seq++, HistoryRequest("DR!% 00005 D #2000 " + end + " OHLCVTI")));
    std::vector<std::string> got = DataRecords(ReadHistoryReply(c));
    ASSERT_FALSE(got.empty());
    if (!bars.empty()) {
      ASSERT_EQ(got.back(), bars.front()) << "the seam bar comes again";
      got.pop_back();
    }
    bars.insert(bars.begin(), got.begin(), got.end());
    end = KeyOf(bars.front()).substr(0, 3) + "SG00";
  }
  ASSERT_GE(bars.size(), 2500u) << "ten years of daily bars";

  // Today as the seed says: opened at 62.10, trading at 62.50 with the day's
  // volume so far; yesterday closed at the previous close 62.00.
  const std::map<char, double> today = Tokens(bars.back());
  EXPECT_EQ(KeyOf(bars.back()), "nCNAA");
  EXPECT_DOUBLE_EQ(today.at('O'), 62.10);
  EXPECT_DOUBLE_EQ(today.at('C'), 62.50);
  EXPECT_DOUBLE_EQ(today.at('V'), 12345600);
  EXPECT_DOUBLE_EQ(Tokens(bars[bars.size() - 2]).at('C'), 62.00);

  // Each day opens near the previous close; the closes wander (no flat
  // average) and stay positive; highs and lows hold the bar.
  double sumSquares = 0, lowest = 1e18, highest = 0;
  std::vector<double> closes;
  for (std::size_t i = 0; i < bars.size(); ++i) {
    const std::map<char, double> f = Tokens(bars[i]);
    closes.push_back(f.at('C'));
    lowest = std::min(lowest, f.at('C'));
    highest = std::max(highest, f.at('C'));
    EXPECT_GE(f.at('H'), std::max(f.at('O'), f.at('C'))) << bars[i];
    EXPECT_LE(f.at('L'), std::min(f.at('O'), f.at('C'))) << bars[i];
    EXPECT_GT(f.at('L'), 0) << bars[i];
    EXPECT_GT(f.at('V'), 0) << bars[i];
    if (i == 0) continue;
    const double previous = closes[i - 1];
    EXPECT_LT(std::abs(f.at('O') / previous - 1), 0.03) << "gap at " << bars[i];
    sumSquares += std::pow(std::log(f.at('C') / previous), 2);
  }
  const double daySpread = std::sqrt(sumSquares / static_cast<double>(bars.size() - 1));
  EXPECT_GT(daySpread, 0.005);
  EXPECT_LT(daySpread, 0.05);
  EXPECT_GT(highest / lowest, 1.3) << "ten years are not noise around a constant";
  EXPECT_LT(highest / lowest, 20.0);
  double smaLow = 1e18, smaHigh = 0;
  for (std::size_t i = 20; i <= closes.size(); ++i) {
    double sum = 0;
    for (std::size_t k = i - 20; k < i; ++k) sum += closes[k];
    smaLow = std::min(smaLow, sum / 20);
    smaHigh = std::max(smaHigh, sum / 20);
  }
  EXPECT_GT(smaHigh / smaLow, 1.2) << "a 20-day average moves";
}

TEST_F(QuoteServerTest, TheLiveValuesContinueTheLastHistoryBar) {
  StartServer({"--clock", "2025-03-14T10:30:00"});
  Client c;
  Login(c);
  // The minute bars of today up to the clock: the last whole one (10:29 to
  // 10:30) closes at the live price, and their volumes add up to the live
  // day volume; their range is the live high and low.
  c.Send(MakeFrame(1, HistoryRequest("DR!% 00005 M #2000 nCNSG00 OHLCVTI")));
  const std::vector<std::string> minutes = DataRecords(ReadHistoryReply(c));
  ASSERT_EQ(minutes.size(), 2000u);
  EXPECT_EQ(KeyOf(minutes.back()), "nCNMe") << "10:30, the last whole minute";
  const Together today = Join(minutes, "nCN");
  const double volume = today.volume, high = today.high, low = today.low;
  EXPECT_EQ(today.bars, 60);
  EXPECT_DOUBLE_EQ(Tokens(minutes.back()).at('C'), 62.50);
  EXPECT_DOUBLE_EQ(Tokens(minutes[minutes.size() - 60]).at('O'), 62.10) << "the day opens at the seed's open";
  EXPECT_DOUBLE_EQ(volume, 12345600);
  // The day's trades, too, come to the live day volume.
  c.Send(MakeFrame(5, HistoryRequest("DR!% 00005 R #1 nCNSG00 CVF")));
  const std::vector<std::string> newest = DataRecords(ReadHistoryReply(c));
  ASSERT_EQ(newest.size(), 1u);
  EXPECT_DOUBLE_EQ(Tokens(newest[0]).at('V'), 12345600);
  EXPECT_LE(KeyMinutes(KeyOf(newest[0])), 10 * 60 + 30);

  c.Send(MakeFrame(2, Batch({"\x02   0     000005     3645", "\x18"})));
  const std::vector<Record> got = c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  ASSERT_EQ(got.size(), 5u);
  EXPECT_EQ(got[0].text, "L00000062.50");
  EXPECT_EQ(got[1].text, "L00000112,345,600");
  char text[32];
  std::snprintf(text, sizeof text, "L000002%.2f", high);
  EXPECT_EQ(got[2].text, text);
  std::snprintf(text, sizeof text, "L000003%.2f", low);
  EXPECT_EQ(got[3].text, text);

  // Each minute opens at the close of the one before, also over the lunch
  // break and into the next day; a full day's volume is busiest at its ends.
  for (std::size_t i = 1; i < minutes.size(); ++i) {
    const double close = Tokens(minutes[i - 1]).at('C'), open = Tokens(minutes[i]).at('O');
    if (KeyOf(minutes[i]).substr(0, 3) == KeyOf(minutes[i - 1]).substr(0, 3))
      EXPECT_DOUBLE_EQ(open, close) << minutes[i];
    else
      EXPECT_LT(std::abs(open / close - 1), 0.03) << minutes[i];
  }
  std::vector<double> thirteenth;
  double running = 0;
  for (const std::string& r : minutes)
    if (KeyOf(r).substr(0, 3) == "nCM") {
      thirteenth.push_back(Tokens(r).at('V') - running);
      running = Tokens(r).at('V');
    }
  ASSERT_EQ(thirteenth.size(), 330u);
  auto average = [&](std::size_t from, std::size_t n) {
    double sum = 0;
    for (std::size_t i = from; i < from + n; ++i) sum += thirteenth[i];
    return sum / static_cast<double>(n);
  };
  EXPECT_GT(average(0, 20), 1.8 * average(60, 60)) << "busy open";
  EXPECT_GT(average(310, 20), 1.8 * average(60, 60)) << "busy close";
}

TEST_F(QuoteServerTest, MinuteBarsReachMonthsBack) {
  StartServer({"--clock", "2025-03-14T10:30:00"});
  Client c;
  Login(c);
  // 2024-12-10, three months back: a range from its midnight (hour 2 'C',
  // minute 6 'G') to its close, every trading minute, continuous.
  c.Send(MakeFrame(1, HistoryRequest("DR!% 00700 M @mLJCG00 mLJSG00 OHLCVTI")));
  const std::vector<std::string> minutes = DataRecords(ReadHistoryReply(c));
  ASSERT_EQ(minutes.size(), 330u);
  EXPECT_EQ(KeyOf(minutes.front()), "mLJLf") << "09:31";
  EXPECT_EQ(KeyOf(minutes.back()), "mLJSG") << "16:00";
  for (std::size_t i = 1; i < minutes.size(); ++i)
    EXPECT_DOUBLE_EQ(Tokens(minutes[i]).at('O'), Tokens(minutes[i - 1]).at('C')) << minutes[i];
  // The day's bar is those minutes together.
  c.Send(MakeFrame(2, HistoryRequest("DR!% 00700 D #1 " + DayEndKey(2024, 12, 10) + " OHLCVTI")));
  const std::vector<std::string> day = DataRecords(ReadHistoryReply(c));
  ASSERT_EQ(day.size(), 1u);
  const std::map<char, double> d = Tokens(day[0]);
  const Together all = Join(minutes, "mLJ");
  EXPECT_EQ(all.bars, 330);
  EXPECT_DOUBLE_EQ(d.at('O'), Tokens(minutes.front()).at('O'));
  EXPECT_DOUBLE_EQ(d.at('C'), Tokens(minutes.back()).at('C'));
  EXPECT_DOUBLE_EQ(d.at('H'), all.high);
  EXPECT_DOUBLE_EQ(d.at('L'), all.low);
  EXPECT_DOUBLE_EQ(d.at('V'), all.volume);
}

// Bid and ask queues of the Hong Kong stocks: five levels of prices and
// quantities, and a broker queue per level on items 500000 + 10 x item id
// (bid levels 1-5, then ask levels 1-5) naming brokers of the served tables.
TEST_F(QuoteServerTest, HongKongStocksQueueFiveLevelsWithTheirBrokers) {
  StartServer();
  Client c;
  Login(c);
  // 00005 (last 62.50, tick 0.05, lot 400): bid and ask of levels 1 to 5,
  // then their volumes; its ten broker rows (item 1001); a row of a futures
  // contract (item 3001) is no item.
  c.Send(MakeFrame(
      1, Batch({"\x02   0     000005     1aceg", "\x02   0    1000005     2bdfh", "\x02   0    2000005     !ikmo@jlnp",
                "\x02   0    30#000510010 000010", "\x02   0    40#000530010 000001", "\x18"})));
  std::vector<Record> got = c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  std::map<int, std::string> values;
  for (const Record& r : got)
    if (r.cls == 101) values[std::stoi(r.text.substr(1, 6))] = r.text.substr(7);
  const char* bids[] = {"62.45", "62.40", "62.35", "62.30", "62.25"};
  const char* asks[] = {"62.55", "62.60", "62.65", "62.70", "62.75"};
  for (int level = 0; level < 5; ++level) {
    EXPECT_EQ(values[level], bids[level]) << level;
    EXPECT_EQ(values[10 + level], asks[level]) << level;
    for (int side = 0; side < 2; ++side) {
      const int quantity = std::stoi(values.at(20 + 5 * side + level));
      EXPECT_GT(quantity, 0) << level;
      EXPECT_EQ(quantity % 400, 0) << "whole lots: " << quantity;
    }
  }
  int brokers = 0;
  for (int row = 0; row < 10; ++row) {
    ASSERT_TRUE(values.count(30 + row)) << row;
    const std::string& text = values[30 + row];
    ASSERT_EQ(text.size(), 20u) << text;
    EXPECT_NE(text.substr(0, 4), "    ") << "every level has a broker";
    for (int cell = 0; cell < 4; ++cell) {
      const std::string number = text.substr(5 * cell, 4);
      EXPECT_EQ(text[5 * cell + 4], ' ') << text;
      if (number == "    ") continue;
      ++brokers;
      const int n = std::stoi(number);
      EXPECT_TRUE(n >= 1010 && n <= 1123 && (n - 1010) % 10 < 4) << "a broker of the tables: " << text;
    }
  }
  EXPECT_GT(brokers, 10);
  EXPECT_EQ(values.count(40), 0u);
}

// News pages: each headline with its time and related codes; the trade
// messages (group 15) name their own metal.
TEST_F(QuoteServerTest, HeadlinesCarryTheirTimeAndRelatedCodes) {
  for (const char* clock : {"2025-03-14T10:30:00", "2025-03-14T08:30:00"}) {
    server_.Kill();
    StartServer({"--clock", clock});
    Client c;
    Login(c);
    // RQRR: id, start (C time of the day's 00:00: 2025-03-13 16:00 UTC), 'E', 'G', group.
    const std::string start = "1741881600";
    c.Send(MakeFrame(1, Batch({"\x0b   1" + start + "EG015", "\x0b   2" + start + "EG001", "\x18"})));
    std::vector<Record> got = c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
    int trades = 0, headlines = 0;
    for (const Record& r : got) {
      if (r.cls != 111) continue;
      // id(4) last(1) language(1) time(10) group(3) source(6) flag(1) related '*' headline
      const std::string related = r.text.substr(26, r.text.find('*') - 26);
      const std::string headline = r.text.substr(r.text.find('*') + 1);
      EXPECT_FALSE(related.empty()) << r.text;
      if (r.text.substr(16, 3) == " 15") {
        ++trades;
        EXPECT_NE(headline.find(" " + related + " "), std::string::npos) << clock << ": " << r.text;
      } else {
        ++headlines;
        EXPECT_EQ(headline[2], ':') << r.text;
      }
    }
    if (std::string_view(clock).substr(11) == "10:30:00") {
      EXPECT_GT(trades, 0) << clock;
    } else {
      // Before the day's first trade message the trade page gets none, and
      // its end is the refusal the pages take for an empty page.
      EXPECT_EQ(trades, 0) << clock;
      EXPECT_TRUE(std::any_of(got.begin(), got.end(), [](const Record& r) {
        return r.cls == 122 && r.text.find("No news found") != std::string::npos;
      })) << clock;
    }
    EXPECT_GT(headlines, 0) << clock;
    EXPECT_TRUE(server_.running()) << clock;
  }
}

// The live walk keeps to the price path: a minute's live trades end near the
// close that the minute's history bar gets.
TEST_F(QuoteServerTest, LivePricesStayWithTheHistoryOfTheirMinute) {
  StartServer({"--clock", "2025-03-14T10:30:57", "--tick-ms", "5"});
  Client c;
  Login(c);
  const auto start = Clock::now();
  c.Send(MakeFrame(1, Batch({"\x02   0     0HSI       3"})));
  std::vector<std::string> lasts;
  for (const Record& r : c.ReadFor(2200ms))
    if (r.cls == 101 && r.text[0] == 'U') lasts.push_back(r.text.substr(7));
  ASSERT_GT(lasts.size(), 100u) << "the index moves";
  // Released (RDRi slot 0, count 1), then past 10:31: the minute of those
  // trades has its bar.
  c.Send(MakeFrame(2, Batch({"\x05   0     01", "\x18"})));
  c.ReadUntil([](const Record& r) { return IsClass(r, 123); });
  std::this_thread::sleep_until(start + 3500ms);
  c.ReadFor(100ms);
  c.Send(MakeFrame(3, HistoryRequest("DR!% HSI M #1 nCNSG00 OHLCVTI")));
  const std::vector<std::string> bar = DataRecords(ReadHistoryReply(c));
  ASSERT_EQ(bar.size(), 1u);
  ASSERT_EQ(KeyOf(bar[0]), "nCNMf") << "10:31";
  const double close = Tokens(bar[0]).at('C');
  // Without the path a walk of steps up to 5 points wanders some 60 points
  // in these trades; with it the last ones stay within a few steps.
  for (std::size_t i = lasts.size() - 20; i < lasts.size(); ++i)
    EXPECT_LT(std::abs(std::stod(lasts[i]) - close), 25.0) << lasts[i] << " against " << close;
}

}  // namespace CV_TEST_NS
