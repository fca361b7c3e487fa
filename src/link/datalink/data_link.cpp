/*
 * Frames, numbers and acknowledges data over a port, with go-back-N resending when error
 * correction is agreed. A client sends CONN until a LINK reply brings the link up; a server
 * answers CONN and is up at once. OnTimer drives the link: it receives, serves the channels,
 * resends, then acknowledges. Outgoing data passes BuildFrame, which numbers and stores it, and
 * TransmitFrame, which stuffs it; incoming bytes pass ReceiveBytes, ParseFrame and Dispatch.
 * Connect must come first, as OnTimer reads nothing while the link is down.
 */
#include "link/datalink/data_link.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstring>

#include "link/connect/connection_profile.h"
#include "link/ports/comm_port.h"

namespace {

int64_t SteadyMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

// A NUL-padded text field of `size` bytes; a text without a NUL in its field
// stops at the field's end.
std::string FieldText(const uint8_t* field, size_t size) {
  const auto* p = reinterpret_cast<const char*>(field);
  return std::string(p, strnlen(p, size));
}

// With `terminated` set at least one NUL is kept, so a text of 40 characters in a field of 32 is
// cut to 31. Without it the text may fill the field.
void PutField(std::vector<uint8_t>& out, const std::string& text, size_t size, bool terminated) {
  const size_t n = std::min(text.size(), terminated ? size - 1 : size);
  const size_t at = out.size();
  out.resize(at + size, 0);
  std::memcpy(out.data() + at, text.data(), n);
}

// 0 to 9 for a digit, -1 otherwise.
int Digit(uint8_t c) { return c >= '0' && c <= '9' ? c - '0' : -1; }

// Characters after the number are ignored, so " 12x" gives 12. An empty text, a leading plus sign
// or a number too big for int gives the fallback, so a missing profile field keeps its default.
int ParseInt(const std::string& text, int fallback) {
  int value = 0;
  const char* b = text.data();
  while (b < text.data() + text.size() && *b == ' ') ++b;
  auto [end, ec] = std::from_chars(b, text.data() + text.size(), value);
  return ec == std::errc() && end != b ? value : fallback;
}

}  // namespace

// Chosen so that the summed bytes plus the checksum are 0 modulo 256, which is what ParseFrame
// tests: a sum of 0x1F0 gives 0x10, together 0x200. A sum ending in 0x00 gives 0x100, which the
// cast turns into 0.
uint8_t DataLinkChecksum(const uint8_t* bytes, size_t length) {
  unsigned sum = 0;
  for (size_t i = 0; i < length; ++i) sum += bytes[i];
  return static_cast<uint8_t>(0x100 - (sum & 0xFF));
}

namespace {

// Interior bytes of a frame (between the STX and the closing ETX) as they go
// on the wire.
void AppendStuffed(std::string& out, const uint8_t* bytes, size_t length) {
  // No bare ETX is left in the interior, so the receiver can take the first one as the frame's
  // end. An STX needs no escape, as the receiver looks for one only between frames.
  for (size_t i = 0; i < length; ++i) {
    const uint8_t b = bytes[i];
    if (b == kDlEtx) {
      out.push_back(static_cast<char>(kDlEscape));
      out.push_back(static_cast<char>(kDlStx));
    } else if (b == kDlEscape) {
      out.push_back(static_cast<char>(kDlEscape));
      out.push_back(static_cast<char>(kDlEscape));
    } else {
      out.push_back(static_cast<char>(b));
    }
  }
}

}  // namespace

std::string StuffDataLinkFrame(const uint8_t* frame, size_t length) {
  std::string out;
  if (length < 2) return out;
  out.reserve(length * 2);
  out.push_back(static_cast<char>(frame[0]));
  AppendStuffed(out, frame + 1, length - 2);
  out.push_back(static_cast<char>(frame[length - 1]));
  return out;
}

