/*
 * Turns the texts the server sends into calls on the shell, the settings, the symbol directory and
 * the news and search listeners. The helpers in servertexts are plain text rules, and the three
 * CQuoteClient handlers at the end apply them. The two text handlers convert to the interface
 * language before they search for or replace any words. A notice ends either as a shown message or
 * as an attempt to take new server addresses, not both. A refusal is split into text and code and
 * then routed by its kind letter.
 */
#include "link/client/server_texts.h"

#include <algorithm>
#include <cctype>

#include "history/news/news_cache.h"
#include "link/client/client_shell.h"
#include "link/client/quote_client.h"
#include "link/session/link_framer.h"
#include "platform/log.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/trim.h"
#include "settings/app_settings.h"
#include "store/symbols/symbol_record.h"

namespace servertexts {

std::string ConvertServerText(char kind, std::string_view text, int language) {
  if (kind == 'C' && language == 3) return Big5ToGB(text);
  if (kind == 'S' && language == 2) return GBToBig5(text);
  return std::string(text);
}

// The result points into the caller's buffer, so that buffer must outlive it. A text of nothing
// but white space gives an empty view.
std::string_view TrimWhite(std::string_view text) {
  auto white = [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0' || c == '\v' || c == '\f';
  };
  while (!text.empty() && white(text.front())) text.remove_prefix(1);
  while (!text.empty() && white(text.back())) text.remove_suffix(1);
  return text;
}

namespace {

// English text of the double-login notice for a string table that lacks it.
const CResString kStrings[] = {
    {kIdsDoubleLogin, "Your account has been double login.", nullptr, nullptr},
};

// The built-in English entry is registered only when the id is missing, so a string table that has
// the id keeps its own wording.
std::string DoubleLoginNotice() {
  if (!HasResString(kIdsDoubleLogin)) RegisterStrings(kStrings);
  return LoadResString(kIdsDoubleLogin);
}

// The cast matters: isalnum is undefined for negative values, which bytes from 0x80 up can be as
// plain char.
bool IsHostChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '.' || c == '-' || c == '_'; }

}  // namespace

// Only these two spellings count, so "DOUBLE LOGIN" is left alone. On a match the whole text is
// replaced, and the caller's later tests see the notice instead of what the server wrote.
bool TakeDoubleLogin(std::string& text) {
  if (text.find("double login") == std::string::npos && text.find("Double Login") == std::string::npos) return false;
  text = DoubleLoginNotice();
  return true;
}

std::string DelayMarkerText(int language) {
  if (language == 1) return std::string(kDelayMarkerEnglish);
  if (language == 3) return Big5ToGB(kDelayMarker);
  return std::string(kDelayMarker);
}

bool IsValidServerAddress(std::string_view address) {
  std::string_view host = address;
  // The split is at the first colon, so a second one lands in the port and fails the digit test:
  // "a:1:2" is refused, and so is an IPv6 literal.
  const size_t colon = address.find(':');
  if (colon != std::string_view::npos) {
    host = address.substr(0, colon);
    const std::string_view port = address.substr(colon + 1);
    if (port.empty() || port.size() > 5) return false;
    // Five digits at most keep the value at 99999 or less, so it cannot overflow before the range
    // test. Leading zeros pass: "080" is port 80.
    uint32_t value = 0;
    for (char c : port) {
      if (c < '0' || c > '9') return false;
      value = value * 10 + static_cast<uint32_t>(c - '0');
    }
    if (value < 1 || value > 65535) return false;
  }
  if (host.empty() || host.size() > 253 || host.front() == '.' || host.front() == '-') return false;
  return std::all_of(host.begin(), host.end(), IsHostChar);
}

// Pieces keep their slot: after the first colon, "h1== ==h2:80" gives "h1", an empty slot and
// "h2:80". One malformed piece discards the whole result, while text past the third piece is not
// looked at.
std::optional<std::array<std::string, 3>> ParseAddressNotice(std::string_view text) {
  const size_t colon = text.find(':');
  if (colon == std::string_view::npos || colon == 0) return std::nullopt;
  std::array<std::string, 3> addresses;
  std::string_view rest = text.substr(colon + 1);
  bool anyValid = false;
  for (int slot = 0; slot < 3; ++slot) {
    const size_t sep = rest.find("==");
    const bool last = sep == std::string_view::npos;
    const std::string_view piece = TrimWhite(last ? rest : rest.substr(0, sep));
    // The piece after the last "==" may be a stray character or two.
    if (!(last && piece.size() < 2) && !piece.empty()) {
      if (!IsValidServerAddress(piece)) return std::nullopt;
      addresses[slot].assign(piece);
      anyValid = true;
    }
    if (last) break;
    rest.remove_prefix(sep + 2);
  }
  if (!anyValid) return std::nullopt;
  return addresses;
}

