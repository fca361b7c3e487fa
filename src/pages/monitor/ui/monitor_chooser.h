// CMonitorColumnDlg: the column chooser of a monitor page ("Select
// Instrument Types"). The lists and buttons follow CMonitorColumnChooser;
// the dialog only shows them and forwards the user's clicks.
#pragma once

#include <QtWidgets/QDialog>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/monitor/monitor_chooser.h"

class QListWidget;
class QPushButton;
class CMonitorPage;

class CMonitorColumnDlg : public QDialog, private IMonitorColumnSource {
  Q_OBJECT

 public:
  // `unused` is kept as the caller passes it (0).
  CMonitorColumnDlg(int unused, CMonitorPage& page, QWidget* parent = nullptr);
  ~CMonitorColumnDlg() override;

  // The page's columns in; after OK the new list.
  std::vector<uint16_t>& Columns() { return m_columns; }
  // Runs the dialog modally (or through the test runner); true after OK.
  bool DoModal();
  using Runner = std::function<int(CMonitorColumnDlg&)>;
  static void SetRunner(Runner runner);

  CMonitorColumnChooser& Chooser() { return *m_chooser; }
  QListWidget* AvailableList() const { return m_available; }
  QListWidget* ChosenList() const { return m_chosen; }
  QPushButton* Button(int id) const;
  enum : int {
    kIdAvailable = 290,
    kIdChosen = 289,
    kIdAdd = 297,
    kIdAddAll = 296,
    kIdRemove = 298,
    kIdReset = 1088,
    kIdUp = 1422,
    kIdDown = 1423,
    kIdOk = 1,
    kIdCancel = 2,
    kIdHelp = 9,
  };

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnInitDialog();
  void OnOK();
  // The lists, selections and buttons as the chooser holds them.
  void Refresh();
  void Run(void (CMonitorColumnChooser::*step)());
  // IMonitorColumnSource: the page's catalogue.
  bool IsOfferedPosition(int position) const override;
  std::string ColumnTitle(uint16_t field) const override;
  uint16_t FieldOfCode(uint16_t code) const override;

  int m_unused;
  CMonitorPage& m_page;
  std::vector<uint16_t> m_columns;
  std::unique_ptr<CMonitorColumnChooser> m_chooser;
  QListWidget* m_available = nullptr;
  QListWidget* m_chosen = nullptr;
  std::vector<std::pair<int, QPushButton*>> m_buttons;
  bool m_refreshing = false;
};
