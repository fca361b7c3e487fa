// CCurrencyDlg: the currency board, one row per currency with its flag, a
// label, a buy and a sell rate. A double click shows two more columns in
// which the user types a buy and a sell difference per currency; they are
// kept in the workspace and added to the rates whenever the board is
// filled. One board exists at a time.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QDialog>
#include <string>
#include <vector>

#include "pages/forex/currency_board.h"

class CGridWidget;

class CCurrencyDlg : public QDialog {
  Q_OBJECT
 public:
  static constexpr int kCmdIncreaseFont = 10658;
  static constexpr int kCmdDecreaseFont = 10659;

  // The one board: made on first use (with `baseCode` left off it), then
  // shown and centred.
  static CCurrencyDlg* Open(const std::string& baseCode, QWidget* parent);
  static CCurrencyDlg* Current();

  void FillRates(const std::string& baseCode, const std::vector<std::string>& codes,
                 const std::vector<std::string>& labels, const std::vector<double>& buys,
                 const std::vector<double>& sells);
  // A double click: shows or closes (and stores) the difference columns.
  void ToggleDifferences();
  bool DifferencesShown() const { return m_differencesShown; }
  void OnFontCommand(int id);
  CGridWidget& Grid() { return *m_grid; }
  const std::string& BaseCode() const { return m_baseCode; }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  CCurrencyDlg(const std::string& baseCode, QWidget* parent);
  void WriteRates();
  void ApplyFont();
  void Layout();

  CGridWidget* m_grid = nullptr;
  std::string m_baseCode;
  std::vector<std::string> m_codes;
  std::vector<double> m_buys, m_sells;
  std::vector<CBoardRow> m_rows;
  bool m_differencesShown = false;
};
