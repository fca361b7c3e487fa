/*
 * Moves the general page's values between the settings object and the page's own copies, and
 * converts the offset between stored minutes and typed hours. OnInitDialog fills the copies, the
 * widget edits them, and OnApply writes them back, saves, and passes a new language to the host.
 * The market skips the copies: SelectMarket changes the settings directly, so OnInitDialog must
 * run first for OnCancel to have the right value to restore.
 */
#include "settings/general_page_data.h"

#include <charconv>
#include <cmath>
#include <limits>

#include "platform/format.h"
#include "platform/strings.h"
#include "platform/trim.h"
#include "settings/app_settings.h"

std::string FormatGmtOffset(int32_t gmt) {
  const float hours = static_cast<float>(gmt) * (-1.0f / 60.0f);
  const float whole = std::trunc(hours);
  // The factor 1/60 is inexact in float, so a tiny remainder still counts as whole hours; a single
  // minute is about 0.017, well above the limit.
  const int decimals = std::fabs(hours - whole) > 0.001f ? 1 : 0;
  const bool plus = hours >= -0.001f;
  std::string number = FormatFixedC(std::fabs(hours), decimals);
  // Pads a lone digit: 8 becomes "08" and zero shows as "+00", while "5.5" is long enough already.
  if (number.size() < 2) number.insert(0, 2 - number.size(), '0');
  return (plus ? "+" : "-") + number;
}

float ParseOffsetHours(std::string_view text) {
  std::string_view rest = TrimLeft(text);
  const bool negative = !rest.empty() && rest.front() == '-';
  // from_chars accepts no leading plus, so the sign is taken off here and applied to the result.
  if (!rest.empty() && (rest.front() == '-' || rest.front() == '+')) rest.remove_prefix(1);
  // One sign only ("--3" is no number); no exponent, unlike AtofC.
  if (rest.empty() || rest.front() == '-' || rest.front() == '+') return 0.0f;
  float hours = 0.0f;
  const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), hours, std::chars_format::fixed);
  // Text after the number is ignored, so "5.5x" gives 5.5. The finite test is needed because
  // from_chars also reads "inf" and "nan".
  if (ec != std::errc() || !std::isfinite(hours)) return 0.0f;
  return negative ? -hours : hours;
}

int32_t GmtFromHours(float hours) {
  const float minutes = hours * -60.0f;
  // The edit holds five characters, so only a hand-made value leaves the
  // 32-bit range; it is held at the end rather than overflowing.
  if (!std::isfinite(minutes)) return 0;
  // As a float this limit is 2147483648, the first value that does not fit; casting it would be
  // undefined behaviour.
  if (minutes >= 2147483647.0f) return std::numeric_limits<int32_t>::max();
  if (minutes <= -2147483648.0f) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(minutes);
}

int32_t ParseEditNumber(std::string_view text) { return AtoiC(text); }

std::vector<std::string> SplitCommaList(std::string_view text) {
  std::vector<std::string> entries;
  size_t pos = 0;
  for (size_t comma = text.find(','); comma != std::string_view::npos; comma = text.find(',', pos)) {
    // Empty parts are kept: "a,,b," gives "a", "" and "b".
    entries.emplace_back(text.substr(pos, comma - pos));
    pos = comma + 1;
  }
  return entries;
}

void CNullGeneralPageHost::ApplyLanguage(int language) { SetUiLanguage(language); }

CGeneralPageData::CGeneralPageData(CAppSettings& settings, IGeneralPageHost* host)
    : m_settings(settings), m_host(host ? *host : NullGeneralPageHost()) {}

IGeneralPageHost& NullGeneralPageHost() {
  static CNullGeneralPageHost host;
  return host;
}

void CGeneralPageData::OnInitDialog() {
  const int language = m_settings.m_nLanguage;
  // The setting counts from 1, the list from 0. A stored 7 selects item 0, and the next Apply then
  // reports a language change.
  m_nLanguageIndex = (language >= 1 && language <= kLanguages) ? language - 1 : 0;
  m_strOffset = FormatGmtOffset(m_settings.m_nGMT);
  m_bAlarm = m_settings.m_bAlarm;
  m_bMinder = m_settings.m_bMinder;
  m_nFrequency = m_settings.m_nFrequency;
  m_nInterval = m_settings.m_nInterval;
  m_dwMarketAtOpen = m_settings.m_dwMarketType;
  m_bDontSave = m_settings.m_bSaveWorkspace == 0 ? 1 : 0;
}

void CGeneralPageData::SelectLanguage(int index) {
  if (index < 0 || index >= kLanguages) return;
  m_nLanguageIndex = index;
}

void CGeneralPageData::SelectMarket(int index) {
  if (index < 0) return;
  m_settings.m_dwMarketType = static_cast<uint32_t>(index);
}

CGeneralPageData::ApplyResult CGeneralPageData::OnApply() {
  ApplyResult result;
  m_settings.m_bAlarm = m_bAlarm;
  m_settings.m_bMinder = m_bMinder;
  // Keeps the low 16 bits: 70000 becomes 4464 and 40000 becomes -25536.
  m_settings.m_nFrequency = static_cast<int16_t>(static_cast<uint16_t>(m_nFrequency));
  m_settings.m_nInterval = static_cast<int16_t>(static_cast<uint16_t>(m_nInterval));

  const float hours = ParseOffsetHours(m_strOffset);
  const int32_t gmt = GmtFromHours(hours);
  // Both comparisons need the old settings, so they come before the assignments below.
  result.languageChanged = m_settings.m_nLanguage != m_nLanguageIndex + 1;
  result.offsetChanged = gmt != m_settings.m_nGMT;

  m_settings.m_nLanguage = m_nLanguageIndex + 1;
  m_settings.m_nGMT = gmt;
  m_settings.m_bSaveWorkspace = m_bDontSave ? 0 : 1;

  if (result.languageChanged) m_host.ApplyLanguage(m_settings.m_nLanguage);
  // Headlines already fetched are in the old language.
  if (result.languageChanged && m_host.IsNewsReady()) m_host.DropNewsList();

  result.saved = m_settings.SaveGeneral();

  if (result.languageChanged) m_host.ApplyLanguageToViews();
  // The market stays as applied: Cancel after this Apply keeps it.
  m_dwMarketAtOpen = m_settings.m_dwMarketType;
  return result;
}

void CGeneralPageData::OnCancel() { m_settings.m_dwMarketType = m_dwMarketAtOpen; }
