// The chart's template commands: Save Template (16606) writes the chart's
// make-up to a file the host asks for, Apply Template (16607) reads one
// back; an empty path applies "default.tpl" of the program folder.
#pragma once

#include <memory>
#include <string>

#include "chart/chart_template_host.h"

// What the template commands ask of the chart they save and apply.
class IChartTemplateChart {
 public:
  virtual ~IChartTemplateChart() = default;
  // A chart without a price pane has nothing to save.
  virtual bool HasPriceChart() const = 0;
  // The chart's make-up as a template file.
  virtual std::string BuildTemplate() = 0;
  // Throws the archive's exception for a short or damaged template, and
  // then changes nothing.
  virtual void ApplyTemplateBytes(const std::string& bytes, bool chosen) = 0;
  // The command was not carried out, and why.
  virtual void RefuseCommand(int id, const std::string& why) = 0;
};

class CChartTemplateCommands {
 public:
  explicit CChartTemplateCommands(std::unique_ptr<IChartTemplateChart> chart) : m_chart(std::move(chart)) {}

  // Not owned; null: nobody to ask, so both commands say they are not
  // available.
  void SetHost(IChartTemplateHost* host) { m_host = host; }
  IChartTemplateHost& Host() const;

  void OnSaveTemplate();
  void OnApplyTemplate();
  // The default template keeps the chart type, scheme and period. A
  // damaged default template is renamed aside, a chosen one deleted only
  // when the user says so.
  void ApplyTemplate(const std::string& path);

 private:
  std::unique_ptr<IChartTemplateChart> m_chart;
  IChartTemplateHost* m_host = nullptr;
};
