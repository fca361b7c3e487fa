// What the chart's template commands ask of the window side: the file to
// save to or to apply, a question, a message and whether the program is
// logged in. The null implementation offers no file, so both commands say
// they are not available.
#pragma once

#include <optional>
#include <string>

class IChartTemplateHost {
 public:
  virtual ~IChartTemplateHost() = default;
  // A file to save to or to apply (the program folder, "default.tpl",
  // "Chart Template(*.tpl)"); "" when the user cancelled, empty when there
  // is nobody to ask.
  virtual std::optional<std::string> AskSavePath() = 0;
  virtual std::optional<std::string> AskApplyPath() = 0;
  // A question with Yes and No.
  virtual bool AskYesNo(const std::string& text) = 0;
  // A message with one OK button.
  virtual void Tell(const std::string& text) = 0;
  // Whether the program is logged in to the quote network.
  virtual bool IsOnline() const = 0;
};

class CNullChartTemplateHost : public IChartTemplateHost {
 public:
  std::optional<std::string> AskSavePath() override { return std::nullopt; }
  std::optional<std::string> AskApplyPath() override { return std::nullopt; }
  bool AskYesNo(const std::string&) override { return false; }
  void Tell(const std::string&) override {}
  bool IsOnline() const override { return false; }
};
