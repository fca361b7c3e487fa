// Text encodings. Network and file texts are bytes: Big5 (Traditional
// Chinese, Windows code page 950 with the Hong Kong supplement as fallback)
// or GB (Simplified Chinese, code page 936). Unicode appears only at the
// widget edge. None of these functions fails: bytes that cannot be
// converted become '?' (U+FFFD towards UTF-8), and an empty text gives an
// empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// Traditional (Big5) -> Simplified (GB). Character by character through the
// installed Big5->GB table when there is one, else through the encodings
// alone (the characters keep their traditional form, in GB code).
// `force` asks for the program's own table even where the system could
// convert; on this platform both paths are the same.
std::string Big5ToGB(std::string_view text, bool force = false);
// GB -> Big5 (the installed GB->Big5 table first, when there is one).
std::string GBToBig5(std::string_view text);

// Double-byte code (lead byte << 8 | trail byte) -> double-byte code maps for
// the character-level traditional/simplified conversion; installed once the
// resources are loaded. An empty map removes the table.
void InstallBig5ToGBTable(std::unordered_map<uint16_t, uint16_t> table);
void InstallGBToBig5Table(std::unordered_map<uint16_t, uint16_t> table);

// Widget edge.
std::string ToUtf8FromBig5(std::string_view big5);
std::string ToUtf8FromGB(std::string_view gb);
std::string FromUtf8ToBig5(std::string_view utf8);
std::string FromUtf8ToGB(std::string_view utf8);

// UTF-16LE bytes (as archives hold them) -> Big5 bytes.
std::string Utf16LeToBig5(std::string_view utf16le);
