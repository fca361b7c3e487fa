// The property pages of the drawing tools: colour, style, width and the
// fill of closed figures (CPropColorLine); the values and options of the
// line and Fibonacci tools (CLineParameters); the start, rise and run of
// the Gann tools and the extend option of the regression channel
// (CLineGannParameter). The pages keep their values in their own fields;
// the sheets of the chart's tool commands fill them from the selected tool
// and copy them back after OK.
#pragma once

#include <QtWidgets/QWidget>
#include <array>
#include <cstdint>

#include "settings/ui/settings_sheet.h"

class CCVLine;
struct CChartToolArrays;
class CColorComboBox;
class CLineStyleComboBox;
class CLineWidthComboBox;
class CTrendLine;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

class CPropColorLine : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CPropColorLine(QWidget* parent = nullptr);

  QString Caption() const override;
  bool Apply() override;

  void SetLineAttributes(int32_t width, int32_t style, int32_t color);
  void SetFill(int32_t fill, int32_t fillColor);

  int32_t m_fill = 0;
  int32_t m_style = 0;
  int32_t m_color = 23;
  int32_t m_width = 1;
  // The fill controls are offered only when set (closed figures).
  int32_t m_fillShown = 0;
  int32_t m_fillColor = 23;

  CColorComboBox* ColorBox() const { return m_colorBox; }
  CLineStyleComboBox* StyleBox() const { return m_styleBox; }
  CLineWidthComboBox* WidthBox() const { return m_widthBox; }
  CColorComboBox* FillColorBox() const { return m_fillColorBox; }
  QCheckBox* FillCheck() const { return m_fillCheck; }
  QPushButton* DefaultsButton() const { return m_defaults; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void OnFillClicked();
  void OnDefaults();

  bool m_initialised = false;
  CColorComboBox* m_fillColorBox = nullptr;
  CLineWidthComboBox* m_widthBox = nullptr;
  CLineStyleComboBox* m_styleBox = nullptr;
  CColorComboBox* m_colorBox = nullptr;
  QCheckBox* m_fillCheck = nullptr;
  QPushButton* m_defaults = nullptr;
};

class CLineParameters : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CLineParameters(int captionId = 33446, QWidget* parent = nullptr);

  QString Caption() const override;
  // A value that is not a number is refused with a message; the page stays.
  bool Apply() override;

  void SetValues(double start, double end, double third);

  double m_endValue = 0;
  double m_startValue = 0;
  double m_thirdValue = 0;
  int32_t m_adjust = 0;
  int32_t m_extendRight = 0;
  int32_t m_drawValue = 0;
  bool m_hideEnd = false;
  bool m_hideAdjust = true;
  bool m_hideExtend = true;
  bool m_hideDrawValue = true;
  int32_t m_thirdValueShown = 0;

  QLineEdit* StartEdit() const { return m_edits[0]; }
  QLineEdit* EndEdit() const { return m_edits[1]; }
  QLineEdit* ThirdEdit() const { return m_edits[2]; }
  QCheckBox* AdjustCheck() const { return m_checks[0]; }
  QCheckBox* ExtendCheck() const { return m_checks[1]; }
  QCheckBox* DrawValueCheck() const { return m_checks[2]; }
  QLabel* StartLabel() const { return m_labels[0]; }
  QLabel* EndLabel() const { return m_labels[1]; }
  QLabel* ThirdLabel() const { return m_labels[2]; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();

  int m_captionId;
  bool m_initialised = false;
  // Start, end and third: edits 1498, 1499, 1500; labels 1522, 1501, 1512.
  std::array<QLineEdit*, 3> m_edits{};
  std::array<QLabel*, 3> m_labels{};
  // Adjust coordinate (1651), extend right (1715), draw value (1817).
  std::array<QCheckBox*, 3> m_checks{};
};

class CLineGannParameter : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CLineGannParameter(int captionId = 33446, QWidget* parent = nullptr);

  QString Caption() const override;
  // Rise and start must be numbers, the run a whole number of -999 to 999.
  bool Apply() override;

  void SetValues(double start, double rise, int32_t run);
  void SetKind(int kind) { m_kind = kind; }

  double m_rise = 0;
  int32_t m_run = 0;
  double m_startValue = 0;
  int32_t m_extend = 0;
  bool m_hideExtend = true;
  int32_t m_kind = 0;

  QLineEdit* RiseEdit() const { return m_riseEdit; }
  QLineEdit* RunEdit() const { return m_runEdit; }
  QLineEdit* StartEdit() const { return m_startEdit; }
  QSpinBox* RunSpin() const { return m_runSpin; }
  QCheckBox* ExtendCheck() const { return m_extendCheck; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();

  int m_captionId;
  bool m_initialised = false;
  QLineEdit* m_riseEdit = nullptr;
  QLineEdit* m_runEdit = nullptr;
  QLineEdit* m_startEdit = nullptr;
  QSpinBox* m_runSpin = nullptr;
  QCheckBox* m_extendCheck = nullptr;
  std::array<QLabel*, 3> m_labels{};
};

// The sheets of the selected tool, captioned with its kind: true after OK,
// when the tool holds the pages' values.
bool RunLineColorSheet(CTrendLine& line, QWidget* parent);
bool RunLinePropertySheet(CCVLine& line, QWidget* parent);
// Hands the chart window's tool commands (33365, 33504) these sheets, shown
// over the window `wnd`; the window's chart keeps its tools in `tools`.
void InstallLineToolPages(QWidget& wnd, CChartToolArrays& tools);