CDataLinkSettings CDataLinkSettings::FromProfile(const CConnectionProfile& profile, int role) {
  CDataLinkSettings s;
  s.role = role;
  auto value = [&](const char* key) -> std::string {
    const std::string* field = profile.FindField(key);
    return field ? *field : std::string();
  };
  s.frameSize = ParseInt(value("TransportFrameSize"), s.frameSize);
  s.windowSize = ParseInt(value("TransportWindowSize"), s.windowSize);
  s.keepAliveSeconds = ParseInt(value("TransportKeepAlive"), s.keepAliveSeconds);
  s.encryption = ParseInt(value("Encryption"), s.encryption);
  s.authentication = ParseInt(value("Authentication"), s.authentication);
  return s;
}

// The receive buffer is sized for the largest frame the link can agree on, not the configured one,
// so OnConn and OnLink may raise m_nFrameSize without resizing it. The resend store stays empty
// until one of them has settled the window.
CDataLink::CDataLink(CCommPort* port, const CDataLinkSettings& settings)
    : m_pPort(port),
      m_settings(settings),
      m_clock(SteadyMs),
      m_nFrameSize(std::clamp(settings.frameSize, kDlMinFrameSize, kDlMaxFrameSize)),
      m_nWindowSize(std::clamp(settings.windowSize, 1, kDlMaxWindow)),
      m_strTerminal(settings.terminal),
      m_strUser(settings.user),
      m_strPassword(settings.password),
      m_strUserData(settings.userData),
      m_bSequenced(settings.errorCorrection),
      m_rx(static_cast<size_t>(kDlMaxFrameSize + kDlFrameOverhead)),
      m_nKeepAliveMs(std::max(0, settings.keepAliveSeconds) * int64_t{1000}) {
  // Go-back-N needs at least two numbers in sequenced mode.
  if (m_bSequenced && m_nWindowSize < 2) m_nWindowSize = 2;
  // SendConnect writes each of the two as a single ASCII digit, hence the range 0 to 9.
  m_nEncryption = std::clamp(settings.encryption, 0, 9);
  m_nAuthentication = std::clamp(settings.authentication, 0, 9);
  for (int i = 0; i < kDlChannelCount; ++i)
    m_channels[static_cast<size_t>(i)] = std::make_unique<CLinkChannel>(this, i);
  m_tRateStart = Now();
}

CDataLink::~CDataLink() = default;

void CDataLink::SetClock(Clock clock) {
  m_clock = clock ? std::move(clock) : Clock(SteadyMs);
  m_tRateStart = Now();
}

void CDataLink::Connect() {
  m_nLinkState = kConnecting;
  // 0 makes the next OnTimer send the client's CONN at once; a negative value would switch the
  // countdown off.
  m_nCountdown = 0;
  m_eReceive = kHunting;
  m_bFramePending = false;
}

void CDataLink::Disconnect() {
  m_nLinkState = kDown;
  m_nCountdown = -1;
  m_bFramePending = false;
  m_eReceive = kHunting;
  m_bResending = false;
  for (auto& channel : m_channels)
    if (channel->GetState() != CLinkChannel::kCleared) channel->Clear();
  m_nActiveHead = -1;
  ClearSequence();
}

// Numbers run from 1, so 0 stands for none sent, received or rejected yet.
void CDataLink::ClearSequence() {
  m_nLastSent = m_nLastInOrder = m_nLastAckReceived = m_nLastAckSent = m_nRejected = 0;
  m_bResending = false;
  for (auto& r : m_resend) r.frame.clear();
}

// Number n is kept in slot n - 1. Must run after m_nWindowSize, m_nFrameSize and m_bSequenced hold
// the agreed values; without sequencing the store is empty and BuildFrame keeps no copies.
void CDataLink::RebuildResendStore() {
  m_resend.assign(m_bSequenced ? static_cast<size_t>(m_nWindowSize) : 0, CResendBuffer{});
  for (auto& r : m_resend) r.frame.reserve(static_cast<size_t>(m_nFrameSize + kDlFrameOverhead));
}

void CDataLink::ShowFrame(const uint8_t* frame, int32_t length, int good, int received) {
  if (m_pMonitor) m_pMonitor->ShowFrame(frame, length, good, received);
}

