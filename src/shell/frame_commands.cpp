/*
 * Holds the decisions behind the main frame's commands: which are enabled or checked, which
 * favourite, band or market an id or index means, and which addresses may open. Most functions are
 * pure and take a snapshot of the frame's state, leaving the caller to act on the result. Two
 * small classes track views and charts that wait for data, comparing their pointers without
 * following them. Sounds are built in memory as complete WAV data.
 */
#include "shell/frame_commands.h"

#include <algorithm>
#include <array>
#include <limits>

#include "platform/strings.h"

namespace framecmd {

std::string FavouriteSuffix(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string suffix(name.substr(dot + 1));
  // Folds ASCII letters by hand, so the result does not depend on the locale.
  for (char& c : suffix)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return suffix;
}

int FavouriteImage(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  // Tested apart from the suffix because `FavouriteSuffix` returns "" both for no dot and for a
  // final dot: "list" gives -1 here, while "list." goes on to image 5.
  if (name.find('.') == std::string_view::npos) return -1;
  static constexpr std::array<std::string_view, 5> kSuffixes = {"frx", "mon", "cht", "fpg", "tab"};
  const std::string suffix = FavouriteSuffix(path);
  for (size_t i = 0; i < kSuffixes.size(); ++i)
    if (suffix == kSuffixes[i]) return static_cast<int>(i);
  return 5;
}

std::optional<size_t> FavouriteIndex(int command, size_t count) {
  if (command < kFavouriteFirst || command > kFavouriteLast) return std::nullopt;
  const auto index = static_cast<size_t>(command - kFavouriteFirst);
  // With three favourites, command 6502 gives index 2 and 6503 gives nothing.
  if (index >= count) return std::nullopt;
  return index;
}

int ToolbarBandForCommand(int command) {
  // Commands in menu order; bands in the rebar's order.
  static constexpr std::array<int, 9> kBands = {0, 1, 2, 8, 4, 6, 5, 7, 3};
  // The range must match the table's nine entries. Command 33163 is entry 3 and gives band 8. The
  // table holds each of 0 to 8 once, so a result other than -1 fits `bandVisible`.
  if (command < kShowToolbarFirst || command > kShowToolbarLast) return -1;
  return kBands[static_cast<size_t>(command - kShowToolbarFirst)];
}

std::optional<std::string> FullpageMarketCode(int index) {
  static constexpr std::array<std::string_view, 8> kMarkets = {"HK", "CN", "SI", "KL", "FUTURE", "LME", "HKJC", "MJC"};
  if (index < 0 || index >= static_cast<int>(kMarkets.size())) return std::nullopt;
  return std::string(kMarkets[static_cast<size_t>(index)]);
}

bool IsWebAddress(std::string_view url) {
  // Bytes are read as unsigned; as signed values, those from 0x80 up would be negative and fail
  // the first comparison.
  for (unsigned char c : url)
    if (c <= 0x20 || c == 0x7f) return false;
  // Just the address is folded, so the prefix must be passed in lower case.
  auto startsWithNoCase = [&](std::string_view prefix) {
    if (url.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
      char c = url[i];
      if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
      if (c != prefix[i]) return false;
    }
    return true;
  };
  size_t rest = 0;
  if (startsWithNoCase("https://"))
    rest = 8;
  else if (startsWithNoCase("http://"))
    rest = 7;
  else
    return false;
  const std::string_view tail = url.substr(rest);
  const size_t end = tail.find_first_of("/?#");
  std::string_view authority = tail.substr(0, end);
  // Credentials in the address are refused: they would be handed to the browser.
  if (authority.find('@') != std::string_view::npos) return false;
  const size_t colon = authority.rfind(':');
  // Cuts a port off: "host:80" leaves "host", and ":80" leaves an empty host, which is refused.
  // Without a colon the whole authority is the host.
  std::string_view host = authority.substr(0, colon);
  return !host.empty() && host.front() != '.';
}

bool CReceivingState::Begin(const void* view) {
  if (IsListed(view)) return false;
  m_views.push_back(view);
  return true;
}

bool CReceivingState::End(const void* view) {
  // Remembered so that ending a view on an already empty list returns false; true marks the one
  // call that takes the last view out.
  const bool wasEmpty = m_views.empty();
  m_views.erase(std::remove(m_views.begin(), m_views.end(), view), m_views.end());
  return !wasEmpty && m_views.empty();
}

bool CReceivingState::IsListed(const void* view) const {
  return std::find(m_views.begin(), m_views.end(), view) != m_views.end();
}

int32_t CReceivingState::AddRange(int32_t n) {
  // From the initial 10, n = 3 gives 40 and n = -1 gives 60; zero adds nothing. The 64-bit step
  // keeps the multiplication from overflowing before the cap.
  const int64_t step = n < 0 ? 50 : static_cast<int64_t>(n) * 10;
  // Saturate rather than wrap: a wrapped range would shrink the bar.
  m_range = static_cast<int32_t>(std::min<int64_t>(m_range + step, std::numeric_limits<int32_t>::max()));
  return m_range;
}

}  // namespace framecmd

