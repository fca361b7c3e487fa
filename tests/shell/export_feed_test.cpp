// The export feed: its two record forms byte for byte (fixtures written from
// the record layout), and the three destinations over real devices: a
// loopback TCP listener, a pseudo-terminal standing in for the serial line,
// and the export file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "link/connect/connection_log.h"
#include "link/ports/comm_port.h"
#include "link/ports/serial_port.h"
#include "shell/export/export_link.h"
#include "shell/export/export_record.h"
#include "support/hex.h"
#include "support/loopback_listeners.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

// Bytes as spaced upper-case hex pairs, so a failure shows where they differ.
std::string HexText(const std::string& bytes) {
  static const char* kDigits = "0123456789ABCDEF";
  std::string out;
  // Going through unsigned char matters: with a signed char, a byte such as C0 would be negative
  // and b >> 4 would index before the digit table.
  for (unsigned char b : bytes) {
    if (!out.empty()) out += ' ';
    out += kDigits[b >> 4];
    out += kDigits[b & 15];
  }
  return out;
}

// Adds the bytes modulo 256. A whole frame must give 0, because its last byte but one is chosen to
// cancel the rest. In the first fixture below the other bytes add up to 1088, which leaves 64, so
// the check byte is 256 - 64 = 192, or C0.
unsigned ByteSum(const std::string& bytes) {
  unsigned sum = 0;
  for (unsigned char b : bytes) sum += b;
  return sum % 256;
}

// Reads from a descriptor until `size` bytes arrived or two seconds passed,
// pumping the link meanwhile (its records go out on the pump).
std::string ReadBytes(int fd, size_t size, CExportLink* link = nullptr) {
  std::string got;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  while (got.size() < size && std::chrono::steady_clock::now() < until) {
    if (link) link->PumpExportLink();
    // The short wait bounds the time between two pumps to about 20 ms. Waiting the full two
    // seconds here would starve the link of the pumps that send its records.
    pollfd pfd{fd, POLLIN, 0};
    if (::poll(&pfd, 1, 20) > 0 && (pfd.revents & POLLIN)) {
      char buf[512];
      const ssize_t n = ::read(fd, buf, sizeof buf);
      // End of file or a read error adds nothing, and the loop runs on to its deadline. The caller
      // then gets a short string, which fails its comparison instead of hanging the test.
      if (n > 0) got.append(buf, static_cast<size_t>(n));
    }
  }
  return got;
}

// What the host saw, kept outside it because the link owns the host. Tests declare it before the
// link, so it is destroyed after it.
struct Recorded {
  std::vector<std::string> shown;  // each log's text when it was shown
  int removed = 0;
  // Filled together with shown, so the same index in both belongs to the same message.
  std::vector<bool> connectingWhenShown;
};

// The program as the link asks it: the test's settings, a code for every
// symbol but UNKNOWN, `device` for COM 1, and each log recorded as shown.
struct TestExportHost : IExportLinkHost {
  // The link needs its host at construction, before a pointer to the link can exist. The host
  // therefore keeps the address of the test's pointer, which the test fills in once the link is
  // built.
  TestExportHost(const CExportSettings& s, Recorded& r, CExportLink** link, std::string tty)
      : settings(s), recorded(r), self(link), device(std::move(tty)) {}
  CExportSettings Settings() override { return settings; }
  bool FindAltCode(const std::string& symbol, std::string& altCode) override {
    if (symbol == "UNKNOWN") return false;
    // "5" maps to an eight-character code, one short of the nine-byte code field, so its frames
    // carry one zero of filling. Text lines show the symbol itself: "0005.HK" would map to
    // "ALT0005.HK" here, yet the lines expected below say "0005.HK".
    altCode = symbol == "5" ? "00005.HK" : "ALT" + symbol;
    return true;
  }
  std::string SerialDevice(int com) override { return com == 1 ? device : std::string(); }
  void MessageChanged(CConnectionLogWnd* log) override {
    // A null log means the message was taken away, so there is no text to record.
    if (!log) {
      ++recorded.removed;
      return;
    }
    recorded.shown.push_back(log->GetText());
    // The pointer is tested first because a message can come while the test has not set it; false
    // is recorded then.
    recorded.connectingWhenShown.push_back(*self && (*self)->IsConnecting());
  }
  CExportSettings settings;
  Recorded& recorded;
  CExportLink** self;
  std::string device;
};

