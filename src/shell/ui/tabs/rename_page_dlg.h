// Edits the name and background colour of a tab. The caller fills m_strName
// and m_crBack before showing it and reads them back afterwards: the colour
// counts also when the dialog is cancelled, the name only after OK.
#pragma once

#include <QtWidgets/QDialog>
#include <functional>
#include <optional>

#include "shell/controls/color_palette.h"

class CColorStatic;
class QLineEdit;
class QPushButton;

class CRenamePageDlg : public QDialog {
  Q_OBJECT

 public:
  enum : int {
    IDD = 276,
    IDC_NAME = 1054,
    IDC_OK = 1055,
    IDC_CANCEL = 1056,
    IDC_BACK_COLOR = 1528,
    IDC_SWATCH = 1720,
  };

  explicit CRenamePageDlg(QWidget* parent = nullptr);

  // Saving: the edit into m_strName. Otherwise the edit shows m_strName and
  // the swatch m_crBack.
  void DoDataExchange(bool saving);
  void OnInitDialog();
  // "Back Color": the colour dialog, starting from m_crBack.
  void OnBackColor();

  // The colour dialog behind "Back Color": the chosen colour, or nullopt when
  // the user cancels. Tests put their own in.
  using ColorChooser = std::function<std::optional<COLORREF>(QWidget* parent, COLORREF initial)>;
  void SetColorChooser(ColorChooser chooser) { m_chooser = std::move(chooser); }

  QLineEdit* NameEdit() const { return m_edit; }
  CColorStatic* Swatch() const { return m_colorSwatch; }
  QPushButton* BackColorButton() const { return m_backColor; }
  QPushButton* OkButton() const { return m_ok; }
  QPushButton* CancelButton() const { return m_cancel; }

  COLORREF m_crBack = MakeColorRef(255, 255, 255);
  QString m_strName;

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  CColorStatic* m_colorSwatch;
  QLineEdit* m_edit;
  QPushButton* m_backColor;
  QPushButton* m_ok;
  QPushButton* m_cancel;
  ColorChooser m_chooser;
  bool m_initialised = false;
};
