// The diagnostic window of the quote link: every text of the connection
// status model in a read-only field beside its caption. It owns its model;
// Refresh fills the model and shows it. The main frame opens and closes it
// with one command (Toggle); when it is closed by any means it deletes
// itself and the program's pointer to it is cleared.
#pragma once

#include <QtWidgets/QDialog>
#include <array>
#include <memory>

#include "link/connect/connection_status.h"

class QGridLayout;
class QLineEdit;

class ConnectionStatusWindow : public QDialog {
  Q_OBJECT

 public:
  // Every value empty; a model of the program's settings object unless one
  // is given.
  explicit ConnectionStatusWindow(QWidget* parent = nullptr);
  explicit ConnectionStatusWindow(std::unique_ptr<CConnectionStatusDialog> model, QWidget* parent = nullptr);
  ~ConnectionStatusWindow() override;

  // The open window, or null.
  static ConnectionStatusWindow* Instance();
  // Opens the window when none is open, else closes it; returns the open
  // window (null after closing).
  static ConnectionStatusWindow* Toggle(QWidget* parent = nullptr);

  // Refreshes the model from the program's objects and shows its values.
  void Refresh();
  // Shows the model's values as they are.
  void ShowValues();

  CConnectionStatusDialog& Model() { return *m_pModel; }
  QLineEdit* Field(CConnectionStatusDialog::EValue value) const { return m_fields[value]; }

 public slots:
  void done(int result) override;

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // The window is on its way out: a Toggle from now on opens a new one.
  void Forget();
  void Build();
  // A caption and the field of `value` in a grid cell pair.
  void AddRow(QGridLayout* grid, int row, int column, const char* caption, CConnectionStatusDialog::EValue value);
  QLineEdit* MakeField(CConnectionStatusDialog::EValue value, int widthUnits);

  std::unique_ptr<CConnectionStatusDialog> m_pModel;
  std::array<QLineEdit*, CConnectionStatusDialog::kValueCount> m_fields{};
};