int CDataLink::TransmitFrame(const uint8_t* frame, int32_t length) { return TransmitFrame(frame, length, 0, 0); }

// `secretFrom` and `secretLength` count bytes of the unstuffed frame and must lie between its STX
// and ETX. Returns 1 when the whole frame was handed to the port, 0 when nothing was written.
int CDataLink::TransmitFrame(const uint8_t* frame, int32_t length, int32_t secretFrom, int32_t secretLength) {
  if (m_pPort == nullptr || length < kDlFrameOverhead) return 0;
  if (secretLength <= 0 || secretFrom < 1 || secretFrom + secretLength > length - 1) secretFrom = secretLength = 0;
  // Three pieces: before the secret, the secret, after it (the port shows
  // its monitor '*' for the middle one).
  std::string head(1, static_cast<char>(frame[0]));
  std::string secret;
  std::string tail;
  const int32_t split = secretLength > 0 ? secretFrom : length - 1;
  AppendStuffed(head, frame + 1, static_cast<size_t>(split - 1));
  AppendStuffed(secret, frame + split, static_cast<size_t>(secretLength));
  AppendStuffed(tail, frame + split + secretLength, static_cast<size_t>(length - 1 - split - secretLength));
  tail.push_back(static_cast<char>(frame[length - 1]));
  const auto size = static_cast<int32_t>(head.size() + secret.size() + tail.size());
  // A frame goes whole or not at all: half a frame would corrupt the next.
  if (m_pPort->GetWriteSpace() < size) m_pPort->Flush();
  if (m_pPort->GetWriteSpace() < size) {
    ++m_counters.sendOverruns;
    return 0;
  }
  m_pPort->Write(head.data(), static_cast<int32_t>(head.size()));
  if (!secret.empty()) {
    // The mask counts bytes on the wire, so it takes the stuffed size, which can exceed
    // `secretLength`, and it must be set just before the write it covers.
    m_pPort->MaskNextOutput(static_cast<int32_t>(secret.size()));
    m_pPort->Write(secret.data(), static_cast<int32_t>(secret.size()));
  }
  m_pPort->Write(tail.data(), static_cast<int32_t>(tail.size()));
  m_pPort->Flush();
  return 1;
}

// Layout: STX, control word with the low byte first, sub code, payload, checksum, ETX. m_nLastSent
// moves on only after the port took the frame; otherwise the peer would wait for a number that
// never went out.
int CDataLink::BuildFrame(uint16_t kind, uint8_t subCode, const void* payload, int32_t length) {
  if (length < 0 || length > m_nFrameSize || (length > 0 && payload == nullptr)) return 0;
  int send = 0;
  int ack = 0;
  if (kind == kDlConn || kind == kDlLink) {
    m_nLastSent = 0;
  } else {
    // Only frames with a sub code get a number. SendData passes the channel there, so data on
    // channel 0 goes unnumbered and is not kept for resending, like the CONN, LINK, TEST and INFO
    // frames built here.
    if (subCode != 0) send = NextNumber(m_nLastSent);
    if (m_nLastInOrder > 0) {
      ack = m_nLastInOrder;
      m_nLastAckSent = ack;
    }
  }
  std::vector<uint8_t> frame(static_cast<size_t>(length + kDlFrameOverhead));
  // The kind sits in the top four bits, the send number in bits 6 to 11, the acknowledgement in
  // bits 0 to 5: send 3 with ack 2 gives 0x0C2 below the kind.
  const auto word = static_cast<uint16_t>(kind | (send << 6) | ack);
  frame[0] = kDlStx;
  frame[1] = static_cast<uint8_t>(word & 0xFF);
  frame[2] = static_cast<uint8_t>(word >> 8);
  frame[3] = subCode;
  if (length > 0) std::memcpy(frame.data() + 4, payload, static_cast<size_t>(length));
  frame[static_cast<size_t>(4 + length)] = DataLinkChecksum(frame.data() + 1, static_cast<size_t>(3 + length));
  frame[static_cast<size_t>(5 + length)] = kDlEtx;
  const auto size = static_cast<int32_t>(frame.size());

  if (!TransmitFrame(frame.data(), size, m_nSecretFrom, m_nSecretLength)) return 0;
  if (send != 0) m_nLastSent = send;
  ShowFrame(frame.data(), size, 1, 0);
  if (m_bSequenced && send != 0 && static_cast<size_t>(send) <= m_resend.size()) {
    CResendBuffer& r = m_resend[static_cast<size_t>(send - 1)];
    r.frame = frame;
    r.kind = kind;
    r.subCode = subCode;
  }
  ++m_counters.framesSent;
  m_counters.bytesSent += static_cast<uint64_t>(size);
  ++m_counters.sentByKind[static_cast<size_t>((kind >> 12) - 8)];
  return 1;
}

