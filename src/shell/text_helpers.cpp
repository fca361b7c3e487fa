/*
 * Small text helpers for code pages, symbols, numbers and news group names, mostly independent of
 * each other. The code page kind is the one piece of state shared by the free functions: it is set
 * from outside and read when text is adapted between Big5 and GB. ParseScaledNumber produces an
 * integer with a one-character scale code, and ScaleByDigitCode moves such an integer to another
 * code. CNewsGroupNames keeps its own two maps, filled by a load and read by Find.
 */
#include "shell/text_helpers.h"

#include <atomic>
#include <climits>
#include <cmath>

#include "platform/digits.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/trim.h"
#include "settings/app_settings.h"
#include "store/symbols/symbol_record.h"

namespace {

// Atomic, so that it can be set on one thread while another reads it.
std::atomic<int> g_codePageKind{0};

}  // namespace

void SetSystemCodePageKind(int kind) { g_codePageKind = kind; }

int GetSystemCodePageKind() {
  // Read once, so that the test and the returned value agree even if the kind is changed in
  // between.
  const int kind = g_codePageKind;
  return kind == kFollowLanguage ? CodePageKindOfLanguage(GetUiLanguage()) : kind;
}

int CodePageKindOfLanguage(int language) {
  if (language == 2) return 1;
  if (language == 3) return 2;
  return 0;
}

void AdaptTextToCodePage(std::string& text, int language, int codePageKind, bool oldFamily) {
  // Text is converted only when language and code page disagree: language 2 with kind 2, or
  // language 3 with kind 1. Other combinations leave it as it is.
  if (text.empty() || oldFamily || codePageKind == 0) return;
  if (language == 2 && codePageKind == 2)
    text = Big5ToGB(text);
  else if (language == 3 && codePageKind == 1)
    text = GBToBig5(text);
}

void AdaptTextToCodePage(std::string& text) {
  AdaptTextToCodePage(text, AppSettings().m_nLanguage, GetSystemCodePageKind());
}

std::string PadSymbol(std::string_view symbol, bool padEmpty) {
  const std::string_view code = TrimRight(symbol);
  if (code.empty() && !padEmpty) return {};
  return PadSymbolCode(std::string(code));
}

CFixedFontSpec GetFixedFontSpec(int codePageKind) {
  if (codePageKind == 2) return {"Simsun", 14, 400};
  return {"Fixedsys", 15, 400};
}

void TrimString(std::string& text) {
  const std::string_view trimmed = Trim(text);
  // `trimmed` points into `text`, so a new string is built before the old contents are replaced.
  if (trimmed.size() != text.size()) text = std::string(trimmed);
}

// Strips leading zeros as well: "007.500" becomes "7.5", "0.00" becomes "0". Returns the new
// length.
size_t TrimTrailingZeros(std::string& text) {
  while (!text.empty() && IsCSpace(text.back())) text.pop_back();
  // Without a point the final zeros are significant: "100" must not become "1".
  if (text.find('.') != std::string::npos) {
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == '.') text.pop_back();
  }
  size_t zeros = 0;
  while (zeros < text.size() && text[zeros] == '0') ++zeros;
  if (zeros > 0) {
    if (zeros == text.size())
      zeros = text.size() - 1;  // zeros alone: one stays
    else if (text[zeros] == '.')
      --zeros;  // "0.5" keeps its zero before the point
    text.erase(0, zeros);
  }
  return text.size();
}

