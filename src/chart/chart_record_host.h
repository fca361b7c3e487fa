// What the chart's record commands ask of the window and the program: the
// record page, a question, a message, the login and its rights, the bar
// highlight, the drawn objects' anchors and the "Filter Record" setting.
// The null implementation answers Cancel / No and does nothing.
#pragma once

#include <string>

struct CChartRecordPageRequest;

class IChartRecordHost {
 public:
  virtual ~IChartRecordHost() = default;
  // The record page dialog in its sheet; true when closed with OK.
  virtual bool RunRecordPage(CChartRecordPageRequest& page) = 0;
  virtual bool AskYesNo(const std::string& text) = 0;
  virtual void ShowMessage(const std::string& text) = 0;
  virtual bool IsLoggedIn() const = 0;
  // The login's access-flag text ("" when not logged in).
  virtual std::string AccessFlags() const = 0;
  virtual void ClearBarHighlight() = 0;
  // Marks the highlight as needed again after a bar went.
  virtual void RenewBarHighlight() = 0;
  virtual void ReanchorObjects() = 0;
  // The general "Filter Record" setting and the view's own.
  virtual void SetFilterRecord(bool hide) = 0;
};

class CNullChartRecordHost : public IChartRecordHost {
 public:
  bool RunRecordPage(CChartRecordPageRequest&) override { return false; }
  bool AskYesNo(const std::string&) override { return false; }
  void ShowMessage(const std::string&) override {}
  bool IsLoggedIn() const override { return false; }
  std::string AccessFlags() const override { return {}; }
  void ClearBarHighlight() override {}
  void RenewBarHighlight() override {}
  void ReanchorObjects() override {}
  void SetFilterRecord(bool) override {}
};
