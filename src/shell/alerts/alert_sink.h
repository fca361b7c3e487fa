// Where the chart studies send their alerts: the alert centre implements it
// once its window exists. The studies reach it through the global slot, so
// they need nothing of the window layer.
#pragma once

#include <cstdint>
#include <string>

class CAlertSink {
 public:
  virtual ~CAlertSink() = default;
  // `viewId` is the raising view's alert id (NextAlertViewId); false when the
  // notice was not taken.
  virtual bool AddAlert(const std::string& symbol, const std::string& description, const std::string& content,
                        uint64_t viewId) = 0;
};

// Null until the alert centre registers itself. Borrowed.
CAlertSink* GetAlertSink();
void SetAlertSink(CAlertSink* sink);
