// What the export command asks of the window around the chart: the save
// dialog, the login's rights and the error box.
#pragma once

#include <optional>
#include <string>

class IChartExportHost {
 public:
  virtual ~IChartExportHost() = default;
  // A save dialog that asks before overwriting: filter text and preset file
  // name; nullopt when cancelled.
  virtual std::optional<std::string> ChooseExportFile(const std::string& filter, const std::string& name) = 0;
  // The access-flag text received at login.
  virtual std::string ExportAccessFlags() const = 0;
  // An error message box (OK).
  virtual void ShowExportError(const std::string& text) = 0;
};

// No window: no dialog runs, nothing grants export, errors go unseen.
class CNullChartExportHost : public IChartExportHost {
 public:
  std::optional<std::string> ChooseExportFile(const std::string&, const std::string&) override { return std::nullopt; }
  std::string ExportAccessFlags() const override { return {}; }
  void ShowExportError(const std::string&) override {}
};