int ParseScaledNumber(std::string_view text, char& code) {
  // Stays '?' on the paths that give up, which tells their 0 from a real zero.
  code = '?';
  std::string_view body = TrimLeft(text);
  double value = 0;
  ParseDouble(body, value);
  if (!std::isfinite(value)) return 0;
  // The sign goes into the code and the result is a magnitude: "-12.50" gives 1250 with 'c',
  // "12.5" gives 125 with '1'. The '-' is tested as well because negative zero is not below 0.
  const bool negative = value < 0 || (!body.empty() && body.front() == '-');
  if (!body.empty() && (body.front() == '-' || body.front() == '+')) body.remove_prefix(1);
  const double magnitude = std::fabs(value);
  if (magnitude > static_cast<double>(INT_MAX)) {
    // 3000000000 becomes 3000000 with 'T'; 5000000000000 is still too large in thousands and
    // becomes 5000000 with 'M'. The remainder is cut off, not rounded.
    if (magnitude / 1000.0 < static_cast<double>(INT_MAX)) {
      code = negative ? 't' : 'T';
      return static_cast<int>(magnitude / 1000.0);
    }
    if (magnitude / 1000000.0 < static_cast<double>(INT_MAX)) {
      code = negative ? 'm' : 'M';
      return static_cast<int>(magnitude / 1000000.0);
    }
    return 0;
  }
  // Within range: the digits with the point taken out, and the count of
  // decimals as the code.
  size_t i = 0;
  int64_t mantissa = 0;
  auto addDigit = [&mantissa](char c) {
    // Callers stop at the first false, so the 64-bit value cannot overflow.
    mantissa = mantissa * 10 + (c - '0');
    return mantissa <= INT_MAX;
  };
  for (; i < body.size() && IsDigit(body[i]); ++i)
    if (!addDigit(body[i])) return 0;
  int decimals = 0;
  if (i < body.size() && body[i] == '.') {
    for (++i; i < body.size() && IsDigit(body[i]); ++i, ++decimals) {
      if (decimals == 9) return 0;  // more than 9 decimals cannot be coded
      if (!addDigit(body[i])) return 0;
    }
  }
  code = static_cast<char>((negative ? 'a' : '0') + decimals);
  return static_cast<int>(mantissa);
}

int ScaleByDigitCode(int mantissa, char own, char target) {
  // Codes are compared as characters, digits sorting before 'M' and 'T'. -1 means that no
  // rescaling was done, including when both codes are equal; 0 is also the answer when the scaled
  // value would not fit.
  if (static_cast<unsigned char>(target) < static_cast<unsigned char>(own)) return -1;
  if (!IsDigit(own)) return -1;
  const int ownDecimals = own - '0';
  if (IsDigit(target)) {
    if (target == own) return -1;
    int64_t v = mantissa;
    for (int k = ownDecimals; k < target - '0'; ++k) {
      v *= 10;
      if (v >= INT_MAX || v <= -static_cast<int64_t>(INT_MAX)) return 0;
    }
    return static_cast<int>(v);
  }
  int64_t divisor;
  if (target == 'T')
    divisor = 1000;
  else if (target == 'M')
    divisor = 1000000;
  else
    return -1;
  // The own decimals are divided out together with the unit: 1234567 with code '1' (123456.7)
  // gives 123 for 'T'. The divisor can reach 10 to the 15th, hence 64 bits.
  for (int k = 0; k < ownDecimals; ++k) divisor *= 10;
  return static_cast<int>(mantissa / divisor);
}

bool CNewsGroupNames::Load(const std::filesystem::path& path) {
  // Cleared before reading, so a failed load leaves no names from an earlier one.
  m_english.clear();
  m_chinese.clear();
  auto bytes = ReadFileBounded(path, kMaxFileBytes);
  if (!bytes) return false;
  return LoadFromBytes(*bytes);
}

bool CNewsGroupNames::LoadFromBytes(std::string_view bytes) {
  m_english.clear();
  m_chinese.clear();
  std::map<uint16_t, std::string>* section = nullptr;
  CLineReader reader(bytes, kMaxLineLength);
  std::string raw;
  for (CLineReader::Status s; (s = reader.Next(raw)) != CLineReader::kEnd;) {
    if (s == CLineReader::kTooLong) continue;
    const std::string_view line = Trim(raw);
    if (EqualNoCase(line, "[chinese]")) {
      section = &m_chinese;
      continue;
    }
    if (EqualNoCase(line, "[english]")) {
      section = &m_english;
      continue;
    }
    const size_t eq = line.find('=');
    // Lines ahead of the first section heading belong to no language and are skipped.
    if (!section || eq == std::string_view::npos) continue;
    const std::string_view key = Trim(line.substr(0, eq));
    int32_t group = 0;
    size_t used = 0;
    // Group numbers are 16-bit: a key that is not one is skipped rather
    // than folded onto another group.
    if (!ParseInt(key, group, &used) || used != key.size() || group < 0 || group > 0xFFFF) continue;
    (*section)[static_cast<uint16_t>(group)] = std::string(line.substr(eq + 1));
  }
  return !m_english.empty() || !m_chinese.empty();
}

const std::string* CNewsGroupNames::Find(uint16_t group, bool chinese) const {
  const auto& names = chinese ? m_chinese : m_english;
  auto it = names.find(group);
  // Points into the map, so the pointer is good only until the next load. There is no fallback to
  // the other language.
  return it == names.end() ? nullptr : &it->second;
}
