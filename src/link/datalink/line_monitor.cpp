/*
 * Turns link traffic into two bounded lists of text lines for display. ShowBytesCounted adds raw
 * bytes to a running pair of TX and RX lines, while ShowFrame decodes one unstuffed frame into a
 * headline, with further lines from AddFacilities when a CALL, CONN or LINK carries them. Both
 * render bytes through ByteText and drop the oldest lines once their list exceeds kMaxLines.
 * Notify then tells the listeners which list changed, after the new lines are in place.
 */
#include "link/datalink/line_monitor.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/little_endian.h"

namespace {

const char* const kControlNames[32] = {"<NUL>", "<SOH>", "<STX>", "<ETX>", "<EOT>", "<ENQ>", "<ACK>", "<BEL>",
                                       "<BS>",  "<HT>",  "<LF>",  "<VT>",  "<FF>",  "<CR>",  "<SO>",  "<SI>",
                                       "<DLE>", "<DC1>", "<DC2>", "<DC3>", "<DC4>", "<NAK>", "<SYN>", "<ETB>",
                                       "<CAN>", "<EM>",  "<SUB>", "<ESC>", "<FS>",  "<GS>",  "<RS>",  "<US>"};

std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Measures first and writes second. The first vsnprintf uses up args, so the second needs its own
// copy; the extra byte in size() + 1 is the string's terminating NUL. An error or an empty result
// gives an empty string.
std::string Format(const char* format, ...) {
  va_list args;
  va_start(args, format);
  va_list again;
  va_copy(again, args);
  const int n = std::vsnprintf(nullptr, 0, format, args);
  va_end(args);
  std::string out(n > 0 ? static_cast<size_t>(n) : 0, '\0');
  if (n > 0) std::vsnprintf(out.data(), out.size() + 1, format, again);
  va_end(again);
  return out;
}

// A text field of the frame: up to its NUL, at most `size` bytes and never
// past `end`; shown byte by byte.
std::string FieldText(const uint8_t* frame, int32_t at, int32_t size, int32_t end) {
  std::string out;
  for (int32_t i = at; i < at + size && i < end && frame[i] != 0; ++i) out += CLineMonitor::ByteText(frame[i]);
  return out;
}

// Counts bytes, where FieldText returns display text: the byte 0x80 counts as one here but takes
// four characters, <80>, there. The stars for the password need the byte count.
int32_t FieldLength(const uint8_t* frame, int32_t at, int32_t size, int32_t end) {
  int32_t n = 0;
  while (at + n < end && n < size && frame[at + n] != 0) ++n;
  return n;
}

}  // namespace

// Gives one to five characters for a byte: 0x03 becomes <ETX>, 0x80 becomes <80> and 0x41 stays A.
// ShowBytesCounted pads the opposite line by this length.
std::string CLineMonitor::ByteText(uint8_t byte) {
  if (byte < 32) return kControlNames[byte];
  if (byte >= 128) return Format("<%02x>", byte);
  return std::string(1, static_cast<char>(byte));
}

int CLineMonitor::AddListener(std::function<void(int)> listener) {
  const int id = m_nNextListener++;
  m_listeners[id] = std::move(listener);
  return id;
}

void CLineMonitor::RemoveListener(int id) { m_listeners.erase(id); }

// A listener must not remove itself from inside the call, since that erases the entry the loop
// stands on.
void CLineMonitor::Notify(int layer) {
  for (auto& [id, listener] : m_listeners)
    if (listener) listener(layer);
}

void CLineMonitor::ShowBytes(const uint8_t* data, int32_t length, int incoming) {
  ShowBytesCounted(data, length, incoming);
}

// A negative length returns 0. An empty or null buffer returns length with no line added and no
// listener called.
int32_t CLineMonitor::ShowBytesCounted(const uint8_t* data, int32_t length, int received) {
  if (length < 0) return 0;
  if (length == 0 || data == nullptr) return length;
  if (m_layer1.size() < 2) {
    m_layer1.clear();
    m_layer1.push_back("TX:");
    m_layer1.push_back("RX:");
    m_nPairCount = 0;
  }
  for (int32_t i = 0; i < length; ++i) {
    const std::string text = ByteText(data[i]);
    // Looked up again for each byte, because the byte before may have filled the pair and started
    // a new one.
    std::string& tx = m_layer1[m_layer1.size() - 2];
    std::string& rx = m_layer1[m_layer1.size() - 1];
    // The other line gets as many blanks, so the two stay in columns.
    (received ? rx : tx) += text;
    (received ? tx : rx).append(text.size(), ' ');
    m_nPairCount += static_cast<int>(text.size());
    // Tested after a byte's whole text, so names are not split. A line can pass kPairWidth by up
    // to four characters, when <NUL> starts one short of it.
    if (m_nPairCount >= kPairWidth) {
      m_layer1.push_back("TX:");
      m_layer1.push_back("RX:");
      // Whole pairs go from the top.
      while (m_layer1.size() > kMaxLines) {
        m_layer1.pop_front();
        m_layer1.pop_front();
      }
      m_nPairCount = 0;
    }
  }
  Notify(kLayer1);
  return length;
}

