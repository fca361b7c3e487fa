// The two record forms of the export feed: a binary frame for programs that
// read the quote feed's own framing, and a text line for everything else.
// Both are bytes exactly as they go out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The longest value text a binary frame carries (the length byte is 'A' + n).
inline constexpr size_t kExportValueMax = 190;
// The text line is built in a 256-byte buffer.
inline constexpr size_t kExportLineMax = 255;

// 'I' for an update kind of 2 ('U' records), else 'i'.
char ExportKindChar(int updateKind);

// 0x01, the frame length (high byte first), the kind, the alternate code in
// 9 bytes (cut, zero-filled), the field's feed character (0 for none), 'A' +
// n, the value (cut to 190 bytes), a checksum that brings the sum of every
// byte to 0 modulo 256, and 0x04.
std::string BuildExportFrame(std::string_view altCode, int fieldId, std::string_view value, int updateKind);

// "%c %s %s %s\n\r" of the kind, the symbol, the field text and the value,
// cut to 255 bytes. Each text ends at its first NUL, as a C string would.
std::string BuildExportLine(int updateKind, std::string_view symbol, std::string_view fieldText,
                            std::string_view value);

// "COM%u:%u,n,8,1": the serial line's mode text.
std::string ExportModeText(uint16_t comPort, uint16_t speed);
