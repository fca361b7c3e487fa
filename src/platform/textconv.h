// Text encodings. Network and file texts are bytes: Big5 (Traditional
// Chinese, Windows code page 950 with the Hong Kong supplement as fallback)
// or GB (Simplified Chinese, code page 936). Unicode appears only at the
// widget edge. None of these functions fails: towards Unicode and back,
// bytes that cannot be converted become '?' (U+FFFD towards UTF-8), and an
// empty text gives an empty text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

// Traditional (Big5) -> Simplified (GB) and back, character by character
// through the Big5<->GB tables built into the program (or the table a test
// installed). The whole text is converted and the result has the length of
// the input: a two-byte character becomes the target's two-byte character;
// single bytes, a lead byte without a valid trail and a lead byte cut off at
// the end are copied as they stand. `force` asks for the table even where
// the system could convert; on this platform the table is always used.
std::string Big5ToGB(std::string_view text, bool force = false);
std::string GBToBig5(std::string_view text, bool force = false);
std::string Big5ToGBByTable(std::string_view text);
std::string GBToBig5ByTable(std::string_view text);

// Tests: double-byte code (lead byte << 8 | trail byte) -> double-byte code
// maps that stand in for the built-in tables (a code missing from the map
// stays as it is). An empty map restores the built-in table.
void InstallBig5ToGBTable(std::unordered_map<uint16_t, uint16_t> table);
void InstallGBToBig5Table(std::unordered_map<uint16_t, uint16_t> table);

// Widget edge.
std::string ToUtf8FromBig5(std::string_view big5);
std::string ToUtf8FromGB(std::string_view gb);
// Western texts of older files (Windows code page 1252).
std::string ToUtf8FromWindows1252(std::string_view text);
std::string FromUtf8ToBig5(std::string_view utf8);
std::string FromUtf8ToGB(std::string_view utf8);

// UTF-16LE bytes (as archives hold them) -> Big5 bytes.
std::string Utf16LeToBig5(std::string_view utf16le);
