/*
 * Carries byte streams through a shared file that starts with one state byte per slot, followed by
 * a block per slot with a ring for each direction. The listening side creates the file in Accept,
 * and Connect on the other side claims an offered slot, which Accept then turns into a connected
 * port. A closed port marks its slot released, and Accept empties the rings and offers it again.
 * The sender moves a ring's write index and the receiver its read index, each after the data, so
 * the two ends pass bytes without locking the ring.
 */
#include "link/ports/shared_file_port.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "platform/files.h"
#include "platform/steady_clock.h"

using namespace sharedfile;

namespace {

// Moves exactly `count` bytes at `offset` through `io` (pread or pwrite).
template <typename Byte, typename Io>
bool AllAt(int fd, int64_t offset, Byte* p, size_t count, Io io) {
  while (count > 0) {
    const ssize_t n = io(fd, p, count, offset);
    if (n < 0 && errno == EINTR) continue;
    // A result of 0 is the end of the file on a read; going on would loop forever, so a short file
    // counts as a failure.
    if (n <= 0) return false;
    p += n;
    offset += n;
    count -= static_cast<size_t>(n);
  }
  return true;
}

bool ReadAt(int fd, int64_t offset, void* buffer, size_t count) {
  return AllAt(fd, offset, static_cast<uint8_t*>(buffer), count,
               [](int f, uint8_t* p, size_t n, int64_t at) { return ::pread(f, p, n, at); });
}

bool WriteAt(int fd, int64_t offset, const void* data, size_t count) {
  return AllAt(fd, offset, static_cast<const uint8_t*>(data), count,
               [](int f, const uint8_t* p, size_t n, int64_t at) { return ::pwrite(f, p, n, at); });
}

bool ReadInt(int fd, int64_t offset, int32_t& value) {
  uint8_t b[4];
  if (!ReadAt(fd, offset, b, 4)) return false;
  // The byte order is spelled out, low byte first, so machines of different byte order can share
  // the file: 300 is stored as 44, 1, 0, 0.
  value = static_cast<int32_t>(uint32_t{b[0]} | uint32_t{b[1]} << 8 | uint32_t{b[2]} << 16 | uint32_t{b[3]} << 24);
  return true;
}

bool WriteInt(int fd, int64_t offset, int32_t value) {
  const auto v = static_cast<uint32_t>(value);
  const uint8_t b[4] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
                        static_cast<uint8_t>(v >> 24)};
  return WriteAt(fd, offset, b, 4);
}

// Waits while another process holds the byte, and a signal just restarts the wait. The length of 1
// covers a single slot's state, so claims on different slots do not hold each other up.
bool LockByte(int fd, int64_t offset, short type) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = offset;
  lock.l_len = 1;
  while (::fcntl(fd, F_SETLKW, &lock) != 0)
    if (errno != EINTR) return false;
  return true;
}

// Both ring headers of a slot back to empty.
bool ResetRings(int fd, int32_t slot) {
  // Eight bytes cover the write and the read index, four each; equal indexes mean an empty ring.
  static constexpr uint8_t kZeros[8] = {};
  const int64_t block = BlockOffset(slot);
  return WriteAt(fd, block, kZeros, 8) && WriteAt(fd, block + kServerToClient - 8, kZeros, 8);
}

// The link file as the settings name it: a full path (the shared disk), or
// a name inside the program folder, never against the current folder.
std::string LinkFilePath(const std::string& name) {
  // An empty name is passed through, and both callers give up on it.
  if (name.empty() || name[0] == '/') return name;
  return (GetProgramFolder() / name).string();
}

// Closes the descriptor on each way out of a scope. Copying is barred because two owners would
// close the same number twice.
class CFileCloser {
 public:
  explicit CFileCloser(int fd) : m_fd(fd) {}
  ~CFileCloser() {
    if (m_fd >= 0) ::close(m_fd);
  }
  CFileCloser(const CFileCloser&) = delete;
  CFileCloser& operator=(const CFileCloser&) = delete;

 private:
  int m_fd;
};

}  // namespace

CKVRFilePort::CKVRFilePort(int32_t ringSize, int32_t option) : CCommPort(ringSize, option) {}

CKVRFilePort::CKVRFilePort(int32_t sendRingSize, int32_t receiveRingSize, int32_t option)
    : CCommPort(sendRingSize, receiveRingSize, option) {}

// The slot is released before the unlink because ReleaseSlot opens the file by name. Once the name
// is gone, ports still using it get ENOENT in OpenFile and mark themselves closed.
CKVRFilePort::~CKVRFilePort() {
  if (m_bOpen) ReleaseSlot();
  m_bOpen = false;
  if (m_bCreator && !m_strFile.empty()) ::unlink(m_strFile.c_str());
}

