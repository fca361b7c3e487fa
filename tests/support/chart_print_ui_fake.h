// The print dialogs of one chart window as a test answers them; an answer
// left empty goes to what the window had before.
#pragma once

#include <QtCore/QPointer>
#include <functional>
#include <optional>

#include "chart/ui/chart_print_ui.h"
#include "chart/ui/chart_view_wnd.h"

namespace testsupport {

class ChartPrintUiFake final : public IChartPrintUi {
 public:
  std::function<std::optional<int>(QWidget* parent)> printChartDialog;
  std::function<bool(QWidget* parent, QPrinter& printer)> choosePrinter;
  // `paint` puts the window's pages on the printer.
  std::function<void(QWidget* parent, QPrinter& printer, const std::function<void(QPrinter&)>& paint)> preview;

  explicit ChartPrintUiFake(CChartViewWnd& wnd) : m_wnd(&wnd), m_before(&wnd.PrintUi()) { wnd.SetPrintUi(this); }
  ~ChartPrintUiFake() override {
    if (m_wnd) m_wnd->SetPrintUi(m_before);
  }
  ChartPrintUiFake(const ChartPrintUiFake&) = delete;
  ChartPrintUiFake& operator=(const ChartPrintUiFake&) = delete;

  std::optional<int> AskPrintChart(CChartViewWnd& wnd) override {
    return printChartDialog ? printChartDialog(&wnd) : m_before->AskPrintChart(wnd);
  }
  bool ChoosePrinter(CChartViewWnd& wnd, QPrinter& printer) override {
    return choosePrinter ? choosePrinter(&wnd, printer) : m_before->ChoosePrinter(wnd, printer);
  }
  void Preview(CChartViewWnd& wnd, QPrinter& printer) override {
    if (!preview) return m_before->Preview(wnd, printer);
    preview(&wnd, printer, [&wnd](QPrinter& target) { PrintChartWindow(wnd, target); });
  }

 private:
  QPointer<CChartViewWnd> m_wnd;
  IChartPrintUi* m_before;
};

}  // namespace testsupport
