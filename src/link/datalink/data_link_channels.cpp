// The data link's channel frames (CALL, ACCEPT, REJECT, DATA), its active
// list and the serving of channels on the timer.
#include <algorithm>
#include <cstring>

#include "link/datalink/data_link.h"
#include "link/ports/comm_port.h"
#include "platform/little_endian.h"

namespace {

// Room a channel must have beyond the frame before DATA is delivered.
constexpr int32_t kReceiveMargin = 494;

// A name that fills its field has no NUL, so the scan stops at kCallNameSize and does not run into
// the next field of the CALL payload.
std::string NameField(const uint8_t* field) {
  const auto* p = reinterpret_cast<const char*>(field);
  return std::string(p, strnlen(p, kCallNameSize));
}

}  // namespace

// Gives nullptr for a number outside 0 to 254. Callers rely on this: OnChannelFrame passes the raw
// sub-code byte, and ServeChannels passes the active head, which is -1 for an empty list.
CLinkChannel* CDataLink::GetChannel(int channel) {
  return channel >= 0 && channel < kDlChannelCount ? m_channels[static_cast<size_t>(channel)].get() : nullptr;
}

const CLinkChannel* CDataLink::GetChannel(int channel) const {
  return channel >= 0 && channel < kDlChannelCount ? m_channels[static_cast<size_t>(channel)].get() : nullptr;
}

// The place is chosen from the channel's priority, so that must be set before the call. With
// priorities 1, 3 and 5 listed, a new 3 passes the 1, stops at the old 3 and goes in between.
void CDataLink::InsertActive(CLinkChannel* channel) {
  if (channel == nullptr) return;
  // A channel has a single next link, so inserting one that is still listed would cut the chain or
  // close it into a ring.
  RemoveActive(channel);
  CLinkChannel* prev = nullptr;
  CLinkChannel* cur = m_nActiveHead >= 0 ? GetChannel(m_nActiveHead) : nullptr;
  // A newcomer goes before channels of equal priority.
  while (cur && cur->GetPriority() < channel->GetPriority()) {
    prev = cur;
    cur = cur->GetNext();
  }
  channel->SetNext(cur);
  if (prev)
    prev->SetNext(channel);
  else
    m_nActiveHead = channel->GetNumber();
}

bool CDataLink::RemoveActive(CLinkChannel* channel) {
  CLinkChannel* prev = nullptr;
  CLinkChannel* cur = m_nActiveHead >= 0 ? GetChannel(m_nActiveHead) : nullptr;
  // At most 255 steps, one per possible channel, so the walk ends even if the links formed a ring.
  for (int guard = 0; cur && guard < kDlChannelCount; ++guard) {
    if (cur == channel) {
      if (prev)
        prev->SetNext(cur->GetNext());
      else
        m_nActiveHead = cur->GetNext() ? cur->GetNext()->GetNumber() : -1;
      cur->SetNext(nullptr);
      return true;
    }
    prev = cur;
    cur = cur->GetNext();
  }
  return false;
}

std::vector<int> CDataLink::GetActiveOrder() const {
  std::vector<int> order;
  const CLinkChannel* cur = m_nActiveHead >= 0 ? GetChannel(m_nActiveHead) : nullptr;
  for (int guard = 0; cur && guard < kDlChannelCount; ++guard, cur = cur->GetNext()) order.push_back(cur->GetNumber());
  return order;
}

void CDataLink::MakeFacilities(int encryption, int authentication) {
  if (encryption == 0 && authentication == 0) return;
  // The encryption object gets a raw pointer to the authentication object, so that one is made
  // first and kept if it exists; only the encryption object is replaced. A scheme number other
  // than 1 leaves none, and OnChannelFrame then takes payloads as they come.
  if (!m_pAuthentication) m_pAuthentication = std::make_unique<CClientAuthentication>();
  m_pEncryption.reset();
  if (encryption == 1) m_pEncryption = std::make_unique<CByteComplementScheme>(m_pAuthentication.get(), "");
}

int CDataLink::CallChannel(int channel, const std::string& calledName, const std::string& callingName,
                           uint16_t calledNumber, uint16_t callingNumber, uint16_t priority) {
  CLinkChannel* c = GetChannel(channel);
  if (c == nullptr || m_nLinkState != kUp || c->GetState() == CLinkChannel::kConnected) return 0;
  // Opening comes before the CALL is sent, because OnAccept takes an ACCEPT '0' only for a channel
  // in kOpening.
  c->Open(calledName, callingName, calledNumber, callingNumber, std::string(), kChannelRingSize, kChannelRingSize);
  c->SetPriority(priority);
  uint8_t p[kCallPayloadSize] = {};
  p[0] = '0';
  // At most kCallNameSize - 1 bytes go into the zeroed payload, so a longer name is cut and a NUL
  // still follows it. The offsets here must match those OnCall reads.
  std::memcpy(p + 4, callingName.data(), std::min<size_t>(callingName.size(), kCallNameSize - 1));
  std::memcpy(p + 20, calledName.data(), std::min<size_t>(calledName.size(), kCallNameSize - 1));
  PutLe16(p + 36, callingNumber);
  PutLe16(p + 38, calledNumber);
  PutLe16(p + 40, priority);
  return BuildFrame(kDlCall, static_cast<uint8_t>(channel), p, kCallPayloadSize);
}

