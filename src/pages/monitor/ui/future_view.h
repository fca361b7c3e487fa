// CCorvantiViewFuture: the futures page, a monitor page for one futures
// product. A strip of 60 pixels above the grid holds the code box (Enter
// starts the chain), the product's name, the cash instrument's summary grid
// and the totals of volume and open interest; the grid's rows are the
// product's contracts month after month. The rules live in CFuturePage.
#pragma once

#include <memory>
#include <string>

#include "pages/monitor/future_page.h"
#include "pages/monitor/ui/monitor_view.h"

class CGridWidget;
class QLineEdit;

class CCorvantiViewFuture : public CCorvantiViewMonitor {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "CCorvantiViewFuture";
  static constexpr int kSymbolEditId = 599;
  static constexpr int kSummaryGridId = 13901;

  explicit CCorvantiViewFuture(QWidget* parent = nullptr, IHost* host = nullptr);
  ~CCorvantiViewFuture() override;

  const char* GetRunTimeClassName() const override { return kClassName; }

  CFuturePage& Future() { return *m_future; }
  QLineEdit& SymbolEdit() { return *m_symbolEdit; }
  CGridWidget& SummaryGrid() { return *m_pSummaryGrid; }
  // Enter in the code box.
  void OnCodeEntered();

  void Serialize(CArchive& ar) override;
  void ApplyLanguage() override;
  void OnOnline() override;
  void OnOffline() override;
  void OnAfterOnline() override;
  // A front contract waiting for the server's date is asked for now.
  void OnServerTime() override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                    const std::string& value) override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  CMonitorCommandState CommandState() const override;
  // Intraday Data opens no detail sheet here: the code box takes the keys.
  bool OnViewCommand(int commandId) override;
  void OnDraw(QPainter& painter) override;

 protected:
  void LoadColumnTemplate() override;
  void InitGrid(const QSize& size) override;
  QSize ViewModeArea() const override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void SetUpSummaryGrid();
  void ShowSummaryCaptions();
  void ShowSummaryValues();
  std::string ProductName() const;

  std::unique_ptr<CFuturePage> m_future;
  CGridWidget* m_pSummaryGrid = nullptr;
  QLineEdit* m_symbolEdit = nullptr;
};