// ---- texts ----

namespace framecmd {

void RegisterCommandStrings() {
  // The static's initializer runs on the first call alone. Ids that already have a text are
  // skipped, so an earlier registration wins.
  static const bool registered = [] {
    static const CResString kTexts[] = {
        {kIdsProperty, "Property", "\xa4\xba\xae\x65", "\xc4\xda\xc8\xdd"},
        {kIdsInitializing, "Initializing...", "\xb1\xd2\xa9\x6c\xa4\xa4...", "\xc6\xf4\xca\xbc\xd6\xd0..."},
        {kIdsWorkSpace, "WorkSpace", "\xa4\x75\xa7\x40\xaa\xc5\xb6\xa1", "\xb9\xa4\xd7\xf7\xbf\xd5\xbc\xe4"},
    };
    for (const CResString& text : kTexts)
      if (!HasResString(text.id)) RegisterStrings(&text, 1);
    return true;
  }();
  (void)registered;
}

// ---- update handlers ----

CCommandState QueryCommandState(int command, const CFrameUiState& state) {
  CCommandState result;
  // Starts as handled; the switch's default case is the one place that takes it back.
  result.handled = true;
  auto check = [&](bool on) {
    result.checkable = true;
    result.checked = on;
  };
  if (command >= kShowToolbarFirst && command <= kShowToolbarLast) {
    check(state.bandVisible[ToolbarBandForCommand(command)]);
    return result;
  }
  if (command >= kWindowListFirst && command <= kWindowListLast) {
    // An empty `std::function` throws when called, so it is tested first and the item is disabled.
    result.enabled = state.floatWndExists && state.floatWndExists(command);
    return result;
  }
  switch (command) {
    // A running attempt or an open port blocks connecting, while disconnecting depends on the port
    // alone.
    case kConnect: result.enabled = !state.hasController && !state.portOpen; break;
    case kDisconnect: result.enabled = state.portOpen; break;
    case kTickerSymbols: break;
    case kExportSetting: result.enabled = state.exportRight; break;
    case kGateway: result.enabled = state.accessPortManager; break;
    case kMyFavorites: check(state.favouritesBarVisible); break;
    case kStatusPage: check(state.statusPageOpen); break;
    case kLineTrace: check(state.lineTraceOpen); break;
    case kTickerBar: check(state.tickerBarVisible); break;
    case kStatusBar: check(state.statusBarVisible); break;
    case kFullScreen: check(state.fullScreen); break;
    case kLockToolbar: check(state.barsLocked); break;
    // Nothing to arrange while every band is in its first place.
    case kAutoArrange: result.enabled = !state.bandsArranged; break;
    case kHideChartScrollBar: check(state.hideChartScrollBars); break;
    case kDualMonitor: check(state.dualMonitor); break;
    default: result.handled = false; break;
  }
  return result;
}

bool ShowsExportItems(bool loggedIn, bool exportRight) { return loggedIn && exportRight; }

QuickConnect QuickConnectAction(bool hasController, bool portOpen) {
  if (hasController) return QuickConnect::kNothing;
  return portOpen ? QuickConnect::kDisconnect : QuickConnect::kConnect;
}

CExportSwitch ExportMethodSwitch(uint32_t oldMethod, uint32_t newMethod, bool exportOpen, bool spreadsheetOpen) {
  CExportSwitch result;
  if (oldMethod == newMethod) return result;
  // The old method decides what closes, the new one what opens. Going from 1 to 4 closes an open
  // export link and opens none; from 4 to 1 closes open spreadsheet links and opens the export
  // link.
  if (oldMethod < 3)
    result.closeExport = exportOpen;
  else
    result.closeSpreadsheet = spreadsheetOpen;
  result.openExport = newMethod < 3;
  return result;
}

// ---- sounds ----

CBeep BeepFromSettings(int32_t frequency, int32_t interval) {
  CBeep beep;
  // Outside what people hear, or a tone that would hold the speaker for
  // seconds, the defaults stand.
  if (frequency >= 37 && frequency <= 32767) beep.frequency = frequency;
  // Checked apart from the frequency: 20 Hz with 200 ms gives 1300 Hz for 200 ms.
  if (interval > 0 && interval <= 5000) beep.milliseconds = interval;
  return beep;
}

namespace {

void PutLe(std::string& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xff));
}

}  // namespace

