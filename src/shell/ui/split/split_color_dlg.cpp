/*
 * Asks for the splitter bar colour in a small modal dialog. RunSplitterColorDialog builds the
 * dialog on the stack with the current colour in the picker, runs it, and reads the picker back
 * only after OK.
 */
#include "shell/ui/split/split_color_dlg.h"

#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "platform/ui/ui_text.h"
#include "shell/controls/ui/color_picker.h"

namespace {

// Caption and label in the interface language (Big5 and GB bytes).
QString CaptionText() {
  return LanguageText("Splitter ", "\xA4\xC0\xB3\xCE\xB5\xA1\xA4\x66 ", "\xB7\xD6\xB8\xEE\xB4\xB0\xBF\xDA");
}

QString LabelText() {
  return LanguageText(
      "Splitter bar color:", "\xA4\xC0\xB3\xCE\xB1\xF8\xC3\x43\xA6\xE2:", "\xB7\xD6\xB8\xEE\xCC\xF5\xD1\xD5\xC9\xAB:");
}

}  // namespace

// The row layout starts without a parent and is taken over by addLayout; the widgets are children
// of the dialog, so they are all destroyed with it.
CSplitterColorDlg::CSplitterColorDlg(QWidget* parent, COLORREF initial) : QDialog(parent) {
  setWindowTitle(CaptionText());
  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(LabelText(), this));
  m_picker = new CColorPickerButton(this, kPickerId);
  m_picker->SetColor(initial);
  row->addWidget(m_picker);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

COLORREF CSplitterColorDlg::Color() const { return m_picker->GetColor(); }

std::optional<COLORREF> RunSplitterColorDialog(QWidget* parent, COLORREF initial) {
  CSplitterColorDlg dialog(parent, initial);
  // Color() would return the picker's colour after Cancel too, so the result is checked first. An
  // empty optional lets the caller tell Cancel from OK on an unchanged colour.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.Color();
}