// The settings are copied into the host, so a test may change its own afterwards. The recorder and
// the link pointer are held by reference and must outlive the host.
std::unique_ptr<IExportLinkHost> MakeHooks(const CExportSettings& settings, Recorded& recorded, CExportLink** self,
                                           std::string device = {}) {
  return std::make_unique<TestExportHost>(settings, recorded, self, std::move(device));
}

bool EndsWith(const std::string& text, const std::string& tail) {
  // The length test has to come first: with a tail longer than the text the unsigned subtraction
  // would wrap, and compare would throw for a position past the end.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(ExportRecord, BinaryFramesAreByteExact) {
  struct Case {
    const char* name;
    std::string altCode;
    int fieldId;
    std::string value;
    int kind;
    const char* hex;
  };
  const Case cases[] = {
      // A 12-character code is cut to 9; field 133 is '3'; 5 value bytes: 'F'.
      {"long code, update", "ABCDEFGHIJKL", 133, "12.50", 2,
       "01 00 16 49 41 42 43 44 45 46 47 48 49 33 46 31 32 2E 35 30 C0 04"},
      // A short code is zero-filled; field 200 has no feed character; no value.
      {"short code, no feed char", "0005", 200, "", 0, "01 00 11 69 30 30 30 35 00 00 00 00 00 00 41 7B 04"},
      // The feed character goes by the low byte of the id (0x185 -> 133).
      {"high byte ignored", "X", 0x185, "1", 1, "01 00 12 69 58 00 00 00 00 00 00 00 00 33 42 31 82 04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string frame = BuildExportFrame(c.altCode, c.fieldId, c.value, c.kind);
    EXPECT_EQ(HexText(frame), HexText(testsupport::Hex(c.hex)));
    // Checked apart from the bytes, so a fixture typed with a wrong check byte is caught as well.
    EXPECT_EQ(ByteSum(frame), 0u);
  }
}

TEST(ExportRecord, LongValuesAreCutToTheFrameAndLineBounds) {
  const std::string frame = BuildExportFrame("CODE", 129, std::string(300, 'x'), 2);
  // 17 bytes surround the value: start, two length bytes, kind letter, nine code bytes, field
  // character, value length, check byte and end. With 190 value bytes the frame has 207.
  ASSERT_EQ(frame.size(), 17u + 190u);
  EXPECT_EQ(static_cast<unsigned char>(frame[1]), 0x00);
  // The length counts the whole frame, high byte first. The cast is needed because 207 does not
  // fit a signed char and would compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(frame[2]), 207);
  EXPECT_EQ(static_cast<unsigned char>(frame[13]), '1');
  // 190 is the longest value the length character can express: 65 + 190 = 255, the largest byte.
  EXPECT_EQ(static_cast<unsigned char>(frame[14]), 0xFF);  // 'A' + 190
  EXPECT_EQ(static_cast<unsigned char>(frame.back()), 0x04);
  EXPECT_EQ(ByteSum(frame), 0u);

  // Kind 2 gives a capital I, kinds 0 and 1 a small one, the same letters the frames carry in
  // their fourth byte.
  EXPECT_EQ(BuildExportLine(2, "0005.HK", "133", "12.50"), "I 0005.HK 133 12.50\n\r");
  EXPECT_EQ(BuildExportLine(0, "0005.HK", "161", "09:30"), "i 0005.HK 161 09:30\n\r");
  const std::string line = BuildExportLine(1, "S", "1", std::string(400, 'v'));
  // The cut applies to the finished line, ending included: six characters of prefix and 249 of the
  // value fill the 255, and the "\n\r" is lost.
  ASSERT_EQ(line.size(), 255u);
  EXPECT_EQ(line.substr(0, 6), "i S 1 ");
  EXPECT_EQ(line.back(), 'v');

  EXPECT_EQ(ExportModeText(1, 9600), "COM1:9600,n,8,1");
}

TEST(ExportRecord, SerialModeTexts) {
  const CSerialMode plain = ParseSerialMode("COM1:9600,n,8,1");
  ASSERT_TRUE(plain.valid);
  EXPECT_EQ(plain.portNumber, 1);
  EXPECT_EQ(plain.speed, 9600u);
  // The port prefix and the parity letter are accepted in either case, and the parity is stored in
  // lower case.
  const CSerialMode other = ParseSerialMode("com12:38400,E,7,2");
  ASSERT_TRUE(other.valid);
  EXPECT_EQ(other.portNumber, 12);
  EXPECT_EQ(other.parity, 'e');
  EXPECT_EQ(other.dataBits, 7);
  EXPECT_EQ(other.stopBits, 2);
  // The texts fail for different reasons: missing parts, another device name, port 0, a speed that
  // is no number, an unknown parity, nine data bits, three stop bits and a trailing extra field.
  for (const char* bad : {"", "COM1", "LPT1:9600,n,8,1", "COM0:9600,n,8,1", "COM1:fast,n,8,1", "COM1:9600,x,8,1",
                          "COM1:9600,n,9,1", "COM1:9600,n,8,3", "COM1:9600,n,8,1,9"})
    EXPECT_FALSE(ParseSerialMode(bad).valid) << bad;
}

// Provides a loopback socket that is bound but not yet listening. Each test decides whether to
// call listen, and so whether the link's connect can succeed.
class ExportTcpTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_listener = testsupport::BoundLoopbackSocket();
    ASSERT_GE(m_listener, 0);
    m_port = static_cast<uint16_t>(testsupport::LoopbackPort(m_listener));
    ASSERT_GT(m_port, 0);
  }
  void TearDown() override {
    if (m_peer >= 0) ::close(m_peer);
    if (m_listener >= 0) ::close(m_listener);
  }
  // Waits at most two seconds, so a link that never connects fails the test instead of blocking in
  // accept. A failed ASSERT only leaves this method, which is why callers wrap it in
  // ASSERT_NO_FATAL_FAILURE.
  void Accept() {
    pollfd pfd{m_listener, POLLIN, 0};
    ASSERT_GT(::poll(&pfd, 1, 2000), 0);
    m_peer = ::accept(m_listener, nullptr, nullptr);
    ASSERT_GE(m_peer, 0);
  }
  CExportSettings Settings(int16_t format) const {
    CExportSettings s;
    s.method = CExportLink::kMethodTcp;
    s.format = format;
    s.host = "127.0.0.1";
    s.port = m_port;
    return s;
  }

  // -1 means no descriptor. A test that closes one itself must set it back, or TearDown would
  // close the same number again, which may by then belong to something else.
  int m_listener = -1;
  int m_peer = -1;
  uint16_t m_port = 0;
  testsupport::TempHome m_home{"cvexport"};
};