int CDataLink::SendData(int channel, const void* data, int32_t length) {
  if (channel < 0 || channel >= kDlChannelCount) return 0;
  return BuildFrame(kDlData, static_cast<uint8_t>(channel), data, length);
}

// Payload offsets, which OnConn reads back: digits at 0 to 2, terminal 3, user 35, password 67,
// frame size 99, window 101, user data 102, and an optional three-byte facility at 134. Changing a
// field's size moves those after it and may move the secret range.
int CDataLink::SendConnect() {
  std::vector<uint8_t> p;
  p.push_back('0');
  p.push_back(static_cast<uint8_t>('0' + m_nEncryption));
  p.push_back(static_cast<uint8_t>('0' + m_nAuthentication));
  PutField(p, m_strTerminal, 32, true);
  PutField(p, m_strUser, 32, true);
  PutField(p, m_strPassword, 32, true);
  p.push_back(static_cast<uint8_t>(m_nFrameSize & 0xFF));
  p.push_back(static_cast<uint8_t>(m_nFrameSize >> 8));
  p.push_back(static_cast<uint8_t>(m_nWindowSize));
  PutField(p, m_strUserData, 32, false);
  if (m_settings.errorCorrection) p.insert(p.end(), {kFacilityErrorCorrection, 3, 1});
  // The password field (frame offset 4 + 67) never shows in a byte trace.
  m_nSecretFrom = 4 + 67;
  m_nSecretLength = 32;
  const int sent = BuildFrame(kDlConn, 0, p.data(), static_cast<int32_t>(p.size()));
  m_nSecretFrom = m_nSecretLength = 0;
  return sent;
}

int CDataLink::SendPing() {
  const uint8_t p = kTestPing;
  return BuildFrame(kDlTest, 0, &p, 1);
}

int CDataLink::SendAccept(int number) {
  const uint8_t p[2] = {kInfoAccept, static_cast<uint8_t>(number)};
  return BuildFrame(kDlInfo, 0, p, 2);
}

// Names the last frame taken in order, so the peer resumes after it. m_nRejected stays set until
// the expected frame arrives or the sequence is cleared; meanwhile AskResend sends no further
// reject.
int CDataLink::SendReject(int number) {
  const uint8_t p[2] = {kInfoReject, static_cast<uint8_t>(number)};
  m_nRejected = number;
  m_tRejectSent = Now();
  return BuildFrame(kDlInfo, 0, p, 2);
}

// The space asked for covers the worst case, where stuffing doubles each of the m_nFrameSize + 4
// interior bytes: 2 * m_nFrameSize + 10 with STX and ETX. StepResend ignores the window because
// its frames already count as outstanding.
bool CDataLink::CanSend(bool ignoreWindow) const {
  if (m_pPort == nullptr || m_pPort->GetWriteSpace() <= 2 * m_nFrameSize + 22) return false;
  if (ignoreWindow || !m_bSequenced) return true;
  // Numbers run 1..window; before any acknowledgement the reference is the
  // window size itself (the number before 1). At most window - 1 frames
  // are outstanding, so an acknowledgement is never ambiguous.
  const int next = NextNumber(m_nLastSent);
  const int reference = m_nLastAckReceived > 0 ? m_nLastAckReceived : m_nWindowSize;
  return next != reference;
}

