// The two texts that describe the operating system: the system description
// the application keeps (its first letter tells the system's language, its
// second character whether the system is of the old family) and the
// operating-system text the login sends to the server.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

struct CSystemFacts {
  bool known = false;                              // false: the version could not be read at all
  int languageId = 1033;                           // the system's default language as a language id
  std::string name;                                // system name ("Linux")
  int major = 0, minor = 0;                        // kernel version
  int servicePackMajor = 0, servicePackMinor = 0;  // the distribution's version
  uint64_t memoryBytes = 0;                        // physical memory
};

// 'C' Traditional Chinese (1028, 3076, 4100), 'J' Simplified Chinese (2052),
// 'E' English (the English variants), 'U' anything else.
char SystemLanguageLetter(int languageId);
// The language id of a locale name such as "zh_TW.UTF-8" or "en_GB";
// "C", "POSIX" and an empty name are the system's English (1033); a
// language this table does not know gives 0.
int LanguageIdFromLocale(std::string_view locale);

// "%sv%d.%dsp%d.%d %dM": language letter and system name, version, the
// distribution's version, memory in millions of bytes; "UnKnown" when the
// facts are not known.
std::string FormatSystemDescription(const CSystemFacts& facts);
// "<letter><name> V<major><minor>S<sp major><sp minor>", the letter 'c' for
// Traditional Chinese systems, 's' for Simplified Chinese, else 'e';
// "<letter>Unknown OS" when the facts are not known.
std::string FormatOSVersionText(const CSystemFacts& facts);

// The facts of this machine: uname, /etc/os-release (else
// /usr/lib/os-release), the physical memory and the locale environment
// (LC_ALL, LC_MESSAGES, LANG in that order).
CSystemFacts ReadSystemFacts();

std::string GetSystemDescription();
// Physical memory in bytes (0 when unknown).
uint64_t PhysicalMemoryBytes();
// Space free for the user on the file system holding `folder`; nullopt when
// it cannot be read.
std::optional<uint64_t> FreeDiskBytes(const std::filesystem::path& folder);
std::string GetOSVersionText();
