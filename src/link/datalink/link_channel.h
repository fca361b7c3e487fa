// The channel layer of the data link: one channel per number 0 to 254, each
// with its own receive and send ring and an optional file stream; the legacy
// scheme objects agreed in the connection request; and the management
// channel "kvrmanage", whose messages go to a request dispatcher.
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/ports/ring_buffer.h"

class CDataLink;
class CLinkChannel;

// CALL payload: '0' Call / '1' Clear, 3 unused bytes, calling and called
// names (16 bytes each, NUL-padded), calling and called numbers and the
// priority (16-bit little-endian), then facilities.
inline constexpr int kCallPayloadSize = 42;
inline constexpr int kCallNameSize = 16;
inline constexpr int kChannelRingSize = 16384;
inline constexpr const char* kManageChannelName = "kvrmanage";

// A named byte blob of the legacy authentication exchange. Its bytes are
// overwritten with zeros when it is freed.
struct CDataBlob {
  std::string name;
  std::vector<uint8_t> data;
  CDataBlob() = default;
  CDataBlob(std::string n, std::vector<uint8_t> d) : name(std::move(n)), data(std::move(d)) {}
  CDataBlob(const CDataBlob&) = default;
  CDataBlob& operator=(const CDataBlob&) = default;
  ~CDataBlob() { Free(); }
  void Free();
  bool Empty() const { return data.empty(); }
};

// The authentication scheme object of the legacy exchange: a fixed blob
// the peer expects, not a secret. The base answers empty blobs.
class CAuthenticationScheme {
 public:
  virtual ~CAuthenticationScheme() = default;
  virtual CDataBlob GetRequestBlob() const { return {}; }
  virtual CDataBlob GetAnswerBlob(const CDataBlob& /*challenge*/) const { return {}; }
  // A copy of the blob when `data` is what the peer expects, else empty.
  virtual CDataBlob Verify(const uint8_t* /*data*/, size_t /*length*/) const { return {}; }
};

// The one scheme the peer knows: the blob named "CLIENT" holding "CLIENT".
class CClientAuthentication : public CAuthenticationScheme {
 public:
  CClientAuthentication();
  CDataBlob GetRequestBlob() const override { return m_blob; }
  CDataBlob Verify(const uint8_t* data, size_t length) const override;

 private:
  CDataBlob m_blob;
};

// Payload transform of the legacy scheme digit. The base leaves bytes as
// they are.
class CEncryptionScheme {
 public:
  CEncryptionScheme(const CAuthenticationScheme* authentication, std::string name)
      : m_pAuthentication(authentication), m_strName(std::move(name)) {}
  virtual ~CEncryptionScheme() = default;
  virtual void Encrypt(const uint8_t* data, size_t length, uint8_t* out) const;
  virtual void Decrypt(const uint8_t* data, size_t length, uint8_t* out) const;
  const std::string& GetName() const { return m_strName; }
  const CAuthenticationScheme* GetAuthentication() const { return m_pAuthentication; }

 private:
  const CAuthenticationScheme* m_pAuthentication;
  std::string m_strName;
};

// Scheme 1: every byte complemented; decrypting is the same operation.
class CByteComplementScheme : public CEncryptionScheme {
 public:
  using CEncryptionScheme::CEncryptionScheme;
  void Encrypt(const uint8_t* data, size_t length, uint8_t* out) const override;
  void Decrypt(const uint8_t* data, size_t length, uint8_t* out) const override { Encrypt(data, length, out); }
};

// Management message items: a type byte and a value.
enum EManageItemType : uint8_t {
  kItemByte = 0x80,
  kItemWord = 0x81,
  kItemLong = 0x82,
  kItemBytes16 = 0x8B,  // 16-bit length, then the bytes
  kItemBytes32 = 0x8D,  // 32-bit length (low 16 bits count), then the bytes
  kItemLast = 0x8F,
};

struct CManageItem {
  uint8_t type = 0;
  std::vector<uint8_t> value;
  // The value as a little-endian number (fixed-size types).
  uint64_t Number() const;
};

// A service behind the management channel, found by its 16-bit number (the
// first word of a request key).
class CManageService {
 public:
  virtual ~CManageService() = default;
  // Fills `answer` (at most its size) and returns the answer's item type
  // (0x80 to 0x8F), or anything else for "no answer".
  virtual int Query(const uint8_t* key, int keyWords, std::vector<uint8_t>& answer) = 0;
  virtual void Set(const uint8_t* key, int keyWords, const CManageItem& value) = 0;
};

