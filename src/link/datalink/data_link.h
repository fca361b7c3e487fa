// The older STX/ETX data link: frames bytes with a zero-sum checksum, opens a
// transport connection (CONN request, LINK reply) that agrees on frame size,
// window and the legacy scheme digits, numbers sequenced frames within a
// window, acknowledges, rejects and resends them, keeps the link alive with
// pings, and multiplexes up to 255 channels over one port.
//
// Frame before byte stuffing: 0x02, 16-bit little-endian control word (kind
// in bits 12-15, send number in bits 6-11, acknowledged number in bits 0-5),
// sub-code (channel number of CALL, ACCEPT and DATA; 0 for link frames),
// payload, checksum (bytes 1 .. end add up to 0 modulo 256), 0x03. Between
// the STX and the closing ETX every 0x03 goes as 0x05 0x02 and every 0x05 as
// 0x05 0x05.
//
// Every length, number and index the peer sends is checked; a bad one is
// counted (CDataLinkCounters::badValues) and its frame dropped.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "link/datalink/link_channel.h"

class CCommPort;
class CConnectionProfile;

inline constexpr uint8_t kDlStx = 0x02;
inline constexpr uint8_t kDlEtx = 0x03;
inline constexpr uint8_t kDlEscape = 0x05;

enum EDataLinkKind : uint16_t {
  kDlData = 0x8000,
  kDlCall = 0x9000,
  kDlAccept = 0xA000,
  kDlReject = 0xB000,
  kDlConn = 0xC000,
  kDlLink = 0xD000,
  kDlTest = 0xE000,
  kDlInfo = 0xF000,
};

// TEST and INFO command bytes.
inline constexpr uint8_t kTestPing = '0', kTestStat = '1', kTestEmbed = '2';
inline constexpr uint8_t kInfoPing = '0', kInfoStat = '1', kInfoEmbed = '2', kInfoAccept = '3', kInfoReject = '4';

inline constexpr int kDlChannelCount = 255;
inline constexpr int kDlMaxWindow = 63;  // six bits of the control word
// A frame must carry the whole connection request (134 bytes + 3 of the
// error-correction facility); the largest bounds every buffer the peer sizes.
inline constexpr int kDlMinFrameSize = 140;
inline constexpr int kDlMaxFrameSize = 8192;
inline constexpr int kDlFrameOverhead = 6;
inline constexpr int kConnPayloadSize = 134;
inline constexpr int kLinkPayloadSize = 6;
inline constexpr uint8_t kFacilityErrorCorrection = 7;

// The checksum byte that makes bytes 1 .. end of a frame add up to 0.
uint8_t DataLinkChecksum(const uint8_t* bytes, size_t length);
// A built frame (STX .. ETX) as it goes on the wire.
std::string StuffDataLinkFrame(const uint8_t* frame, size_t length);

// What the data link shows each frame it sends or receives to.
class CFrameMonitor {
 public:
  virtual ~CFrameMonitor() = default;
  // The frame unstuffed, STX to ETX; good 0 for a frame that failed a check.
  virtual int32_t ShowFrame(const uint8_t* frame, int32_t length, int good, int received) = 0;
};

struct CDataLinkSettings {
  enum ERole { kClient = 0, kServer = 1 };
  int role = kClient;
  int frameSize = 512;
  int windowSize = 7;
  int keepAliveSeconds = 30;  // 0: no pings
  int encryption = 0;         // legacy scheme digits asked for in CONN
  int authentication = 0;
  std::string terminal;
  std::string user;
  std::string password;
  std::string userData;
  bool errorCorrection = false;  // sequenced mode asked for (client) or offered (server)

  // From a connection profile's transport keys; missing or bad numbers keep
  // the defaults above.
  static CDataLinkSettings FromProfile(const CConnectionProfile& profile, int role);
};

