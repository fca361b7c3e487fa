// The COM port against a pseudo-terminal pair: the master end plays the
// modem (or the far computer), the slave end is the port's line.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "link/connect/port_factory.h"
#include "link/ports/serial_port.h"
#include "platform/registry.h"

namespace CV_TEST_NS {

// Owns the master descriptor. If a step of the setup fails, the slave name stays empty and Ok() is
// false, so tests ask it before they use the pair.
class PtyPair {
 public:
  PtyPair() {
    // O_NONBLOCK lets the read in Drain come back at once on an empty line, and O_NOCTTY keeps the
    // terminal from becoming the controlling one of the test process.
    m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_NONBLOCK);
    // The slave end can be opened only after grantpt and unlockpt have both succeeded on the
    // master.
    if (m_master < 0 || ::grantpt(m_master) != 0 || ::unlockpt(m_master) != 0) return;
    m_slave = ::ptsname(m_master);
  }
  ~PtyPair() { CloseMaster(); }
  bool Ok() const { return m_master >= 0 && !m_slave.empty(); }
  const std::string& Slave() const { return m_slave; }
  void CloseMaster() {
    if (m_master >= 0) ::close(m_master);
    // The -1 makes a second call harmless, so a test can hang up early and the destructor still
    // runs.
    m_master = -1;
  }
  // Everything the line has sent so far (waits briefly for it to arrive).
  std::string Drain(size_t atLeast = 0) {
    std::string got;
    // Bounds the wait: at most 200 rounds with up to 10 ms of polling each, about two seconds,
    // after which the caller gets what came.
    for (int round = 0; round < 200; ++round) {
      char buffer[4096];
      const ssize_t n = ::read(m_master, buffer, sizeof buffer);
      if (n > 0) {
        got.append(buffer, static_cast<size_t>(n));
        continue;
      }
      // atLeast is a minimum, not a limit: reading goes on until the line is empty. With 0 the
      // first empty read ends the loop.
      if (got.size() >= atLeast) break;
      pollfd pfd{m_master, POLLIN, 0};
      ::poll(&pfd, 1, 10);
    }
    return got;
  }
  void Put(const std::string& bytes) {
    // The master does not block, so a full line would show as a short write. A failed assert
    // leaves only this function, not the calling test.
    ASSERT_EQ(::write(m_master, bytes.data(), bytes.size()), (ssize_t)bytes.size());
  }

 private:
  int m_master = -1;
  std::string m_slave;
};

// Gives up after 200 rounds, sleeping 5 ms after each read that brings nothing, and returns what
// it has; the caller's comparison then shows the missing bytes.
std::string ReadAll(CCommPort& port, size_t want) {
  std::string got;
  for (int round = 0; round < 200 && got.size() < want; ++round) {
    char buffer[2048];
    const int32_t n = port.Read(buffer, sizeof buffer, 1);
    if (n > 0)
      got.append(buffer, static_cast<size_t>(n));
    else
      ::usleep(5000);
  }
  return got;
}

TEST(PortsSerialTest, ModeTextGivesThePortNumber) {
  // The number needs both its digits and the colon behind them: "COM:" lacks the first, "COM5" the
  // second, and both give -1. Case does not matter.
  const struct {
    const char* text;
    int32_t number;
  } cases[] = {
      {"COM12:19200,N,8,1", 12}, {"COM2:9600,N,8,1", 2}, {"com3:9600", 3}, {"COM:9600,N,8,1", -1}, {"COM5", -1},
  };
  for (const auto& c : cases) EXPECT_EQ(PortNumberFromMode(c.text), c.number) << c.text;
}

TEST(PortsSerialTest, SettingMapsThePortToItsDevice) {
  GetRegistry().SetString("SerialPorts", "COM9", "/dev/ttyUSB0");
  EXPECT_EQ(SerialDeviceForPort(9), "/dev/ttyUSB0");
  // A relative name would depend on the current folder: not taken.
  GetRegistry().SetString("SerialPorts", "COM9", "ttyUSB0");
  // Without a usable setting the device number is one below the port number: COM9 gives ttyS8,
  // COM1 gives ttyS0.
  EXPECT_EQ(SerialDeviceForPort(9), "/dev/ttyS8");
  // The registry is shared by the tests of the process, so the setting is taken out again.
  GetRegistry().DeleteValue("SerialPorts", "COM9");
  EXPECT_EQ(SerialDeviceForPort(1), "/dev/ttyS0");
}