void CDataLink::TakeAck(int ack) {
  if (ack <= 0 || ack > m_nWindowSize) return;
  // Only an acknowledgement of a frame still outstanding moves the window;
  // an older one (carried by a frame sent again) is stale.
  const int w = m_nWindowSize;
  const int ref = m_nLastAckReceived % w;
  // Distances round the ring from the last acknowledged number. With window 4, acknowledged 3 and
  // last sent 1, frames 4 and 1 are outstanding, so 2. An ack of 4 is step 1 and is taken; an ack
  // of 2 is step 3 and is stale.
  const int outstanding = ((m_nLastSent % w) - ref + w) % w;
  const int step = ((ack % w) - ref + w) % w;
  if (step >= 1 && step <= outstanding) m_nLastAckReceived = ack;
}

// A reject names the last frame taken in order, so there must be one. Only one reject stays open
// at a time, so a run of frames after a gap does not raise one each.
void CDataLink::AskResend() {
  if (m_nLastInOrder > 0 && m_bSequenced && m_nRejected == 0) SendReject(m_nLastInOrder);
}

void CDataLink::DropFrame() {
  m_bFramePending = false;
  m_nRxLength = 0;
  m_eReceive = kHunting;
}

void CDataLink::BadValue(const uint8_t* frame, int32_t length) {
  ++m_counters.badValues;
  ShowFrame(frame, length, 0, 1);
}

// A pending frame still occupies m_rx, so no further byte is read until it has been taken; the
// rest waits in the port.
void CDataLink::ReceiveBytes() {
  if (m_pPort == nullptr) return;
  if (m_bFramePending) {
    ParseFrame();
    if (m_bFramePending) return;
  }
  const int32_t limit = m_nFrameSize + kDlFrameOverhead;
  uint8_t b = 0;
  while (m_pPort->Read(&b, 1, 1) == 1) {
    ++m_counters.bytesReceived;
    switch (m_eReceive) {
      case kHunting:
        if (b == kDlStx) {
          m_rx[0] = b;
          m_nRxLength = 1;
          m_eReceive = kInFrame;
        }
        break;
      case kInFrame:
      case kEscaped: {
        if (m_eReceive == kInFrame && b == kDlEscape) {
          m_eReceive = kEscaped;
          break;
        }
        // This and the next line need the state from before this byte, so it is reset after them.
        // An escaped STX stands for an ETX inside the frame and does not end it; an escaped escape
        // is stored as itself.
        const bool end = m_eReceive == kInFrame && b == kDlEtx;
        const uint8_t stored = m_eReceive == kEscaped ? (b == kDlStx ? kDlEtx : b) : b;
        m_eReceive = kInFrame;
        if (m_nRxLength >= limit) {
          // Longer than any frame the link agreed on: the buffer stays bounded.
          ++m_counters.overlong;
          DropFrame();
          return;
        }
        m_rx[static_cast<size_t>(m_nRxLength++)] = stored;
        if (end) {
          ++m_counters.framesReceived;
          m_bFramePending = true;
          ParseFrame();
          if (m_bFramePending) return;
          DropFrame();
        }
        break;
      }
    }
  }
}

