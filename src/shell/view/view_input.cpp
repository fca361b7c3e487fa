/*
 * Turns view input into plain values and yes/no answers: request symbols, a profile address, a
 * spreadsheet link and a tab-title test. The one lasting state here is the poll's: Start arms it,
 * then each tick calls Step until the text arrives or the ticks run out. A finished poll stays
 * idle until Start is called again.
 */
#include "shell/view/view_input.h"

#include "platform/format.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "shell/view/view_strings.h"

std::string BackgroundRequestSymbol(std::string_view symbol) {
  if (symbol.empty() || symbol[0] < '0' || symbol[0] > '9') return std::string(symbol);
  const int32_t number = AtoiC(symbol);
  if (number < 0 || number > 9999) return std::string(symbol);
  // 700 becomes "H700" and six blanks; at most five characters are used, so the resize only ever
  // pads.
  std::string out = FormatC("H%d", number);
  out.resize(10, ' ');
  return out;
}

std::string CompanyProfileUrl(std::string_view baseAddress, std::string_view symbol) {
  if (symbol.empty() || symbol[0] != 'K') return {};
  const bool http = baseAddress.starts_with("http://") || baseAddress.starts_with("https://");
  if (!http || baseAddress.size() <= 8) return {};
  for (char c : baseAddress)
    if (static_cast<unsigned char>(c) <= 0x20 || static_cast<unsigned char>(c) >= 0x7F) return {};
  std::string url(baseAddress);
  // Bytes are taken as unsigned so that one above 0x7F prints as two hex digits; a '#' becomes
  // "%23".
  for (unsigned char c : TrimRight(symbol.substr(1))) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                       c == '.' || c == '_' || c == '~';
    if (plain)
      url.push_back(static_cast<char>(c));
    else
      url += FormatC("%%%02X", c);
  }
  return url;
}

void CBackgroundTextPoll::Start(std::string symbol, int maxTicks) {
  m_strSymbol = std::move(symbol);
  // At least one tick, so a zero or negative limit still gets one look.
  m_nTicksLeft = maxTicks > 0 ? maxTicks : 1;
  m_bActive = true;
}

CBackgroundTextPoll::EResult CBackgroundTextPoll::Step(std::string_view pendingText, std::string* text) {
  if (!m_bActive) return kIdle;
  const std::string_view wanted = TrimRight(std::string_view(m_strSymbol).substr(0, 10));
  // Exactly 10 characters is a header without text and keeps waiting.
  if (pendingText.size() > 10 && !wanted.empty() && TrimRight(pendingText.substr(0, 10)) == wanted) {
    if (text) *text = std::string(pendingText.substr(10));
    m_bActive = false;
    return kArrived;
  }
  // Counted after the look, so a reply on the last tick still arrives. With 3 ticks: waiting,
  // waiting, timed out.
  if (--m_nTicksLeft <= 0) {
    m_bActive = false;
    return kTimedOut;
  }
  return kWaiting;
}

std::optional<std::string> FormatDdeLink(std::string_view symbol, std::string_view fieldName, int row, int column) {
  const std::string_view s = TrimRight(symbol);
  const std::string_view f = TrimRight(fieldName);
  if (s.empty() || f.empty()) return std::nullopt;
  // The views need not end in a null, hence the explicit lengths.
  return FormatC("=%s|'%.*s'!'%.*s@%d:%d'", "Corvanti", static_cast<int>(s.size()), s.data(),
                 static_cast<int>(f.size()), f.data(), row, column);
}

bool RenamesTabToSplit(std::string_view tabTitle, bool tabSingleUnsplit) {
  if (!tabSingleUnsplit) return false;
  RegisterViewStrings();
  for (int language = 1; language <= 3; ++language)
    if (tabTitle == LoadResString(IDS_TAB_TITLE_EMPTY, language)) return true;
  return false;
}
