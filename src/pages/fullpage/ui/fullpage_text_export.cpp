/*
 * Writes the page's cells to a text file once and then on a timer. OnExportCommand turns the
 * page's textExport flag over, Resume starts again from a stored flag, and Write does the work for
 * both the command and the timer. The answer from Write decides whether the timer goes on.
 */
#include "pages/fullpage/ui/fullpage_text_export.h"

#include <QtCore/QTimer>

#include <ctime>

#include "pages/fullpage/page_commands.h"
#include "pages/fullpage/page_file.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/text_export.h"
#include "pages/fullpage/ui/fullpage_link_dialogs.h"
#include "platform/files.h"
#include "platform/ui/prompt.h"
#include "settings/app_settings.h"
#include "shell/ui/view/corvanti_view.h"
#include "store/common/exchange_clock.h"

CFullPageTextExport::CFullPageTextExport(CCorvantiView& view, const std::unique_ptr<CFullPage>& page,
                                         const int& language)
    : m_view(view), m_page(page), m_language(language) {}

bool CFullPageTextExport::IsRunning() const { return m_page->textExport != 0; }

// Also empty when ProgramFile gives no path for the name, so callers test for one case only.
std::filesystem::path CFullPageTextExport::Path() const {
  const std::string name = TextExportFileName(m_view.GetPageFileName());
  if (name.empty()) return {};
  return ProgramFile(name).value_or(std::filesystem::path());
}

void CFullPageTextExport::OnExportCommand() {
  const std::filesystem::path path = Path();
  if (path.empty()) {
    m_view.SetStatusText("This page has no page file to name the text export after.");
    return;
  }
  if (IsRunning()) {
    // The flag falls before the last write, so the export is off whatever that write returns.
    m_page->textExport = 0;
    Write(path);
    if (m_timer) m_timer->stop();
    return;
  }
  m_failureSaid = false;
  m_page->textExport = Write(path) ? 1 : 0;
  if (!IsRunning()) return;
  // Made once and kept: connecting again on each start would make one tick write several times.
  if (!m_timer) {
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, [this] {
      const std::filesystem::path timed = Path();
      // The flag stays: the command still shows checked and stops it.
      if (!timed.empty() && !Write(timed)) m_timer->stop();
    });
  }
  const double seconds = TextExportInterval(AppSettings().m_dFullpageTime);
  // The interval is in seconds and QTimer takes milliseconds: 2.5 becomes 2500.
  m_timer->start(static_cast<int>(seconds * 1000));
}

void CFullPageTextExport::OnOutputTextSettings() {
  COutputTextDlg dialog(static_cast<int>(TextExportInterval(AppSettings().m_dFullpageTime)), &m_view);
  if (dialog.exec() != QDialog::Accepted) return;
  AppSettings().m_dFullpageTime = dialog.GetSeconds();
  if (!AppSettings().SaveFullpage())
    m_view.SetStatusText("The export interval could not be saved; it holds until the program ends.");
  // Calling start() on a running timer begins the new interval from now.
  if (IsRunning() && m_timer != nullptr) m_timer->start(dialog.GetSeconds() * 1000);
}

void CFullPageTextExport::Resume() {
  if (!IsRunning() || !ServiceGrants(AppSettings().m_strCapabilities, kServiceDataExport)) return;
  // OnExportCommand would take a set flag as a request to stop, so it is cleared first and the
  // command sets it again.
  m_page->textExport = 0;
  OnExportCommand();
}

bool CFullPageTextExport::Write(const std::filesystem::path& path) {
  CTextExportInput in;
  in.page = m_page.get();
  in.shown = &m_page->ShownGadgets(m_language);
  in.language = m_language;
  in.path = path.string();
  const std::time_t now = ExchangeNowTime();
  localtime_r(&now, &in.local);
  // The cast gives null for a gadget that is not an entry, which then counts as having no window.
  in.hasWindow = [](const CGadgetProperties& gadget) {
    const auto* entry = dynamic_cast<const CEntryGadget*>(&gadget);
    return entry != nullptr && entry->GetWindow() != nullptr && entry->GetWindow()->Exists();
  };
  const CTextExportResult result = BuildTextExport(in);
  switch (result.status) {
    // Returning false makes the timer stop, so this message does not come back on every tick.
    case ETextExport::kNoLayout:
      GetPromptService().ShowMessage(&m_view, QString::fromLatin1(kTextExportNoLayoutMessage), EPromptIcon::kWarning);
      return false;
    case ETextExport::kNothing:
    case ETextExport::kBadCell: return false;
    case ETextExport::kWritten: break;
  }
  std::string error;
  // Rewritten on every tick: replaced whole, not flushed to disk each time.
  if (!AtomicWriteFile(path, result.bytes, &error, 0644, false, /*durable=*/false)) {
    // Said once; the export goes on and says it again after a good write.
    if (!m_failureSaid) m_view.SetStatusText("The text export could not be written: " + error);
    m_failureSaid = true;
    return true;
  }
  m_failureSaid = false;
  return true;
}
