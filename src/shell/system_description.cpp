/*
 * Describes the running machine in two short texts. ReadSystemFacts collects the locale, the
 * kernel release, the distribution's version and the memory size into one CSystemFacts, and the
 * two Format functions build their texts from that struct alone, so they can also be run on facts
 * filled in by hand. GetSystemDescription and GetOSVersionText each read the facts afresh, as
 * nothing is cached between calls. Free disk space is a separate query that takes no part in
 * either text.
 */
#include "shell/system_description.h"

#include <sys/statvfs.h>
#include <sys/utsname.h>
#include <unistd.h>

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>

#include "platform/files.h"

namespace {

bool Is(int id, std::initializer_list<int> ids) {
  for (int x : ids)
    if (x == id) return true;
  return false;
}

// Leading decimal number of `s`, moving `s` past it and one following
// separator ('.', '-', '_'); 0 when none.
int TakeNumber(std::string_view& s) {
  int value = 0;
  const auto r = std::from_chars(s.data(), s.data() + s.size(), value);
  if (r.ec != std::errc()) return 0;
  s.remove_prefix(static_cast<size_t>(r.ptr - s.data()));
  if (!s.empty() && (s.front() == '.' || s.front() == '-' || s.front() == '_')) s.remove_prefix(1);
  return value;
}

// The value of `key` in an os-release text (quotes removed).
std::string OsReleaseValue(std::string_view text, std::string_view key) {
  CLineReader reader(text, 1024);
  std::string line;
  CLineReader::Status st;
  while ((st = reader.Next(line)) != CLineReader::kEnd) {
    if (st != CLineReader::kLine) continue;
    // The '=' must follow the key at once, or a longer key with the same beginning would match.
    // The size test comes first because it keeps line[key.size()] within the line.
    if (line.size() > key.size() && line.compare(0, key.size(), key) == 0 && line[key.size()] == '=') {
      std::string value = line.substr(key.size() + 1);
      // Quotes go only as a matching pair; the size test keeps a lone quote character from
      // counting as both ends.
      if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        value = value.substr(1, value.size() - 2);
      return value;
    }
  }
  return {};
}

}  // namespace

char SystemLanguageLetter(int languageId) {
  if (Is(languageId, {1028, 3076, 4100})) return 'C';
  if (Is(languageId, {1033, 2057, 3081, 4105, 5129, 6153, 7177, 8201, 9225, 10249, 11273})) return 'E';
  if (languageId == 2052) return 'J';
  return 'U';
}

int LanguageIdFromLocale(std::string_view locale) {
  // Drops the encoding and the modifier before the lookup: "zh_TW.UTF-8" becomes "zh_TW" (1028),
  // and "C.UTF-8" is still recognised as "C".
  const size_t cut = locale.find_first_of(".@");
  if (cut != std::string_view::npos) locale = locale.substr(0, cut);
  if (locale.empty() || locale == "C" || locale == "POSIX") return 1033;
  struct Entry {
    std::string_view name;
    int id;
  };
  static constexpr Entry kTable[] = {
      {"zh_TW", 1028}, {"zh_HK", 3076}, {"zh_SG", 4100},  {"zh_MO", 5124},  {"zh_CN", 2052}, {"zh", 2052},
      {"en_US", 1033}, {"en_GB", 2057}, {"en_AU", 3081},  {"en_CA", 4105},  {"en_NZ", 5129}, {"en_IE", 6153},
      {"en_ZA", 7177}, {"en_JM", 8201}, {"en_BZ", 10249}, {"en_TT", 11273}, {"en", 1033},    {"ja_JP", 1041},
      {"ja", 1041},    {"ko_KR", 1042}, {"ko", 1042},     {"de_DE", 1031},  {"fr_FR", 1036}};
  for (const Entry& e : kTable)
    if (locale == e.name) return e.id;
  // A language this table knows in another region (e.g. "en_IN").
  const std::string_view language = locale.substr(0, locale.find('_'));
  // "en_IN" falls back to "en" and gives 1033. This works only for languages with a bare entry in
  // the table: "de_AT" looks for "de", finds none and gives 0.
  for (const Entry& e : kTable)
    if (language == e.name) return e.id;
  return 0;
}

