/*
 * Turns a mode text into a raw, non-blocking termios line and moves bytes between that line and
 * the port's rings. Opening parses the text, picks the device path, sets the line up and then
 * looks up whether the carrier counts. Receive and Send each move at most one chunk per call, so
 * they have to be called again and again. A listening port holds closed ports of its own class,
 * opens them in Accept and gives away the first whose status test passes.
 */
#include "link/ports/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "platform/registry.h"

namespace {

// Changes ASCII letters alone, so the result does not depend on the locale.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

// Digits only, bounded; -1 for anything else.
long ReadNumber(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  if (i == text.size()) return -1;
  long value = 0;
  for (; i < text.size() && text[i] != ' '; ++i) {
    if (text[i] < '0' || text[i] > '9') return -1;
    // Tested before the multiplication: the largest value let through is 100000000, which can grow
    // to 1000000009 at most and so fits even a 32-bit long.
    if (value > 100000000L) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

// Success is told through ok because B0 is itself a valid constant, the one that hangs the line
// up, and cannot double as an error mark.
speed_t SpeedConstant(uint32_t speed, bool& ok) {
  ok = true;
  switch (speed) {
    case 300: return B300;
    case 600: return B600;
    case 1200: return B1200;
    case 2400: return B2400;
    case 4800: return B4800;
    case 9600: return B9600;
    case 19200: return B19200;
    case 38400: return B38400;
    case 57600: return B57600;
    case 115200: return B115200;
    case 230400: return B230400;
    default: ok = false; return B0;
  }
}

}  // namespace

// Each early return hands back a mode whose valid flag is still false, though some fields may be
// filled by then, so callers must test the flag first. "COM3:19200,,7" gives port 3, 19200 baud,
// parity 'n', 7 data bits and 1 stop bit.
CSerialMode ParseSerialMode(const std::string& text) {
  CSerialMode mode;
  const std::string lower = Lower(text);
  const size_t colon = lower.find(':');
  if (lower.rfind("com", 0) != 0 || colon == std::string::npos) return mode;
  const long port = ReadNumber(lower.substr(3, colon - 3));
  if (port <= 0 || port > 255) return mode;
  std::string parts[4];
  size_t count = 0;
  for (size_t from = colon + 1;;) {
    const size_t comma = lower.find(',', from);
    // Stands before the store so that a fifth field cannot land past parts[3]. A trailing comma
    // counts as a field: "9600,n,8,1," has five and is refused.
    if (count == 4) return mode;  // more than four fields
    parts[count++] = lower.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  const long speed = ReadNumber(parts[0]);
  if (speed <= 0) return mode;
  mode.portNumber = static_cast<int32_t>(port);
  mode.speed = static_cast<uint32_t>(speed);
  // An empty field keeps the default of CSerialMode, so "9600,,,2" changes the stop bits alone.
  if (!parts[1].empty()) {
    if (parts[1] != "n" && parts[1] != "e" && parts[1] != "o") return mode;
    mode.parity = parts[1][0];
  }
  if (!parts[2].empty()) {
    const long bits = ReadNumber(parts[2]);
    if (bits < 5 || bits > 8) return mode;
    mode.dataBits = static_cast<int>(bits);
  }
  if (!parts[3].empty()) {
    const long stop = ReadNumber(parts[3]);
    if (stop != 1 && stop != 2) return mode;
    mode.stopBits = static_cast<int>(stop);
  }
  mode.valid = true;
  return mode;
}

int32_t PortNumberFromMode(const std::string& text) {
  const size_t colon = text.find(':');
  if (colon == std::string::npos) return -1;
  size_t begin = colon;
  while (begin > 0 && text[begin - 1] >= '0' && text[begin - 1] <= '9') --begin;
  // Nine digits give at most 999999999, which fits an int32_t and keeps std::stol from throwing.
  if (begin == colon || colon - begin > 9) return -1;
  return static_cast<int32_t>(std::stol(text.substr(begin, colon - begin)));
}

std::string SerialDeviceForPort(int32_t portNumber) {
  const std::string mapped = GetRegistry().GetString("SerialPorts", "COM" + std::to_string(portNumber), "");
  // Only a full device path is taken; anything else would be resolved
  // against whatever the current folder happens to be.
  if (!mapped.empty() && mapped[0] == '/' && mapped.find('\0') == std::string::npos) return mapped;
  // Taken for an unset or relative setting and for one holding a null character, which would cut
  // the path short in open. COM 3 gives /dev/ttyS2.
  return CKVRWin32AsyncPort::DefaultDevicePath(portNumber);
}

// The descriptor stays in a local until the last step has worked, and each failure closes it, so
// the object ends up either fully set up or closed. The speed is checked first, which leaves the
// device untouched when it is unsupported.
bool CSerialLine::Open(const std::string& device, const CSerialMode& mode, std::string& error) {
  Close();
  bool speedOk = false;
  const speed_t speed = SpeedConstant(mode.speed, speedOk);
  if (!speedOk) {
    error = "Line speed " + std::to_string(mode.speed) + " is not supported";
    return false;
  }
  // O_NOCTTY keeps the line from becoming the controlling terminal, O_NONBLOCK lets open return
  // without a carrier and stays in force for read and write, and O_CLOEXEC keeps the descriptor
  // out of programs started later.
  const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    error = "Cannot open " + device.substr(0, 128) + "  Err=" + std::to_string(errno);
    return false;
  }
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    // The text is built before close, which may change errno.
    error = device.substr(0, 128) + " is not a serial line  Err=" + std::to_string(errno);
    ::close(fd);
    return false;
  }
  ::cfmakeraw(&tio);
  // CLOCAL: open and read never block on the carrier; the status test looks
  // at the carrier itself.
  tio.c_cflag |= CLOCAL | CREAD | HUPCL;
  // These bits are cleared first because the wanted ones are then ORed in; CSIZE is a field of
  // several bits, and leftovers would mix with the new size.
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  // Relies on dataBits being 5 to 8, as ParseSerialMode ensures; 7 picks kSizes[2], CS7.
  tio.c_cflag |= kSizes[mode.dataBits - 5];
  if (mode.parity != 'n') tio.c_cflag |= PARENB;
  if (mode.parity == 'o') tio.c_cflag |= PARODD;
  if (mode.stopBits == 2) tio.c_cflag |= CSTOPB;
  // With software flow control on, the driver would act on the XON and XOFF byte values instead of
  // passing them through as data.
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  // With both at 0 a read returns at once with whatever has arrived.
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    error = "Cannot set up " + device.substr(0, 128) + "  Err=" + std::to_string(errno);
    ::close(fd);
    return false;
  }
  m_fd = fd;
  return true;
}