// Only asks for the clearing: state and active list stay as they are here, and OnAccept changes
// them when the peer's ACCEPT '1' arrives.
int CDataLink::ClearChannel(int channel) {
  CLinkChannel* c = GetChannel(channel);
  if (c == nullptr || m_nLinkState != kUp || c->GetState() == CLinkChannel::kCleared) return 0;
  uint8_t p[kCallPayloadSize] = {};
  p[0] = '1';
  return BuildFrame(kDlCall, static_cast<uint8_t>(channel), p, kCallPayloadSize);
}

CDataLink::EHandled CDataLink::OnChannelFrame(uint16_t kind, const uint8_t* frame, int32_t length) {
  const int number = frame[3];
  CLinkChannel* channel = GetChannel(number);
  if (channel == nullptr) {
    // Channel 255 does not exist.
    BadValue(frame, length);
    return kDone;
  }
  // The frame as the channel sees it: its payload through the legacy
  // scheme's decrypt when one was agreed.
  std::vector<uint8_t> copy(frame, frame + length);
  const int32_t plen = length - kDlFrameOverhead;
  // Decrypting into the copy leaves the received bytes as they were, so a frame that ended in
  // kPending can be dispatched again without being decrypted twice.
  if (m_pEncryption && plen > 0) m_pEncryption->Decrypt(frame + 4, static_cast<size_t>(plen), copy.data() + 4);
  const uint8_t* payload = copy.data() + 4;

  switch (kind) {
    case kDlData:
      if (channel->GetState() != CLinkChannel::kConnected) {
        ++m_counters.droppedData;
        ShowFrame(copy.data(), length, 1, 1);
        return kDone;
      }
      // A frame of 518 bytes needs 518 + 494 = 1012 bytes of room. Returning before ShowFrame
      // keeps a frame that is dispatched again from being shown twice.
      if (channel->GetReceiveRoom() < length + kReceiveMargin) return kPending;
      ShowFrame(copy.data(), length, 1, 1);
      channel->Deliver(payload, plen, &m_dispatcher);
      return kDone;
    case kDlCall:
      ShowFrame(copy.data(), length, 1, 1);
      OnCall(*channel, payload, plen);
      return kDone;
    case kDlAccept:
      ShowFrame(copy.data(), length, 1, 1);
      OnAccept(*channel, payload, plen);
      return kDone;
    default:
      // REJECT: shown and counted only.
      ShowFrame(copy.data(), length, 1, 1);
      return kDone;
  }
}

// Command '0' opens the channel, on a server only, and needs the whole payload; '1' clears it in
// either role and needs just the command byte. Each is confirmed by an ACCEPT that repeats the
// command. A client ignores '0' without a reply or a count.
void CDataLink::OnCall(CLinkChannel& channel, const uint8_t* p, int32_t plen) {
  if (plen < 1 || (p[0] != '0' && p[0] != '1')) {
    ++m_counters.badValues;
    return;
  }
  const auto number = static_cast<uint8_t>(channel.GetNumber());
  if (p[0] == '0') {
    if (m_settings.role != CDataLinkSettings::kServer) return;
    if (plen < kCallPayloadSize) {
      ++m_counters.badValues;
      return;
    }
    // A second CALL for a connected channel starts it afresh, so it leaves the list before its
    // priority changes.
    if (channel.GetState() == CLinkChannel::kConnected) RemoveActive(&channel);
    channel.Open(NameField(p + 20), NameField(p + 4), Le16(p + 38), Le16(p + 36), std::string(), kChannelRingSize,
                 kChannelRingSize);
    channel.SetConnected();
    channel.SetPriority(Le16(p + 40));
    InsertActive(&channel);
    const uint8_t reply[2] = {'0', 0};
    BuildFrame(kDlAccept, number, reply, 2);
    return;
  }
  if (channel.GetState() == CLinkChannel::kConnected) RemoveActive(&channel);
  channel.Clear();
  const uint8_t reply[2] = {'1', 0};
  BuildFrame(kDlAccept, number, reply, 2);
}

// Finishes what CallChannel or ClearChannel began. The ACCEPT carries no priority, so the channel
// is listed by the one CallChannel stored.
void CDataLink::OnAccept(CLinkChannel& channel, const uint8_t* p, int32_t plen) {
  if (plen < 1) {
    ++m_counters.badValues;
    return;
  }
  if (p[0] == '0') {
    // Only a call this side made can be accepted: a channel never opened
    // has no rings to take data into.
    if (channel.GetState() != CLinkChannel::kOpening) {
      ++m_counters.badValues;
      return;
    }
    channel.SetConnected();
    InsertActive(&channel);
  } else if (p[0] == '1') {
    if (channel.GetState() != CLinkChannel::kCleared && m_nActiveHead >= 0) {
      RemoveActive(&channel);
      channel.Clear();
    }
  } else {
    ++m_counters.badValues;
  }
}

// Serves the lowest priority value first and sends frame after frame for it until its ring is
// empty or CanSend refuses; only then does the next channel get a turn. A busy channel can
// therefore use up the window before those behind it.
void CDataLink::ServeChannels() {
  std::vector<uint8_t> buffer(static_cast<size_t>(m_nFrameSize));
  CLinkChannel* cur = GetChannel(m_nActiveHead);
  for (int served = 0; cur && served < 256; ++served, cur = cur->GetNext()) {
    while (cur->GetSendCount() > 0 && cur->GetState() == CLinkChannel::kConnected && CanSend(false)) {
      const int32_t n = cur->Fetch(buffer.data(), m_nFrameSize);
      if (n <= 0) break;
      SendData(cur->GetNumber(), buffer.data(), n);
    }
  }
}