// "Access denied(0005)" gives the text "Access denied" and the code "0005". Leading separators are
// skipped, so "(0005)" gives the text "0005" and no code. A third piece is ignored.
CRefusal SplitRefusal(std::string_view text) {
  CRefusal out;
  int piece = 0;
  size_t pos = 0;
  auto sep = [](char c) { return c == '(' || c == ')'; };
  while (pos < text.size() && piece < 2) {
    while (pos < text.size() && sep(text[pos])) ++pos;
    if (pos >= text.size()) break;
    size_t end = pos;
    while (end < text.size() && !sep(text[end])) ++end;
    if (piece == 0)
      out.text.assign(text.substr(pos, end - pos));
    else
      out.code = std::string(text.substr(pos, end - pos));
    ++piece;
    pos = end;
  }
  return out;
}

// White space and one sign may come first, and reading stops at the first other character:
// "30120abc" gives 30120.
int64_t LeadingNumber(std::string_view text) {
  text = TrimWhite(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  int64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') break;
    // The test comes before the multiplication, so the value stays near 10^13 at most and cannot
    // overflow however many digits follow.
    if (value > 1'000'000'000'000LL) break;  // far beyond any range asked about
    value = value * 10 + (c - '0');
  }
  return negative ? -value : value;
}

bool IsHostMapSubscriber(std::string_view netVariable) {
  const int64_t n = LeadingNumber(netVariable);
  return n >= 30000 && n <= 30400;
}

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
  // An empty `from` would be found at every position, and the loop below would not end.
  if (from.empty()) return text;
  size_t pos = 0;
  while ((pos = text.find(from, pos)) != std::string::npos) {
    text.replace(pos, from.size(), to);
    // The search goes on behind the inserted text, so a `to` that contains `from` is not replaced
    // again: "1" to "11" turns "1" into "11" and stops.
    pos += to.size();
  }
  return text;
}

}  // namespace servertexts

namespace {
CNewsRequestErrorSink* g_newsErrors = nullptr;
}

CNewsRequestErrorSink* GetNewsRequestErrorSink() { return g_newsErrors; }
// The sink is not owned: whoever registers one must set null before it is destroyed, because OnHKK
// calls through this pointer.
void SetNewsRequestErrorSink(CNewsRequestErrorSink* sink) { g_newsErrors = sink; }

using namespace servertexts;

void CQuoteClient::OnServerText(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const char kind = r.Char();
  const std::string_view raw = r.Text();
  // Tested once after both reads: a message that fails on either field is dropped before anything
  // is noted or shown.
  if (r.Failed()) return;
  const int language = AppSettings().m_nLanguage;
  std::string text = ConvertServerText(kind, raw, language);
  // Cut by bytes first, then trimmed, so the delay marker and the double-login words are only
  // found within the first 40 bytes.
  text = std::string(TrimWhite(std::string_view(text).substr(0, std::min(text.size(), kMarqueeTextLength))));
  CLinkShell& shell = GetLinkShell();
  // The marker as it stands in the converted text.
  const std::string marker = language == 3 ? Big5ToGB(kDelayMarker) : std::string(kDelayMarker);
  // Done before TakeDoubleLogin, which may replace the text. What stands before the marker is
  // passed on, so a marker at position 0 notes nothing.
  const size_t found = text.find(marker);
  if (found != std::string::npos && found > 0)
    shell.NoteDelayedMarket(std::string(TrimWhite(std::string_view(text).substr(0, found))), DelayMarkerText(language));
  if (TakeDoubleLogin(text)) shell.SetDoubleLogin(true);
  shell.AddSystemMessage('M', text);
  shell.AddMarqueeNews(kMarqueeConnectionKind, text + "  ");
}

