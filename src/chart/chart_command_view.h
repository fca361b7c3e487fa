// What the chart's commands ask of the chart view beyond its panes, studies
// and drawing-tool coordinates: the program's host, the view's switches,
// the loading steps a period change or a retransmission takes, and the
// parts (comments, templates, the intraday sheet, the export) some commands
// hand over to. The view answers it.
#pragma once

#include <cstdint>

class CBarPeriod;
class IChartHost;

class IChartCommandView {
 public:
  // The part that reads it owns it.
  virtual ~IChartCommandView() = default;

  // Status texts, messages, the loading queue and the placement sheet.
  virtual IChartHost& Host() const = 0;
  // A viewer refuses auto update, the property sheet and retransmission.
  virtual bool IsViewerOnly() const = 0;
  virtual bool HasTimeAxis() const = 0;
  virtual bool IsLoggedIn() const = 0;

  // ---- switches ----
  virtual bool IsAutoUpdate() const = 0;
  virtual void SetAutoUpdateFlag(bool on) = 0;
  virtual bool IsNewBarAlarmOn() const = 0;
  virtual void SetNewBarAlarm(bool on) = 0;
  // 1 white (the default), 0 the second background colour.
  virtual int32_t GetBackgroundMode() const = 0;
  virtual void SetBackgroundMode(int32_t mode) = 0;
  virtual bool IsDataListShown() const = 0;

  // ---- loading ----
  virtual void SetBarPeriod(const CBarPeriod& period) = 0;
  // The bid and ask items of the series-0 symbol.
  virtual void UnsubscribeQuotes() = 0;
  virtual void AbandonLoad() = 0;
  virtual void ClearTimeAxis() = 0;
  virtual void FreePositionMap() = 0;
  virtual void ReleaseSeries(int n) = 0;
  virtual void SetDirectRequest(int n, bool on) = 0;
  // The intraday wait for the first trade ends.
  virtual void ClearFirstTradeWait() = 0;
  // The range end goes back to the one entered.
  virtual void RestoreEnteredEnd() = 0;
  // Live bars (when the series is there and not stale) and item recorders
  // of slot n stop; nothing for a slot without a symbol.
  virtual void StopSlotUpdates(int n) = 0;

  // ---- other parts ----
  virtual void EndCommentEdit() = 0;
  virtual void EditComment() = 0;
  virtual void EditMark() = 0;
  virtual void OnSaveTemplate() = 0;
  virtual void OnApplyTemplate() = 0;
  virtual void OnIntradayData() = 0;
  virtual bool OnUpdateExportData() const = 0;
  virtual void OnExportData() = 0;
};