void CSerialLine::Close() {
  if (m_fd >= 0) ::close(m_fd);
  m_fd = -1;
}

int32_t CSerialLine::Read(void* buffer, int32_t count) {
  if (m_fd < 0 || count <= 0) return 0;
  for (;;) {
    const ssize_t n = ::read(m_fd, buffer, static_cast<size_t>(count));
    if (n > 0) return static_cast<int32_t>(n);
    if (n < 0 && errno == EINTR) continue;
    // Nothing there, or the far end gone: the status test tells which.
    return 0;
  }
}

// A full output buffer and an error both give 0, and a short write is returned as it is, so the
// caller must keep what was not taken.
int32_t CSerialLine::Write(const void* data, int32_t count) {
  if (m_fd < 0 || count <= 0) return 0;
  for (;;) {
    const ssize_t n = ::write(m_fd, data, static_cast<size_t>(count));
    if (n > 0) return static_cast<int32_t>(n);
    if (n < 0 && errno == EINTR) continue;
    return 0;
  }
}

int CSerialLine::Status() const {
  if (m_fd < 0) return 0;
  // No events are asked for because poll reports hang-up, error and a bad descriptor in any case;
  // the zero time-out makes this a pure look.
  pollfd pfd{m_fd, 0, 0};
  if (::poll(&pfd, 1, 0) > 0 && (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) return 0;
  int bits = 0;
  // A device without modem lines (a pseudo-terminal) answers no carrier
  // question: it is up while its far end is there.
  if (!m_bWatchCarrier || ::ioctl(m_fd, TIOCMGET, &bits) != 0) return 1;
  return (bits & TIOCM_CAR) != 0 ? 1 : 0;
}

// TIOCMBIS and TIOCMBIC change just the lines named in bits and leave the others as they are. The
// modem line query combines flags: CTS with carrier returns 1 + 8 = 9.
int32_t CSerialLine::Control(int32_t code) {
  if (m_fd < 0) return -1;
  int bits = 0;
  switch (code) {
    case kSerialRaiseDtr: bits = TIOCM_DTR; return ::ioctl(m_fd, TIOCMBIS, &bits) == 0 ? 0 : -1;
    case kSerialDropDtr: bits = TIOCM_DTR; return ::ioctl(m_fd, TIOCMBIC, &bits) == 0 ? 0 : -1;
    case kSerialRaiseRts: bits = TIOCM_RTS; return ::ioctl(m_fd, TIOCMBIS, &bits) == 0 ? 0 : -1;
    case kSerialDropRts: bits = TIOCM_RTS; return ::ioctl(m_fd, TIOCMBIC, &bits) == 0 ? 0 : -1;
    case kSerialBreak: return ::tcsendbreak(m_fd, 0) == 0 ? 0 : -1;
    case kSerialModemLines: {
      if (::ioctl(m_fd, TIOCMGET, &bits) != 0) return -1;
      int32_t lines = 0;
      if (bits & TIOCM_CTS) lines |= kLineCts;
      if (bits & TIOCM_DSR) lines |= kLineDsr;
      if (bits & TIOCM_RNG) lines |= kLineRing;
      if (bits & TIOCM_CAR) lines |= kLineCarrier;
      return lines;
    }
    case kSerialPurgeInput: return ::tcflush(m_fd, TCIFLUSH) == 0 ? 0 : -1;
    case kSerialPurgeOutput: return ::tcflush(m_fd, TCOFLUSH) == 0 ? 0 : -1;
    default: return -1;
  }
}

CKVRWin32AsyncPort::CKVRWin32AsyncPort(int32_t ringSize, int32_t option) : CCommPort(ringSize, option) {}

CKVRWin32AsyncPort::CKVRWin32AsyncPort(int32_t sendRingSize, int32_t receiveRingSize, int32_t option)
    : CCommPort(sendRingSize, receiveRingSize, option) {}

CKVRWin32AsyncPort::~CKVRWin32AsyncPort() { m_line.Close(); }

std::string CKVRWin32AsyncPort::DefaultDevicePath(int32_t portNumber) {
  return "/dev/ttyS" + std::to_string(portNumber - 1);
}

// The old line is closed before the text is even parsed, so a failed call leaves the port closed
// with the reason in the status text.
int CKVRWin32AsyncPort::Open(const std::string& modeText) {
  m_line.Close();
  ClearStatusText();
  const CSerialMode mode = ParseSerialMode(modeText);
  if (!mode.valid) {
    SetStatusText("Bad line settings: %.64s", modeText.c_str());
    return 0;
  }
  // A path from SetDevicePath wins over the resolver, and the resolver over the settings. The text
  // must still name a valid port number in each case.
  std::string device = m_strDevicePath;
  if (device.empty())
    device = m_resolveDevice ? m_resolveDevice(mode.portNumber) : SerialDeviceForPort(mode.portNumber);
  std::string error;
  if (!m_line.Open(device, mode, error)) {
    SetStatusText("%s", error.c_str());
    return 0;
  }
  // A line without a carrier wire is marked in the settings ("COMnLocal").
  m_line.SetWatchCarrier(GetRegistry().GetDword("SerialPorts", "COM" + std::to_string(mode.portNumber) + "Local", 0) ==
                         0);
  m_nPortNumber = PortNumberFromMode(modeText);
  return 1;
}

int CKVRWin32AsyncPort::Close() {
  m_line.Close();
  return 1;
}

void CKVRWin32AsyncPort::Connect(const std::string& number) {
  char dial[kChunk + 1];
  // snprintf cuts the text to the buffer whatever the length of the number, and strlen then
  // measures what was kept.
  std::snprintf(dial, sizeof dial, "atd%s\r", number.c_str());
  Write(dial, static_cast<int32_t>(std::strlen(dial)));
  Flush();
}

void CKVRWin32AsyncPort::Receive() {
  // Asking for no more than the ring can take means that each byte read from the line finds a
  // place. While the ring is full, nothing is read and the bytes wait in the driver.
  const int32_t space = std::min(ReceiveRing().GetFree(), kChunk);
  if (space <= 0) return;
  uint8_t chunk[kChunk];
  const int32_t n = m_line.Read(chunk, space);
  if (n <= 0) return;
  ReceiveRing().Write(chunk, n);
  Trace(chunk, n, 1);
}

void CKVRWin32AsyncPort::Send() {
  const int32_t held = std::min(SendRing().GetCount(), kChunk);
  if (held <= 0) return;
  uint8_t chunk[kChunk];
  // Peek and a later Skip allow for short writes: with 1500 bytes queued, 1024 are offered, and if
  // the line takes 600, the other 900 stay in order.
  const int32_t ask = SendRing().Peek(chunk, held);
  // What the line does not take stays at the head of the ring for the next
  // call.
  const int32_t n = m_line.Write(chunk, ask);
  if (n <= 0) return;
  SendRing().Skip(n);
  Trace(chunk, n, 0);
}

int CKVRWin32AsyncPort::PrepareListen(int32_t firstPort, int32_t count, int32_t) {
  if (firstPort < 1 || count < 0 || count > 255) return 0;
  // The count is tested too because Accept may have emptied the set since. The first call needs no
  // duplicate check, as its numbers are consecutive; later ones add what is missing. After (1, 3)
  // a call with (3, 2) adds just port 4, and a later call that adds nothing returns 0.
  const bool first = m_listenSet.empty() && m_nListenCount == 0;
  if (first) m_nListenCount = count;
  int added = 0;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t number = firstPort + i;
    if (!first && std::any_of(m_listenSet.begin(), m_listenSet.end(),
                              [number](const auto& member) { return member->m_nPortNumber == number; }))
      continue;
    auto member = std::make_unique<CKVRWin32AsyncPort>(kListenRingSize, 0);
    member->m_nPortNumber = number;
    member->m_resolveDevice = m_resolveDevice;
    m_listenSet.push_back(std::move(member));
    ++added;
  }
  return first ? 1 : (added > 0 ? 1 : 0);
}