// Length, checksum, kind bit and number ranges are checked before any sequence state changes, so
// in sequenced mode a damaged frame cannot move the window. m_bFramePending stays set only when
// Dispatch returns kPending.
void CDataLink::ParseFrame() {
  const uint8_t* f = m_rx.data();
  const int32_t n = m_nRxLength;
  if (n < kDlFrameOverhead) {
    ++m_counters.runts;
    ShowFrame(f, n, 0, 1);
    AskResend();
    DropFrame();
    return;
  }
  unsigned sum = 0;
  // Includes the checksum byte at n - 2, so a good frame sums to 0 modulo 256.
  for (int32_t i = 1; i <= n - 2; ++i) sum += f[i];
  const bool checksumOk = (sum & 0xFF) == 0;
  if (!checksumOk) {
    ++m_counters.checksumErrors;
    // Only sequenced mode can have the frame sent again. Otherwise it is counted and goes on with
    // checksumOk false.
    if (m_bSequenced) {
      ShowFrame(f, n, 0, 1);
      AskResend();
      DropFrame();
      return;
    }
  }
  const uint16_t word = static_cast<uint16_t>(f[1] | (f[2] << 8));
  if (!(word & 0x8000)) {
    ++m_counters.invalid;
    ShowFrame(f, n, 1, 1);
    AskResend();
    DropFrame();
    return;
  }
  const int send = (word >> 6) & 0x3F;
  const int ack = word & 0x3F;
  const auto kind = static_cast<uint16_t>(word & 0xF000);
  if (send > m_nWindowSize || ack > m_nWindowSize) {
    BadValue(f, n);
    AskResend();
    DropFrame();
    return;
  }

  // TakeAck and the reset of m_nRejected come before Dispatch, so the old values are kept in case
  // the frame must be offered again.
  const int savedInOrder = m_nLastInOrder;
  const int savedAck = m_nLastAckReceived;
  const int savedRejected = m_nRejected;
  if (send == 0) {
    TakeAck(ack);
  } else {
    const int expected = NextNumber(m_nLastInOrder);
    TakeAck(ack);
    if (send == expected) {
      m_nRejected = 0;
    } else {
      ++m_counters.outOfSequence;
      if (m_bSequenced) {
        m_nLastAckReceived = savedAck;
        ShowFrame(f, n, 1, 1);
        AskResend();
        DropFrame();
        return;
      }
    }
  }
  ++m_counters.receivedByKind[static_cast<size_t>((kind >> 12) - 8)];
  if (Dispatch(kind, f, n, checksumOk) == kPending) {
    // Offered again on the next tick: as if it had not arrived yet.
    --m_counters.receivedByKind[static_cast<size_t>((kind >> 12) - 8)];
    m_nLastInOrder = savedInOrder;
    m_nLastAckReceived = savedAck;
    m_nRejected = savedRejected;
    return;
  }
  // A sequenced frame taken in order is the new last in-order frame, also
  // when its channel dropped it: its number is used either way.
  if (send != 0) m_nLastInOrder = send;
  DropFrame();
}

// Channel frames leave before ShowFrame: only they can return kPending, and each retry would show
// the same frame here once more.
CDataLink::EHandled CDataLink::Dispatch(uint16_t kind, const uint8_t* frame, int32_t length, bool checksumOk) {
  const uint8_t* payload = frame + 4;
  const int32_t plen = length - kDlFrameOverhead;
  switch (kind) {
    case kDlData:
    case kDlCall:
    case kDlAccept:
    case kDlReject: return OnChannelFrame(kind, frame, length);
    default: break;
  }
  ShowFrame(frame, length, checksumOk ? 1 : 0, 1);
  switch (kind) {
    case kDlConn: OnConn(payload, plen, frame, length); break;
    case kDlLink: OnLink(payload, plen, frame, length); break;
    case kDlTest:
      if (plen < 1) {
        ++m_counters.badValues;
        break;
      }
      if (m_settings.role == CDataLinkSettings::kServer && payload[0] == kTestPing) {
        const uint8_t p = kInfoPing;
        BuildFrame(kDlInfo, 0, &p, 1);
      }
      break;
    case kDlInfo: OnInfo(payload, plen, frame, length); break;
    default: break;
  }
  return kDone;
}

