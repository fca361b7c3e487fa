// The byte layouts of the formula library file "technique.dat" and of the
// technique files "*.tn": a header, then technique records whose texts end
// with the separator 0x11; the whole file XOR-scrambled with a fixed key.
// The key is obfuscation only: it keeps the formulas from being read at a
// glance, nothing more. Every reader is bounded by the bytes it is given.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CTechnique;

inline constexpr char kTechSeparator = '\x11';
inline constexpr size_t kTechFileMaxBytes = 64u << 20;

// The C library's atof whatever the locale: leading blanks skipped, the
// longest number prefix taken, 0 when there is none.
double TechAtof(std::string_view text);

// The whole-file scramble: byte n combined with key character n mod 8.
// Applying it twice gives the bytes back.
void ScrambleFile(std::string& bytes);
// The field scramble of passwords inside records: every byte combined with
// the key's last character. Stops at the first NUL of `source`.
std::string ScrambleField(std::string_view source);
// Whether the field scramble keeps every byte of `password` readable (no
// byte becomes NUL or the separator).
bool IsStorablePassword(std::string_view password);

// Appends one record (16-bit length, then the texts). False, with the
// reason, when the record cannot be written so that it reads back the same:
// a text holding NUL or 0x11, a parameter name that is empty or holds a
// blank, a number that is not finite, a password the field scramble would
// damage, or a record longer than 65535 bytes.
bool AppendTechniqueRecord(const CTechnique& technique, std::string& out, std::string* error);

// How a read ended.
enum class ETechRead {
  kOk,       // every record read
  kForeign,  // the header is wrong even after unscrambling
  kDamaged,  // a record runs past the end, or the file ends early
  kRefused,  // a protected file whose password was not confirmed
};

// The plain library file: "Y", 0, the 16-bit count and the records.
bool BuildLibraryFile(const std::vector<const CTechnique*>& techniques, std::string& out, std::string* error);
// Reads a library file, scrambled or plain. The records read before any
// damage are appended to `out`.
ETechRead ParseLibraryFile(std::string_view bytes, std::vector<std::unique_ptr<CTechnique>>& out);

// Asked with the file's password when a technique file is protected; true
// when the user confirmed it.
using TechPasswordCheck = std::function<bool(const std::string& password)>;

// The plain technique file: "Y", 0, the 32-bit password flag, the password
// and 0x11, the 16-bit count and the records.
bool BuildTechniqueFile(const std::vector<const CTechnique*>& techniques, bool protect, const std::string& password,
                        std::string& out, std::string* error);
ETechRead ParseTechniqueFile(std::string_view bytes, const TechPasswordCheck& check,
                             std::vector<std::unique_ptr<CTechnique>>& out);

// The same through files: the writer scrambles and saves atomically; the
// reader reads at most kTechFileMaxBytes (a larger or unreadable file is
// kDamaged, a missing one kForeign with `missing` set).
bool WriteTechniqueFile(const std::filesystem::path& path, const std::vector<const CTechnique*>& techniques,
                        bool protect, const std::string& password, std::string* error);
ETechRead ReadTechniqueFile(const std::filesystem::path& path, const TechPasswordCheck& check,
                            std::vector<std::unique_ptr<CTechnique>>& out, bool* missing = nullptr);
