/*
 * Checks and converts typed bar figures, shows a bar as texts, writes edited texts back to a bar
 * and passes change, add, remove and clear requests to the quote session. A request first has its
 * symbol checked, then takes the seven- or eight-number form by period code. Each form parses its
 * texts into a number and a one-character code, and brings figures that share one code slot to the
 * same code before the session is called. A refusal on the way returns early with a status and a
 * message, so the session sees no partly valid record.
 */
#include "chart/chart_record.h"

#include <array>
#include <vector>

#include "history/series/price_bar.h"
#include "link/session/quote_session.h"
#include "platform/format.h"
#include "shell/text_helpers.h"

namespace {

// Strips spaces and tabs only; a text made up of nothing else comes back empty.
std::string TrimRight(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return std::string(text);
}

// One figure of a request: its text, the parsed mantissa and code.
struct CFigure {
  // Borrowed: the string must outlive the figure, because the alignment may read the text again.
  const std::string* text;
  int value = 0;
  // '?' marks a figure that cannot be sent. It is the starting value, so a figure that was never
  // parsed counts as unusable too.
  char code = '?';
  bool isInterest = false;
};

// The whole text must be a number: the scaled parse reads a leading number
// only and would turn "abc" or "12x" into a figure.
bool IsNumberText(std::string_view text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  double value = 0;
  size_t consumed = 0;
  // The parse must use up the whole trimmed text: "12x" stops after 2 of 3 characters and fails,
  // while "12 " passes.
  return ParseDouble(text, value, &consumed) && consumed == text.size();
}

CFigure Parse(const std::string& text, bool isInterest = false) {
  CFigure f{&text};
  f.value = ParseScaledNumber(text, f.code);
  // Overrides whatever code the scaled parse gave, so later steps need to test the code alone; the
  // value means nothing once the code is '?'.
  if (!IsNumberText(text)) f.code = '?';
  f.isInterest = isInterest;
  return f;
}

// Brings the figures to one code, the highest by character value. A figure
// that has to be converted must stay above 0 (an open interest may become
// 0 only when its text was at most 0.00001). A text that is no number
// fails whether or not it is converted: it would reach the server as 0.
bool AlignFigures(std::vector<CFigure*> figures, char& shared) {
  // The caller's starting value is dropped here; zero lies below any real code, so the first
  // figure sets the mark. Codes '1', '3' and '2' give '3': the first and third figures are then
  // converted and the second stays as it is.
  shared = '\0';
  for (const CFigure* f : figures) {
    if (f->code == '?') return false;
    if (static_cast<unsigned char>(f->code) > static_cast<unsigned char>(shared)) shared = f->code;
  }
  for (CFigure* f : figures) {
    // A figure already at the shared code is taken unchanged, so the checks for zero and negative
    // results below apply to converted figures only.
    if (f->code == shared) continue;
    const int scaled = ScaleByDigitCode(f->value, f->code, shared);
    if (f->isInterest) {
      if (scaled < 0) return false;
      if (scaled == 0) {
        double v = 0;
        // The original text decides whether a converted 0 is real: "0.00001" may become 0, but "5"
        // may not, as its amount would be lost.
        if (!ParseDouble(*f->text, v) || v > 0.00001) return false;
      }
    } else if (scaled <= 0) {
      // Figures converted before this point keep their new values, so after a failure the figures
      // must not be used; the callers build their messages from the texts instead.
      return false;
    }
    f->value = scaled;
    f->code = shared;
  }
  return true;
}

// The separator goes between parts only, as in "Vol = 5 ; T.over= 10" after the head. The value
// pointers are dereferenced unchecked and must not be null.
std::string Join(const char* head, std::initializer_list<std::pair<const char*, const std::string*>> parts) {
  std::string text = head;
  bool first = true;
  for (const auto& [label, value] : parts) {
    if (!first) text += " ; ";
    first = false;
    text += label;
    text += *value;
  }
  return text;
}

constexpr const char* kWeightHead = "Can NOT adjust Weight! ";

}  // namespace

// Positions count from 0, so the fifth character decides: "00001" grants the right, and the
// shorter "0000" does not.
bool HasDataEditRight(std::string_view accessFlags) { return accessFlags.size() >= 5 && accessFlags[4] == '1'; }

// Rounds to five decimals, so 12.5 passes through "12.50000" to "12.5". Digits beyond the fifth
// are gone if the text is later applied to a bar.
std::string FormatRecordAmount(double value) {
  std::string text = FormatDouble("%.5f", value);
  TrimTrailingZeros(text);
  return text;
}