// Facility lines count towards the limit too, so the oldest frame can lose its headline before its
// facility lines.
void CLineMonitor::AddFrameLine(std::string line) {
  m_layer2.push_back(std::move(line));
  while (m_layer2.size() > kMaxLines) m_layer2.pop_front();
}

int32_t CLineMonitor::ShowFrame(const uint8_t* f, int32_t length, int good, int received) {
  if (length < 0) return 0;
  std::string line = received ? "RX:" : "TX:";
  // The smallest frame has six bytes: STX, two control bytes, sub-code, checksum and ETX. It gives
  // end = 4, an empty payload.
  if (length <= 5 || f == nullptr) {
    AddFrameLine(line + " ** Runt frame **");
    Notify(kLayer2);
    return length;
  }
  // Bytes C5 90 give 0x90C5: kind 0x9000 (CALL), send number 3 and acknowledged number 5.
  const int word = f[1] | (f[2] << 8);
  const int kind = word & 0xF000;
  const int send = (word >> 6) & 0x3F;
  const int ack = word & 0x3F;
  const int sub = f[3];
  // The payload ends before the checksum and the ETX.
  const int32_t end = length - 2;
  std::string label;
  std::string detail;
  int32_t facilityFrom = -1;
  // Whether the frame reaches the byte at `index` of its payload area.
  auto has = [&](int32_t index) { return index < end; };
  bool shortFrame = false;

  switch (kind) {
    case kDlData: label = "DATA   "; break;
    case kDlCall:
      label = "CALL   ";
      // Index 45 is the high byte of the priority at 44, so the fixed part needs a 48-byte frame,
      // where end is 46. Facilities follow from index 46.
      if (!has(45)) {
        shortFrame = true;
        break;
      }
      detail = Format("[Request: Command=%s, Calling=%s(%d), Called=%s(%d), Pri=%d]", f[4] == '0' ? "Call" : "Clear",
                      FieldText(f, 8, 16, end).c_str(), Le16(f + 40), FieldText(f, 24, 16, end).c_str(), Le16(f + 42),
                      Le16(f + 44));
      if (length > 48) facilityFrom = 46;
      break;
    case kDlAccept:
    case kDlReject: {
      label = kind == kDlAccept ? "ACCEPT " : "REJECT ";
      if (!has(4)) {
        shortFrame = true;
        break;
      }
      const char* command = kind == kDlAccept ? (f[4] == '0' ? "CallAccept" : "ClearAccept")
                                              : (f[4] == '0' ? "CallReject" : "ClearReject");
      detail = Format("[Reply: Command=%s, Params=%s]", command, FieldText(f, 5, end - 5, end).c_str());
      break;
    }
    case kDlConn: {
      label = "CONN   ";
      // The 134 fixed bytes lie at 4 to 137, which takes a frame of at least 140 bytes; facilities
      // start at 138.
      if (!has(137)) {
        shortFrame = true;
        break;
      }
      // The password is never shown: one '*' per character.
      const std::string stars(static_cast<size_t>(FieldLength(f, 71, 32, end)), '*');
      // Version and scheme digits outside 32 to 126 appear as '?', which keeps control bytes out
      // of the line.
      detail = Format(
          "[Request: Version=%c, Crypt=%c, Auth=%c, Term=%s, User=%s, Pass=%s, Frame=%d, Window=%d, UserData=%s]",
          f[4] >= 32 && f[4] < 127 ? f[4] : '?', f[5] >= 32 && f[5] < 127 ? f[5] : '?',
          f[6] >= 32 && f[6] < 127 ? f[6] : '?', FieldText(f, 7, 32, end).c_str(), FieldText(f, 39, 32, end).c_str(),
          stars.c_str(), Le16(f + 103), f[105], FieldText(f, 106, 32, end).c_str());
      if (length > 140) facilityFrom = 138;
      break;
    }
    case kDlLink:
      label = "LINK   ";
      if (!has(9)) {
        shortFrame = true;
        break;
      }
      detail =
          Format("[Reply: Version=%c, Crypt=%c, Auth=%c, Frame=%d, Window=%d]", f[4] >= 32 && f[4] < 127 ? f[4] : '?',
                 f[5] >= 32 && f[5] < 127 ? f[5] : '?', f[6] >= 32 && f[6] < 127 ? f[6] : '?', Le16(f + 7), f[9]);
      if (length > 12) facilityFrom = 10;
      break;
    case kDlTest:
      label = "TEST   ";
      // Command '2' is followed by a number at index 5, so it needs one byte more than the others.
      if (!has(4) || (f[4] == '2' && !has(5))) {
        shortFrame = true;
        break;
      }
      switch (f[4]) {
        case '0': detail = "T_PING [Transport-Layer Ping]"; break;
        case '1': detail = "T_STAT [Request for Transport-Layer Statistics]"; break;
        case '2': detail = Format("T_EMBED [Embedded command <%d>]", f[5]); break;
        default: detail = Format("** Protocol Error ** [Unknown TEST command <%d>]", f[4]); break;
      }
      break;
    case kDlInfo:
      label = "INFO   ";
      if (!has(4) || (f[4] >= '2' && f[4] <= '4' && !has(5))) {
        shortFrame = true;
        break;
      }
      switch (f[4]) {
        case '0': detail = "I_PING [Transport-Layer Ping Reply]"; break;
        case '1': detail = "I_STAT [Transport-Layer Statistics Reply]"; break;
        case '2': detail = Format("I_EMBED [Transport-Layer Embedded Reply <%d>]", f[5]); break;
        case '3': detail = Format("I_ACCEPT [Transport-Layer Accept Frame #%d]", f[5]); break;
        case '4': detail = Format("I_REJECT [Transport-Layer Reject Frame #%d]", f[5]); break;
        default: detail = Format("** Protocol Error ** [Unknown INFO command <%d>]", f[4]); break;
      }
      break;
    default: label = Format("?%05d ", kind); break;
  }
  if (shortFrame) ++m_nShortFrames;
  // Labels are seven characters wide and end in a blank, which becomes the mark of a bad frame:
  // "DATA  *". The default label keeps that width, as in "?28672 " for kind 0x7000.
  if (!good && label.size() >= 7) label[6] = '*';
  line += label;
  line += Format("%03d %03d %03d ", send, ack, sub);
  if (!detail.empty()) {
    line += detail;
  } else {
    for (int32_t i = 4; i < end; ++i) line += ByteText(f[i]);
  }
  AddFrameLine(std::move(line));
  // A facility has at least a code and a length byte, so a single leftover byte is not listed.
  if (facilityFrom >= 0 && end - facilityFrom > 1) AddFacilities(f, facilityFrom, end);
  Notify(kLayer2);
  return length;
}