std::string MakeToneWave(int frequency, int milliseconds, int sampleRate) {
  if (sampleRate <= 0) sampleRate = 22050;
  if (frequency <= 0) frequency = 1300;
  milliseconds = std::clamp(milliseconds, 0, 10000);
  // Rounds down: 50 ms at 22050 Hz is 1102 samples, or 2204 data bytes. Zero milliseconds leaves a
  // file of just the 44-byte header.
  const uint32_t samples = static_cast<uint32_t>(static_cast<int64_t>(sampleRate) * milliseconds / 1000);
  const uint32_t dataBytes = samples * 2;
  std::string wav;
  wav.reserve(44 + dataBytes);
  wav += "RIFF";
  // RIFF counts what follows this field, so it is the file's size less 8.
  PutLe(wav, 36 + dataBytes, 4);
  wav += "WAVEfmt ";
  PutLe(wav, 16, 4);                                     // format chunk size
  PutLe(wav, 1, 2);                                      // PCM
  PutLe(wav, 1, 2);                                      // mono
  PutLe(wav, static_cast<uint32_t>(sampleRate), 4);      // samples per second
  PutLe(wav, static_cast<uint32_t>(sampleRate) * 2, 4);  // bytes per second
  PutLe(wav, 2, 2);                                      // block align
  PutLe(wav, 16, 2);                                     // bits per sample
  wav += "data";
  PutLe(wav, dataBytes, 4);
  // A square wave at half volume: the tone a speaker beep makes.
  const int64_t period = std::max<int64_t>(1, sampleRate);
  for (uint32_t i = 0; i < samples; ++i) {
    // Counts half waves from the start, so rounding never builds up. At 1300 Hz and 22050 samples
    // per second, samples 0 to 8 are high and 9 to 16 low. The product needs 64 bits for long or
    // high tones.
    const int64_t phase = (static_cast<int64_t>(i) * frequency * 2 / period) % 2;
    const int16_t value = phase == 0 ? 8192 : -8192;
    PutLe(wav, static_cast<uint16_t>(value), 2);
  }
  return wav;
}

// ---- places and titles ----

CPopupPoint WorkspaceListPoint(int cursorX, int cursorY, int screenWidth, int screenHeight) {
  CPopupPoint at{cursorX, cursorY};
  // On a screen 1024 wide, a cursor at 900 reaches 1050, so the list moves to 755.
  if (cursorX + 150 > screenWidth) at.x = cursorX - 145;
  if (cursorY + 195 > screenHeight) at.y = cursorY - 190;
  return at;
}

std::string TitleText(int language, const std::string& shortEnglish, const std::string& shortBig5,
                      const std::string& shortGB) {
  switch (language) {
    case 2: return shortBig5;
    case 3: return shortGB;
    default: return shortEnglish;
  }
}

int CLoadingCharts::Position(const void* chart) const {
  // The test reads `i` before lowering it, so the unsigned counter stops at zero. With charts A,
  // B, A listed, A is at 3.
  for (size_t i = m_charts.size(); i-- > 0;)
    if (m_charts[i] == chart) return static_cast<int>(i + 1);
  return 0;
}

bool CLoadingCharts::Remove(const void* chart) {
  const size_t before = m_charts.size();
  m_charts.erase(std::remove(m_charts.begin(), m_charts.end(), chart), m_charts.end());
  return m_charts.size() != before;
}

}  // namespace framecmd