CChartRecordValues FillRecordValues(const CPriceBar& bar, int decimals) {
  CChartRecordValues v;
  v.open = FormatFixedC(bar.GetOpen(), decimals);
  v.close = FormatFixedC(bar.GetClose(), decimals);
  v.high = FormatFixedC(bar.GetHigh(), decimals);
  v.low = FormatFixedC(bar.GetLow(), decimals);
  v.totalVolume = FormatRecordAmount(bar.GetCumVolume());
  v.totalTurnover = FormatRecordAmount(bar.GetCumTurnover());
  v.volume = FormatRecordAmount(bar.GetVolume());
  v.turnover = FormatRecordAmount(bar.GetTurnover());
  v.openInterest = FormatRecordAmount(bar.GetInterest());
  return v;
}

bool ApplyRecordValues(CPriceBar& bar, const CChartRecordValues& page) {
  // The order here must match the setter calls below: open, close, high, low, then the bar's own
  // amounts, then the running totals.
  const std::string* texts[] = {&page.open,   &page.close,    &page.high,        &page.low,
                                &page.volume, &page.turnover, &page.totalVolume, &page.totalTurnover};
  double values[8];
  for (size_t i = 0; i < 8; ++i) {
    // All eight texts are checked before the first setter runs, so a bad turnover cannot leave the
    // bar with new prices and old amounts.
    if (!IsNumberText(*texts[i])) return false;
    ParseDouble(*texts[i], values[i]);
  }
  bar.SetOpen(values[0]);
  bar.SetClose(values[1]);
  bar.SetHigh(values[2]);
  bar.SetLow(values[3]);
  bar.SetVolume(values[4]);
  bar.SetTurnover(values[5]);
  bar.SetCumVolume(values[6]);
  bar.SetCumTurnover(values[7]);
  return true;
}

bool IsValidRecordSymbol(std::string_view symbol, std::string* error) {
  const std::string code = TrimRight(symbol);
  auto fail = [error](const char* why) {
    // Written on failure only; on success the caller's string keeps its content.
    if (error) *error = why;
    return false;
  };
  if (code.empty()) return fail("The symbol is empty.");
  // Measured after trimming, so ten characters followed by padding still pass.
  if (code.size() > kRecordSymbolWidth) return fail("The symbol is longer than 10 characters.");
  // Accepts 0x21 to 0x7e. Trailing blanks are already gone, so a blank found here is leading or
  // inside, as in "AB C".
  for (unsigned char c : code)
    if (c <= 0x20 || c >= 0x7f) return fail("The symbol holds a blank or a character that cannot be sent.");
  return true;
}

bool CChartRecordRequests::IsSevenNumberPeriod(char periodCode) {
  return periodCode == ';' || periodCode == 'R' || periodCode == 'T';
}

CRecordSendResult CChartRecordRequests::SendChange(char periodCode, std::string_view symbol, int64_t calendarTime,
                                                   const CChartRecordValues& page, const std::string& oldClose,
                                                   const std::string& oldVolume, const std::string& oldTurnover) {
  CRecordSendResult result;
  if (!IsValidRecordSymbol(symbol, &result.message)) {
    result.status = ERecordSend::kBadSymbol;
    return result;
  }
  const std::string code = PadSymbol(symbol);
  // The seven-number form carries close, total volume and total turnover, new and old. The
  // eight-number form has no room for old values, so the three old texts go unused there. Neither
  // form sends the page's own volume and turnover, only the totals.
  if (IsSevenNumberPeriod(periodCode)) {
    const std::string newTexts[3] = {page.close, page.totalVolume, page.totalTurnover};
    const std::string oldTexts[3] = {oldClose, oldVolume, oldTurnover};
    return SendSeven('M', periodCode, code, calendarTime, newTexts, oldTexts, true);
  }
  return SendEight('M', periodCode, code, calendarTime, page, true);
}

CRecordSendResult CChartRecordRequests::SendAddOrRemove(char action, char periodCode, std::string_view symbol,
                                                        int64_t calendarTime, const CChartRecordValues& page) {
  CRecordSendResult result;
  // Checked before the symbol; the status stays at its default kNotSent, and only the message
  // tells this case from a missing session.
  if (action != 'A' && action != 'D') {
    result.message = "Unknown record action.";
    return result;
  }
  if (!IsValidRecordSymbol(symbol, &result.message)) {
    result.status = ERecordSend::kBadSymbol;
    return result;
  }
  const std::string code = PadSymbol(symbol);
  if (IsSevenNumberPeriod(periodCode)) {
    // The page's values travel in the old triple for an add as well as a remove; the null new
    // triple is sent as zeros.
    const std::string oldTexts[3] = {page.close, page.totalVolume, page.totalTurnover};
    return SendSeven(action, periodCode, code, calendarTime, nullptr, oldTexts, false);
  }
  return SendEight(action, periodCode, code, calendarTime, page, false);
}

CRecordSendResult CChartRecordRequests::SendClearCache(std::string_view symbol) {
  CRecordSendResult result;
  if (!IsValidRecordSymbol(symbol, &result.message)) {
    result.status = ERecordSend::kBadSymbol;
    return result;
  }
  // A null session or a refused send leaves kNotSent with an empty message.
  if (m_pSession && m_pSession->SendRHC(0, 'E', PadSymbol(symbol))) result.status = ERecordSend::kSent;
  return result;
}

