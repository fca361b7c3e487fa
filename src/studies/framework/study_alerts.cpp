/*
 * Watches study lines for crossings and reports them. The check walks the study's alert items,
 * takes two completed values of the watched line and two of its target (a fixed value, another
 * line or the closing price), and tests whether the order of the two flipped. An item that fires
 * goes to the alert list, then to the notice window, then to the sound, and the last two have
 * their own switches in the study. Nothing here remembers that an item has fired; the strict
 * comparison on the earlier value keeps a lasting state from firing again.
 */
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "history/series/price_series.h"
#include "platform/strings.h"
#include "shell/alerts/alert_list.h"
#include "shell/alerts/alert_sink.h"
#include "studies/framework/study.h"

void CStudy::SetMinderList(CStudyMinderList&& list) {
  m_minderItems = std::move(list);
  // A moved-from list has no guaranteed content, so it is emptied explicitly for the caller.
  list.clear();
}

// Without a notice window object the target is dropped, not kept for later.
void CStudy::SetNoticeTarget(void* owner, uintptr_t tag) {
  if (m_pNoticeDlg) m_pNoticeDlg->SetOwner(owner, tag);
}

// "Show on Next" is ticked again at each opening, but a window already on screen keeps the user's
// choice and only gets the new text.
void CStudy::ShowMinderNotice(const std::string& text) {
  if (!m_popupNotice || m_minderItems.empty() || !m_pNoticeDlg) return;
  if (!m_pNoticeDlg->IsCreated()) {
    m_pNoticeDlg->Create();
    m_pNoticeDlg->SetShowOnNext(true);
    m_pNoticeDlg->Show();
  } else if (!m_pNoticeDlg->IsVisible()) {
    m_pNoticeDlg->SetShowOnNext(true);
    m_pNoticeDlg->Show();
  }
  m_pNoticeDlg->SetMessage(text);
}

void CStudy::PlayMinderSound() {
  if (!m_soundAlarm) return;
  if (CStudyWindows* windows = GetStudyWindows()) windows->PlayMinderSound();
}

namespace {

constexpr int kIdsCurrentPrice = 10489;
constexpr int kIdsCrossedDown = 7314;
constexpr int kIdsCrossedUp = 7315;

void RegisterAlertStrings() {
  static const bool done = [] {
    static const CResString kTexts[] = {
        {kIdsCurrentPrice, "Current Price", nullptr, nullptr},
        {kIdsCrossedDown, "%s crossed %s downwards", nullptr, nullptr},
        {kIdsCrossedUp, "%s crossed %s upwards", nullptr, nullptr},
    };
    // Texts the resources already carry (in all three languages) stay.
    RegisterMissingStrings(kTexts);
    return true;
  }();
  (void)done;
}

// The message pattern takes the two names in order; anything else in it
// is kept as it stands (a translated text is never handed to printf).
std::string FillNames(const std::string& pattern, const std::string& first, const std::string& second) {
  std::string out;
  int filled = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    // Inserted names are not scanned again, so a "%s" inside a name stays as text. "%s crossed %s
    // upwards" with "A" and "70" gives "A crossed 70 upwards".
    if (pattern[i] == '%' && i + 1 < pattern.size() && pattern[i + 1] == 's' && filled < 2) {
      out += filled++ == 0 ? first : second;
      ++i;
    } else {
      out += pattern[i];
    }
  }
  return out;
}

std::string TrimBlanksRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
  return text;
}

// The newest completed value (count - 2) and the one before it; false
// when the line has fewer than three points (the newest is the bar in
// progress).
bool CompletedPair(const CStudyValueArray& values, double& cur, double& prev) {
  const size_t n = values.size();
  // With three points, cur is the second and prev the first. On false both outputs stay untouched.
  if (n < 3) return false;
  cur = values[n - 2].value;
  prev = values[n - 3].value;
  return true;
}

}  // namespace

