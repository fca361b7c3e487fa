/*
 * Builds a chart page restricted to viewing, and the dialog that picks one symbol from a list.
 * AskImportSymbol fills the dialog through SetSymbols and then runs it; a radio click stores the
 * symbol and accepts, so no OK button is needed. Button ids are indexes into the stored symbol
 * list, which ties SetSymbols to the click handler.
 */
#include "chart/ui/chart_viewer_wnd.h"

#include <QtWidgets/QButtonGroup>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QRadioButton>
#include <QtWidgets/QScrollArea>
#include <QtWidgets/QVBoxLayout>

#include "chart/chart_setup.h"
#include "platform/ui/ui_text.h"

namespace {
constexpr int kCmdRetransmit = 10660;
// Rows shown before the list scrolls.
constexpr int kVisibleRows = 16;
constexpr int kRowHeight = 25;
}  // namespace

CCorvantiViewChartViewer::CCorvantiViewChartViewer(QWidget* parent) : CChartViewWnd(parent) {
  Setup().SetViewerOnly(true);
}

// Sends the command through RunChartCommand instead of calling the base window's ResetDisplay.
void CCorvantiViewChartViewer::ResetDisplay() { RunChartCommand(kCmdRetransmit); }

CSymbolSelectDlg::CSymbolSelectDlg(QWidget* parent) : QDialog(parent) {
  setWindowTitle(QStringLiteral("Symbol Select"));
  auto* layout = new QVBoxLayout(this);
  auto* scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  m_list = new QWidget(scroll);
  m_list->setLayout(new QVBoxLayout);
  scroll->setWidget(m_list);
  layout->addWidget(scroll);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  layout->addWidget(buttons);
  m_group = new QButtonGroup(this);
  connect(m_group, &QButtonGroup::idClicked, this, [this](int id) {
    if (id < 0 || id >= static_cast<int>(m_symbols.size())) return;
    m_symbol = m_symbols[static_cast<size_t>(id)];
    accept();
  });
}

void CSymbolSelectDlg::SetSymbols(const std::vector<std::string>& symbols) {
  m_symbols = symbols;
  for (size_t i = 0; i < symbols.size(); ++i) {
    auto* button = new QRadioButton(UiText(symbols[i]), m_list);
    button->setMinimumHeight(kRowHeight);
    m_list->layout()->addWidget(button);
    // The explicit id is the symbol's index; ids that QButtonGroup assigns itself are negative,
    // and the click handler would drop them.
    m_group->addButton(button, static_cast<int>(i));
  }
  const int rows = std::min(static_cast<int>(symbols.size()), kVisibleRows);
  // Three symbols give a minimum height of 3 * 25 + 80 = 155; from 16 symbols on it stays at 480.
  setMinimumSize(200, rows * kRowHeight + 80);
}

std::string AskImportSymbol(QWidget* parent, const std::vector<std::string>& symbols) {
  CSymbolSelectDlg dialog(parent);
  dialog.SetSymbols(symbols);
  return dialog.exec() == QDialog::Accepted ? dialog.GetSymbol() : std::string();
}
