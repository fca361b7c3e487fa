// The "Print Chart" dialog: print the chart's picture or its data table.
#pragma once

#include <QtWidgets/QDialog>
#include <optional>

class QRadioButton;

class CPrintChartDlg : public QDialog {
  Q_OBJECT

 public:
  // `printChart` 1 selects "Print Chart", 0 "Print Data Table".
  explicit CPrintChartDlg(int printChart = 1, QWidget* parent = nullptr);
  // 1 the picture, 0 the data table (as last confirmed with OK).
  int Choice() const { return m_printChart; }
  QRadioButton* ChartButton() const { return m_pChart; }
  QRadioButton* TableButton() const { return m_pTable; }
  void accept() override;

 private:
  int m_printChart = 1;
  QRadioButton* m_pChart = nullptr;
  QRadioButton* m_pTable = nullptr;
};

// Asks which to print: 1 the chart, 0 the data table, none when cancelled.
std::optional<int> AskPrintChart(QWidget* parent);