void CDataLink::OnConn(const uint8_t* p, int32_t plen, const uint8_t*, int32_t) {
  if (m_settings.role != CDataLinkSettings::kServer) return;
  if (plen < kConnPayloadSize) {
    ++m_counters.badValues;
    return;
  }
  const int frameSize = p[99] | (p[100] << 8);
  int window = p[101];
  if (frameSize < kDlMinFrameSize || window < 1) {
    ++m_counters.badValues;
    return;
  }
  // The peer's legacy scheme digits are answered with '0': the server
  // offers neither scheme.
  m_nEncryption = 0;
  m_nAuthentication = 0;
  m_strTerminal = FieldText(p + 3, 32);
  m_strUser = FieldText(p + 35, 32);
  m_strPassword = FieldText(p + 67, 32);
  m_strUserData = FieldText(p + 102, 32);
  // A larger frame or window than the link can hold is lowered, as the
  // reply tells the peer.
  m_nFrameSize = std::min(frameSize, kDlMaxFrameSize);
  window = std::min(window, kDlMaxWindow);
  // Without the facility the server's own mode stands, and the reply tells the client which one
  // applies.
  if (plen >= kConnPayloadSize + 3 && p[kConnPayloadSize] == kFacilityErrorCorrection)
    m_bSequenced = p[kConnPayloadSize + 2] == 1;
  // With a window of 1 the next number would always equal the reference in CanSend, so no numbered
  // frame could go.
  if (m_bSequenced && window < 2) window = 2;
  m_nWindowSize = window;
  m_nLinkState = kUp;
  m_nCountdown = 100;
  ClearSequence();
  RebuildResendStore();
  MakeFacilities(m_nEncryption, m_nAuthentication);

  std::vector<uint8_t> reply = {'0',
                                static_cast<uint8_t>('0' + m_nEncryption),
                                static_cast<uint8_t>('0' + m_nAuthentication),
                                static_cast<uint8_t>(m_nFrameSize & 0xFF),
                                static_cast<uint8_t>(m_nFrameSize >> 8),
                                static_cast<uint8_t>(m_nWindowSize)};
  if (m_bSequenced) reply.insert(reply.end(), {kFacilityErrorCorrection, 3, 1});
  BuildFrame(kDlLink, 0, reply.data(), static_cast<int32_t>(reply.size()));
}

// All values are checked before the first is taken, so a refused reply leaves the link as it was.
// Unlike in OnConn nothing is lowered, since no further message would tell the server.
void CDataLink::OnLink(const uint8_t* p, int32_t plen, const uint8_t*, int32_t) {
  if (m_settings.role != CDataLinkSettings::kClient || m_nLinkState == kDown) return;
  if (plen < kLinkPayloadSize) {
    ++m_counters.badValues;
    return;
  }
  const int crypt = Digit(p[1]);
  const int auth = Digit(p[2]);
  const int frameSize = p[3] | (p[4] << 8);
  const int window = p[5];
  bool sequenced = false;
  if (plen >= kLinkPayloadSize + 3 && p[kLinkPayloadSize] == kFacilityErrorCorrection)
    sequenced = p[kLinkPayloadSize + 2] == 1;
  // A reply the link cannot keep to is dropped; the CONN goes again.
  if (crypt < 0 || auth < 0 || frameSize < kDlMinFrameSize || frameSize > kDlMaxFrameSize || window < 1 ||
      window > kDlMaxWindow || (sequenced && window < 2)) {
    ++m_counters.badValues;
    return;
  }
  m_nEncryption = crypt;
  m_nAuthentication = auth;
  m_nFrameSize = frameSize;
  m_nWindowSize = window;
  m_bSequenced = sequenced;
  m_nLinkState = kUp;
  ClearSequence();
  RebuildResendStore();
  m_nCountdown = 100;
  m_tNextPing = Now() + m_nKeepAliveMs;
}

void CDataLink::OnInfo(const uint8_t* p, int32_t plen, const uint8_t*, int32_t) {
  if (plen < 1) {
    ++m_counters.badValues;
    return;
  }
  if (p[0] != kInfoReject && p[0] != kInfoAccept) return;
  if (plen < 2 || p[1] < 1 || p[1] > m_nWindowSize) {
    ++m_counters.badValues;
    return;
  }
  const int k = p[1];
  // Both name the peer's last frame taken in order: an acknowledgement.
  TakeAck(k);
  if (p[0] != kInfoReject || !m_bSequenced || m_nLastSent == 0 || k == m_nLastSent) return;
  // A reject naming a frame outside the outstanding run (stale, or never
  // sent) would resend frames the peer already has.
  if (k != m_nLastAckReceived) return;
  m_bResending = true;
  // With 1 to 3 sent and a reject naming 1, frames 2 and 3 go again. The end is fixed here;
  // OnTimer does not serve the channels until StepResend has reached it.
  m_nResendPos = NextNumber(k);
  m_nResendEnd = m_nLastSent;
}

