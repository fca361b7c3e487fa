#include "link/ports/serial_port.h"

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr int32_t kChunk = 4096;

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
    if (value > 100000000L) return -1;
    value = value * 10 + (text[i] - '0');
  }
  return value;
}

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
    if (count == 4) return mode;  // more than four fields
    parts[count++] = lower.substr(from, comma == std::string::npos ? std::string::npos : comma - from);
    if (comma == std::string::npos) break;
    from = comma + 1;
  }
  const long speed = ReadNumber(parts[0]);
  if (speed <= 0) return mode;
  mode.portNumber = static_cast<int32_t>(port);
  mode.speed = static_cast<uint32_t>(speed);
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

CKVRWin32AsyncPort::CKVRWin32AsyncPort(int32_t ringSize, int32_t option) : CCommPort(ringSize, option) {}

CKVRWin32AsyncPort::~CKVRWin32AsyncPort() { Close(); }

std::string CKVRWin32AsyncPort::DefaultDevicePath(int32_t portNumber) {
  return "/dev/ttyS" + std::to_string(portNumber - 1);
}

int CKVRWin32AsyncPort::Open(const std::string& modeText) {
  Close();
  ClearStatusText();
  const CSerialMode mode = ParseSerialMode(modeText);
  if (!mode.valid) {
    SetStatusText("Bad line settings: %.64s", modeText.c_str());
    return 0;
  }
  bool speedOk = false;
  const speed_t speed = SpeedConstant(mode.speed, speedOk);
  if (!speedOk) {
    SetStatusText("Line speed %u is not supported", mode.speed);
    return 0;
  }
  const std::string path = m_strDevicePath.empty() ? DefaultDevicePath(mode.portNumber) : m_strDevicePath;
  const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    SetStatusText("Cannot open %.128s  Err=%d", path.c_str(), errno);
    return 0;
  }
  termios tio{};
  if (::tcgetattr(fd, &tio) != 0) {
    SetStatusText("%.128s is not a serial line  Err=%d", path.c_str(), errno);
    ::close(fd);
    return 0;
  }
  ::cfmakeraw(&tio);
  tio.c_cflag |= CLOCAL | CREAD;
  tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
  static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
  tio.c_cflag |= kSizes[mode.dataBits - 5];
  if (mode.parity != 'n') tio.c_cflag |= PARENB;
  if (mode.parity == 'o') tio.c_cflag |= PARODD;
  if (mode.stopBits == 2) tio.c_cflag |= CSTOPB;
  tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
  tio.c_cc[VMIN] = 0;
  tio.c_cc[VTIME] = 0;
  ::cfsetispeed(&tio, speed);
  ::cfsetospeed(&tio, speed);
  if (::tcsetattr(fd, TCSANOW, &tio) != 0) {
    SetStatusText("Cannot set up %.128s  Err=%d", path.c_str(), errno);
    ::close(fd);
    return 0;
  }
  m_hDevice = fd;
  m_nPortNumber = mode.portNumber;
  return 1;
}

int CKVRWin32AsyncPort::Close() {
  if (m_hDevice >= 0) ::close(m_hDevice);
  m_hDevice = -1;
  return 1;
}

void CKVRWin32AsyncPort::Receive() {
  uint8_t chunk[kChunk];
  while (m_hDevice >= 0) {
    const int32_t space = ReceiveRing().GetFree();
    if (space <= 0) return;
    const ssize_t n = ::read(m_hDevice, chunk, static_cast<size_t>(std::min(space, kChunk)));
    if (n > 0) {
      ReceiveRing().Write(chunk, static_cast<int32_t>(n));
      Trace(chunk, static_cast<int32_t>(n), 1);
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    if (n == 0) {
      // A raw line with no wait answers 0 when nothing is there; only a
      // hang-up ends it.
      pollfd pfd{m_hDevice, POLLIN, 0};
      if (::poll(&pfd, 1, 0) <= 0 || (pfd.revents & (POLLHUP | POLLERR)) == 0) return;
    } else {
      SetStatusText("Serial read failed  Err=%d", errno);
    }
    Close();
    return;
  }
}

void CKVRWin32AsyncPort::Send() {
  uint8_t chunk[kChunk];
  while (m_hDevice >= 0) {
    const int32_t held = SendRing().GetCount();
    if (held <= 0) return;
    const int32_t ask = SendRing().Peek(chunk, std::min(held, kChunk));
    const ssize_t n = ::write(m_hDevice, chunk, static_cast<size_t>(ask));
    if (n > 0) {
      SendRing().Skip(static_cast<int32_t>(n));
      Trace(chunk, static_cast<int32_t>(n), 0);
      if (n < ask) return;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0 || errno == EAGAIN || errno == EWOULDBLOCK) return;
    SetStatusText("Serial write failed  Err=%d", errno);
    Close();
    return;
  }
}
