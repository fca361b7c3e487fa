// The splitter bar colour dialog of the splitter's right-button menu.
#pragma once

#include <QtWidgets/QDialog>
#include <optional>

#include "shell/controls/color_palette.h"

class CColorPickerButton;

class CSplitterColorDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kPickerId = 1422;

  CSplitterColorDlg(QWidget* parent, COLORREF initial);
  COLORREF Color() const;
  CColorPickerButton* Picker() const { return m_picker; }

 private:
  CColorPickerButton* m_picker;
};

// Runs the dialog; the picked colour on OK, nullopt on Cancel.
std::optional<COLORREF> RunSplitterColorDialog(QWidget* parent, COLORREF initial);