TEST(PortsSerialTest, OpensTheMappedLineDialsAndExchangesBytes) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  // Has to be set before Open, which looks up the device for COM7 there.
  GetRegistry().SetString("SerialPorts", "COM7", pty.Slave());
  auto made = CreatePortByType("async", 4096, 4096);
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->GetClassName(), "CKVRWin32AsyncPort");
  EXPECT_EQ(made->GetVersion(), "KVR Win32Async v2.01");
  CCommPort& port = *made;
  ASSERT_EQ(port.Open("COM7:9600,N,8,1"), 1) << port.GetStatusText();
  EXPECT_EQ(port.GetPortNumber(), 7);
  EXPECT_TRUE(port.IsConnected());

  port.Connect("5551234");
  // Three letters, seven digits and the carriage return are the 11 bytes Drain waits for. The test
  // calls neither Send nor Flush, so Connect must push them out itself.
  EXPECT_EQ(pty.Drain(11), "atd5551234\r");
  EXPECT_EQ(port.GetPendingOutput(), 0);

  pty.Put("CONNECT 9600\r\n");
  EXPECT_EQ(ReadAll(port, 14), "CONNECT 9600\r\n");

  // The far end hanging up takes the line down.
  pty.CloseMaster();
  // No Poll comes before this, so IsConnected has to notice the hangup by itself.
  EXPECT_FALSE(port.IsConnected());
  GetRegistry().DeleteValue("SerialPorts", "COM7");
}

TEST(PortsSerialTest, ALongDialTextIsCut) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CKVRWin32AsyncPort port(4096, 0);
  port.SetDevicePath(pty.Slave());
  ASSERT_EQ(port.Open("COM1:9600,N,8,1"), 1);
  port.Connect(std::string(2000, '5'));
  port.Flush();
  const std::string sent = pty.Drain(1024);
  // "atd" and 1021 of the 2000 digits fill the limit of 1024. The carriage return falls away with
  // the rest, so nothing ends the command.
  ASSERT_EQ(sent.size(), 1024u);
  EXPECT_EQ(sent.substr(0, 3), "atd");
  EXPECT_EQ(sent.find('\r'), std::string::npos);
}

TEST(PortsSerialTest, SendMovesAtMostOneChunkPerCall) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CKVRWin32AsyncPort port(16384, 0);
  port.SetDevicePath(pty.Slave());
  ASSERT_EQ(port.Open("COM1:115200,N,8,1"), 1);
  std::string data;
  // The letters repeat every 26 bytes and 1024 is no multiple of 26, so chunks sent in the wrong
  // order would not match.
  for (int i = 0; i < 3000; ++i) data += static_cast<char>('a' + i % 26);
  ASSERT_EQ(port.Write(data.data(), 3000), 3000);
  std::string got;
  // What is left after each call: 3000 - 1024 = 1976, then 952, then the last part is smaller than
  // a chunk.
  const int32_t expected[] = {1976, 952, 0};
  for (int32_t left : expected) {
    port.Send();
    EXPECT_EQ(port.GetPendingOutput(), left);
    // Waits for just the bytes this step sent, so the line is empty again before the next Send.
    got += pty.Drain(static_cast<size_t>(3000 - left) - got.size());
  }
  EXPECT_EQ(got, data);
}

TEST(PortsSerialTest, WhatTheLineDoesNotTakeStaysAtTheHeadOfTheRing) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  // The send ring is larger than the 200000 bytes, so Write can take them all and only the line
  // limits what leaves.
  CKVRWin32AsyncPort port(1 << 20, 0);
  port.SetDevicePath(pty.Slave());
  ASSERT_EQ(port.Open("COM1:115200,N,8,1"), 1);
  std::string data;
  // Values from 0 to 250 include control characters, so equal data at the end also shows that the
  // terminal translates nothing on output.
  for (int i = 0; i < 200000; ++i) data += static_cast<char>(i * 7 % 251);
  ASSERT_EQ(port.Write(data.data(), static_cast<int32_t>(data.size())), static_cast<int32_t>(data.size()));
  // Without the far end reading, the line fills and stops taking bytes.
  int32_t before = -1;
  // Ends once a Send no longer lowers the pending count. The start value -1 can equal no count, so
  // the first pass runs.
  for (int i = 0; i < 1000 && port.GetPendingOutput() != before; ++i) {
    before = port.GetPendingOutput();
    port.Send();
  }
  // Proves that the line did fill up; otherwise the rest of the test would not touch bytes that
  // were refused.
  ASSERT_GT(port.GetPendingOutput(), 0);
  std::string got;
  // Each drain makes room and each Send refills it from the head of the ring. A refused byte that
  // was lost or sent twice would break the final comparison.
  for (int round = 0; round < 5000 && got.size() < data.size(); ++round) {
    got += pty.Drain();
    port.Send();
  }
  got += pty.Drain(data.size() - got.size());
  EXPECT_EQ(got.size(), data.size());
  EXPECT_TRUE(got == data);
}

