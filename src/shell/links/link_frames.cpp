/*
 * Cuts a byte stream into whole frames or lines, however the chunks arrived. A caller appends a
 * chunk, then calls Next until it stops returning items; unfinished input stays buffered for the
 * next chunk. Breaking a limit is final for that reader.
 */
#include "shell/links/link_frames.h"

#include "platform/little_endian.h"

namespace {

// Drops the consumed front once it is large, so the buffer stays bounded.
void Compact(std::string& buffer, size_t& read) {
  // Erasing moves the unread rest down, so a partly read buffer waits until more than 8192 bytes
  // are consumed.
  if (read > 0 && (read == buffer.size() || read > 8192)) {
    buffer.erase(0, read);
    read = 0;
  }
}

}  // namespace

CExportFrameReader::Result CExportFrameReader::Next(CExportFrame& out) {
  if (m_broken) return Result::kBroken;
  Compact(m_buffer, m_read);
  const std::string_view rest = std::string_view(m_buffer).substr(m_read);
  if (rest.size() < 8) return Result::kNeedMore;
  const uint32_t size = Le32(rest, 4);
  // Refused from the header alone, before the body arrives. A count of 0xFFFFFFFF must not reach
  // the sum below, where 8 + size would wrap to 7.
  if (size > m_maxData) {
    m_broken = true;
    return Result::kBroken;
  }
  if (rest.size() < 8 + size) return Result::kNeedMore;
  out.code = Le32(rest, 0);
  out.data.assign(rest.substr(8, size));
  m_read += 8 + size;
  return Result::kFrame;
}

std::string EncodeExportFrame(uint32_t code, std::string_view data) {
  std::string out(8, '\0');
  const auto size = static_cast<uint32_t>(data.size());
  for (int i = 0; i < 4; ++i) {
    out[static_cast<size_t>(i)] = static_cast<char>((code >> (8 * i)) & 0xFF);
    out[static_cast<size_t>(4 + i)] = static_cast<char>((size >> (8 * i)) & 0xFF);
  }
  out.append(data);
  return out;
}

CDdeLineReader::Result CDdeLineReader::Next(std::string& line) {
  if (m_broken) return Result::kBroken;
  Compact(m_buffer, m_read);
  const std::string_view rest = std::string_view(m_buffer).substr(m_read);
  const size_t end = rest.find('\n');
  if (end == std::string_view::npos) {
    // Unfinished text over the limit fails at once instead of growing until an LF comes.
    if (rest.size() > kMaxLine) m_broken = true;
    return m_broken ? Result::kBroken : Result::kNeedMore;
  }
  if (end > kMaxLine) {
    m_broken = true;
    return Result::kBroken;
  }
  std::string_view text = rest.substr(0, end);
  if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
  line.assign(text);
  m_read += end + 1;
  return Result::kLine;
}