// Reads management messages out of the channel "kvrmanage" and answers them
// on the same channel. A message is '0', a 32-bit length L and L bytes of
// groups (32-bit group length, then items).
class CRequestDispatcher {
 public:
  static constexpr size_t kAnswerSize = 65536;

  void RegisterService(uint16_t number, CManageService* service);
  // Takes every complete message out of the channel.
  void OnChannelData(CLinkChannel& channel);

  // Parses the items of a message body; false when an item runs past the end.
  static bool ParseItems(const uint8_t* data, size_t length, std::vector<CManageItem>& items);
  // One message holding one group of `items`.
  static std::vector<uint8_t> BuildMessage(const std::vector<CManageItem>& items);

  uint32_t GetBadMessages() const { return m_nBadMessages; }
  uint32_t GetMessages() const { return m_nMessages; }

 private:
  std::vector<CManageItem> Answer(const std::vector<CManageItem>& request);

  std::map<uint16_t, CManageService*> m_services;
  uint32_t m_nBadMessages = 0;
  uint32_t m_nMessages = 0;
};

class CLinkChannel {
 public:
  enum EState { kConnected = 0, kOpening = 1, kCleared = 2 };
  enum EFileMode { kNoFile = 0, kSendingFile = 1, kReceivingFile = 2, kFileDone = 3 };

  CLinkChannel(CDataLink* owner, int number);
  ~CLinkChannel();
  CLinkChannel(const CLinkChannel&) = delete;
  CLinkChannel& operator=(const CLinkChannel&) = delete;

  void Open(const std::string& calledName, const std::string& callingName, uint16_t calledNumber,
            uint16_t callingNumber, const std::string& text, int32_t receiveSize, int32_t sendSize);
  void SetConnected();
  void Clear();

  // Received data: to the file being received, else to the receive ring
  // (and to the dispatcher on the management channel).
  void Deliver(const uint8_t* bytes, int32_t length, CRequestDispatcher* dispatcher);
  // Data to send: from the file being sent, else from the send ring.
  int32_t Fetch(uint8_t* buffer, int32_t length);
  int32_t GetSendCount() const;
  int32_t GetReceiveRoom() const;
  int32_t GetReceiveCount() const;
  int32_t GetReceiveCapacity() const;
  int32_t GetSendFree() const;
  int32_t ReadReceived(void* buffer, int32_t length);
  int32_t PeekReceived(void* buffer, int32_t length) const;
  int32_t SkipReceived(int32_t length);
  // Queues bytes for the peer; returns the count queued.
  int32_t Write(const void* data, int32_t length);

  // Streams a file to the peer; false when it cannot be opened.
  bool SendFile(const std::string& path);
  // Takes `expectedSize` received bytes into `path`: written under the name
  // followed by "~" and renamed over it only when complete.
  bool ReceiveFile(const std::string& path, int64_t expectedSize);
  int GetFileMode() const { return m_nFileMode; }
  int64_t GetFileCount() const { return m_nFileCount; }

  int GetState() const { return m_nState; }
  int GetNumber() const { return m_nNumber; }
  CDataLink* GetOwner() const { return m_pOwner; }
  bool IsManagement() const { return m_bManagement; }
  uint16_t GetPriority() const { return m_nPriority; }
  void SetPriority(uint16_t priority) { m_nPriority = priority; }
  const std::string& GetCalledName() const { return m_strCalledName; }
  const std::string& GetCallingName() const { return m_strCallingName; }
  uint16_t GetCalledNumber() const { return m_nCalledNumber; }
  uint16_t GetCallingNumber() const { return m_nCallingNumber; }
  CLinkChannel* GetNext() const { return m_pNext; }
  void SetNext(CLinkChannel* next) { m_pNext = next; }

 private:
  void EndFile(bool complete);

  CDataLink* m_pOwner;
  int m_nNumber;
  int m_nState = kCleared;
  std::FILE* m_pFile = nullptr;
  std::string m_strFilePath;
  int64_t m_nFileCount = 0;
  int m_nFileMode = kNoFile;
  int64_t m_nExpectedSize = 0;
  std::unique_ptr<CRingBuffer> m_pReceive;
  std::unique_ptr<CRingBuffer> m_pSend;
  bool m_bManagement = false;
  std::string m_strCalledName, m_strCallingName, m_strText;
  uint16_t m_nCalledNumber = 0, m_nCallingNumber = 0;
  uint16_t m_nPriority = 0;
  CLinkChannel* m_pNext = nullptr;
};
