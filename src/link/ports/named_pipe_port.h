// Named-pipe ports over Unix-domain stream sockets. A pipe name
// ("\\.\pipe\kvrquote", "\\myhost\pipe\kvrquote" or a bare "kvrquote") is
// turned into a socket in a per-user folder ($XDG_RUNTIME_DIR/corvanti-pipes,
// else /tmp/corvanti-pipes-<uid>, made 0700 and checked to be ours), so only
// the same user's programs meet there. Pipes are local: a name on another
// computer is refused.
//
// CKVRNamedPipePort is the full port (client and server side);
// CKVRNamedPipe95Port is the client-only form. Both move at most 1024 bytes
// per pump call in each direction and never wait in a pump.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/ports/comm_port.h"

// The socket path of a pipe name; empty when the name cannot be a local pipe
// (another computer, an empty name, a path too long for a socket, or a
// per-user folder that is missing and cannot be made safely).
// `makeFolder`: create the per-user folder when it is missing.
std::string NamedPipeSocketPath(const std::string& pipeName, bool makeFolder);

class CKVRNamedPipePort : public CCommPort {
 public:
  static constexpr int32_t kChunk = 1024;
  static constexpr int32_t kInstanceRingSize = 16384;

  CKVRNamedPipePort(int32_t ringSize, int32_t option);
  CKVRNamedPipePort(int32_t sendRingSize, int32_t receiveRingSize, int32_t option);
  ~CKVRNamedPipePort() override;

  std::string GetVersion() const override { return "KVR Named Pipe v2.01"; }
  std::string GetClassName() const override { return "CKVRNamedPipePort"; }
  int Open(const std::string&) override { return 1; }
  int Close() override;
  int IsConnected() const override { return m_bOpen ? 1 : 0; }
  int32_t Control(int32_t) override { return 0; }
  // Opens an existing pipe; the open flag tells whether it worked.
  void Connect(const std::string& pipeName) override;
  // (ignored, ignored, instance count 1 to 255).
  int PrepareListen(int32_t, int32_t, int32_t count) override;
  // A connected server instance, or null after the time-out. At most the
  // instance count of instances exist at a time, handed-out ones included.
  std::unique_ptr<CCommPort> Accept(const std::string& pipeName, int32_t timeoutMs) override;
  void Receive() override;
  void Send() override;

  int32_t GetInstanceCount() const { return m_nInstances; }
  bool IsHandedOut() const { return m_pLive != nullptr; }

 protected:
  // Moves one chunk each way over the connected socket. A partial write
  // removes only the bytes written; a peer that went away clears the open
  // flag.
  void ReceiveChunk();
  void SendChunk();
  int m_hSocket = -1;
  bool m_bOpen = false;

 private:
  void CloseListener();

  int32_t m_nInstances = 0;
  // Listening side: the bound socket and its path, and the count of
  // handed-out instances still alive (shared with them).
  int m_hListen = -1;
  std::string m_strListenPath;
  std::shared_ptr<int32_t> m_pLiveCount;
  // A handed-out instance: the listener's live count it belongs to.
  std::shared_ptr<int32_t> m_pLive;
};

class CKVRNamedPipe95Port : public CKVRNamedPipePort {
 public:
  CKVRNamedPipe95Port(int32_t sendRingSize, int32_t receiveRingSize, int32_t option)
      : CKVRNamedPipePort(sendRingSize, receiveRingSize, option) {}

  std::string GetVersion() const override { return "KVR Named Pipe 95 v2.01"; }
  std::string GetClassName() const override { return "CKVRNamedPipe95Port"; }
  // A client only.
  int PrepareListen(int32_t, int32_t, int32_t) override { return 0; }
  std::unique_ptr<CCommPort> Accept(const std::string&, int32_t) override { return nullptr; }
};