struct CDataLinkCounters {
  uint32_t framesSent = 0, framesReceived = 0;
  uint64_t bytesSent = 0, bytesReceived = 0;
  uint32_t checksumErrors = 0, runts = 0, overlong = 0, invalid = 0, outOfSequence = 0;
  // Lengths, numbers and indexes from the peer that did not hold.
  uint32_t badValues = 0;
  // DATA for a channel that is not connected.
  uint32_t droppedData = 0;
  // Frames not written because the port's send ring had no room for them.
  uint32_t sendOverruns = 0;
  uint32_t rejectsRepeated = 0;
  uint32_t framesResent = 0;
  // Per kind 8 .. 15 (index kind - 8).
  std::array<uint32_t, 8> sentByKind{}, receivedByKind{};
  // Thousands of bytes per second, measured every 2 seconds.
  int64_t sendRate = 0, receiveRate = 0, maxSendRate = 0, maxReceiveRate = 0;
};

class CDataLink {
 public:
  enum ELinkState { kDown = 0, kConnecting = 1, kUp = 2 };
  // Milliseconds of a steady clock.
  using Clock = std::function<int64_t()>;

  // The port is borrowed. Out-of-range settings are brought into range.
  CDataLink(CCommPort* port, const CDataLinkSettings& settings);
  ~CDataLink();
  CDataLink(const CDataLink&) = delete;
  CDataLink& operator=(const CDataLink&) = delete;

  // A client starts sending CONN every 5 seconds; a server waits for one.
  void Connect();
  // Back to down: every channel cleared, the timer does no link work.
  void Disconnect();
  // The 100 ms tick.
  void OnTimer();

  // Builds and transmits one frame; 1 sent, 0 not (payload longer than the
  // frame size, or no room in the port).
  int BuildFrame(uint16_t kind, uint8_t subCode, const void* payload, int32_t length);
  // Checks and dispatches the frame in the receive buffer.
  void ParseFrame();
  // Writes a built frame with stuffing and flushes the port; also used to
  // send stored frames again. 1 written, 0 no room (nothing written).
  int TransmitFrame(const uint8_t* frame, int32_t length);
  // Reads the port byte by byte and assembles frames.
  void ReceiveBytes();

  int SendData(int channel, const void* data, int32_t length);
  int SendConnect();
  int SendPing();
  int SendAccept(int number);
  int SendReject(int number);
  bool CanSend(bool ignoreWindow) const;

  // Channels. CallChannel opens a channel and sends CALL '0'; it is
  // connected when the ACCEPT comes. ClearChannel sends CALL '1'.
  int CallChannel(int channel, const std::string& calledName, const std::string& callingName, uint16_t calledNumber,
                  uint16_t callingNumber, uint16_t priority);
  int ClearChannel(int channel);
  CLinkChannel* GetChannel(int channel);
  const CLinkChannel* GetChannel(int channel) const;
  // Active list: sorted by ascending priority; a channel goes before those
  // of equal priority.
  void InsertActive(CLinkChannel* channel);
  bool RemoveActive(CLinkChannel* channel);
  int GetActiveHead() const { return m_nActiveHead; }
  std::vector<int> GetActiveOrder() const;

  // Makes the legacy scheme objects for the agreed scheme numbers (none
  // when both are 0). Received CALL, ACCEPT and DATA payloads then go
  // through the encryption object's decrypt.
  void MakeFacilities(int encryption, int authentication);
  const CEncryptionScheme* GetEncryption() const { return m_pEncryption.get(); }
  const CAuthenticationScheme* GetAuthentication() const { return m_pAuthentication.get(); }
  CRequestDispatcher& GetDispatcher() { return m_dispatcher; }

  void SetFrameMonitor(CFrameMonitor* monitor) { m_pMonitor = monitor; }
  void SetClock(Clock clock);

  int GetLinkState() const { return m_nLinkState; }
  int GetRole() const { return m_settings.role; }
  int GetFrameSize() const { return m_nFrameSize; }
  int GetWindowSize() const { return m_nWindowSize; }
  bool IsSequenced() const { return m_bSequenced; }
  int GetEncryptionScheme() const { return m_nEncryption; }
  int GetAuthenticationScheme() const { return m_nAuthentication; }
  const std::string& GetTerminal() const { return m_strTerminal; }
  const std::string& GetUser() const { return m_strUser; }
  const std::string& GetPassword() const { return m_strPassword; }
  const std::string& GetUserData() const { return m_strUserData; }
  bool IsFramePending() const { return m_bFramePending; }
  bool IsResending() const { return m_bResending; }
  int GetLastSent() const { return m_nLastSent; }
  int GetLastInOrder() const { return m_nLastInOrder; }
  int GetLastAckReceived() const { return m_nLastAckReceived; }
  int GetRejected() const { return m_nRejected; }
  const CDataLinkCounters& GetCounters() const { return m_counters; }
  CCommPort* GetPort() const { return m_pPort; }

