// The style pages of a study's property sheet: colours, line types and
// widths of the output lines, the horizontal reference lines, and the two
// pages the volume studies show instead of the colour/style page. Each page
// shows a windowless data object and writes the study only on Apply.
#pragma once

#include <memory>

#include "settings/ui/settings_sheet.h"
#include "studies/framework/style_page_data.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class CColorComboBox;
class CLineStyleComboBox;
class CLineWidthComboBox;

// Edits several lines through one set of controls: m_data keeps the lines, and the boxes show the
// one chosen in the list.
class CPropColorStyle : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CPropColorStyle(CStudy* study = nullptr, QWidget* parent = nullptr);

  // Before the page is shown (the study's InitStylePage gives the names).
  void SetLineName(const std::string& text, int line) { m_data.SetLineName(line, text); }
  // Belongs before the first show too, because InitDialog reads the data object once and is not
  // repeated.
  size_t SetLineStyles(CStudyLineStyle* styles, int count) { return m_data.SetLineStyles(styles, count); }
  CColorStyleData& Data() { return m_data; }

  // "Color/Style".
  QString Caption() const override;
  // Fills the page first if it was never shown, then stores the line on screen. It has no refusal
  // and returns true.
  bool Apply() override;

  // The accessors lend widgets that belong to the page; callers must not delete them or keep them
  // after the page is gone.
  QComboBox* LineList() const { return m_pLines; }
  CColorComboBox* ColorBox() const { return m_pColor; }
  CColorComboBox* SecondColorBox() const { return m_pColor2; }
  CLineStyleComboBox* LineTypeBox() const { return m_pLineType; }
  CLineWidthComboBox* WidthBox() const { return m_pWidth; }
  QLabel* ColorLabel() const { return m_pColorLabel; }
  QCheckBox* FollowMainBox() const { return m_pFollowMain; }
  QCheckBox* ByTrendBox() const { return m_pByTrend; }
  QCheckBox* FillDownBox() const { return m_pFillDown; }
  QCheckBox* FillUpBox() const { return m_pFillUp; }

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // The one-time filling behind m_initialised. Afterwards ToControls and FromControls carry values
  // between the boxes and the line selected in m_data.
  void InitDialog();
  void FromControls();
  void ToControls();
  void UpdateBarControls();

  CColorStyleData m_data;
  bool m_initialised = false;
  // True while code, not the user, changes the boxes; the combo box handlers then neither mark the
  // page modified nor write to m_data.
  bool m_loading = false;
  // Raw pointers, since Qt's parent widgets own the controls and delete them along with the page.
  CColorComboBox* m_pColor = nullptr;
  CLineStyleComboBox* m_pLineType = nullptr;
  CLineWidthComboBox* m_pWidth = nullptr;
  QComboBox* m_pLines = nullptr;
  CColorComboBox* m_pColor2 = nullptr;
  QLabel* m_pColorLabel = nullptr;
  QLabel* m_pUpLabel = nullptr;
  QCheckBox* m_pFollowMain = nullptr;
  QCheckBox* m_pByTrend = nullptr;
  QGroupBox* m_pFillGroup = nullptr;
  QCheckBox* m_pFillDown = nullptr;
  QCheckBox* m_pFillUp = nullptr;
};

// Edits a working list of values, each with a colour, style and width. Rows of the list widget
// stand for positions in m_data, so the two have to change together.
class CPropHorizonLine : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CPropHorizonLine(QWidget* parent = nullptr);

  // Passes the list on to m_data and refills the rows straight away.
  void SetHorizonLines(std::vector<CHorizonLine>* lines);
  CHorizonLineData& Data() { return m_data; }

  // "Horizontal Lines".
  QString Caption() const override;
  bool Apply() override;

  QListWidget* ValueList() const { return m_pList; }
  QLineEdit* ValueEdit() const { return m_pEdit; }
  QPushButton* AddButton() const { return m_pAdd; }
  QPushButton* DeleteButton() const { return m_pDelete; }
  QPushButton* DefaultsButton() const { return m_pDefaults; }
  CColorComboBox* ColorBox() const { return m_pColor; }
  CLineStyleComboBox* PenStyleBox() const { return m_pPenStyle; }
  CLineWidthComboBox* WidthBox() const { return m_pWidth; }

 private:
  // Call after m_data's lines change other than by one added at the end; it also drops the
  // selection and disables Delete.
  void Refill();
  void OnAdd();
  void OnDelete();
  void OnDefaults();
  void OnSelection();
  // Takes the pen boxes only. OnAdd and Apply call it before m_data acts.
  void FromControls();

  CHorizonLineData m_data;
  // Keeps Refill and OnSelection from being taken for user input while they change the widgets.
  bool m_loading = false;
  QListWidget* m_pList = nullptr;
  QLineEdit* m_pEdit = nullptr;
  QPushButton* m_pAdd = nullptr;
  QPushButton* m_pDelete = nullptr;
  QPushButton* m_pDefaults = nullptr;
  CLineWidthComboBox* m_pWidth = nullptr;
  CLineStyleComboBox* m_pPenStyle = nullptr;
  CColorComboBox* m_pColor = nullptr;
};

