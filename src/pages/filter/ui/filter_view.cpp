/*
 * Keeps one day of large trades in step with its day file and, while that day is today, with the
 * live feed. The constructor and SetDate load the file; once online, the feed item is requested,
 * its record leads to the segment subscriptions, and each update passes through the book and, if
 * it yields a shown trade, on to the dialog. m_activated marks that the page has started online
 * work and m_requested that the feed was asked for. m_provisionalDate marks a day taken from the
 * computer's clock, which AdoptServerDate may replace. A day must be saved before the book is
 * cleared for another.
 */
#include "pages/filter/ui/filter_view.h"

#include <QtGui/QResizeEvent>

#include "history/core/timekey.h"
#include "pages/filter/ui/condition_dlg.h"
#include "platform/archive.h"
#include "platform/files.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/frame/page_captions.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/view_host.h"
#include "store/common/exchange_clock.h"
#include "store/common/run_state.h"
#include "store/symbols/symbol_record.h"

namespace {

constexpr size_t kMaxSymbolListBytes = 16u << 20;

std::filesystem::path DayPath(const QDate& date) {
  return GetProgramFolder() / DayFileName(date.year(), date.month(), date.day());
}

// A file that cannot be read counts as an empty one, so the page still opens, only with no codes
// from it.
std::string ReadProgramFile(const char* name) {
  const std::optional<std::string> bytes = ReadFileBounded(GetProgramFolder() / name, kMaxSymbolListBytes);
  return bytes ? *bytes : std::string();
}

// Without frame services there is no status bar to write to, and the text is dropped.
void SayInStatusBar(const QString& text) {
  if (CViewFrameServices* services = GetViewFrameServices()) services->SetStatusText(text);
}

}  // namespace

CCorvantiViewFilter::CCorvantiViewFilter(QWidget* parent) : CCorvantiView(parent) {
  RegisterPageStrings();
  bool known = false;
  m_date = Today(&known);
  m_provisionalDate = !known;
  m_dlg = new CFilterConditionDlg(this);
  m_dlg->setGeometry(rect());
  // The code lists come before the day, because loading already decides for each trade whether it
  // is shown. UpdateControls follows the load so that the list gets the final count.
  ReadSymbolLists();
  LoadDay(m_date);
  m_dlg->UpdateControls();
  ApplyLanguage();
}

CCorvantiViewFilter::~CCorvantiViewFilter() {
  if (m_activated) UnsubscribeFeed();
  UnsubscribeAll();
  // Saved only if the page's day is still today on the exchange clock; an earlier day picked by
  // the user was read from its own file.
  if (m_date == Today()) SaveDay(m_date);
  CloseData();
}

// Worked out anew on each call, so the answer can change while a page is open, at midnight or when
// the server's time arrives. A null known is allowed.
QDate CCorvantiViewFilter::Today(bool* known) {
  // The record runs from the computer's clock while offline; only a server
  // time message (which stamps its receipt) makes the day the server's.
  if (known) *known = GetServerClock().localReceipt != 0;
  const CTimeKey now = ExchangeNow();
  return QDate(now.GetYear(), now.GetMonth(), now.GetDay());
}

bool CCorvantiViewFilter::IsConnected() const { return ViewHost().IsConnected(); }

void CCorvantiViewFilter::ReadSymbolLists() {
  m_book.ReadSymbolLists(ReadProgramFile("lssymbols.menu"), ReadProgramFile("lssymbols.hkse"));
}

void CCorvantiViewFilter::ApplyLanguage() {
  m_dlg->UpdateLanguage();
  SetTabTitle(LoadResString(kTitleString));
}

// ---------------------------------------------------------------- days

void CCorvantiViewFilter::Refilter() { m_book.Refilter(); }

void CCorvantiViewFilter::SetDate(const QDate& date) {
  // Cleared before the early return: once a date has been set, even the same one, AdoptServerDate
  // leaves it alone.
  m_provisionalDate = false;
  if (!date.isValid() || date == m_date) return;
  const QDate today = Today();
  // m_date is still the day being left, so its trades go to its own file. This has to come before
  // Clear, which deletes them.
  if (m_date == today && IsConnected()) {
    UnsubscribeFeed();
    SaveDay(m_date);
  }
  m_date = date;
  m_book.Clear();
  // The list reads the book while drawing, so its count drops to zero together with the trades.
  m_dlg->UpdateItemCount();
  LoadDay(m_date);
  m_dlg->UpdateControls();
  m_requested = false;
  // If one of these conditions fails, m_requested stays false, which leaves a later OnOnline free
  // to make the request.
  if (m_date == today && IsConnected() && m_activated && CanRequest()) {
    RequestSymbol(kFeedItem, 0, 0);
    m_requested = true;
  }
}