TEST(PortsSerialTest, ReceiveTakesAtMostOneChunkPerCall) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CKVRWin32AsyncPort port(16384, 0);
  port.SetDevicePath(pty.Slave());
  ASSERT_EQ(port.Open("COM1:9600,N,8,1"), 1);
  pty.Put(std::string(3000, 'x'));
  ::usleep(20000);
  port.Poll();
  // One Poll takes 1024 of the 3000 bytes; the others stay on the line until ReadAll fetches them.
  EXPECT_EQ(port.GetPendingInput(), 1024);
  EXPECT_EQ(ReadAll(port, 3000), std::string(3000, 'x'));
}

TEST(PortsSerialTest, RefusedOpensLeaveThePortClosed) {
  CKVRWin32AsyncPort port(4096, 0);
  port.SetDevicePath("/nonexistent/tty");
  // The first text is well formed and fails on the device alone.
  for (const char* text : {"COM1:9600,N,8,1", "COM1:12345,N,8,1", "LPT1:9600", "COM1:9600,X,8,1"}) {
    EXPECT_EQ(port.Open(text), 0) << text;
    EXPECT_STRNE(port.GetStatusText(), "") << text;
    EXPECT_FALSE(port.IsConnected());
    EXPECT_EQ(port.GetPortNumber(), -1);
  }
  // Nothing moves on a closed line, and nothing breaks.
  port.Write("abc", 3);
  port.Send();
  port.Poll();
  // Write still fills the ring on a closed port, and Send leaves the three bytes there.
  EXPECT_EQ(port.GetPendingOutput(), 3);
  EXPECT_EQ(port.Control(kSerialRaiseDtr), -1);
}

TEST(PortsSerialTest, ListeningSetGrowsByTheMissingNumbers) {
  CKVRWin32AsyncPort port(4096, 0);
  EXPECT_EQ(port.PrepareListen(0, 2, 0), 0);
  // The result is 1 only when numbers were added: 3 and 4 here, then just 5 for the wider range,
  // then none when the range is repeated.
  EXPECT_EQ(port.PrepareListen(3, 2, 0), 1);
  EXPECT_EQ(port.PrepareListen(3, 3, 0), 1);
  EXPECT_EQ(port.GetListenPortNumbers(), (std::vector<int32_t>{3, 4, 5}));
  EXPECT_EQ(port.PrepareListen(3, 3, 0), 0);
  EXPECT_EQ(port.GetListenPortNumbers().size(), 3u);
}

TEST(PortsSerialTest, AcceptHandsOutTheLineThatComesUp) {
  PtyPair pty;
  ASSERT_TRUE(pty.Ok());
  CKVRWin32AsyncPort port(4096, 0);
  const std::string slave = pty.Slave();
  // Only number 4 leads to a line that opens, so Accept has to get past 3, which fails.
  port.SetDeviceResolver(
      [slave](int32_t n) { return n == 4 ? slave : std::string("/nonexistent/ttyS") + std::to_string(n); });
  ASSERT_EQ(port.PrepareListen(3, 3, 0), 1);
  std::unique_ptr<CCommPort> up = port.Accept("COM:9600,N,8,1", 1000);
  ASSERT_NE(up, nullptr);
  EXPECT_EQ(up->GetPortNumber(), 4);
  // The line handed out leaves the set, so it is not offered twice; 3 and 5 go on waiting.
  EXPECT_EQ(port.GetListenPortNumbers(), (std::vector<int32_t>{3, 5}));
  up->Write("hello", 5);
  up->Transmit();
  EXPECT_EQ(pty.Drain(5), "hello");

  // No line left that could come up: null once the time is over.
  EXPECT_EQ(port.Accept("COM:9600,N,8,1", 150), nullptr);
}

}  // namespace CV_TEST_NS
