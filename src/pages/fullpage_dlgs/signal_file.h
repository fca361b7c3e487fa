// The stock-selection signal file ("hkse_signal.dat", "klse_signal.dat"),
// a text scrambled byte by byte with one XOR byte (the "Signal Scramble"
// setting, kSignalScrambleDefault when unset). Unscrambled it is lines ended
// by CR LF or LF:
//
//   D:<date text shown as it is>
//   B:<code> <name>          one line per symbol with an upward trend
//   S:<code> <name>          one line per symbol with a downward trend
//
// Codes and names are bytes (Big5 names); a code runs to the first blank,
// the name is the rest without its outer blanks. Other lines are skipped.
// The file is read from the program folder under a bare name, at most
// kMaxSignalFileBytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

inline constexpr uint8_t kSignalScrambleDefault = 0x5A;
inline constexpr size_t kMaxSignalFileBytes = 1u << 20;
inline constexpr size_t kMaxSignalEntries = 20000;

struct CSignalEntry {
  std::string code;
  std::string name;
};

struct CSignalList {
  std::string date;
  std::vector<CSignalEntry> buys;
  std::vector<CSignalEntry> sells;
};

// XOR with `key`, in place (scrambling and unscrambling alike).
void ScrambleSignalText(std::string& bytes, uint8_t key);
// The entries of an unscrambled text; false when it holds neither a date nor
// an entry.
bool ParseSignalText(std::string_view text, CSignalList& out);

enum class ESignalLoad { kLoaded, kNotABareName, kMissing, kEmpty, kTooLarge, kUnreadable, kNoSignals };
// Reads, unscrambles and parses the file `name` of the program folder.
ESignalLoad LoadSignalFile(std::string_view name, uint8_t key, CSignalList& out);
// The scrambling byte from the settings.
uint8_t SignalScrambleByte();
