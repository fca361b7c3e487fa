// The property pages of the chart's comments and marks: the comment's text
// (with its font, colour, anchor and, for a numbered comment, its number
// and date), the comment's frame, and the mark's arrow with a live
// preview; and the two sheets the chart window opens on them.
#pragma once

#include <QtWidgets/QWidget>
#include <array>
#include <cstdint>
#include <string>

#include "history/core/timekey.h"
#include "settings/chart_settings.h"
#include "settings/ui/settings_sheet.h"

class IChartToolView;
class CChartViewWnd;
class CColorComboBox;
class CLineStyleComboBox;
class CLineWidthComboBox;
class QCheckBox;
class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
struct CChartComment;
struct CChartMark;

class CCommentTextPropertyPage : public CSettingsPage {
  Q_OBJECT

 public:
  // `text` is UTF-8; `captionId` names the tab.
  CCommentTextPropertyPage(const std::string& text, int captionId, QWidget* parent = nullptr);

  QString Caption() const override;
  bool Apply() override;

  // Before the sheet shows: a numbered comment's number and bar date.
  void SetMarkMode(bool markMode, uint16_t number, const CTimeKey& anchorTime);
  // The chart whose bars a numbered comment's date is looked up in.
  void SetView(const IChartToolView* view) { m_view = view; }
  std::string GetText() const { return m_text; }
  CTimeKey GetAnchorTime() const { return m_anchorTime; }
  uint16_t GetMarkNumber() const { return m_markNumber; }

  int32_t m_anchor = 1;
  uint32_t m_color = 0x00FF0000;  // 0x00BBGGRR: blue
  LogFont m_font;

  QPlainTextEdit* TextWindow() const { return m_textWindow; }
  QPushButton* SymbolButton(int i) const { return m_symbols[static_cast<size_t>(i)]; }
  QLineEdit* NumberEdit() const { return m_numberEdit; }
  QDateEdit* DatePicker() const { return m_datePicker; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void OnSymbol(int i);
  void OnFont();
  void ApplyFontToWindow();

  int m_captionId;
  std::string m_text;
  bool m_markMode = false;
  uint16_t m_markNumber = 0;
  CTimeKey m_anchorTime{2019, 12, 13, 0, 0, 0};
  const IChartToolView* m_view = nullptr;
  bool m_initialised = false;
  QCheckBox* m_anchorBox = nullptr;
  QPushButton* m_fontButton = nullptr;
  QLabel* m_markLabel = nullptr;
  QLineEdit* m_numberEdit = nullptr;
  QDateEdit* m_datePicker = nullptr;
  QPlainTextEdit* m_textWindow = nullptr;
  std::array<QPushButton*, 8> m_symbols{};
};

class CCommentFramePropertyPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CCommentFramePropertyPage(int captionId, QWidget* parent = nullptr);

  QString Caption() const override;
  bool Apply() override;

  int32_t m_shape = 0;  // 0 rectangle, 1 round, 2 ellipse
  int32_t m_frameColor = 2;
  int32_t m_lineStyle = 0;
  int32_t m_width = 1;
  int32_t m_fillColor = 27;  // -1: no fill

  QGroupBox* FillGroup() const { return m_fillGroup; }
  CColorComboBox* FillCombo() const { return m_fillCombo; }
  QPushButton* DefaultsButton() const { return m_defaults; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  void OnInitDialog();
  void OnDefaults();

  int m_captionId;
  bool m_initialised = false;
  CColorComboBox* m_frameCombo = nullptr;
  CLineStyleComboBox* m_styleCombo = nullptr;
  CLineWidthComboBox* m_widthCombo = nullptr;
  CColorComboBox* m_fillCombo = nullptr;
  QGroupBox* m_fillGroup = nullptr;
  std::array<QRadioButton*, 3> m_shapes{};
  QPushButton* m_defaults = nullptr;
};

class CMarkPropertyPage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CMarkPropertyPage(QWidget* parent = nullptr);

  QString Caption() const override;
  bool Apply() override;

  int32_t m_anchor = 1;
  int32_t m_headSize = 12;
  int32_t m_tailHeight = 7;
  int32_t m_tailWidth = 4;
  int32_t m_borderColor = 5;
  int32_t m_fillColor = 5;
  int32_t m_kind = 1;  // 1 up, 2 down

  QLineEdit* HeadEdit() const { return m_edits[0]; }
  QLineEdit* TailHeightEdit() const { return m_edits[1]; }
  QLineEdit* TailWidthEdit() const { return m_edits[2]; }
  QPushButton* DefaultButton() const { return m_default; }
  CColorComboBox* BorderCombo() const { return m_borderCombo; }
  CColorComboBox* FillCombo() const { return m_fillCombo; }

 protected:
  void showEvent(QShowEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void OnInitDialog();
  void OnDefault();

  bool m_initialised = false;
  CColorComboBox* m_borderCombo = nullptr;
  CColorComboBox* m_fillCombo = nullptr;
  QCheckBox* m_anchorBox = nullptr;
  std::array<QLineEdit*, 3> m_edits{};
  std::array<QSpinBox*, 3> m_spins{};
  QPushButton* m_default = nullptr;
};

// The sheets, modal. True after OK, with the record holding the new values.
bool RunCommentPropertySheet(CChartComment& comment, const IChartToolView* view, QWidget* parent);
bool RunMarkPropertySheet(CChartMark& mark, QWidget* parent);