void CKVRFilePort::ReleaseSlot() {
  if (m_nSlot < 0 || m_strFile.empty()) return;
  const int fd = ::open(m_strFile.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  const uint8_t released = kReleased;
  // The slot number is also the offset of its state byte in the file. The rings are left as they
  // are; Accept clears them before offering the slot again.
  WriteAt(fd, m_nSlot, &released, 1);
  ::close(fd);
}

int CKVRFilePort::Close() {
  // The flag keeps a second Close from releasing a slot that may belong to another client by then.
  if (m_bOpen) ReleaseSlot();
  m_bOpen = false;
  return 1;
}

// Reports nothing itself: m_bOpen is set once a slot has been claimed. The table read up front
// merely picks candidates, and the second read under the lock decides.
void CKVRFilePort::Connect(const std::string& name) {
  const std::string fileName = LinkFilePath(name);
  if (fileName.empty()) return;
  const int fd = ::open(fileName.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) return;
  CFileCloser closer(fd);
  uint8_t table[kTableSize];
  if (!ReadAt(fd, 0, table, sizeof table)) return;
  for (int32_t i = 0; i < kMaxSlots; ++i) {
    if (table[i] != kOffered) continue;
    // Another client may have read the same offered slot: look again under
    // the byte's lock and take the slot only when it is still offered.
    if (!LockByte(fd, i, F_WRLCK)) continue;
    uint8_t state = 0;
    bool taken = false;
    if (ReadAt(fd, i, &state, 1) && state == kOffered) {
      const uint8_t claimed = kClaimed;
      taken = WriteAt(fd, i, &claimed, 1);
    }
    // Unlocked before the outcome is looked at, so a lost race frees the byte too and the search
    // goes on with the next slot.
    LockByte(fd, i, F_UNLCK);
    if (!taken) continue;
    m_strFile = fileName;
    m_nSlot = i;
    // 0 stands for "not polled yet", which lets the first Send and Receive run without waiting for
    // the interval.
    m_nLastSend = 0;
    m_nLastReceive = 0;
    m_bOpen = true;
    // The client sends into the client-to-server ring and receives from the other; Accept sets the
    // same two areas the other way round.
    m_nSendArea = BlockOffset(i) + kClientToServer;
    m_nReceiveArea = m_nSendArea + (kServerToClient - kClientToServer);
    return;
  }
}

int CKVRFilePort::PrepareListen(int32_t, int32_t, int32_t count) {
  // A count out of range is not an error but means the full kMaxSlots.
  m_nSlotCount = count >= 1 && count <= kMaxSlots ? count : kMaxSlots;
  return 1;
}

std::unique_ptr<CCommPort> CKVRFilePort::Accept(const std::string& name, int32_t timeoutMs) {
  if (m_nSlotCount < 1) return nullptr;
  if (!m_bCreator) {
    const std::string fileName = LinkFilePath(name);
    if (fileName.empty()) return nullptr;
    // The file is made once, by the first Accept that succeeds this far; later calls keep it and
    // ignore their name argument. O_TRUNC drops what an earlier run left behind.
    const int fd = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return nullptr;
    CFileCloser closer(fd);
    uint8_t table[kTableSize] = {};
    std::fill(table, table + m_nSlotCount, static_cast<uint8_t>(kOffered));
    // The full length is set up front because ReadAt fails at the end of the file; the part added
    // this way reads as zeros.
    bool ok = WriteAt(fd, 0, table, sizeof table) && ::ftruncate(fd, FileLength(m_nSlotCount)) == 0;
    for (int32_t i = 0; ok && i < m_nSlotCount; ++i) ok = ResetRings(fd, i);
    if (!ok) return nullptr;
    m_bCreator = true;
    m_strFile = fileName;
  }
  const int64_t start = SteadyNowMs();
  for (;;) {
    const int fd = ::open(m_strFile.c_str(), O_RDWR | O_CLOEXEC);
    if (fd >= 0) {
      CFileCloser closer(fd);
      uint8_t table[kTableSize];
      if (ReadAt(fd, 0, table, sizeof table)) {
        for (int32_t i = 0; i < m_nSlotCount; ++i) {
          if (table[i] == kClaimed) {
            // The state moves on before the port is built, so a later scan does not hand out the
            // same slot twice.
            const uint8_t connected = kConnected;
            if (!WriteAt(fd, i, &connected, 1)) continue;
            auto port = std::make_unique<CKVRFilePort>(kAcceptRingSize, 0);
            port->m_strFile = m_strFile;
            port->m_nSlot = i;
            port->m_nReceiveArea = BlockOffset(i) + kClientToServer;
            port->m_nSendArea = port->m_nReceiveArea + (kServerToClient - kClientToServer);
            port->m_bOpen = true;
            port->m_nPollMs = m_nPollMs;
            return port;
          }
          // The rings are emptied before the slot is offered, since a client may claim it at once
          // and would otherwise start from the old indexes.
          if (table[i] == kReleased && ResetRings(fd, i)) {
            const uint8_t offered = kOffered;
            WriteAt(fd, i, &offered, 1);
          }
        }
      }
    }
    const int64_t waited = SteadyNowMs() - start;
    if (waited >= timeoutMs) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(500, timeoutMs - waited)));
  }
}

