// A chart page that only shows the bars it was given (a bar text file):
// it takes no notice of the connection and refuses the property sheet,
// auto update and retransmission.
#pragma once

#include <string>
#include <vector>

#include <QtWidgets/QDialog>

#include "chart/ui/chart_view_wnd.h"

class QButtonGroup;

class CCorvantiViewChartViewer : public CChartViewWnd {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "CCorvantiViewChartViewer";
  explicit CCorvantiViewChartViewer(QWidget* parent = nullptr);

  const char* GetRunTimeClassName() const override { return kClassName; }
  void OnOnline() override {}
  void OnOffline() override {}
  // Nothing to request: the bars came from a file.
  void OnAfterOnline() override {}
  void ResetDisplay() override;
  // Its bars came from a file: there is nothing to ask the server again.
  bool CanRetransmit() const override { return false; }
};

// "Symbol Select": one radio button per symbol of a bar file; choosing one
// ends the dialog with that symbol.
class CSymbolSelectDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CSymbolSelectDlg(QWidget* parent = nullptr);
  void SetSymbols(const std::vector<std::string>& symbols);
  std::string GetSymbol() const { return m_symbol; }
  QButtonGroup* Buttons() const { return m_group; }

 private:
  std::vector<std::string> m_symbols;
  std::string m_symbol;
  QButtonGroup* m_group = nullptr;
  QWidget* m_list = nullptr;
};

// Runs the dialog; the chosen symbol, empty after Cancel.
std::string AskImportSymbol(QWidget* parent, const std::vector<std::string>& symbols);
