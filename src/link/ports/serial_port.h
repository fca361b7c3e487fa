// Serial line port over a termios device: the export feed's COM form. The
// mode text names the line as the communications library did
// ("COM1:9600,n,8,1"); COM n is the device /dev/ttyS(n-1) unless the creator
// names the device itself (a USB adapter, or a pseudo-terminal in tests).
// The line is opened non-blocking and raw, so neither a pump nor a write
// ever waits on it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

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

class CKVRWin32AsyncPort : public CCommPort {
 public:
  CKVRWin32AsyncPort(int32_t ringSize, int32_t option);
  ~CKVRWin32AsyncPort() override;

  std::string GetVersion() const override { return "KVR Serial v1.00"; }
  std::string GetClassName() const override { return "CKVRWin32AsyncPort"; }
  // Opens and sets up the line; 1 on success, 0 with a status text.
  int Open(const std::string& modeText) override;
  int Close() override;
  // Open means connected: a serial line has no connection of its own.
  int IsConnected() const override { return m_hDevice >= 0; }
  int32_t Control(int32_t) override { return 0; }
  // The line is opened by Open; nothing to connect.
  void Connect(const std::string&) override {}
  int PrepareListen(int32_t, int32_t, int32_t) override { return 0; }
  std::unique_ptr<CCommPort> Accept(const std::string&, int32_t) override { return nullptr; }
  void Receive() override;
  void Send() override;

  // The device to open in place of /dev/ttyS(n-1); empty restores that.
  void SetDevicePath(std::string path) { m_strDevicePath = std::move(path); }
  static std::string DefaultDevicePath(int32_t portNumber);
  int GetDevice() const { return m_hDevice; }

 private:
  int m_hDevice = -1;
  std::string m_strDevicePath;
};