// Sends while the port has room and keeps its place, so the next OnTimer carries on where this one
// stopped. Frames go out as stored, with their old numbers.
void CDataLink::StepResend() {
  while (m_bResending && CanSend(true)) {
    const int pos = m_nResendPos;
    if (pos >= 1 && static_cast<size_t>(pos) <= m_resend.size()) {
      const CResendBuffer& r = m_resend[static_cast<size_t>(pos - 1)];
      if (!r.frame.empty()) {
        if (!TransmitFrame(r.frame.data(), static_cast<int32_t>(r.frame.size()))) return;
        ++m_counters.framesResent;
        ShowFrame(r.frame.data(), static_cast<int32_t>(r.frame.size()), 1, 0);
      }
    }
    if (pos == m_nResendEnd || m_resend.empty()) {
      m_bResending = false;
    } else {
      m_nResendPos = NextNumber(pos);
    }
  }
}

// Rates are whole thousands of bytes per second: 40000 bytes in 2000 ms make 20000 a second and a
// rate of 20; less than 1000 a second gives 0. An interval still too short keeps its start and
// grows.
void CDataLink::MeasureRates() {
  const int64_t now = Now();
  const int64_t elapsed = now - m_tRateStart;
  if (elapsed < 2000) return;
  m_counters.sendRate = static_cast<int64_t>(m_counters.bytesSent - m_nRateSent) * 1000 / elapsed / 1000;
  m_counters.receiveRate = static_cast<int64_t>(m_counters.bytesReceived - m_nRateReceived) * 1000 / elapsed / 1000;
  m_counters.maxSendRate = std::max(m_counters.maxSendRate, m_counters.sendRate);
  m_counters.maxReceiveRate = std::max(m_counters.maxReceiveRate, m_counters.receiveRate);
  m_nRateSent = m_counters.bytesSent;
  m_nRateReceived = m_counters.bytesReceived;
  m_tRateStart = now;
}

// The order counts: acknowledgements received first open the window for the channels, a reject
// received now is answered by StepResend in the same call, and a separate accept goes last, only
// if no frame has carried that number yet.
void CDataLink::OnTimer() {
  if (m_pPort == nullptr) return;
  m_pPort->Transmit();
  if (m_nLinkState != kDown && !m_pPort->IsConnected()) {
    // The line went: the link cannot be up on it.
    Disconnect();
  }
  if (m_nCountdown >= 0) {
    // Each call counts as 100, so the 5000 set after a CONN repeats it on the 50th call if no LINK
    // came.
    m_nCountdown = std::max(0, m_nCountdown - 100);
    switch (m_nLinkState) {
      case kDown: m_nCountdown = -1; break;
      case kConnecting:
        if (m_settings.role == CDataLinkSettings::kClient && m_nCountdown == 0) {
          SendConnect();
          m_nCountdown = 5000;
        }
        break;
      case kUp: {
        m_nCountdown = 100;
        const int64_t now = Now();
        if (m_settings.role == CDataLinkSettings::kClient && m_nKeepAliveMs > 0 && now >= m_tNextPing) {
          SendPing();
          m_tNextPing = now + m_nKeepAliveMs;
        }
        // The reject or the frames it asked for may be lost. AskResend stays silent while one is
        // open, so this repeat keeps the link from standing still.
        if (m_bSequenced && m_nRejected > 0 && now - m_tRejectSent > 10000) {
          ++m_counters.rejectsRepeated;
          SendReject(m_nRejected);
        }
        break;
      }
    }
  }
  if (m_nLinkState != kDown) ReceiveBytes();
  if (!m_bResending && m_nLinkState == kUp && m_nActiveHead >= 0 && m_pPort->IsConnected()) ServeChannels();
  StepResend();
  if (m_bSequenced && m_nLinkState == kUp && m_nLastInOrder > 0 && m_nLastInOrder != m_nLastAckSent)
    SendAccept(m_nLastInOrder);
  MeasureRates();
}