// Each facility is a code, a length that counts these two bytes as well, and the value. The bytes
// 07 03 01 are code 7 with a one-byte value, shown as ON, and the next facility starts three bytes
// on.
void CLineMonitor::AddFacilities(const uint8_t* f, int32_t pos, int32_t end) {
  while (end - pos >= 2) {
    const int code = f[pos];
    const int32_t flen = f[pos + 1];
    // A length below 2 cannot cover its own header, and a 0 would keep pos in place forever.
    if (flen < 2) break;
    int32_t valueEnd = pos + flen;
    if (valueEnd > end) {
      // A facility longer than what is left of the frame.
      ++m_nShortFrames;
      // With pos 46, length 10 and end 50, the value is cut to the two bytes at 48 and 49. Adding
      // the full length then moves pos to 56, past end, which stops the loop.
      valueEnd = end;
    }
    const uint8_t* value = f + pos + 2;
    const int32_t vlen = valueEnd - (pos + 2);
    std::string text;
    std::string hex;
    // The text form stops at a NUL, while the hex form below shows the whole value; the code
    // decides which of them is used.
    for (int32_t i = 0; i < vlen && value[i] != 0; ++i) text += ByteText(value[i]);
    for (int32_t i = 0; i < vlen; ++i) hex += Format("%02x ", value[i]);
    std::string line = Format("          FACILITY: %d ", code);
    switch (code) {
      case 1: line += Format("(Encrpytion Scheme) %s", text.c_str()); break;
      case 3: line += Format("(Authentication Scheme) %s", text.c_str()); break;
      case 5: line += Format("(Compression Scheme) %s", text.c_str()); break;
      case 2: line += Format("(Encryption Data) %s", hex.c_str()); break;
      case 4: line += Format("(Authentication Data) %s", hex.c_str()); break;
      case 6: line += Format("(Compression Data) %s", hex.c_str()); break;
      case 65: line += Format("(Application Facility) %s", hex.c_str()); break;
      case 7: line += Format("(Error Correction Activation) %s", vlen > 0 && value[0] != 0 ? "ON" : "OFF"); break;
      default: line += Format("(??? Facility) %s", hex.c_str()); break;
    }
    AddFrameLine(std::move(line));
    pos += flen;
  }
}