void CStudy::CheckMinder() {
  if (m_minderItems.empty()) return;
  RegisterAlertStrings();
  BuildLineNames();
  IChartStudyView* view = GetView();
  const std::string title = view ? view->GetTitleText() : std::string();
  // The index just past the line names stands for the closing price as target, so the names must
  // be built before this.
  const int priceLine = static_cast<int>(m_lineNames.size());
  const int lineCount = std::min<int>(m_lineCount, kStudyMaxLines);

  for (const std::unique_ptr<CStudyMinderItem>& owned : m_minderItems) {
    if (!owned) continue;
    const CStudyMinderItem& item = *owned;
    if (!item.IsValid()) continue;
    // Items come from shared chart files: a line the study does not have
    // is no line to watch.
    if (item.m_line < 0 || item.m_line >= lineCount) continue;
    // A line still too short to have two completed values waits for later
    // bars; the other items are checked as usual.
    double cur = 0.0;
    double prev = 0.0;
    if (!CompletedPair(GetValues(item.m_line), cur, prev)) continue;
    if (item.HasBand()) {
      // The band's ends may come in either order; the item counts only while the completed value
      // lies inside, ends included.
      const double lo = std::fmin(item.m_bandFrom, item.m_bandTo);
      const double hi = std::fmax(item.m_bandFrom, item.m_bandTo);
      if (!(lo <= cur && cur <= hi)) continue;
    }

    double tcur = item.m_value;
    double tprev = item.m_value;
    std::string otherName;
    if (item.m_mode == 0) {
      if (item.m_otherLine == priceLine) {
        otherName = LoadResString(kIdsCurrentPrice);
        if (!m_pSeries || m_pSeries->GetBarCount() < 2) continue;
        // AddBar runs before the series appends the live bar, so the series' last bar is the
        // completed one that matches cur.
        const CPriceBar* last = m_pSeries->GetLastBar();
        const CPriceBar* before = m_pSeries->GetPrevBar();
        if (!last || !before) continue;
        tcur = last->GetClose();
        tprev = before->GetClose();
      } else {
        if (item.m_otherLine < 0 || item.m_otherLine >= lineCount) continue;
        otherName = GetLineName(item.m_otherLine);
        if (!CompletedPair(GetValues(item.m_otherLine), tcur, tprev)) continue;
      }
    }

    bool fired = false;
    switch (item.m_condition) {
      // Reaching the target counts as crossing: with target 70, 69 then 70 fires, while 70 then 71
      // does not. The line cases compare each value with the target at its own bar, so 48 then 52
      // against 50 then 51 fires upwards.
      case CStudyMinderItem::kValueUp: fired = cur >= tcur && prev < tcur; break;
      case CStudyMinderItem::kLineUp: fired = cur >= tcur && prev < tprev; break;
      case CStudyMinderItem::kValueDown: fired = cur <= tcur && prev > tcur; break;
      case CStudyMinderItem::kLineDown: fired = cur <= tcur && prev > tprev; break;
      default: break;
    }
    if (!fired) continue;

    const bool up = item.m_condition == CStudyMinderItem::kValueUp || item.m_condition == CStudyMinderItem::kLineUp;
    const bool byValue =
        item.m_condition == CStudyMinderItem::kValueUp || item.m_condition == CStudyMinderItem::kValueDown;
    const std::string message = FillNames(LoadResString(up ? kIdsCrossedUp : kIdsCrossedDown), GetLineName(item.m_line),
                                          byValue ? FormatValue(item.m_value) : otherName);
    if (CAlertSink* sink = GetAlertSink()) {
      std::string symbol;
      std::string date;
      uint64_t viewId = 0;
      if (view) {
        symbol = TrimBlanksRight(view->GetSymbolCaption());
        date = view->GetLastBarDateText();
        // Zero means no id yet; the first alert assigns one and later alerts of the same view
        // reuse it.
        if (view->GetAlertViewId() == 0) view->SetAlertViewId(NextAlertViewId());
        viewId = view->GetAlertViewId();
      }
      sink->AddAlert(symbol, date, TrimBlanksRight(message), viewId);
    }
    ShowMinderNotice(title + "\r\n" + message);
    PlayMinderSound();
  }
}
