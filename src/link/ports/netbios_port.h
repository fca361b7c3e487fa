// NetBIOS-style session port over TCP. Sessions join two 16-byte names; a
// name is reached at the TCP address the settings give it ("NetBIOS"
// section, value named by the name without its padding blanks, text
// "host:port"). Our session layer on the TCP stream carries frames of one
// type byte and a 16-bit little-endian length:
//   'C' call: the called name and the calling name, 16 bytes each;
//   'A' call accepted; 'R' call refused (name not listened, no session left);
//   'M' one session message of 1 to 8192 bytes; 'H' hang-up.
// Anything else, or a longer message, ends the session as broken.
//
// Addresses are the adapter number in decimal, a ':' and the name
// ("0:KVRSERVER"). The adapter number is kept for the caller's sake; TCP has
// one "adapter".
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/ports/comm_port.h"

namespace netbios {
inline constexpr int kNameLength = 16;
inline constexpr int32_t kMaxMessage = 8192;
inline constexpr int kFrameHead = 3;
// Return codes kept for the log: why the last call or session ended.
inline constexpr int kOk = 0;
inline constexpr int kSessionClosed = 10;
inline constexpr int kSessionRefused = 18;
inline constexpr int kNameNotFound = 20;
inline constexpr int kSessionBroken = 24;
inline constexpr int kSystemError = 64;

// Cut or blank-padded to 16 characters.
std::string PadName(const std::string& name);
// The computer name and ".CLIENT" ("KVRNB.CLIENT" when there is no computer
// name), padded.
std::string LocalName(const std::string& computerName);
// "lana:name"; false for a text without ':' or without a name after it.
bool ParseAddress(const std::string& address, int32_t& adapter, std::string& paddedName);
// The "host:port" the settings give a padded name; empty when none.
std::string NameAddress(const std::string& paddedName);
}  // namespace netbios

class CKVRNetbiosPort : public CCommPort {
 public:
  static constexpr int32_t kSessionRingSize = 16384;
  static constexpr int32_t kCallWaitMs = 5000;
  // How long a listener keeps a connection whose call frame has not come
  // whole, and how many such connections it keeps at once (the oldest goes
  // first).
  static constexpr int32_t kCallFrameWaitMs = 2000;
  static constexpr size_t kMaxWaitingCalls = 16;

  CKVRNetbiosPort(int32_t ringSize, int32_t option);
  CKVRNetbiosPort(int32_t sendRingSize, int32_t receiveRingSize, int32_t option);
  ~CKVRNetbiosPort() override;

  std::string GetVersion() const override { return "KVR Netbios v2.02"; }
  std::string GetClassName() const override { return "CKVRNetbiosPort"; }
  int Open(const std::string&) override { return 1; }
  // Hangs the session up when open; returns 1.
  int Close() override;
  int IsConnected() const override { return m_bOpen ? 1 : 0; }
  int32_t Control(int32_t) override { return 0; }
  // Calls the remote name; the call is answered in PollConnect.
  void Connect(const std::string& address) override;
  int PollConnect() override;
  // (ignored, ignored, session count, at most 255).
  int PrepareListen(int32_t, int32_t, int32_t count) override;
  // Listens on the name of the address and hands out the next session.
  // Never waits on one caller: connections whose call frame is still on its
  // way are kept and looked at again on every call, so a silent peer costs
  // the caller nothing and timeoutMs 0 returns at once.
  std::unique_ptr<CCommPort> Accept(const std::string& address, int32_t timeoutMs) override;
  void Receive() override;
  void Send() override;

  const std::string& GetLocalName() const { return m_strLocalName; }
  // The other end's name once a session is up.
  const std::string& GetRemoteName() const { return m_strRemoteName; }
  int32_t GetAdapter() const { return m_nAdapter; }
  int GetLastReturnCode() const { return m_nReturnCode; }
  int GetListenState() const { return m_nListenState; }
  int32_t GetSessionCount() const { return m_nSessions; }
  // The name a call presents; the computer's own by default.
  void SetLocalName(const std::string& name) { m_strLocalName = netbios::PadName(name); }

 private:
  // A connection to the listener whose call frame is still coming.
  struct CWaitingCall {
    int fd = -1;
    int64_t deadline = 0;
    size_t have = 0;
    char frame[netbios::kFrameHead + 2 * netbios::kNameLength] = {};
  };

  void EndSession(int code);
  // Takes every connection the listen socket holds; false on a hard error.
  bool TakeNewCalls();
  // Reads what each waiting connection has sent, without waiting; answers
  // whole calls and drops broken, refused and overdue ones. Returns the
  // first session that was accepted, if any.
  std::unique_ptr<CCommPort> AnswerWaitingCalls();
  std::unique_ptr<CCommPort> AcceptSession(int fd, const char* callingName);

  bool m_bOpen = false;
  int m_hSocket = -1;
  std::string m_strLocalName;
  std::string m_strRemoteName;
  int32_t m_nAdapter = -1;
  int m_nReturnCode = netbios::kOk;
  // A call under way: sent, waiting for its answer until this time.
  bool m_bCalling = false;
  int64_t m_nCallDeadline = 0;
  // Receiving: the head of the next frame and what is left of a message.
  uint8_t m_inHead[netbios::kFrameHead] = {};
  int m_nInHead = 0;
  int32_t m_nInLeft = 0;
  // Sending: one message frame in flight and how much of it left so far;
  // its bytes stay in the send ring until the whole frame is out.
  std::string m_outFrame;
  size_t m_nOutSent = 0;
  // Listening.
  int m_nListenState = 0;  // 0 none, 1 prepared, 2 listening
  int32_t m_nSessions = 0;
  int m_hListen = -1;
  std::string m_strListenName;
  std::shared_ptr<int32_t> m_pLiveSessions;
  std::shared_ptr<int32_t> m_pSessionOf;  // an accepted session's listener count
  std::vector<CWaitingCall> m_waitingCalls;
};