TEST_F(ExportTcpTest, RecordsQueuedWhileConnectingArriveByteExact) {
  ASSERT_EQ(::listen(m_listener, 1), 0);
  Recorded recorded;
  CExportLink* self = nullptr;
  CExportLink link(m_home.Path(), MakeHooks(Settings(1), recorded, &self));
  // Must be set before the link is opened, since opening can already report a message and the host
  // then looks at the link through this pointer.
  self = &link;
  link.OpenExportLink();
  // Whether or not the handshake is done yet, nothing is reported and the
  // link takes records.
  EXPECT_TRUE(link.IsExportOpen());
  EXPECT_TRUE(recorded.shown.empty());
  // Exported before the test accepts, so the record has to be kept until it can be sent.
  link.ExportItem("5", 133, "12.50", 2);
  ASSERT_NO_FATAL_FAILURE(Accept());
  link.ExportItem("UNKNOWN", 133, "1.00", 2);  // not in the directory: no frame
  link.ExportItem("5", 161, "09:30", 0);
  // Two frames of 22 bytes with nothing between them. The unknown symbol was exported between the
  // two, so a stray byte from it would show here.
  const std::string expected = testsupport::Hex(
      "01 00 16 49 30 30 30 30 35 2E 48 4B 00 33 46 31 32 2E 35 30 77 04"
      " 01 00 16 69 30 30 30 30 35 2E 48 4B 00 54 46 30 39 3A 33 30 26 04");
  EXPECT_EQ(HexText(ReadBytes(m_peer, expected.size(), &link)), HexText(expected));
  EXPECT_FALSE(link.IsConnecting());
  EXPECT_TRUE(recorded.shown.empty());
}

