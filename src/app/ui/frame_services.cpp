#include "app/ui/frame_services.h"

#include <QtPrintSupport/QPrinter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialog>

#include "app/ui/page_commands.h"
#include "chart/ui/chart_data_wnd_ui.h"
#include "pages/marquee/ui/marquee_bar.h"
#include "pages/marquee/ui/marquee_symbol_dlg.h"
#include "platform/strings.h"
#include "shell/export/export_link.h"
#include "shell/ui/app.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/print_job.h"
#include "shell/ui/view/view_host.h"

namespace {

// Notices of the program and the server show in red, like alerts.
constexpr int kNoticeLevel = 2;

}  // namespace

void CProgramFrameServices::SetMarquee(CMarqueeBar* line) { m_marquee = line; }

int CProgramFrameServices::RunDialog(QDialog& dialog) { return dialog.exec(); }

// No sound library plays the alert wave yet: the frame beeps instead.
bool CProgramFrameServices::PlayWave(const std::string&) { return false; }

void CProgramFrameServices::Beep(int, int) { QApplication::beep(); }

bool CProgramFrameServices::OpenUrl(const QUrl& url) { return m_viewHost.OpenUrl(url); }

// Print Screen: the screen's picture, landscape on one page of the printer
// the print dialog gives.
int CProgramFrameServices::PrintPicture(QWidget* parent, const QImage& picture) {
  QPrinter printer(QPrinter::HighResolution);
  if (!m_viewHost.ChoosePrinter(parent, printer, false)) return 0;
  if (!printer.isValid()) return -1;
  printer.setPageOrientation(QPageLayout::Landscape);
  CCorvantiView::PrintDib(printer, picture);
  return 1;
}

// The application closes them itself as the main window closes.
void CProgramFrameServices::CloseAllFloatWnds() {}

void CProgramFrameServices::PumpExportLink() {
  if (CExportLink* link = m_app.GetExportLink()) link->PumpExportLink();
}

// This platform has no spreadsheet links to keep or close.
bool CProgramFrameServices::IsSpreadsheetLinkOpen() { return false; }
void CProgramFrameServices::CloseSpreadsheetLinks() {}

void CProgramFrameServices::StepMarquee() {
  if (m_marquee) m_marquee->Marquee().OnTimer();
}

void CProgramFrameServices::AddMarqueeNews(int kind, int stringId) {
  if (m_marquee) m_marquee->Marquee().AddNewsItem(kind, LoadResString(stringId), kNoticeLevel);
}

void CProgramFrameServices::AddMarqueeText(int kind, const std::string& text) {
  if (m_marquee) m_marquee->Marquee().AddNewsItem(kind, text, kNoticeLevel);
}

void CProgramFrameServices::ClearMarquee() {
  if (m_marquee) m_marquee->Marquee().RemoveAllItems();
}

void CProgramFrameServices::MarqueeUnsubscribe() {
  if (m_marquee) m_marquee->Marquee().Unsubscribe();
}

void CProgramFrameServices::MarqueeSubscribe() {
  if (m_marquee) m_marquee->Marquee().Subscribe();
}

void CProgramFrameServices::MarqueeClearNews() {
  if (m_marquee) m_marquee->Marquee().ClearNewsItems();
}

bool CProgramFrameServices::HasMarqueeSymbolDlg() { return true; }

bool CProgramFrameServices::RunMarqueeSymbolDlg(QWidget* parent) {
  CMarqueeSymbolDlg dialog(parent);
  return RunDialog(dialog) == QDialog::Accepted;
}

// This terminal has no access ports: the frame says the settings are not
// available.
bool CProgramFrameServices::ShowGatewayDialog(QWidget*, CAccessPortManager&) { return false; }

bool CProgramFrameServices::OpenFullPage(CMainFrame& frame, const std::filesystem::path& file) {
  return OpenFullPageFile(frame, file);
}

int CProgramFrameServices::RequestChartData(CMainFrame& frame, CCorvantiView* chart) {
  return ::RequestChartData(frame, chart);
}

// The open-file popup takes no market's pages yet: the frame says full pages
// are not available.
bool CProgramFrameServices::OpenInfoPage(const std::string&, const std::string&, const std::string&, const QPoint&) {
  return false;
}

bool CProgramFrameServices::IsNewsReady() { return IsNewsListReady(); }
void CProgramFrameServices::DropNewsList() { DropNewsListPages(); }

QWidget* CProgramPopupHost::DataListWnd() { return GetChartDataListWindow(); }
QWidget* CProgramPopupHost::DataWnd() { return GetChartDataWindow(); }