// Shows one type and width with separate rising and falling colours, and no list of lines, unlike
// the general colour page.
class CPropColorVolume : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CPropColorVolume(CStudy* study = nullptr, QWidget* parent = nullptr);

  // The study's records (at least two); the page loads them when shown.
  void SetStyleData(CStudyLineStyle* styles);
  CColorVolumeData& Data() { return m_data; }

  // "Color/Style".
  QString Caption() const override;
  // Hands the program settings to m_data along with the values on screen, and returns true.
  bool Apply() override;

  CLineStyleComboBox* LineTypeBox() const { return m_pLineType; }
  CColorComboBox* UpColorBox() const { return m_pUp; }
  CColorComboBox* DownColorBox() const { return m_pDown; }
  QCheckBox* FillUpBox() const { return m_pFillUp; }
  QCheckBox* FillDownBox() const { return m_pFillDown; }

 private:
  void ToControls();
  void FromControls();
  // Follows m_data's line type, not the box, so the type must be stored before the call.
  void UpdateBarControls();

  CColorVolumeData m_data;
  bool m_loading = false;
  CLineWidthComboBox* m_pWidth = nullptr;
  CLineStyleComboBox* m_pLineType = nullptr;
  CColorComboBox* m_pUp = nullptr;
  CColorComboBox* m_pDown = nullptr;
  QLabel* m_pUpLabel = nullptr;
  QGroupBox* m_pFillGroup = nullptr;
  QCheckBox* m_pFillDown = nullptr;
  QCheckBox* m_pFillUp = nullptr;
};

// Joins the volume's bar settings with the type, width, colour and period of its average line, all
// kept in one data object.
class CPropColorVolumeAverage : public CSettingsPage {
  Q_OBJECT

 public:
  explicit CPropColorVolumeAverage(CStudy* study = nullptr, QWidget* parent = nullptr);

  // The pointers go to m_data, which loads from them at once; the controls are then redrawn and
  // unsaved input is lost.
  void SetStudyData(CStudyLineStyle* styles, int32_t* downColor, uint16_t* period);
  CColorVolumeAverageData& Data() { return m_data; }

  // "Parameters".
  QString Caption() const override;
  // A period outside 1-30000 is refused with a message.
  bool Apply() override;
  // Changes the page and marks it modified; m_data.Apply is not called until the page is applied.
  void OnDefaults();

  CLineStyleComboBox* VolumeTypeBox() const { return m_pVolumeType; }
  CColorComboBox* UpColorBox() const { return m_pUp; }
  CColorComboBox* DownColorBox() const { return m_pDown; }
  CColorComboBox* AverageColorBox() const { return m_pAverageColor; }
  QLineEdit* PeriodEdit() const { return m_pPeriod; }
  QPushButton* DefaultsButton() const { return m_pDefaults; }

 private:
  void ToControls();
  // Turns a period text that is not an integer into 0, which leaves the refusal to Apply.
  void FromControls();
  void UpdateBarControls();

  CColorVolumeAverageData m_data;
  bool m_loading = false;
  CLineWidthComboBox* m_pVolumeWidth = nullptr;
  CLineStyleComboBox* m_pVolumeType = nullptr;
  CColorComboBox* m_pUp = nullptr;
  CColorComboBox* m_pDown = nullptr;
  QLabel* m_pUpLabel = nullptr;
  CLineWidthComboBox* m_pAverageWidth = nullptr;
  CLineStyleComboBox* m_pAverageType = nullptr;
  CColorComboBox* m_pAverageColor = nullptr;
  // Free text without a validator, so any input can be typed and is judged only on Apply.
  QLineEdit* m_pPeriod = nullptr;
  QGroupBox* m_pFillGroup = nullptr;
  QCheckBox* m_pFillDown = nullptr;
  QCheckBox* m_pFillUp = nullptr;
  QPushButton* m_pDefaults = nullptr;
};
