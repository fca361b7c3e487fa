#include "chart/chart_signal.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <limits>

#include "chart/chart_element_view.h"
#include "chart/chart_view_types.h"

namespace {

CTradeSignalWindows* g_signalWindows = nullptr;

// The notice's last line. Kept here rather than in the shared string table,
// where the ids may carry other windows' texts.
constexpr const char* kBuySignal = "Buy Signal";
constexpr const char* kSellSignal = "Sell Signal";

}  // namespace

CTradeSignalWindows* GetTradeSignalWindows() { return g_signalWindows; }
void SetTradeSignalWindows(CTradeSignalWindows* windows) { g_signalWindows = windows; }

CTradeSignal::CTradeSignal() {
  if (g_signalWindows) m_pNoticeDlg = g_signalWindows->MakeNotice();
  if (!m_pNoticeDlg) m_pNoticeDlg = std::make_unique<CTradeSignalNotice>();
  // Unticking "Show on Next" ends this system's notices until its dialog
  // turns "Popup Window Minder" on again.
  m_pNoticeDlg->SetShowOnNextHandler([this](bool on) { m_popupNotice = on ? 1 : 0; });
}

CTradeSignal::~CTradeSignal() = default;

int CTradeSignal::EditParams() {
  CTradeSignalWindows* windows = GetTradeSignalWindows();
  if (!windows || !windows->RunParamsDialog(*this)) return 0;
  Compute();
  SaveDefaultParams();
  return 1;
}

void CTradeSignal::CopyTo(CTradeSignal& other) const {
  other.m_signals = m_signals;
  other.m_pSeries = m_pSeries;
  other.m_pView = m_pView;
  other.m_popupNotice = m_popupNotice;
  other.m_soundAlarm = m_soundAlarm;
  other.m_colorBars = m_colorBars;
}

void CTradeSignal::SetNoticeTarget(void* owner, const CTradeSignal* /*tag*/) {
  // The tag is this system: the handler set at construction already turns
  // its own popup switch; the owner is kept for the window's parentage.
  m_noticeOwner = owner;
}

void CTradeSignal::ShowNotice(const std::string& text) {
  CTradeSignalNotice& dlg = *m_pNoticeDlg;
  if (!dlg.IsCreated()) {
    dlg.Create();
    dlg.SetShowOnNext(true);
  }
  if (!dlg.IsVisible()) {
    dlg.SetShowOnNext(true);
    dlg.Show();
  }
  dlg.SetMessage(text);
  dlg.CountShown();
}

void CTradeSignal::PlayAlert() {
  if (CTradeSignalWindows* windows = GetTradeSignalWindows()) windows->PlayAlert();
}

std::string CTradeSignal::NoticeText(int code) const {
  std::string text = m_pView ? m_pView->GetTitleText() : std::string();
  text += "\r\n";
  text += GetTitle();
  text += "\r\n";
  text += code == kSignalBuy ? kBuySignal : kSellSignal;
  return text;
}

void CTradeSignal::ParseParamText(const std::string& text, const std::vector<int32_t*>& params) {
  size_t k = 0;
  size_t start = 0;
  while (start <= text.size() && k < params.size()) {
    size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    const std::string_view token(text.data() + start, end - start);
    start = end + 1;
    if (token.empty()) continue;
    // Leading blanks and a sign as the C library's conversion takes them;
    // the digits that follow, up to the first other character.
    size_t i = 0;
    while (i < token.size() && std::isspace(static_cast<unsigned char>(token[i]))) ++i;
    bool negative = false;
    if (i < token.size() && (token[i] == '-' || token[i] == '+')) negative = token[i++] == '-';
    int64_t value = 0;
    while (i < token.size() && std::isdigit(static_cast<unsigned char>(token[i]))) {
      value = std::min<int64_t>(value * 10 + (token[i] - '0'), int64_t{1} << 40);
      ++i;
    }
    if (negative) value = -value;
    value = std::clamp<int64_t>(value, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
    *params[k++] = static_cast<int32_t>(value);
  }
}

std::string CTradeSignal::FormatParamText(const std::vector<int32_t>& params) {
  std::string text;
  for (size_t i = 0; i < params.size(); ++i) {
    if (i) text += ',';
    char buffer[16];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, params[i]);
    (void)ec;
    text.append(buffer, end);
  }
  return text;
}

int32_t CTradeSignal::Clamp(int32_t value, int32_t low, int32_t high) { return std::clamp(value, low, high); }

int32_t CTradeSignal::ClampColour(int32_t index) { return index >= 0 && index <= 27 ? index : 23; }