TEST_F(ExportTcpTest, TextLinesAndALostPeer) {
  ASSERT_EQ(::listen(m_listener, 1), 0);
  Recorded recorded;
  CExportLink* self = nullptr;
  CExportLink link(m_home.Path(), MakeHooks(Settings(0), recorded, &self));
  self = &link;
  link.OpenExportLink();
  ASSERT_NO_FATAL_FAILURE(Accept());
  link.ExportItem("0005.HK", 133, "12.50", 2);
  link.ExportItem("0005.HK", 145, "12.10", 1);
  const std::string expected = "I 0005.HK 133 12.50\n\ri 0005.HK 145 12.10\n\r";
  EXPECT_EQ(ReadBytes(m_peer, expected.size(), &link), expected);

  // The reader goes away: the next pump or write finds it and says so.
  ::close(m_peer);
  m_peer = -1;
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
  // One write is not enough: TCP can accept data for a closed peer and learn of the loss only from
  // the reply. The loop keeps writing and pumping, with pauses for that reply to arrive.
  while (link.IsExportOpen() && std::chrono::steady_clock::now() < until) {
    link.ExportItem("0005.HK", 133, "12.60", 2);
    link.PumpExportLink();
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  EXPECT_FALSE(link.IsExportOpen());
  EXPECT_EQ(link.GetExportPort(), nullptr);
  // Exactly one message, however many writes it took to notice the loss.
  ASSERT_EQ(recorded.shown.size(), 1u);
  EXPECT_TRUE(EndsWith(recorded.shown[0], "Failed to export data 127.0.0.1:" + std::to_string(m_port)));
  // Opening again works once a reader is back.
  ASSERT_EQ(::listen(m_listener, 1), 0);
  link.OpenExportLink();
  // No accept is needed, because a link counts as open while its connect is still running.
  EXPECT_TRUE(link.IsExportOpen());
}

TEST_F(ExportTcpTest, RefusedConnectIsReportedOnlyOnceItHasFinished) {
  // Bound but not listening: the connect is refused.
  Recorded recorded;
  CExportLink* self = nullptr;
  CExportLink link(m_home.Path(), MakeHooks(Settings(0), recorded, &self));
  self = &link;
  link.OpenExportLink();
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  // The link stays open until the refusal is noticed, so leaving this loop before the deadline
  // means the failure has been handled.
  while (link.IsExportOpen() && std::chrono::steady_clock::now() < until) {
    // Writes made while the connect runs must not end the link early.
    if (link.IsConnecting()) link.ExportItem("0005.HK", 133, "1", 2);
    link.PumpExportLink();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_FALSE(link.IsExportOpen());
  EXPECT_FALSE(link.IsConnecting());
  ASSERT_EQ(recorded.shown.size(), 1u);
  // The connect must already be over when the message is shown; a report made while the link still
  // counted as connecting would record true.
  EXPECT_FALSE(recorded.connectingWhenShown[0]);
  EXPECT_TRUE(EndsWith(recorded.shown[0], "Failed to export data 127.0.0.1:" + std::to_string(m_port)));
  ASSERT_NE(link.GetMessageWindow(), nullptr);
}

// Uses a pseudo-terminal as the line: the link opens the slave by its device name, and the test
// reads what arrives at the master.
class ExportSerialTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // O_NOCTTY keeps the terminal from becoming the controlling terminal of the test process.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(m_master, 0);
    ASSERT_EQ(::grantpt(m_master), 0);
    ASSERT_EQ(::unlockpt(m_master), 0);
    // The slave can be opened only after grantpt and unlockpt. ptsname returns a static buffer, so
    // the name is copied at once.
    m_slave = ::ptsname(m_master);
  }
  void TearDown() override {
    if (m_master >= 0) ::close(m_master);
  }
  std::unique_ptr<IExportLinkHost> Hooks(int16_t format, Recorded& recorded, CExportLink** self, std::string device) {
    CExportSettings s;
    s.method = CExportLink::kMethodSerial;
    s.format = format;
    // Must stay 1, the one port number for which the host returns the device.
    s.com = 1;
    s.speed = 9600;
    return MakeHooks(s, recorded, self, std::move(device));
  }

  int m_master = -1;
  std::string m_slave;
  testsupport::TempHome m_home{"cvexport"};
};

