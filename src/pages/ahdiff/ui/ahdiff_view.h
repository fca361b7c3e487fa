// CCorvantiViewAHDiff: the A/H price difference page. One row per pair of
// an A share and an H share: both prices live, their changes, the
// difference at the configured rate and the reference figures of the
// configuration file.
#pragma once

#include <array>
#include <string>

#include "pages/ahdiff/ah_config.h"
#include "pages/portfolio/ui/grid_print.h"
#include "shell/ui/grid/grid_widget.h"
#include "shell/ui/view/corvanti_view.h"

class CCorvantiViewAHDiff;
class QPrinter;

class CAHDiffGrid : public CGridWidget {
  Q_OBJECT
 public:
  explicit CAHDiffGrid(CCorvantiViewAHDiff& view, QWidget* parent);
  void OnHeaderClick(int column);

 protected:
  void mousePressEvent(QMouseEvent* event) override;

 private:
  CCorvantiViewAHDiff& m_view;
};

class CCorvantiViewAHDiff : public CCorvantiView {
  Q_OBJECT
 public:
  static constexpr const char* kClassName = "CCorvantiViewAHDiff";
  static constexpr int kGridId = 33512;
  static constexpr int kCmdPrint = 57607;

  explicit CCorvantiViewAHDiff(QWidget* parent = nullptr);
  ~CCorvantiViewAHDiff() override;
  const char* GetRunTimeClassName() const override { return kClassName; }

  // Reads "AH.conf"; false when reading failed (what was read stays).
  bool LoadConfig();
  void ApplyLanguage() override;
  void OnOnline() override;
  void OnOffline() override;
  void OnAfterOnline() override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& code, uint16_t fieldId, int kind,
                    const std::string& value) override;
  bool OnViewCommand(int commandId) override;
  void SortByColumn(int column);
  bool PrintPages(QPrinter& printer);

  // Tests.
  CAHDiffGrid* Grid() const { return m_grid; }
  const CAHConfig& Config() const { return m_config; }
  bool IsAPriceSeen() const { return m_bAPriceSeen; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  void BuildGrid();
  void SetCaptions();
  void SubscribeRow(int row, const std::string& aCode, const std::string& hCode);
  void ShowDifference(int row, double a, double h);

  CAHDiffGrid* m_grid = nullptr;
  CAHConfig m_config;
  // 0 unset, 1 descending, 2 ascending.
  std::array<int, 13> m_sortDirection{};
  bool m_bAPriceSeen = false;
  bool m_bHPriceSeen = false;
  int m_nLaidOutWidth = 0;
  bool m_bActivated = false;
  bool m_bSubscribed = false;
  CGridPrintState m_print;
};
