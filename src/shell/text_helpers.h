// Small text and number services shared by many windows: adapting a text to
// the code page the windows show, padded symbol codes, scaled number codes,
// trimming of number texts, the news group names and the futures month
// letters. Texts are bytes (Big5 or GB).
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>

#include "store/fields/field_set.h"

// The futures month letters, January to December.
inline constexpr std::string_view FuturesMonthCodes{kFuturesMonthLetters};

// The kind of code page the windows show texts in: 0 neither Chinese code
// page, 1 Big5, 2 GB. 0 until the application object sets it at start-up.
// The windows of this program show each interface language in its own code
// page (see UiText), so the running program sets kFollowLanguage: the kind
// is then that of the interface language (2 Big5, 3 GB, else 0), also right
// after a language change.
inline constexpr int kFollowLanguage = -1;
void SetSystemCodePageKind(int kind);
int GetSystemCodePageKind();
int CodePageKindOfLanguage(int language);

// Converts `text` in place so that it shows in the system code page: a
// Traditional Chinese (language 2) text on a GB system becomes GB, a
// Simplified Chinese (language 3) text on a Big5 system becomes Big5;
// anything else, an empty text, the old system family and code-page kind 0
// leave it as it is.
void AdaptTextToCodePage(std::string& text, int language, int codePageKind, bool oldFamily = false);
// The same with the language setting and the system code-page kind.
void AdaptTextToCodePage(std::string& text);

// The symbol code as the keys of the history data, the child frame and the
// quick bar hold it: trailing white space removed, then blank-padded to 10
// characters, or to 20 when longer (cut to 20 beyond that). An empty code
// becomes 10 blanks when `padEmpty`, else stays empty. (PadSymbolCode of
// the symbol directory pads without trimming.)
std::string PadSymbol(std::string_view symbol, bool padEmpty = false);

// The font of fixed-width texts: "Simsun" 14 pixels high on a GB system
// (code-page kind 2), else "Fixedsys" 15; weight 400, no italic, underline
// or strike-out. The window layer maps the face to an installed family.
struct CFixedFontSpec {
  std::string face;
  int height = 0;
  int weight = 400;
};
CFixedFontSpec GetFixedFontSpec(int codePageKind);

// White space removed at the start, then at the end.
void TrimString(std::string& text);

// A number text without the zeros that carry no value: trailing zeros after
// a point (then a bare trailing point) and trailing white space, then
// leading zeros (one is kept before the point; zeros alone become "0"). A
// text that starts with another character (a sign) keeps its start.
// Returns the new length.
size_t TrimTrailingZeros(std::string& text);

// Scaled number codes: an integer mantissa with one code character giving
// its scale: '0'-'9' decimals of a positive value, 'a'-'j' decimals of a
// negative value (the mantissa stays positive), 'T'/'t' thousands,
// 'M'/'m' millions, '?' not representable (mantissa 0).
int ParseScaledNumber(std::string_view text, char& code);
// `mantissa` of code `own` expressed in code `target` ('0'-'9', 'T', 'M';
// a target below `own`, an equal one and a non-digit `own` give -1; a
// result that does not fit gives 0). Callers take 0 or below as failure.
int ScaleByDigitCode(int mantissa, char own, char target);

// The news group names of "newsgroupname.txt": an English and a Chinese map
// from the 16-bit group number to its name. Sections "[English]" and
// "[chinese]" (either case); inside them "number=name" lines.
class CNewsGroupNames {
 public:
  static constexpr size_t kMaxFileBytes = 1 << 20;
  static constexpr size_t kMaxLineLength = 4096;

  // Empties both maps and reads the file; true when at least one name was
  // stored. A missing, unreadable or oversized file leaves both maps empty.
  bool Load(const std::filesystem::path& path);
  // The same over the file's bytes.
  bool LoadFromBytes(std::string_view bytes);

  // The name of `group` in English or Chinese; null when there is none.
  const std::string* Find(uint16_t group, bool chinese) const;
  const std::map<uint16_t, std::string>& GetEnglish() const { return m_english; }
  const std::map<uint16_t, std::string>& GetChinese() const { return m_chinese; }

 private:
  std::map<uint16_t, std::string> m_english;
  std::map<uint16_t, std::string> m_chinese;
};
