// Port over a file that both ends open on a shared disk (a full path, or a
// name inside the program folder). The server side
// creates the file and offers up to 100 slots; a client claims one and the
// two then exchange bytes through two 16 KB rings inside the file, one per
// direction. Neither side keeps the file open between polls, so plain file
// sharing carries it.
//
// File layout (integers 32-bit little-endian): a 100-byte slot table (one
// state byte per slot), then one 32784-byte block per slot at
// 100 + i * 32784: client-to-server ring (write index, read index, 16384
// data bytes), then server-to-client ring (the same). Each side advances
// only the write index of the ring it sends into and the read index of the
// ring it receives from.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "link/ports/comm_port.h"

namespace sharedfile {
inline constexpr int32_t kTableSize = 100;
inline constexpr int32_t kMaxSlots = 100;
inline constexpr int32_t kRingData = 16384;
inline constexpr int32_t kIndexMask = 0x3FFF;
inline constexpr int32_t kBlockSize = 32784;
// Offsets in a slot's block: the data start of each ring (its write index
// lies 8 bytes before it, its read index 4 bytes before it).
inline constexpr int32_t kClientToServer = 8;
inline constexpr int32_t kServerToClient = 16400;
inline constexpr int64_t BlockOffset(int32_t slot) { return kTableSize + int64_t{slot} * kBlockSize; }
inline constexpr int64_t FileLength(int32_t slots) { return int64_t{slots} * kBlockSize + kTableSize; }

enum ESlotState : uint8_t {
  kReleased = 0,
  kOffered = 1,
  kClaimed = 2,
  kConnected = 3,
};
}  // namespace sharedfile

class CKVRFilePort : public CCommPort {
 public:
  static constexpr int32_t kDefaultPollMs = 500;
  static constexpr int32_t kAcceptRingSize = 16384;

  CKVRFilePort(int32_t ringSize, int32_t option);
  CKVRFilePort(int32_t sendRingSize, int32_t receiveRingSize, int32_t option);
  ~CKVRFilePort() override;

  std::string GetVersion() const override { return "KVR File Port v1.00"; }
  std::string GetClassName() const override { return "CKVRFilePort"; }
  int Open(const std::string&) override { return 1; }
  // Releases the slot when open; returns 1.
  int Close() override;
  int IsConnected() const override { return m_bOpen ? 1 : 0; }
  int32_t Control(int32_t) override { return 0; }
  // Claims the first offered slot of the file as a client.
  void Connect(const std::string& fileName) override;
  // (ignored, ignored, slot count): the count when 1 to 100, else 100.
  int PrepareListen(int32_t, int32_t, int32_t count) override;
  // The server side: creates the file on the first call, then answers the
  // clients that claimed a slot and offers released slots again.
  std::unique_ptr<CCommPort> Accept(const std::string& fileName, int32_t timeoutMs) override;
  void Receive() override;
  void Send() override;

  int32_t GetSlot() const { return m_nSlot; }
  int32_t GetSlotCount() const { return m_nSlotCount; }
  // The least time between two accesses of one direction (500 ms).
  void SetPollInterval(int32_t ms) { m_nPollMs = ms; }
  // Counts ring indexes read from the file that lay outside the rings.
  uint32_t GetBadIndexCount() const { return m_nBadIndexes; }

 private:
  // Checks the slot's state byte; false (the open flag cleared) when the
  // other side went away.
  bool SlotAlive(int fd);
  // Reads a ring's write and read index; false when either cannot be read or
  // lies outside the ring (then the link is given up).
  bool ReadIndexes(int fd, int64_t area, int32_t& write, int32_t& read);
  // Opens the file for one access; -1, with the open flag cleared when the
  // file is gone.
  int OpenFile();
  void ReleaseSlot();

  bool m_bOpen = false;
  int32_t m_nSlot = -1;
  std::string m_strFile;
  int64_t m_nLastSend = 0;
  int64_t m_nLastReceive = 0;
  int32_t m_nPollMs = kDefaultPollMs;
  int64_t m_nReceiveArea = 0;
  int64_t m_nSendArea = 0;
  bool m_bCreator = false;
  int32_t m_nSlotCount = 0;
  uint32_t m_nBadIndexes = 0;
};