void CQuoteClient::OnServerNotice(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const char kind = r.Char();
  const std::string_view raw = r.Text();
  if (r.Failed()) return;
  CAppSettings& settings = AppSettings();
  // TrimWhite returns a view into the temporary converted string; the copy is made in the same
  // statement, before that temporary is gone.
  std::string text(TrimWhite(ConvertServerText(kind, raw, settings.m_nLanguage)));
  if (IsHostMapSubscriber(settings.m_strNetVariable))
    text = ReplaceAll(std::move(text), settings.m_strSupportPhone, settings.m_strAltSupportPhone);
  CLinkShell& shell = GetLinkShell();
  if (TakeDoubleLogin(text)) shell.SetDoubleLogin(true);
  if (text.find("not permit") != std::string::npos || text.find("used with Vantle") != std::string::npos)
    shell.SetAccessRefused(true);
  // Eight x's in a row, all of one case, mark a notice that carries addresses. Any other notice is
  // shown and ends here.
  if (text.find("xxxxxxxx") == std::string::npos && text.find("XXXXXXXX") == std::string::npos) {
    shell.AddMarqueeNews(static_cast<unsigned char>(kind), text);
    shell.AddSystemMessage('M', text);
    shell.ShowServerMessage(text);
    return;
  }
  // New server addresses: taken only when the notice carries at least one
  // valid address and nothing malformed, so a bad notice never empties the
  // list the next connection needs.
  const auto addresses = ParseAddressNotice(text);
  if (!addresses) {
    WriteLog("Server address notice without a usable address ignored; the saved addresses are kept");
    return;
  }
  // All three slots are written, so a slot the notice left empty also clears the saved one.
  for (int i = 0; i < 3; ++i) settings.m_strConnList[i] = (*addresses)[i];
  settings.SaveGeneral();
}

void CQuoteClient::OnHKK(const CQuoteMessage& m) {
  CPayloadReader r(m);
  const uint16_t requestId = r.U16();
  const char kind = r.Char();
  const std::string_view raw = r.Text();
  if (r.Failed()) return;
  const CRefusal refusal = SplitRefusal(raw);
  // A refusal without a code names no symbol, so the directory hears nothing of it.
  auto toDirectory = [&](int reason) {
    CSymbolDirectory* directory = GetSymbolDirectory();
    if (directory && refusal.code) directory->OnSymbolError(requestId, *refusal.code, reason);
  };
  switch (kind) {
    case 'S': {
      if (refusal.code) {
        for (int i = 0; i < kProbeCount; ++i) {
          std::string padded = kDefaultSymbols[i];
          // The code must match the symbol padded with blanks to ten bytes; a longer symbol is not
          // cut. Only a probe still at -1 is settled, so a repeated refusal changes nothing.
          padded.resize(std::max<size_t>(padded.size(), 10), ' ');
          if (m_probe[i] != -1 || !EqualNoCase(*refusal.code, padded)) continue;
          m_probe[i] = 0;
          if (i == 3) UpdateHostMap(m_probe[1], m_probe[2], 0);
        }
      }
      toDirectory(1);
      break;
    }
    case 'N': toDirectory(2); break;
    case 'E':
      if (CNewsRequestErrorSink* news = GetNewsRequestErrorSink()) {
        // 'E' passes on at most 40 bytes, without trailing blanks; 'A' below passes the text
        // whole.
        std::string_view cut = std::string_view(refusal.text).substr(0, std::min<size_t>(refusal.text.size(), 40));
        while (!cut.empty() && (cut.back() == ' ' || cut.back() == '\t' || cut.back() == '\r' || cut.back() == '\n'))
          cut.remove_suffix(1);
        news->OnRequestError(requestId, std::string(cut));
      }
      break;
    case 'A':
      // The news sink hears of an 'A' refusal only when access was denied, the search page of each
      // one. The directory is not told.
      if (refusal.text.find("Access denied") != std::string::npos)
        if (CNewsRequestErrorSink* news = GetNewsRequestErrorSink()) news->OnRequestError(requestId, refusal.text);
      if (CStockSearchHook* page = GetStockSearchHook()) page->OnSearchResult(refusal.text, 1, 1);
      break;
    case 'Q':
      // The server restarted its numbering: so does the framer.
      if (CLinkFramer* framer = GetFramer()) framer->SetSequences(0xFFFF, 0);
      toDirectory(3);
      break;
    default: toDirectory(3); break;
  }
}
