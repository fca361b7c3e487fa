// The chart's record host for tests: an answer the test fills replaces the
// null one (Cancel / No, nothing done).
#pragma once

#include <functional>
#include <string>

#include "chart/chart_record.h"
#include "chart/chart_record_host.h"

namespace testsupport {

// Answers the record calls from functions the test fills, with the defaults written out in each
// override instead of calling the base: false, an empty string or no action. It does not install
// itself, so the test hands it over and keeps it alive while it is in use.
class ChartRecordHostFake final : public CNullChartRecordHost {
 public:
  // The request is a plain reference, so the function can write into it before returning.
  std::function<bool(CChartRecordPageRequest& page)> runRecordPage;
  std::function<bool(const std::string& text)> askYesNo;
  std::function<void(const std::string& text)> showMessage;
  std::function<bool()> isLoggedIn;
  std::function<std::string()> accessFlags;
  std::function<void()> clearBarHighlight;
  std::function<void()> renewBarHighlight;
  std::function<void()> reanchorObjects;
  std::function<void(bool hide)> setFilterRecord;

  // The function is tested before the call because an empty std::function throws when called.
  bool RunRecordPage(CChartRecordPageRequest& page) override { return runRecordPage && runRecordPage(page); }
  bool AskYesNo(const std::string& text) override { return askYesNo && askYesNo(text); }
  void ShowMessage(const std::string& text) override {
    if (showMessage) showMessage(text);
  }
  bool IsLoggedIn() const override { return isLoggedIn && isLoggedIn(); }
  std::string AccessFlags() const override { return accessFlags ? accessFlags() : std::string(); }
  void ClearBarHighlight() override {
    if (clearBarHighlight) clearBarHighlight();
  }
  void RenewBarHighlight() override {
    if (renewBarHighlight) renewBarHighlight();
  }
  void ReanchorObjects() override {
    if (reanchorObjects) reanchorObjects();
  }
  void SetFilterRecord(bool hide) override {
    if (setFilterRecord) setFilterRecord(hide);
  }
};

}  // namespace testsupport
