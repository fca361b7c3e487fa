// quote-server: a loopback quote server for development and protocol tests.
//
//   quote-server --port 7000 [--seed FILE] [--tick-ms 200] [--max-seconds N]
//                [--files DIR] [--password-env NAME] [--clock YYYY-MM-DDThh:mm:ss]
//                [--random-seed N] [--delay TEXT] [--access TEXT] [--notices FILE]
//                [--requests-log FILE] [--trades FILE] [--item-delay-ms N]
//                [--no-prompt] [--verbose]
//
// The first line on standard output is "listening on 127.0.0.1:<port>"; every
// other message goes to standard error. SIGTERM or SIGINT stops it; SIGUSR1
// drops every client's line and goes on listening.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "racing_meeting.h"
#include "server.h"
#include "text.h"

#include <climits>

#include <unistd.h>

#ifndef QS_SEED_FROM_BINARY
#error QS_SEED_FROM_BINARY must give the shipped seed's path from the server's folder
#endif

namespace {

// The seed shipped with the server, found from the server's own place (as
// the kernel names it), never from the current folder; empty when that place
// cannot be read.
std::string ShippedSeedPath() {
  char self[PATH_MAX];
  // readlink writes no terminating zero, so the string below is built from the returned length.
  // Zero or a negative result means the link could not be read, and the caller gets an empty path.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return {};
  std::string path(self, static_cast<size_t>(n));
  const size_t slash = path.rfind('/');
  if (slash == std::string::npos) return {};
  // Keeps the slash, so the configured path is appended relative to the folder of the executable.
  path.resize(slash + 1);
  return path + QS_SEED_FROM_BINARY;
}

// The handlers do nothing but set these flags, as little else is allowed inside a signal handler;
// volatile sig_atomic_t is the type the language lets a handler write. Both are handed to
// Server::Run at the end of main.
volatile std::sig_atomic_t g_stop = 0;
volatile std::sig_atomic_t g_drop = 0;

void OnSignal(int) { g_stop = 1; }
void OnDropSignal(int) { g_drop = 1; }

// Goes to standard output when help was asked for and to standard error after a mistake, so the
// caller picks the stream. An empty defaultSeed prints a phrase in place of the path.
void Usage(std::FILE* to, const std::string& defaultSeed) {
  std::fprintf(to,
               "usage: quote-server --port N [options]\n"
               "  --port N              TCP port on 127.0.0.1 (0 picks a free one)\n"
               "  --seed FILE           symbols and values (default %s)\n"
               "  --tick-ms N           market step in milliseconds, 0 keeps prices still (default 200)\n"
               "  --max-seconds N       exit after N seconds (default: no limit)\n"
               "  --random-seed N       seed of the random walk (default 1)\n"
               "  --files DIR           folder of reference files offered to clients\n"
               "  --password-env NAME   accept only the login text held in environment variable NAME\n"
               "  --clock TIME          exchange time at start, YYYY-MM-DDThh:mm:ss (default: now, UTC+8)\n"
               "  --access TEXT         access flags of the login reply, up to 8 of '0'/'1' (default the seed's)\n"
               "  --delay TEXT          market delay text of the login reply, in place of the seed's\n"
               "                        (\"001030\": market 1 is 30 minutes late; \"\" for none)\n"
               "  --notices FILE        server texts, notices and refusals sent after each login (notices.h)\n"
               "  --requests-log FILE   append value edits, record edits and cache clears (classes 20, 29-31) to FILE\n"
               "  --trades FILE         trades to make: each line \"CODE PRICE\" appended to FILE trades once\n"
               "  --item-delay-ms N     serve item subscriptions and releases N ms late, in their order\n"
               "  --no-prompt           skip the SELECT:/Subscriber: prompt before the frames\n"
               "  --verbose             log every record\n"
               "  --help, -h            this text\n",
               defaultSeed.empty() ? "the seed shipped with the server" : defaultSeed.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  qs::ServerOptions options;
  const std::string shipped_seed = ShippedSeedPath();
  std::string seed_path = shipped_seed;
  // Optional, because an empty text is a valid value for the delay: only an option that was really
  // given may replace what the seed says.
  std::optional<std::string> delay;
  std::optional<std::string> access;
  bool have_port = false;

  for (int i = 1; i < argc; ++i) {
    const std::string_view arg = argv[i];
    // Takes the argument after the option and moves i onto it, so the loop does not read the value
    // as an option of its own. It fails without moving when the option is the last argument. Since
    // arg was taken before the move, the message at the end of the loop still names the option and
    // not its value.
    auto value = [&](std::string_view& out) {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "quote-server: %s needs a value\n", argv[i]);
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string_view v;
    bool ok = true;
    if (arg == "--help" || arg == "-h") {
      Usage(stdout, shipped_seed);
      return 0;
    } else if (arg == "--port") {
      ok = value(v) && qs::ParseUnsigned(v, options.port, 65535);
      // Port 0 is a valid request for a free port, so whether the option was given is tracked
      // apart from the number.
      have_port = ok;
    } else if (arg == "--seed") {
      ok = value(v);
      seed_path = std::string(v);
    } else if (arg == "--tick-ms") {
      ok = value(v) && qs::ParseUnsigned(v, options.tick_ms, 3600000);
    } else if (arg == "--max-seconds") {
      ok = value(v) && qs::ParseUnsigned(v, options.max_seconds, 86400 * 365);
    } else if (arg == "--random-seed") {
      unsigned s = 0;
      ok = value(v) && qs::ParseUnsigned(v, s, 0xFFFFFFFFu);
      options.random_seed = s;
    } else if (arg == "--files") {
      ok = value(v);
      options.files_folder = std::string(v);
    } else if (arg == "--password-env") {
      ok = value(v);
      if (ok) {
        // Only the variable's name appears on the command line; the login text itself stays out of
        // the process list. The name is copied into a string because getenv needs a terminated
        // one. An unset variable ends the program here, with its own message.
        const char* expected = std::getenv(std::string(v).c_str());
        if (!expected) {
          std::fprintf(stderr, "quote-server: environment variable %s is not set\n", std::string(v).c_str());
          return 2;
        }
        options.password = expected;
      }
    } else if (arg == "--clock") {
      // The clock made here only checks the text and is dropped at once: an ExchangeClock counts
      // from the moment it is built, so the text is what gets stored.
      ok = value(v) && qs::ExchangeClock::FromText(v).has_value();
      options.clock_text = std::string(v);
    } else if (arg == "--delay") {
      ok = value(v) && qs::ValidDelayText(v);
      delay = std::string(v);
    } else if (arg == "--access") {
      ok = value(v) && qs::ValidAccessText(v);
      access = std::string(v);
    } else if (arg == "--notices") {
      std::string why;
      ok = value(v) && qs::LoadNotices(std::string(v), options.notices, why);
      // The reason is printed before the general message below; it stays empty when the value
      // itself was missing, as LoadNotices is then not called.
      if (!ok && !why.empty()) std::fprintf(stderr, "quote-server: %s\n", why.c_str());
    } else if (arg == "--requests-log") {
      ok = value(v) && !v.empty();
      options.requests_log = std::string(v);
    } else if (arg == "--trades") {
      ok = value(v) && !v.empty();
      options.trades_file = std::string(v);
    } else if (arg == "--item-delay-ms") {
      ok = value(v) && qs::ParseUnsigned(v, options.item_delay_ms, 60000);
    } else if (arg == "--no-prompt") {
      options.prompt = false;
    } else if (arg == "--verbose") {
      options.verbose = true;
    } else {
      std::fprintf(stderr, "quote-server: unknown argument %s\n", argv[i]);
      Usage(stderr, shipped_seed);
      return 2;
    }
    // Every option reports failure through ok, so a bad value ends the program before the seed is
    // loaded or a port is opened. Exit code 2 stands for a bad command line or seed, 1 for a
    // failure to listen.
    if (!ok) {
      std::fprintf(stderr, "quote-server: bad value for %s\n", std::string(arg).c_str());
      return 2;
    }
  }
  if (!have_port) {
    Usage(stderr, shipped_seed);
    return 2;
  }

  qs::Seed seed;
  std::string error;
  if (!qs::LoadSeedFile(seed_path, seed, error)) {
    std::fprintf(stderr, "quote-server: %s\n", error.c_str());
    return 2;
  }
  // The overrides must follow the load, which fills the seed, and come before the seed is moved
  // into the server.
  if (delay) seed.login.delay = *delay;
  if (access) seed.login.caps = *access;
  qs::AddRacingMeeting(seed);

  // The handlers are in place before the listening line is printed, so a parent process that waits
  // for that line can send a signal at once without killing the server by the default action.
  struct sigaction sa {};
  sa.sa_handler = OnSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no restart: poll returns at once
  sigaction(SIGTERM, &sa, nullptr);
  sigaction(SIGINT, &sa, nullptr);
  // SIGUSR1 drops the line of every client, as a network fault would; only
  // the server's own user (or root) can send it.
  sa.sa_handler = OnDropSignal;
  sigaction(SIGUSR1, &sa, nullptr);
  // Writing to a connection the client has closed would otherwise end the whole process; with the
  // signal ignored, the write fails with an error instead.
  std::signal(SIGPIPE, SIG_IGN);

  qs::Server server(options, std::move(seed));
  if (!server.Listen(error)) {
    std::fprintf(stderr, "quote-server: %s\n", error.c_str());
    return 1;
  }
  // The number comes from the server and not from the options, so that a caller who passed 0 can
  // learn which port was picked.
  std::printf("listening on 127.0.0.1:%u\n", server.port());
  // Standard output is buffered in blocks when it goes to a pipe, so without the flush a waiting
  // parent would not see the line while the server runs.
  std::fflush(stdout);
  return server.Run(g_stop, g_drop);
}