std::string FormatSystemDescription(const CSystemFacts& facts) {
  if (!facts.known) return "UnKnown";
  char buf[160];
  // An English Linux with kernel 6.8, distribution 22.04 and 16,000,000,000 bytes gives
  // "ELinuxv6.8sp22.4 16000M"; the version parts are integers, so "04" prints as 4. A name too
  // long for the buffer is cut off by snprintf.
  std::snprintf(buf, sizeof buf, "%c%sv%d.%dsp%d.%d %lluM", SystemLanguageLetter(facts.languageId), facts.name.c_str(),
                facts.major, facts.minor, facts.servicePackMajor, facts.servicePackMinor,
                static_cast<unsigned long long>(facts.memoryBytes / 1000000));
  return buf;
}

std::string FormatOSVersionText(const CSystemFacts& facts) {
  // Chosen before the test of `known`, because the text for an unknown system carries the letter
  // too.
  const char letter = Is(facts.languageId, {1028, 3076, 4100}) ? 'c' : facts.languageId == 2052 ? 's' : 'e';
  if (!facts.known) return std::string(1, letter) + "Unknown OS";
  char buf[160];
  std::snprintf(buf, sizeof buf, "%c%s V%d%dS%d%d", letter, facts.name.c_str(), facts.major, facts.minor,
                facts.servicePackMajor, facts.servicePackMinor);
  return buf;
}

CSystemFacts ReadSystemFacts() {
  CSystemFacts facts;
  const char* locale = nullptr;
  for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* v = std::getenv(var);
    // A variable that is set but empty counts as unset, so the next one gets its turn.
    if (v && *v) {
      locale = v;
      break;
    }
  }
  facts.languageId = LanguageIdFromLocale(locale ? locale : "");

  utsname u{};
  // The language is already filled in at this point, so a failed uname still leaves the right
  // letter for FormatOSVersionText; the versions and the memory stay 0.
  if (::uname(&u) != 0) return facts;
  facts.known = true;
  // The name is part of a text sent to the server: letters and digits only,
  // and short.
  for (const char* p = u.sysname; *p && facts.name.size() < 16; ++p)
    if (std::isalnum(static_cast<unsigned char>(*p))) facts.name += *p;
  std::string_view release = u.release;
  facts.major = TakeNumber(release);
  facts.minor = TakeNumber(release);

  for (const char* file : {"/etc/os-release", "/usr/lib/os-release"}) {
    const auto text = ReadFileBounded(file, 64 * 1024);
    if (!text) continue;
    const std::string version = OsReleaseValue(*text, "VERSION_ID");
    std::string_view rest = version;
    facts.servicePackMajor = TakeNumber(rest);
    facts.servicePackMinor = TakeNumber(rest);
    // The first file that can be read decides, even when it has no VERSION_ID; both numbers are
    // then 0.
    break;
  }

  facts.memoryBytes = PhysicalMemoryBytes();
  return facts;
}

uint64_t PhysicalMemoryBytes() {
  const long pages = ::sysconf(_SC_PHYS_PAGES);
  const long pageSize = ::sysconf(_SC_PAGE_SIZE);
  if (pages <= 0 || pageSize <= 0) return 0;
  // Widened before multiplying, so that the product is formed in 64 bits even where long has 32.
  return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

std::optional<uint64_t> FreeDiskBytes(const std::filesystem::path& folder) {
  struct statvfs st {};
  if (::statvfs(folder.c_str(), &st) != 0) return std::nullopt;
  // f_bavail counts the blocks open to unprivileged users, in units of f_frsize rather than
  // f_bsize.
  return static_cast<uint64_t>(st.f_bavail) * static_cast<uint64_t>(st.f_frsize);
}

std::string GetSystemDescription() { return FormatSystemDescription(ReadSystemFacts()); }
std::string GetOSVersionText() { return FormatOSVersionText(ReadSystemFacts()); }
