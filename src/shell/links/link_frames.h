// The two local services' framing. The export service reads frames: a
// 32-bit code, a 32-bit byte count and the bytes (little-endian); the DDE
// service reads text lines. A request frame over 4 KB or a line over 512
// bytes is a broken peer: the reader fails and the connection is closed.
// Answers are larger: a block of 500 bars takes 36,036 bytes, so a client's
// reader of answers is made with that bound.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "shell/links/export_records.h"

struct CExportFrame {
  uint32_t code = 0;
  std::string data;
};

class CExportFrameReader {
 public:
  // The largest request the service reads.
  static constexpr size_t kMaxFrameData = 4096;
  // The largest answer the service writes: a block of the most bars one
  // symbol and period may take.
  static constexpr size_t kMaxAnswerData =
      export_records::kHistoryReplyHeader + export_records::kBarRecordSize * export_records::kMaxBars;
  enum class Result { kFrame, kNeedMore, kBroken };

  explicit CExportFrameReader(size_t maxData = kMaxFrameData) : m_maxData(maxData) {}

  void Append(std::string_view bytes) { m_buffer.append(bytes); }
  // The next whole frame; kBroken once a frame is over the limit.
  Result Next(CExportFrame& out);

 private:
  size_t m_maxData;
  std::string m_buffer;
  size_t m_read = 0;
  bool m_broken = false;
};

// A frame as the export service writes it.
std::string EncodeExportFrame(uint32_t code, std::string_view data);

class CDdeLineReader {
 public:
  static constexpr size_t kMaxLine = 512;
  enum class Result { kLine, kNeedMore, kBroken };

  void Append(std::string_view bytes) { m_buffer.append(bytes); }
  // The next line without its LF (and a CR before it).
  Result Next(std::string& line);

 private:
  std::string m_buffer;
  size_t m_read = 0;
  bool m_broken = false;
};