int CKVRFilePort::OpenFile() {
  const int fd = ::open(m_strFile.c_str(), O_RDWR | O_CLOEXEC);
  // Just a missing file ends the link. After other failures the port stays open and a later poll
  // tries again.
  if (fd < 0 && errno == ENOENT) m_bOpen = false;
  return fd;
}

bool CKVRFilePort::SlotAlive(int fd) {
  uint8_t state = 0;
  if (!ReadAt(fd, m_nSlot, &state, 1)) return false;
  // A claimed slot counts as alive, so a client can already send before Accept has picked it up. A
  // failed read above leaves the port open, while another state closes it.
  if (state == kClaimed || state == kConnected) return true;
  m_bOpen = false;
  return false;
}

bool CKVRFilePort::ReadIndexes(int fd, int64_t area, int32_t& write, int32_t& read) {
  if (!ReadInt(fd, area - 8, write) || !ReadInt(fd, area - 4, read)) return false;
  if (write >= 0 && write < kRingData && read >= 0 && read < kRingData) return true;
  // A damaged or hostile file: reading or writing at such an index would
  // reach outside the ring, so the link is given up instead.
  ++m_nBadIndexes;
  SetStatusText("Shared file ring index out of range (slot %d)", m_nSlot);
  m_bOpen = false;
  return false;
}

void CKVRFilePort::Receive() {
  if (!m_bOpen) return;
  const int64_t now = SteadyNowMs();
  if (m_nLastReceive != 0 && now - m_nLastReceive < m_nPollMs) return;
  const int32_t space = ReceiveRing().GetFree();
  if (space <= 0) return;
  // Noted after the room test, so a full ring does not use up the interval and the next call with
  // space polls at once.
  m_nLastReceive = now;
  const int fd = OpenFile();
  if (fd < 0) return;
  CFileCloser closer(fd);
  int32_t w = 0;
  int32_t r = 0;
  if (!SlotAlive(fd) || !ReadIndexes(fd, m_nReceiveArea, w, r) || w == r) return;
  uint8_t data[kRingData];
  int32_t count = 0;
  if (r < w) {
    count = std::min(w - r, space);
    if (!ReadAt(fd, m_nReceiveArea + r, data, static_cast<size_t>(count))) return;
  } else {
    // The data wraps here. With r at kRingData - 5 and w at 3, 8 bytes wait: 5 are read from the
    // end and 3 from the start, if there is space for them.
    count = std::min(w + kRingData - r, space);
    const int32_t first = std::min(count, kRingData - r);
    if (!ReadAt(fd, m_nReceiveArea + r, data, static_cast<size_t>(first))) return;
    if (count > first && !ReadAt(fd, m_nReceiveArea, data + first, static_cast<size_t>(count - first))) return;
  }
  // Moving the read index lets the sender reuse the space, so the data is copied out first. If
  // this write fails, nothing is queued and the same bytes are read again later. The mask acts as
  // a modulo, which needs kRingData to be a power of two and kIndexMask one less.
  if (!WriteInt(fd, m_nReceiveArea - 4, (r + count) & kIndexMask)) return;
  ReceiveRing().Write(data, count);
  Trace(data, count, 1);
}

void CKVRFilePort::Send() {
  if (!m_bOpen || SendRing().GetCount() == 0) return;
  const int64_t now = SteadyNowMs();
  if (m_nLastSend != 0 && now - m_nLastSend < m_nPollMs) return;
  // Set before the file is opened, so a failed attempt waits out the interval as well.
  m_nLastSend = now;
  const int fd = OpenFile();
  if (fd < 0) return;
  CFileCloser closer(fd);
  int32_t w = 0;
  int32_t r = 0;
  if (!SlotAlive(fd) || !ReadIndexes(fd, m_nSendArea, w, r)) return;
  if (r == ((w + 1) & kIndexMask)) return;
  // One slot stays empty to tell full from empty: w = 4 and r = 10 leave 10 - 4 - 1 = 5 bytes
  // free.
  const int32_t free = w < r ? r - w - 1 : r + kRingData - 1 - w;
  uint8_t data[kRingData];
  // Only bytes that reached the file leave the send ring.
  const int32_t count = SendRing().Peek(data, std::min(SendRing().GetCount(), free));
  const int32_t first = std::min(count, kRingData - w);
  if (!WriteAt(fd, m_nSendArea + w, data, static_cast<size_t>(first))) return;
  if (count > first && !WriteAt(fd, m_nSendArea, data + first, static_cast<size_t>(count - first))) return;
  // The receiver reads up to the write index, so moving it last announces complete data. After a
  // failure before this point the bytes are still in the send ring and are written to the same
  // place next time.
  if (!WriteInt(fd, m_nSendArea - 8, (w + count) & kIndexMask)) return;
  SendRing().Skip(count);
  Trace(data, count, 0);
}
