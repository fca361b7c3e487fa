// COM port of the port family, over a termios device. The mode text names
// the line as the communications library did ("COM1:9600,N,8,1"); COM n is
// the device the settings map it to ("SerialPorts" section, value "COMn"),
// else /dev/ttyS(n-1), unless the creator names the device itself; a DWORD
// "COMnLocal" of 1 marks a line without a carrier wire. The line
// is opened non-blocking and raw, so neither a pump nor a write ever waits.
//
// CSerialLine is our small serial library: open from a mode text, close,
// read and write at most what is asked, a status test and a control call.
// The port moves bytes between its rings and the line in chunks of at most
// 1024 bytes, dials, and keeps a set of lines for the listening side.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/ports/comm_port.h"

// What a mode text asks for; `valid` is false for a text that cannot be read.
struct CSerialMode {
  bool valid = false;
  int32_t portNumber = 0;  // the n of "COMn"
  uint32_t speed = 0;
  char parity = 'n';  // 'n', 'e', 'o'
  int dataBits = 8;   // 5..8
  int stopBits = 1;   // 1 or 2
};
// "COMn:speed,parity,data,stop" (the last three may be left out; case does
// not matter).
CSerialMode ParseSerialMode(const std::string& text);

// The decimal digits right before the first ':' of a mode text; -1 when
// there are none ("COM12:19200,N,8,1" gives 12).
int32_t PortNumberFromMode(const std::string& text);

// The device of COM n: the "SerialPorts" setting "COMn" when it holds an
// absolute path, else /dev/ttyS(n-1).
std::string SerialDeviceForPort(int32_t portNumber);

// Codes of CSerialLine::Control (and so of CKVRWin32AsyncPort::Control).
enum ESerialControl : int32_t {
  kSerialRaiseDtr = 1,
  kSerialDropDtr = 2,  // hangs a modem up
  kSerialRaiseRts = 3,
  kSerialDropRts = 4,
  kSerialBreak = 5,
  kSerialModemLines = 6,  // returns ESerialLine bits
  kSerialPurgeInput = 7,
  kSerialPurgeOutput = 8,
};
enum ESerialLine : int32_t {
  kLineCts = 1,
  kLineDsr = 2,
  kLineRing = 4,
  kLineCarrier = 8,
};

class CSerialLine {
 public:
  CSerialLine() = default;
  ~CSerialLine() { Close(); }
  CSerialLine(const CSerialLine&) = delete;
  CSerialLine& operator=(const CSerialLine&) = delete;

  // Opens `device` with the mode's settings; false with `error` set.
  bool Open(const std::string& device, const CSerialMode& mode, std::string& error);
  void Close();
  bool IsOpen() const { return m_fd >= 0; }
  int Handle() const { return m_fd; }
  // At most `count` bytes; 0 when nothing is there or on an error.
  int32_t Read(void* buffer, int32_t count);
  // Bytes the line took (0 to count).
  int32_t Write(const void* data, int32_t count);
  // Non-zero while the line is up: open, the far end has not hung up, and,
  // on a device with modem lines whose carrier is watched, carrier present.
  int Status() const;
  // -1 for an unknown code or a failed call.
  int32_t Control(int32_t code);
  // A line without a carrier wire (null-modem cable, leased line): up while
  // open.
  void SetWatchCarrier(bool watch) { m_bWatchCarrier = watch; }

 private:
  int m_fd = -1;
  bool m_bWatchCarrier = true;
};

class CKVRWin32AsyncPort : public CCommPort {
 public:
  static constexpr int32_t kChunk = 1024;
  static constexpr int32_t kListenRingSize = 16384;

  CKVRWin32AsyncPort(int32_t ringSize, int32_t option);
  CKVRWin32AsyncPort(int32_t sendRingSize, int32_t receiveRingSize, int32_t option);
  ~CKVRWin32AsyncPort() override;

  std::string GetVersion() const override { return "KVR Win32Async v2.01"; }
  std::string GetClassName() const override { return "CKVRWin32AsyncPort"; }
  // Opens and sets up the line; 1 on success (the port number then comes
  // from the text), 0 with a status text.
  int Open(const std::string& modeText) override;
  int Close() override;
  // The line's status test.
  int IsConnected() const override { return m_line.Status() != 0; }
  int32_t Control(int32_t code) override { return m_line.Control(code); }
  // Dials: queues "atd<number>\r" and flushes; the modem's answer is read by
  // whoever waits for it.
  void Connect(const std::string& number) override;
  // (first port number, count, ignored): makes the listening set.
  int PrepareListen(int32_t firstPort, int32_t count, int32_t) override;
  // Opens every closed member with the mode text and hands out the first
  // whose line comes up within the time-out.
  std::unique_ptr<CCommPort> Accept(const std::string& modeText, int32_t timeoutMs) override;
  void Receive() override;
  void Send() override;

  // The device to open in place of the mapped one; empty restores that.
  void SetDevicePath(std::string path) { m_strDevicePath = std::move(path); }
  // Where COM n is; the default reads the settings. Members of the
  // listening set inherit it.
  void SetDeviceResolver(std::function<std::string(int32_t)> resolver) { m_resolveDevice = std::move(resolver); }
  static std::string DefaultDevicePath(int32_t portNumber);
  int GetDevice() const { return m_line.Handle(); }
  // Port numbers of the listening set, in order.
  std::vector<int32_t> GetListenPortNumbers() const;

 private:
  CSerialLine m_line;
  std::string m_strDevicePath;
  std::function<std::string(int32_t)> m_resolveDevice;
  std::vector<std::unique_ptr<CKVRWin32AsyncPort>> m_listenSet;
  int32_t m_nListenCount = 0;
};
