// Fuzz target: bytes a client of the export window sends, cut into frames
// in pieces of every size; each frame's record is read as the request its
// code names. The reader never runs past the bytes, a frame comes out whole
// or the connection is broken, and a frame written again reads the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "shell/links/export_records.h"
#include "shell/links/link_frames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string input(fuzz::AsText(data, size));
  const size_t piece = size == 0 ? 1 : 1 + data[0] % 16;
  CExportFrameReader reader;
  size_t consumed = 0;
  bool broken = false;
  for (size_t at = 0; at < input.size() && !broken; at += piece) {
    reader.Append(std::string_view(input).substr(at, piece));
    CExportFrame frame;
    for (;;) {
      const CExportFrameReader::Result result = reader.Next(frame);
      if (result == CExportFrameReader::Result::kNeedMore) break;
      if (result == CExportFrameReader::Result::kBroken) {
        broken = true;
        break;
      }
      FUZZ_CHECK(frame.data.size() <= CExportFrameReader::kMaxFrameData);
      const std::string again = EncodeExportFrame(frame.code, frame.data);
      FUZZ_CHECK(input.compare(consumed, again.size(), again) == 0);
      consumed += again.size();
      ExportItemRequest item;
      if (ExportItemRequest::Parse(frame.data, item)) {
        FUZZ_CHECK(frame.data.size() == export_records::kItemRequestSize);
        FUZZ_CHECK(item.symbol.size() <= export_records::kSymbolFieldSize);
      }
      ExportHistoryRequest history;
      if (ExportHistoryRequest::Parse(frame.data, history))
        FUZZ_CHECK(history.symbol.size() <= export_records::kSymbolFieldSize);
      const std::string update = EncodeExportItemUpdate(1, 2, 3, frame.data, frame.data);
      FUZZ_CHECK(update.size() == export_records::kItemUpdateHeader + frame.data.size());
    }
  }
  return 0;
}
