/*
 * Buffers the traffic of one link channel in a receive ring and a send ring, can divert either
 * direction to a file, and answers management requests that arrive as messages. Received bytes
 * enter through Deliver, which feeds the open file first, then the ring, and on the management
 * channel calls the dispatcher. The dispatcher peeks for a whole message, parses its groups into
 * items, runs them as codes against the registered services and queues the reply in the same
 * channel's send ring, from where Fetch takes it. Open must come first, since it creates the
 * rings; SetConnected then decides whether the channel is the management one.
 */
#include "link/datalink/link_channel.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/little_endian.h"
#include "platform/trim.h"

namespace {

// Size of the value of a fixed-size item type; 0 for the length-prefixed
// types, -1 for a byte that is not an item type.
int FixedSize(uint8_t type) {
  switch (type) {
    case 0x80:
    case 0x83:
    case 0x87: return 1;
    case 0x81:
    case 0x84: return 2;
    case 0x82:
    case 0x85:
    case 0x88:
    case 0x89:
    case 0x8A: return 4;
    case 0x86: return 8;
    case 0x8B:
    case 0x8C:
    case 0x8D:
    case 0x8E:
    case 0x8F: return 0;
    default: return -1;
  }
}

// Meaningful only for types where FixedSize gives 0; parsing and building both use it, so the two
// stay in step.
int PrefixSize(uint8_t type) { return type == 0x8B || type == 0x8C ? 2 : 4; }

// Low byte first: 0x1234 in 4 bytes becomes 34 12 00 00.
void PutLe(std::vector<uint8_t>& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

CManageItem Code(uint8_t code) { return {kItemByte, {code}}; }

}  // namespace

void CDataBlob::Free() {
  // The bytes are cleared before the storage goes back.
  std::fill(data.begin(), data.end(), uint8_t{0});
  data.clear();
}

CClientAuthentication::CClientAuthentication() : m_blob("CLIENT", {'C', 'L', 'I', 'E', 'N', 'T'}) {}

// The length must match exactly, so the six bytes "CLIENT" pass but the same text with a trailing
// NUL does not. An empty blob means refusal.
CDataBlob CClientAuthentication::Verify(const uint8_t* data, size_t length) const {
  if (data != nullptr && length == m_blob.data.size() && std::equal(data, data + length, m_blob.data.begin()))
    return m_blob;
  return {};
}

void CEncryptionScheme::Encrypt(const uint8_t* data, size_t length, uint8_t* out) const {
  // memmove allows the two buffers to overlap, and the length test keeps null pointers with a zero
  // length away from it.
  if (length > 0 && out != data) std::memmove(out, data, length);
}

void CEncryptionScheme::Decrypt(const uint8_t* data, size_t length, uint8_t* out) const {
  if (length > 0 && out != data) std::memmove(out, data, length);
}

void CByteComplementScheme::Encrypt(const uint8_t* data, size_t length, uint8_t* out) const {
  // Each byte depends only on its own input, so out may be the same buffer as data; 0x0F becomes
  // 0xF0 and a second pass restores it.
  for (size_t i = 0; i < length; ++i) out[i] = static_cast<uint8_t>(~data[i]);
}

uint64_t CManageItem::Number() const {
  uint64_t v = 0;
  // The bytes 34 12 give 0x1234. Bytes after the eighth are ignored, as a shift of 64 or more
  // would be undefined.
  for (size_t i = 0; i < value.size() && i < 8; ++i) v |= static_cast<uint64_t>(value[i]) << (8 * i);
  return v;
}

// ---- request dispatcher ----

void CRequestDispatcher::RegisterService(uint16_t number, CManageService* service) {
  // A null service removes the number. The map holds borrowed pointers that are not deleted here,
  // so a service must stay alive while it is registered.
  if (service)
    m_services[number] = service;
  else
    m_services.erase(number);
}

bool CRequestDispatcher::ParseItems(const uint8_t* data, size_t length, std::vector<CManageItem>& items) {
  size_t pos = 0;
  while (pos < length) {
    CManageItem item;
    item.type = data[pos++];
    const int fixed = FixedSize(item.type);
    if (fixed < 0) return false;
    size_t size = static_cast<size_t>(fixed);
    if (fixed == 0) {
      const auto prefix = static_cast<size_t>(PrefixSize(item.type));
      // pos never passes length, so this unsigned subtraction cannot wrap; adding the size to pos
      // instead would need its own overflow check.
      if (length - pos < prefix) return false;
      // Of a 32-bit length only the low 16 bits count.
      size = static_cast<size_t>(data[pos] | (data[pos + 1] << 8));
      // Skips the whole prefix, including the two upper bytes of a 32-bit length that were not
      // counted.
      pos += prefix;
    }
    if (length - pos < size) return false;
    item.value.assign(data + pos, data + pos + size);
    pos += size;
    // Items are appended, so several groups can share one vector. After a false return the items
    // parsed earlier are still in it, and the caller has to drop them.
    items.push_back(std::move(item));
  }
  return true;
}

// Three layers are nested: items, a 4-byte group length, then '0' and a 4-byte body length. A
// single byte item of value 5 gives group 80 05, body 02 00 00 00 80 05, and a message of 11 bytes
// whose length field is 6.
std::vector<uint8_t> CRequestDispatcher::BuildMessage(const std::vector<CManageItem>& items) {
  std::vector<uint8_t> group;
  for (const CManageItem& item : items) {
    group.push_back(item.type);
    if (FixedSize(item.type) == 0) PutLe(group, item.value.size(), PrefixSize(item.type));
    group.insert(group.end(), item.value.begin(), item.value.end());
  }
  std::vector<uint8_t> body;
  PutLe(body, group.size(), 4);
  body.insert(body.end(), group.begin(), group.end());
  std::vector<uint8_t> message = {'0'};
  PutLe(message, body.size(), 4);
  message.insert(message.end(), body.begin(), body.end());
  return message;
}

// Runs the items as a small program: byte items are codes, codes 1 and 4 consume the item after
// them, and other items are passed over. The key set by code 1 stays in force for later codes of
// the same request.
std::vector<CManageItem> CRequestDispatcher::Answer(const std::vector<CManageItem>& request) {
  std::vector<CManageItem> answer;
  std::vector<uint8_t> key;
  // Looks the key up at the time of the call, so it sees the latest one. Key bytes 34 12 select
  // service 0x1234; a key under two bytes finds none, which is reported as error 1.
  auto service = [&]() -> CManageService* {
    if (key.size() < 2) return nullptr;
    const auto it = m_services.find(static_cast<uint16_t>(key[0] | (key[1] << 8)));
    return it == m_services.end() ? nullptr : it->second;
  };
  auto error = [&](uint8_t code) {
    answer.push_back(Code(5));
    answer.push_back(Code(code));
  };
  auto serviceList = [&] {
    answer.push_back(Code(6));
    for (const auto& entry : m_services)
      answer.push_back({kItemWord, {uint8_t(entry.first), uint8_t(entry.first >> 8)}});
  };
  for (size_t i = 0; i < request.size(); ++i) {
    if (request[i].type != kItemByte) continue;
    // ParseItems gives a byte item exactly one value byte, so index 0 exists.
    switch (request[i].value[0]) {
      case 1:
        if (i + 1 >= request.size()) return answer;
        // Advancing i here keeps a key that is itself a byte item from being run as a code.
        key = request[++i].value;
        answer.push_back(Code(1));
        answer.push_back({kItemBytes32, key});
        break;
      case 2: {
        CManageService* s = service();
        if (!s) {
          error(1);
          break;
        }
        std::vector<uint8_t> value;
        const int type = s->Query(key.data(), static_cast<int>(key.size() / 2), value);
        // The range is checked before the cast to one byte; otherwise an answer of 0x180 would
        // narrow to 0x80 and pass as a byte item.
        const bool typed = type >= 0x80 && type <= kItemLast;
        const int fixed = typed ? FixedSize(static_cast<uint8_t>(type)) : -1;
        // The handler's answer must be what its type says and fit the buffer.
        if (fixed < 0 || (fixed > 0 && value.size() != static_cast<size_t>(fixed)) || value.size() > 0xFFFF ||
            value.size() > kAnswerSize) {
          error(2);
          break;
        }
        answer.push_back(Code(3));
        answer.push_back({kItemBytes32, key});
        answer.push_back({static_cast<uint8_t>(type), std::move(value)});
        break;
      }
      case 3: break;
      case 4: {
        CManageService* s = service();
        if (i + 1 >= request.size()) return answer;
        // The value is consumed before the service is checked, so after error 1 the loop goes on
        // behind it and does not take it for a code.
        const CManageItem& value = request[++i];
        if (!s) {
          error(1);
          break;
        }
        s->Set(key.data(), static_cast<int>(key.size() / 2), value);
        serviceList();
        break;
      }
      case 5: serviceList(); break;
      default: break;
    }
  }
  return answer;
}

// Loops because one delivery can complete several messages. The header is only peeked at, so a
// partial message stays in the ring until a later delivery completes it.
void CRequestDispatcher::OnChannelData(CLinkChannel& channel) {
  for (;;) {
    const int32_t held = channel.GetReceiveCount();
    if (held < 5) return;
    uint8_t header[5];
    channel.PeekReceived(header, 5);
    const uint32_t length = Le32(header + 1);
    // A message that is not one, or one longer than the channel can ever
    // hold, would block the channel (and the link behind it) for good.
    if (header[0] != '0' || length > static_cast<uint32_t>(channel.GetReceiveCapacity() - 1 - 5)) {
      ++m_nBadMessages;
      // Without a valid header there is no way to find the next message, so everything held is
      // dropped. With a capacity of 16384, the longest accepted length is 16378.
      channel.SkipReceived(held);
      return;
    }
    if (static_cast<uint32_t>(held) < 5 + length) return;
    std::vector<uint8_t> message(5 + length);
    channel.ReadReceived(message.data(), static_cast<int32_t>(message.size()));
    ++m_nMessages;
    const uint8_t* body = message.data() + 5;
    std::vector<CManageItem> items;
    size_t pos = 0;
    bool good = true;
    while (good && pos < length) {
      if (length - pos < 4) {
        good = false;
        break;
      }
      const uint32_t group = Le32(body + pos);
      pos += 4;
      // Compared with what is left rather than added to pos, so a huge 32-bit group length cannot
      // wrap round.
      if (group > length - pos) {
        good = false;
        break;
      }
      good = ParseItems(body + pos, group, items);
      pos += group;
    }
    // The message has already left the ring as a whole, so a bad one is counted and the next
    // starts at the right byte. None of its items are run, not even those of its good groups.
    if (!good) {
      ++m_nBadMessages;
      continue;
    }
    const std::vector<CManageItem> answer = Answer(items);
    if (answer.empty()) continue;
    const std::vector<uint8_t> reply = BuildMessage(answer);
    // An answer goes whole or not at all.
    if (channel.GetSendFree() >= static_cast<int32_t>(reply.size()))
      channel.Write(reply.data(), static_cast<int32_t>(reply.size()));
    else
      ++m_nBadMessages;
  }
}

// ---- channel ----

CLinkChannel::CLinkChannel(CDataLink* owner, int number) : m_pOwner(owner), m_nNumber(number) {}

// A file still being received counts as incomplete here, so its "~" file is removed.
CLinkChannel::~CLinkChannel() { EndFile(false); }

void CLinkChannel::Open(const std::string& calledName, const std::string& callingName, uint16_t calledNumber,
                        uint16_t callingNumber, const std::string& text, int32_t receiveSize, int32_t sendSize) {
  m_strCalledName = calledName;
  m_strCallingName = callingName;
  m_nCalledNumber = calledNumber;
  m_nCallingNumber = callingNumber;
  m_strText = text;
  m_pReceive = std::make_unique<CRingBuffer>(receiveSize);
  m_pSend = std::make_unique<CRingBuffer>(sendSize);
  m_bManagement = false;
  m_nState = kOpening;
}

void CLinkChannel::SetConnected() {
  m_nState = kConnected;
  m_bManagement = EqualNoCase(m_strCalledName, kManageChannelName);
}

void CLinkChannel::Clear() {
  // Must run before the mode is reset, because EndFile uses the mode to decide whether a "~" file
  // has to be removed.
  EndFile(false);
  m_nFileMode = kNoFile;
  m_pReceive.reset();
  m_pSend.reset();
  m_nState = kCleared;
  m_bManagement = false;
  m_pNext = nullptr;
}

void CLinkChannel::EndFile(bool complete) {
  if (m_pFile == nullptr) return;
  // fclose writes out buffered data and can fail, so its result also decides whether a received
  // file is complete.
  const bool closed = std::fclose(m_pFile) == 0;
  m_pFile = nullptr;
  if (m_nFileMode == kReceivingFile) {
    const std::string temp = m_strFilePath + "~";
    if (complete && closed && std::rename(temp.c_str(), m_strFilePath.c_str()) == 0) {
      // in place
    } else {
      std::remove(temp.c_str());
    }
  }
  m_nFileMode = kFileDone;
}

bool CLinkChannel::SendFile(const std::string& path) {
  if (m_pFile || m_nState == kCleared) return false;
  m_pFile = std::fopen(path.c_str(), "rb");
  if (!m_pFile) return false;
  m_strFilePath = path;
  m_nFileCount = 0;
  m_nFileMode = kSendingFile;
  return true;
}

bool CLinkChannel::ReceiveFile(const std::string& path, int64_t expectedSize) {
  if (m_pFile || m_nState == kCleared || expectedSize < 0) return false;
  m_pFile = std::fopen((path + "~").c_str(), "wb");
  if (!m_pFile) return false;
  m_strFilePath = path;
  m_nFileCount = 0;
  m_nExpectedSize = expectedSize;
  m_nFileMode = kReceivingFile;
  // No byte will arrive to finish an empty file, so it is put in place at once.
  if (expectedSize == 0) EndFile(true);
  return true;
}

void CLinkChannel::Deliver(const uint8_t* bytes, int32_t length, CRequestDispatcher* dispatcher) {
  if (length <= 0 || !m_pReceive) return;
  // With 100 bytes expected and 90 stored, a chunk of 25 puts 10 in the file, which completes it,
  // and 15 in the ring.
  if (m_nFileMode == kReceivingFile && m_pFile) {
    // Bytes past the expected size are not the file's: they go to the ring.
    const auto take = static_cast<int32_t>(std::min<int64_t>(length, m_nExpectedSize - m_nFileCount));
    if (std::fwrite(bytes, 1, static_cast<size_t>(take), m_pFile) != static_cast<size_t>(take)) {
      EndFile(false);
    } else {
      m_nFileCount += take;
      bytes += take;
      length -= take;
      if (m_nFileCount >= m_nExpectedSize) EndFile(true);
    }
    if (length == 0) return;
  }
  m_pReceive->Write(bytes, length);
  if (m_bManagement && dispatcher) dispatcher->OnChannelData(*this);
}

int32_t CLinkChannel::Fetch(uint8_t* buffer, int32_t length) {
  if (length <= 0 || !m_pSend) return 0;
  // Bytes already queued in the ring go out before the file, and the file is read only while the
  // ring is empty. Its end shows up as a read of 0 bytes, on the call after the last data.
  if (m_nFileMode == kSendingFile && m_pFile && m_pSend->GetCount() == 0) {
    const size_t n = std::fread(buffer, 1, static_cast<size_t>(length), m_pFile);
    if (n > 0) {
      m_nFileCount += static_cast<int64_t>(n);
      return static_cast<int32_t>(n);
    }
    const bool failed = std::ferror(m_pFile) != 0;
    EndFile(!failed);
    if (!failed) return 0;
  }
  return m_pSend->Read(buffer, length);
}

int32_t CLinkChannel::GetSendCount() const {
  if (!m_pSend) return 0;
  // Reports a full ring so that the channel counts as having data while its file is open, even
  // with an empty ring. Fetch can still return 0 at the end of the file.
  if (m_nFileMode == kSendingFile) return m_pSend->GetCapacity();
  return m_pSend->GetCount();
}

int32_t CLinkChannel::GetReceiveRoom() const {
  if (!m_pReceive) return 0;
  // Bytes for the file bypass the ring, so its fill level does not limit them.
  if (m_nFileMode == kReceivingFile) return m_pReceive->GetCapacity();
  return m_pReceive->GetFree();
}

int32_t CLinkChannel::GetReceiveCount() const {
  // Hides bytes left in the ring until the file is finished; they can be counted again afterwards.
  if (!m_pReceive || m_nFileMode == kReceivingFile) return 0;
  return m_pReceive->GetCount();
}

int32_t CLinkChannel::GetReceiveCapacity() const { return m_pReceive ? m_pReceive->GetCapacity() : 0; }

int32_t CLinkChannel::GetSendFree() const { return m_pSend ? m_pSend->GetFree() : 0; }

int32_t CLinkChannel::ReadReceived(void* buffer, int32_t length) {
  return m_pReceive ? m_pReceive->Read(buffer, length) : 0;
}

int32_t CLinkChannel::PeekReceived(void* buffer, int32_t length) const {
  return m_pReceive ? m_pReceive->Peek(buffer, length) : 0;
}

int32_t CLinkChannel::SkipReceived(int32_t length) { return m_pReceive ? m_pReceive->Skip(length) : 0; }

int32_t CLinkChannel::Write(const void* data, int32_t length) { return m_pSend ? m_pSend->Write(data, length) : 0; }
