// Server texts (marquee and system messages), notices (which may also carry
// new server addresses or end the automatic reconnect) and refusals of
// single requests: the text rules behind the quote client's handlers of
// classes 103, 104, 105 and 122.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace servertexts {

inline constexpr int kIdsDoubleLogin = 11226;  // "Your account has been double login."
inline constexpr int kMarqueeConnectionKind = 69;
inline constexpr size_t kMarqueeTextLength = 40;
// Traditional Chinese (Big5) "delayed fifteen minutes".
inline constexpr std::string_view kDelayMarker = "\xA9\xB5\xBF\xF0\xA4\x51\xA4\xAD\xA4\xC0\xC4\xC1";
inline constexpr std::string_view kDelayMarkerEnglish = "delayed in 15 minutes";

// The text after the kind letter, converted for the interface language:
// 'C' (Big5) becomes GB for language 3, 'S' (GB) becomes Big5 for language
// 2; anything else is kept as it came.
std::string ConvertServerText(char kind, std::string_view text, int language);

// Blanks, tabs, line ends and NULs removed from both ends.
std::string_view TrimWhite(std::string_view text);

// The double-login test: true (and `text` replaced by the double-login
// notice) when the text says so.
bool TakeDoubleLogin(std::string& text);

// The delay marker in the interface language's form.
std::string DelayMarkerText(int language);

// A server address as "host" or "host:port": a host name or IPv4 address of
// letters, digits, '.', '-' and '_' (at most 253 bytes, not starting with
// '.' or '-'), an optional decimal port from 1 to 65535, no blanks or
// control characters.
bool IsValidServerAddress(std::string_view address);

// The addresses of an address notice: the part after the first ':' split at
// each "=="; the first three pieces, blanks trimmed, the last piece taken
// only with at least two characters. nullopt when the notice carries no
// valid address or any piece taken is not a valid address: the saved
// addresses must then stay as they are.
std::optional<std::array<std::string, 3>> ParseAddressNotice(std::string_view text);

// A refusal's text split at runs of '(' and ')': the first piece is the
// text, the second the code (absent with fewer than two pieces).
struct CRefusal {
  std::string text;
  std::optional<std::string> code;
};
CRefusal SplitRefusal(std::string_view text);

// The leading decimal number of a text (0 when there is none), as the
// NetVariable setting is read.
int64_t LeadingNumber(std::string_view text);

// Whether NetVariable puts the subscriber in the range that sees the
// alternate support number and the host map (30000 to 30400).
bool IsHostMapSubscriber(std::string_view netVariable);

// Every occurrence of `from` replaced by `to`; an empty `from` changes
// nothing.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

}  // namespace servertexts

// The receiver of news request errors (the news cache, while it exists).
class CNewsRequestErrorSink {
 public:
  virtual ~CNewsRequestErrorSink() = default;
  virtual void OnRequestError(uint16_t requestId, const std::string& text) = 0;
};
// Borrowed; null when nobody listens.
CNewsRequestErrorSink* GetNewsRequestErrorSink();
void SetNewsRequestErrorSink(CNewsRequestErrorSink* sink);
