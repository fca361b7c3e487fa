/*
 * Builds the export feed's records as byte strings, along with the mode text of a serial port. The
 * binary frame and the text line share the kind character, and both cut their symbol text at the
 * first NUL. Nothing is sent or remembered here: the caller gets the finished bytes.
 */
#include "shell/export/export_record.h"

#include <algorithm>

#include "store/fields/field_set.h"

namespace {

std::string_view UpToNul(std::string_view text) {
  const size_t nul = text.find('\0');
  return nul == std::string_view::npos ? text : text.substr(0, nul);
}

}  // namespace

char ExportKindChar(int updateKind) { return updateKind == 2 ? 'I' : 'i'; }

std::string BuildExportFrame(std::string_view altCode, int fieldId, std::string_view value, int updateKind) {
  const size_t n = std::min(value.size(), kExportValueMax);
  // The 17 fixed bytes are 15 before the value and 2 after it. For "12.5", n is 4 and the total
  // 21: the checksum is at 19 and 0x04 at 20.
  const size_t total = 17 + n;
  std::string frame(total, '\0');
  frame[0] = '\x01';
  frame[1] = static_cast<char>((total >> 8) & 0xFF);
  frame[2] = static_cast<char>(total & 0xFF);
  frame[3] = ExportKindChar(updateKind);
  const std::string_view code = UpToNul(altCode).substr(0, std::min<size_t>(UpToNul(altCode).size(), 9));
  std::copy(code.begin(), code.end(), frame.begin() + 4);
  // The feed character goes by the low byte of the field id.
  frame[13] = FieldIdToFeedChar(fieldId & 0xFF);
  // 'A' is 65, so the limit of 190 gives 255, the most one byte holds.
  frame[14] = static_cast<char>('A' + n);
  std::copy(value.begin(), value.begin() + static_cast<std::ptrdiff_t>(n), frame.begin() + 15);
  frame[16 + n] = '\x04';
  unsigned sum = 0;
  // Runs last because it sums the finished frame, 0x04 included. A low byte of 0x34 gives the
  // checksum 0xCC.
  for (size_t i = 0; i < total; ++i)
    if (i != 15 + n) sum += static_cast<unsigned char>(frame[i]);
  frame[15 + n] = static_cast<char>((0x100 - (sum & 0xFF)) & 0xFF);
  return frame;
}

std::string BuildExportLine(int updateKind, std::string_view symbol, std::string_view fieldText,
                            std::string_view value) {
  std::string line;
  line.reserve(kExportLineMax);
  line += ExportKindChar(updateKind);
  line += ' ';
  line += UpToNul(symbol);
  line += ' ';
  line += UpToNul(fieldText);
  line += ' ';
  line += UpToNul(value);
  line += "\n\r";
  if (line.size() > kExportLineMax) line.resize(kExportLineMax);
  return line;
}

std::string ExportModeText(uint16_t comPort, uint16_t speed) {
  return "COM" + std::to_string(comPort) + ":" + std::to_string(speed) + ",n,8,1";
}