// Adds to whatever the book holds, so the book must be empty first or the trades would be in it
// twice.
void CCorvantiViewFilter::LoadDay(const QDate& date) {
  const std::filesystem::path path = DayPath(date);
  ReadStatus status = ReadStatus::kOk;
  const std::optional<std::string> bytes = ReadFileBounded(path, CLargeTradeBook::kMaxDayFileBytes, &status);
  if (!bytes) {
    // A missing file is normal for a day with nothing saved and passes silently; other read
    // failures are reported.
    if (status != ReadStatus::kNotFound)
      SayInStatusBar(QStringLiteral("The large-trade file %1 cannot be read.")
                         .arg(QString::fromStdString(path.filename().string())));
    return;
  }
  const CDayLoadResult result = m_book.LoadDayBytes(*bytes);
  if (!result.damaged) return;
  // Kept aside, so the day's next save does not write over what could not be read.
  const auto aside = MoveAside(path);
  // The trades before the fault stay in the book, so a later save of this day includes them.
  SayInStatusBar(QStringLiteral("The large-trade file %1 is damaged: %2 trades were read; the file was moved to %3.")
                     .arg(QString::fromStdString(path.filename().string()))
                     .arg(result.trades)
                     .arg(aside ? QString::fromStdString(aside->filename().string()) : QStringLiteral("(not moved)")));
}

// The date only picks the file name; the contents are the day trades now in the book. The two must
// belong to the same day.
bool CCorvantiViewFilter::SaveDay(const QDate& date) {
  std::string error;
  if (AtomicWriteFile(DayPath(date), m_book.DayFileBytes(), &error)) return true;
  GetPromptService().ShowMessage(
      this,
      QStringLiteral("The large trades of %1 could not be saved: %2")
          .arg(QString::fromStdString(DayPath(date).filename().string()), QString::fromStdString(error)),
      EPromptIcon::kWarning);
  return false;
}

// ---------------------------------------------------------------- the feed

void CCorvantiViewFilter::showEvent(QShowEvent* event) {
  CCorvantiView::showEvent(event);
  // Starts a page that is shown when the connection is already up; m_activated keeps later shows
  // from starting it again.
  if (IsConnected() && !m_activated) OnAfterOnline();
}

void CCorvantiViewFilter::OnAfterOnline() {
  if (m_activated) return;
  m_activated = true;
  OnOnline();
}

void CCorvantiViewFilter::OnOnline() {
  // Going online does nothing until OnAfterOnline has set m_activated, which then calls this
  // again.
  if (!m_activated) return;
  if (!HasDataClientId()) TakeDataClientId();
  // Must come before the test below: it may switch the page to the server's day, and SetDate may
  // then have made the request already, which m_requested shows.
  AdoptServerDate();
  if (m_requested || m_date != Today()) return;
  RequestSymbol(kFeedItem, 0, 0);
  m_requested = true;
}

void CCorvantiViewFilter::OnServerTime() { AdoptServerDate(); }

// A page made before the server told its time shows the computer's date:
// once the server's day is known, that is the day shown and collected.
void CCorvantiViewFilter::AdoptServerDate() {
  bool known = false;
  const QDate today = Today(&known);
  if (!m_provisionalDate || !known) return;
  m_provisionalDate = false;
  if (today == m_date) return;
  // SetDate unsubscribes only when the day being left is today. Here m_date is the computer's day
  // and differs from today, so the feed has to be dropped first.
  if (m_requested) UnsubscribeFeed();
  m_requested = false;
  SetDate(today);
}

void CCorvantiViewFilter::OnOffline() {
  // Both flags are reset so that the next connection starts the page and requests the feed again.
  m_activated = false;
  m_requested = false;
  if (m_date == Today()) UnsubscribeFeed();
}

void CCorvantiViewFilter::UnsubscribeFeed() {
  CSymbolRecord* record = FindSymbol(kFeedItem);
  // Without a record or a positive item id there are no segment ids to work out.
  if (record == nullptr || record->GetItemId() <= 0) return;
  for (int row = CLargeTradeBook::kFirstRow; row <= CLargeTradeBook::kLastRow; ++row)
    for (int column = 0; column < CLargeTradeBook::kColumns; ++column) {
      // Row 2 of column 0 is tag 2, row 2 of column 1 is tag 25 and row 22 of column 4 is tag 114:
      // 105 tags in all. OnItemRecord subscribes by the same sum, so the two loops must change
      // together.
      const int tag = row + CLargeTradeBook::kColumnStride * column;
      UnsubscribeItemId(record->GetItemId() + tag, static_cast<uint16_t>(tag), 0);
    }
}

