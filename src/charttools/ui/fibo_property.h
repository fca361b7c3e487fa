// The levels page of a Fibonacci tool, in percent: nine retracement levels
// (retracements and projections) or three arc or fan levels. OK gives the
// tool its levels and makes them the defaults of new tools.
#pragma once

#include <QtWidgets/QWidget>
#include <array>

#include "settings/ui/settings_sheet.h"

class CChartViewWnd;
class CFibonacci;
class QLineEdit;
class QPushButton;
class QRadioButton;

class CFiboProperty : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CFiboProperty(QWidget* parent = nullptr);

  QString Caption() const override;
  bool Apply() override;

  // Before the sheet shows: the tool whose levels the page edits.
  void SetTool(CFibonacci* tool);

  // 0 retracement levels, 1 arcs, 2 fan lines.
  int GetType() const { return m_type; }
  QLineEdit* Edit(int i) const { return m_edits[static_cast<size_t>(i)]; }
  QRadioButton* TypeButton(int type) const { return m_types[static_cast<size_t>(type)]; }
  QPushButton* DefaultsButton() const { return m_defaults; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void OnDefaults();
  void OnType(int type);
  void ShowType(int type);
  // The shown values as levels of the type; false (with a message, the
  // offending box focused) for a value that is not a number of 0 to 500.
  bool ReadShown();
  void StoreShown(int type);
  double* ArrayOf(int type);
  static int CountOf(int type) { return type == 0 ? 9 : 3; }

  std::array<double, 9> m_shown{};
  int m_type = -1;
  int m_prevType = -1;
  int m_toolType = 0;
  std::array<double, 9> m_retracement{};
  std::array<double, 3> m_fan{};
  std::array<double, 3> m_arc{};
  CFibonacci* m_tool = nullptr;
  bool m_initialised = false;
  std::array<QLineEdit*, 9> m_edits{};
  std::array<QRadioButton*, 3> m_types{};
  QPushButton* m_defaults = nullptr;
};

// The tool's sheet, modal: the levels page for retracements, projections,
// arcs and fan lines. True after OK. Other kinds have no levels to edit:
// false without a sheet.
bool RunFiboPropertySheet(CFibonacci& tool, QWidget* parent);