CRecordSendResult CChartRecordRequests::SendEight(char action, char periodCode, const std::string& symbol,
                                                  int64_t calendarTime, const CChartRecordValues& page,
                                                  bool changeWording) {
  CRecordSendResult result;
  CFigure open = Parse(page.open), high = Parse(page.high), low = Parse(page.low), close = Parse(page.close);
  CFigure vol = Parse(page.totalVolume), turn = Parse(page.totalTurnover), oi = Parse(page.openInterest, true);
  char shared = '0';
  // Each price is sent with its own code, so prices need only be readable; volume, turnover and
  // open interest share one code and must be aligned.
  const bool pricesParsed = open.code != '?' && high.code != '?' && low.code != '?' && close.code != '?';
  if (!pricesParsed || !AlignFigures({&vol, &turn, &oi}, shared)) {
    result.status = ERecordSend::kWeightMismatch;
    if (changeWording)
      result.message = Join(kWeightHead, {{"Open = ", &page.open},
                                          {"High = ", &page.high},
                                          {"Low = ", &page.low},
                                          {"Close = ", &page.close},
                                          {"Vol = ", &page.totalVolume},
                                          {"T.over= ", &page.totalTurnover},
                                          {"O.inst = ", &page.openInterest}});
    else
      result.message =
          Join(kWeightHead,
               {{"Vol = ", &page.totalVolume}, {"T.over= ", &page.totalTurnover}, {"O.Inst = ", &page.openInterest}});
    return result;
  }
  // Five characters, in the order of the numbers after the time: one for each price, then one for
  // the last three figures together.
  const std::string codes = {open.code, high.code, low.code, close.code, shared};
  const std::array<int, 8> numbers = {
      static_cast<int>(calendarTime), open.value, high.value, low.value, close.value, vol.value, turn.value, oi.value};
  // kSent means that the session took the record, not that the server carried it out.
  if (m_pSession && m_pSession->SendRHA8(0, action, periodCode, symbol, numbers, codes))
    result.status = ERecordSend::kSent;
  return result;
}

CRecordSendResult CChartRecordRequests::SendSeven(char action, char periodCode, const std::string& symbol,
                                                  int64_t calendarTime, const std::string newTexts[3],
                                                  const std::string oldTexts[3], bool changeWording) {
  CRecordSendResult result;
  // Add and remove carry no new triple: its numbers are 0 and not aligned.
  CFigure oldClose = Parse(oldTexts[0]), oldVol = Parse(oldTexts[1]), oldTurn = Parse(oldTexts[2]);
  // Prices and amounts are aligned apart, because the request has one code for the closes and
  // another for volumes and turnovers.
  std::vector<CFigure*> prices = {&oldClose};
  std::vector<CFigure*> volumes = {&oldVol, &oldTurn};
  // Without a new triple these keep the code '?' and a null text, so they must stay out of the
  // lists, where '?' would fail the alignment.
  CFigure newClose{nullptr}, newVol{nullptr}, newTurn{nullptr};
  newClose.value = newVol.value = newTurn.value = 0;
  if (newTexts) {
    newClose = Parse(newTexts[0]);
    newVol = Parse(newTexts[1]);
    newTurn = Parse(newTexts[2]);
    prices.insert(prices.begin(), &newClose);
    volumes.insert(volumes.begin(), {&newVol, &newTurn});
  }
  char priceCode = '0', volumeCode = '0';
  if (!AlignFigures(prices, priceCode) || !AlignFigures(volumes, volumeCode)) {
    result.status = ERecordSend::kWeightMismatch;
    // The change wording reads the new texts, so this flag may be true only when newTexts is not
    // null, as SendChange passes it.
    if (changeWording)
      result.message = Join(kWeightHead, {{"NewPrice = ", &newTexts[0]},
                                          {"Vol = ", &newTexts[1]},
                                          {"T.over= ", &newTexts[2]},
                                          {"OldPrice = ", &oldTexts[0]},
                                          {"OldVol = ", &oldTexts[1]},
                                          {"OldTurnover = ", &oldTexts[2]}});
    else
      result.message = Join(kWeightHead, {{"Vol = ", &oldTexts[1]}, {"T.over= ", &oldTexts[2]}});
    return result;
  }
  // The braces build a two-character string: the price code first, then the code of the amounts.
  const std::string codes = {priceCode, volumeCode};
  // Argument order: time, old triple, new triple (the session writes the
  // new triple first).
  const std::array<int, 7> numbers = {static_cast<int>(calendarTime),
                                      oldClose.value,
                                      oldVol.value,
                                      oldTurn.value,
                                      newClose.value,
                                      newVol.value,
                                      newTurn.value};
  if (m_pSession && m_pSession->SendRHA7(0, action, periodCode, symbol, numbers, codes))
    result.status = ERecordSend::kSent;
  return result;
}