void CCorvantiViewFilter::OnItemRecord(uint16_t tag1, uint16_t, CSymbolRecord* record) {
  if (record == nullptr || !record->IsComplete()) return;
  // tag1 is the number given to RequestSymbol: 0 for the feed item, whose segments are now
  // subscribed, and 1 for a symbol whose page is to be opened.
  if (tag1 == 0) {
    for (int row = CLargeTradeBook::kFirstRow; row <= CLargeTradeBook::kLastRow; ++row)
      for (int column = 0; column < CLargeTradeBook::kColumns; ++column) {
        const int tag = row + CLargeTradeBook::kColumnStride * column;
        SubscribeItemId(record->GetItemId() + tag, static_cast<uint16_t>(tag), 0);
      }
    return;
  }
  if (tag1 == 1) {
    const auto& aliases = record->GetAliases();
    // The first alias names the page to open; with no alias, or an empty first one, the default
    // page is used.
    const std::string page = aliases.empty() || aliases.front().empty() ? kDefaultPage : aliases.front();
    if (CCorvantiFrame* frame = CCorvantiFrame::Holding(this)) frame->OpenOptionPage(page, record->GetCode());
  }
}

void CCorvantiViewFilter::OnItemUpdate(uint16_t tag1, uint16_t, const std::string&, uint16_t, int kind,
                                       const std::string& value) {
  // Keeps the tag within the book's segments; 0 and 1 are the request tags used above.
  if (tag1 < 2 || tag1 >= CLargeTradeBook::kSegments) return;
  const std::optional<CFilterTrade> trade = m_book.OnSegment(tag1, value);
  // Kind 2 counts as live and joins the day trades that get saved; other kinds are only shown. The
  // list is told only when the trade passed the conditions.
  if (trade && m_book.AddTrade(*trade, kind == 2)) m_dlg->UpdateItemCount();
}

void CCorvantiViewFilter::RequestSymbolPage(const std::string& code) {
  if (!IsConnected()) return;
  if (!HasDataClientId()) TakeDataClientId();
  // Only asks for the record; the page opens when OnItemRecord receives it with tag 1.
  RequestSymbol(code, 1, 0);
}

// ---------------------------------------------------------------- page file

void CCorvantiViewFilter::Serialize(CArchive& ar) {
  // The base view's part comes first both when storing and when loading, so the order must stay
  // the same.
  CCorvantiView::Serialize(ar);
  CLargeTradeConditions& cond = m_book.Conditions();
  CFilterPageRecord record;
  if (ar.IsStoring()) {
    record.volumeOn = cond.volumeOn;
    record.turnoverOn = cond.turnoverOn;
    // The cast keeps the bits: 3,000,000,000 is stored as -1,294,967,296 and the cast on loading
    // turns it back.
    record.minVolume = static_cast<int32_t>(cond.minVolume);
    record.minTurnover = static_cast<int32_t>(cond.minTurnover);
    record.date = static_cast<int32_t>(m_date.startOfDay().toSecsSinceEpoch());
    record.hideWarrants = cond.hideWarrants;
    record.hideStocks = cond.hideStocks;
    WriteFilterPageRecord(ar, record);
    return;
  }
  // Reads into a local record, so if truncated data throws, the conditions are still unchanged.
  ReadFilterPageRecord(ar, record);
  cond.volumeOn = record.volumeOn;
  cond.turnoverOn = record.turnoverOn;
  cond.minVolume = static_cast<uint32_t>(record.minVolume);
  cond.minTurnover = static_cast<uint32_t>(record.minTurnover);
  // A record without the hide flags leaves the current ones as they are.
  if (record.hasHideFlags) {
    cond.hideWarrants = record.hideWarrants;
    cond.hideStocks = record.hideStocks;
  }
  // A loaded page always shows today.
  bool known = false;
  SetDate(Today(&known));
  // Set after SetDate, which clears the mark.
  m_provisionalDate = !known;
  // SetDate returns early when the page already shows today, so the loaded conditions have to be
  // applied to the trades here.
  m_book.Refilter();
  m_dlg->UpdateControls();
}

void CCorvantiViewFilter::resizeEvent(QResizeEvent* event) {
  CCorvantiView::resizeEvent(event);
  // An empty size is passed over, so the dialog keeps its last geometry.
  if (!event->size().isEmpty()) m_dlg->setGeometry(rect());
}