TEST_F(ExportSerialTest, FramesAndLinesReachTheLineUnchanged) {
  Recorded recorded;
  CExportLink* self = nullptr;
  CExportLink binary(m_home.Path(), Hooks(1, recorded, &self, m_slave));
  self = &binary;
  binary.OpenExportLink();
  ASSERT_TRUE(binary.IsExportOpen());
  binary.ExportItem("5", 133, "12.50", 2);
  const std::string frame = testsupport::Hex("01 00 16 49 30 30 30 30 35 2E 48 4B 00 33 46 31 32 2E 35 30 77 04");
  EXPECT_EQ(HexText(ReadBytes(m_master, frame.size(), &binary)), HexText(frame));
  // Closed before the second link opens the same device, so the two never share the line.
  binary.CloseExportLink();
  EXPECT_FALSE(binary.IsExportOpen());

  // A raw line: the "\n\r" ending is not turned into anything else.
  CExportLink text(m_home.Path(), Hooks(0, recorded, &self, m_slave));
  self = &text;
  text.OpenExportLink();
  ASSERT_TRUE(text.IsExportOpen());
  text.ExportItem("0005.HK", 133, "12.50", 2);
  // 19 characters and the two-byte ending make 21. A terminal still translating newlines on output
  // would deliver "\r\n\r" instead.
  EXPECT_EQ(ReadBytes(m_master, 21, &text), "I 0005.HK 133 12.50\n\r");
  EXPECT_TRUE(recorded.shown.empty()) << (recorded.shown.empty() ? "" : recorded.shown[0]);
}

TEST_F(ExportSerialTest, FailuresNameTheLine) {
  Recorded recorded;
  CExportLink* self = nullptr;
  CExportLink missing(m_home.Path(), Hooks(0, recorded, &self, (m_home.Path() / "no-such-tty").string()));
  self = &missing;
  missing.OpenExportLink();
  EXPECT_FALSE(missing.IsExportOpen());
  ASSERT_EQ(recorded.shown.size(), 1u);
  EXPECT_TRUE(EndsWith(recorded.shown[0], "Failed to export data COM1:9600,n,8,1"));

  // The far end hangs up: the next write finds the line gone and names the
  // line, not a TCP address.
  CExportLink hung(m_home.Path(), Hooks(0, recorded, &self, m_slave));
  self = &hung;
  hung.OpenExportLink();
  ASSERT_TRUE(hung.IsExportOpen());
  ::close(m_master);
  m_master = -1;
  // Ten tries are allowed; the loop ends as soon as the link has closed itself.
  for (int i = 0; i < 10 && hung.IsExportOpen(); ++i) hung.ExportItem("0005.HK", 133, "12.50", 2);
  EXPECT_FALSE(hung.IsExportOpen());
  // Both links write to the same recorder, so the message of the second one is at index 1.
  ASSERT_EQ(recorded.shown.size(), 2u);
  EXPECT_TRUE(EndsWith(recorded.shown[1], "Failed to export data COM1:9600,n,8,1"));
}