// The member's number is put in before the colon, so the text must carry none of its own there:
// "COM:9600,n,8,1" becomes "COM2:9600,n,8,1" for member 2.
std::unique_ptr<CCommPort> CKVRWin32AsyncPort::Accept(const std::string& modeText, int32_t timeoutMs) {
  const size_t colon = modeText.find(':');
  const std::string prefix = modeText.substr(0, colon);
  const std::string suffix = colon == std::string::npos ? std::string() : modeText.substr(colon);
  for (auto& member : m_listenSet) {
    if (member->m_line.IsOpen()) continue;
    const int32_t number = member->m_nPortNumber;
    // The result is not tested: a member that fails to open stays in the set, closed, and is tried
    // again by the next Accept.
    member->Open(prefix + std::to_string(number) + suffix);
  }
  const auto start = std::chrono::steady_clock::now();
  for (;;) {
    for (auto it = m_listenSet.begin(); it != m_listenSet.end(); ++it) {
      if (!(*it)->IsConnected()) continue;
      // Ownership passes to the caller and the member leaves the set, so listening on that number
      // again takes another PrepareListen. The erase invalidates the iterator, which is why the
      // loop is left at once.
      std::unique_ptr<CCommPort> up = std::move(*it);
      m_listenSet.erase(it);
      return up;
    }
    const auto waited =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    // Tested after the scan, so a time-out of 0 still looks at each member once. The sleep is cut
    // to the time left: 250 ms gives pauses of about 100, 100 and 50.
    if (waited >= timeoutMs) return nullptr;
    std::this_thread::sleep_for(std::chrono::milliseconds(std::min<int64_t>(100, timeoutMs - waited)));
  }
}

std::vector<int32_t> CKVRWin32AsyncPort::GetListenPortNumbers() const {
  std::vector<int32_t> numbers;
  for (const auto& member : m_listenSet) numbers.push_back(member->m_nPortNumber);
  return numbers;
}