 private:
  struct CResendBuffer {
    std::vector<uint8_t> frame;  // empty: nothing stored
    uint16_t kind = 0;
    uint8_t subCode = 0;
  };
  enum EReceive { kHunting, kInFrame, kEscaped };
  enum EHandled { kDone, kPending };

  // As TransmitFrame; the bytes [secretFrom, secretFrom + secretLength) of
  // the frame are masked in the port's byte trace.
  int TransmitFrame(const uint8_t* frame, int32_t length, int32_t secretFrom, int32_t secretLength);
  int64_t Now() const { return m_clock(); }
  int NextNumber(int n) const { return n >= m_nWindowSize ? 1 : n + 1; }
  void ClearSequence();
  void RebuildResendStore();
  void AskResend();
  void TakeAck(int ack);
  void ShowFrame(const uint8_t* frame, int32_t length, int good, int received);
  void DropFrame();
  void BadValue(const uint8_t* frame, int32_t length);
  EHandled Dispatch(uint16_t kind, const uint8_t* frame, int32_t length, bool checksumOk);
  void OnConn(const uint8_t* payload, int32_t length, const uint8_t* frame, int32_t frameLength);
  void OnLink(const uint8_t* payload, int32_t length, const uint8_t* frame, int32_t frameLength);
  void OnInfo(const uint8_t* payload, int32_t length, const uint8_t* frame, int32_t frameLength);
  // Channel frames (data_link_channels.cpp).
  EHandled OnChannelFrame(uint16_t kind, const uint8_t* frame, int32_t length);
  void OnCall(CLinkChannel& channel, const uint8_t* payload, int32_t length);
  void OnAccept(CLinkChannel& channel, const uint8_t* payload, int32_t length);
  void ServeChannels();
  void StepResend();
  void MeasureRates();

  CCommPort* m_pPort;
  CDataLinkSettings m_settings;
  Clock m_clock;
  CFrameMonitor* m_pMonitor = nullptr;

  int m_nLinkState = kDown;
  int m_nFrameSize;
  int m_nWindowSize;
  int m_nEncryption = 0;
  int m_nAuthentication = 0;
  std::string m_strTerminal, m_strUser, m_strPassword, m_strUserData;
  bool m_bSequenced = false;

  // Receive state. The buffer never grows past frame size + 6 bytes.
  EReceive m_eReceive = kHunting;
  std::vector<uint8_t> m_rx;
  int32_t m_nRxLength = 0;
  bool m_bFramePending = false;

  // Sequencing.
  int m_nLastSent = 0;
  int m_nLastInOrder = 0;
  int m_nLastAckReceived = 0;
  int m_nLastAckSent = 0;
  int m_nRejected = 0;
  int64_t m_tRejectSent = 0;
  bool m_bResending = false;
  int m_nResendPos = 0;
  int m_nResendEnd = 0;
  std::vector<CResendBuffer> m_resend;

  int64_t m_nKeepAliveMs;
  int64_t m_tNextPing = 0;
  int m_nCountdown = -1;

  std::array<std::unique_ptr<CLinkChannel>, kDlChannelCount> m_channels;
  int m_nActiveHead = -1;
  CRequestDispatcher m_dispatcher;
  std::unique_ptr<CAuthenticationScheme> m_pAuthentication;
  std::unique_ptr<CEncryptionScheme> m_pEncryption;

  // The secret range of the frame being built (the CONN's password).
  int32_t m_nSecretFrom = 0;
  int32_t m_nSecretLength = 0;

  CDataLinkCounters m_counters;
  int64_t m_tRateStart = 0;
  uint64_t m_nRateSent = 0, m_nRateReceived = 0;
};
