// The save dialog and error box of the chart's data export.
#pragma once

#include <optional>
#include <string>

#include "chart/chart_export_host.h"

class QWidget;

// The export's dialogs over the chart window; the rights are the login's,
// for as long as the connection lasts.
class CChartExportDialogs final : public IChartExportHost {
 public:
  explicit CChartExportDialogs(QWidget* parent) : m_parent(parent) {}
  std::optional<std::string> ChooseExportFile(const std::string& filter, const std::string& name) override;
  std::string ExportAccessFlags() const override;
  void ShowExportError(const std::string& text) override;

 private:
  QWidget* m_parent;
};