TEST(ExportFile, EmptiedOnOpenAndGrowsWithEveryRecord) {
  testsupport::TempHome home("cvexport");
  const auto file = home.Path() / "cvexport.dat";
  testsupport::Put(file, "old contents");
  Recorded recorded;
  CExportLink* self = nullptr;
  CExportSettings settings;
  settings.method = CExportLink::kMethodFile;
  settings.format = 0;
  CExportLink link(home.Path(), MakeHooks(settings, recorded, &self));
  self = &link;
  link.OpenExportLink();
  ASSERT_TRUE(link.IsExportOpen());
  // The file destination has no port object, although the link is open.
  EXPECT_EQ(link.GetExportPort(), nullptr);
  EXPECT_EQ(testsupport::Slurp(file), "");
  link.ExportItem("0005.HK", 133, "12.50", 2);
  // Read back while the link is still open and without a pump: a record must have reached the file
  // by the time ExportItem returns.
  EXPECT_EQ(testsupport::Slurp(file), "I 0005.HK 133 12.50\n\r");
  link.ExportItem("0005.HK", 161, "09:30", 0);
  EXPECT_EQ(testsupport::Slurp(file), "I 0005.HK 133 12.50\n\ri 0005.HK 161 09:30\n\r");
  link.CloseExportLink();
  EXPECT_FALSE(link.IsExportOpen());
  link.ExportItem("0005.HK", 133, "13.00", 2);  // closed: nothing more
  // Two lines of 21 bytes each; the record exported after closing would have made it 63.
  EXPECT_EQ(testsupport::Slurp(file).size(), 42u);
}

TEST(ExportFile, BinaryFramesAppendWholeAndUnknownSymbolsAreSkipped) {
  testsupport::TempHome home("cvexport");
  Recorded recorded;
  CExportLink* self = nullptr;
  CExportSettings settings;
  settings.method = CExportLink::kMethodFile;
  settings.format = 1;
  CExportLink link(home.Path(), MakeHooks(settings, recorded, &self));
  self = &link;
  link.OpenExportLink();
  link.ExportItem("5", 133, "12.50", 2);
  link.ExportItem("UNKNOWN", 133, "12.50", 2);
  link.ExportItem("5", 133, "12.50", 2);
  const std::string frame = testsupport::Hex("01 00 16 49 30 30 30 30 35 2E 48 4B 00 33 46 31 32 2E 35 30 77 04");
  // The two frames must touch, 44 bytes in all, with no trace of the unknown symbol exported
  // between them.
  EXPECT_EQ(HexText(testsupport::Slurp(home.Path() / "cvexport.dat")), HexText(frame + frame));
}

TEST(ExportFile, UnwritableFolderAndSpreadsheetMethodsAreReported) {
  testsupport::TempHome home("cvexport");
  Recorded recorded;
  CExportLink* self = nullptr;
  CExportSettings settings;
  settings.method = CExportLink::kMethodFile;
  // The folder does not exist, and opening the link must report that instead of creating it.
  CExportLink noFolder(home.Path() / "missing", MakeHooks(settings, recorded, &self));
  noFolder.OpenExportLink();
  EXPECT_FALSE(noFolder.IsExportOpen());
  ASSERT_EQ(recorded.shown.size(), 1u);
  EXPECT_TRUE(EndsWith(recorded.shown[0], "Failed to export data cvexport.dat"));
  noFolder.ExportItem("0005.HK", 133, "1", 2);  // must not touch a null file

  for (uint32_t method : {3u, 4u}) {
    settings.method = method;
    CExportLink sheet(home.Path(), MakeHooks(settings, recorded, &self));
    sheet.OpenExportLink();
    EXPECT_FALSE(sheet.IsExportOpen());
    // Messages pile up in the one recorder across these links, so the latest is the one to check.
    EXPECT_TRUE(EndsWith(recorded.shown.back(), kSpreadsheetUnavailable));
  }
}
}  // namespace CV_TEST_NS
