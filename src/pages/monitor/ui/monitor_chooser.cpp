/*
 * Shows two lists of columns and the buttons that move entries between them, while
 * CMonitorColumnChooser holds the columns, selections and button states. A click, double click or
 * focus change goes through Run, which calls one chooser step and then redraws everything from the
 * chooser in Refresh. The chooser is built once, at the first show or in DoModal, so the caller
 * must fill Columns() before that. OK copies the chooser's columns back for the caller to read.
 */
#include "pages/monitor/ui/monitor_chooser.h"

#include <QtCore/QEvent>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>

#include "pages/monitor/monitor_columns.h"
#include "pages/monitor/monitor_page.h"
#include "platform/ui/dialog_units.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"

namespace {

// One runner for the whole program, created empty at first use; while it is empty, DoModal uses
// exec().
CMonitorColumnDlg::Runner& ColumnDlgRunner() {
  static CMonitorColumnDlg::Runner runner;
  return runner;
}

// English caption, then the Traditional Chinese (Big5) twin.
QString Caption(const char* english, const char* big5) {
  return AppSettings().m_nLanguage == 1 ? QString::fromLatin1(english) : UiText(big5);
}

// Walks the rows from the top, so the indices come out ascending whatever order the user clicked
// them in.
std::vector<int> SelectedLines(const QListWidget& list) {
  std::vector<int> lines;
  for (int i = 0; i < list.count(); ++i)
    if (list.item(i)->isSelected()) lines.push_back(i);
  return lines;
}

// Replaces texts and selection together, so the selected indices refer to the new texts; an index
// past the end has no item and is skipped. Both steps can emit itemSelectionChanged, so callers
// set m_refreshing first.
void Fill(QListWidget& list, const std::vector<std::string>& texts, const std::vector<int>& selected) {
  list.clear();
  for (const std::string& text : texts) list.addItem(UiText(text));
  for (int line : selected)
    if (QListWidgetItem* item = list.item(line)) item->setSelected(true);
}

}  // namespace

CMonitorColumnDlg::CMonitorColumnDlg(int unused, CMonitorPage& page, QWidget* parent)
    : QDialog(parent), m_unused(unused), m_page(page) {
  setWindowTitle(Caption("Select Instrument Types", "\xBF\xEF\xBE\xDC\xBA\xCA\xBA\xDE\xBA\xD8\xC3\xFE"));
  auto* availableLabel =
      new QLabel(Caption("A&ll Available Types:", "\xA9\xD2\xA6\xB3\xA5i\xA5\xCE\xAA\xBA\xBA\xD8\xC3\xFE:"), this);
  auto* chosenLabel = new QLabel(Caption("&Selected Types:", "\xA4w\xBF\xEF\xBA\xD8\xC3\xFE:"), this);
  m_available = new QListWidget(this);
  m_chosen = new QListWidget(this);
  for (QListWidget* list : {m_available, m_chosen}) {
    list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Focus events go to the list itself, so the filter sits on it and not on its viewport.
    list->installEventFilter(this);
  }
  // The buddy lets the label's Alt shortcut move the focus into its list.
  availableLabel->setBuddy(m_available);
  chosenLabel->setBuddy(m_chosen);
  // Positions are in dialog units, and each button is 60 by 14 of them.
  const struct {
    int id;
    const char* english;
    const char* big5;
    int x, y;
  } buttons[] = {
      {kIdAdd, "&Add ->", "\xBC\xFE\xA6\xDC->(&A)", 120, 30},
      {kIdAddAll, "A&dd All ->", "\xA9\xD2\xA6\xB3\xBC\xFE\xA6\xDC ->(&D)", 120, 50},
      {kIdRemove, "<- &Remove", "<- \xB2\xBE\xB0\xA3(&R)", 120, 70},
      {kIdReset, "<- Re&set", "<- \xAD\xAB\xB7s\xBF\xEF\xBE\xDC(&R)", 120, 90},
      {kIdUp, "Up", "\xA4W\xB2\xBE", 300, 50},
      {kIdDown, "Down", "\xA4U\xB2\xBE", 300, 70},
      {kIdOk, "&Ok", "\xBD\xBD\xA9w(&O)", 300, 120},
      {kIdCancel, "&Cancel", "\xA8\xFA\xAE\xF8(&C)", 300, 140},
      {kIdHelp, "&Help", "\xBB\xA1\xA9\xFA(&H)", 300, 160},
  };
  for (const auto& b : buttons) {
    auto* button = new QPushButton(Caption(b.english, b.big5), this);
    PlaceInDialogUnits(*this, *button, b.x, b.y, 60, 14);
    m_buttons.emplace_back(b.id, button);
  }
  PlaceInDialogUnits(*this, *availableLabel, 7, 7, 105, 8);
  PlaceInDialogUnits(*this, *m_available, 7, 18, 105, 160);
  PlaceInDialogUnits(*this, *chosenLabel, 187, 7, 105, 8);
  PlaceInDialogUnits(*this, *m_chosen, 187, 18, 105, 160);
  setFixedSize(DialogUnits(*this, 367, 186));
  Button(kIdOk)->setDefault(true);
  // Help has no page to show on this system.
  Button(kIdHelp)->setEnabled(false);

  connect(Button(kIdAdd), &QPushButton::clicked, this, [this] { Run(&CMonitorColumnChooser::Add); });
  connect(Button(kIdAddAll), &QPushButton::clicked, this, [this] { Run(&CMonitorColumnChooser::AddAll); });
  connect(Button(kIdRemove), &QPushButton::clicked, this, [this] { Run(&CMonitorColumnChooser::Remove); });
  connect(Button(kIdReset), &QPushButton::clicked, this, [this] { Run(&CMonitorColumnChooser::Reset); });
  connect(Button(kIdUp), &QPushButton::clicked, this, [this] { Run(&CMonitorColumnChooser::Up); });
  connect(Button(kIdDown), &QPushButton::clicked, this, [this] { Run(&CMonitorColumnChooser::Down); });
  connect(Button(kIdOk), &QPushButton::clicked, this, &CMonitorColumnDlg::OnOK);
  connect(Button(kIdCancel), &QPushButton::clicked, this, &QDialog::reject);
  // A selection on this side is only recorded. On the chosen side it is followed by a Refresh,
  // which brings the buttons in line with the new selection.
  connect(m_available, &QListWidget::itemSelectionChanged, this, [this] {
    if (!m_refreshing) m_chooser->SelectAvailable(SelectedLines(*m_available));
  });
  connect(m_chosen, &QListWidget::itemSelectionChanged, this, [this] {
    if (m_refreshing) return;
    m_chooser->SelectChosen(SelectedLines(*m_chosen));
    Refresh();
  });
  connect(m_available, &QListWidget::itemDoubleClicked, this,
          [this] { Run(&CMonitorColumnChooser::DoubleClickAvailable); });
  connect(m_chosen, &QListWidget::itemDoubleClicked, this, [this] { Run(&CMonitorColumnChooser::DoubleClickChosen); });
}

CMonitorColumnDlg::~CMonitorColumnDlg() = default;

bool CMonitorColumnDlg::IsOfferedPosition(int position) const { return IsOfferedColumnPosition(position); }

std::string CMonitorColumnDlg::ColumnTitle(uint16_t field) const { return m_page.GetColumnTitle(field); }

uint16_t CMonitorColumnDlg::FieldOfCode(uint16_t code) const { return m_page.MapCode(code); }

// Returns null for an id that is not a button's, such as kIdAvailable or kIdChosen.
QPushButton* CMonitorColumnDlg::Button(int id) const {
  for (const auto& [buttonId, button] : m_buttons)
    if (buttonId == id) return button;
  return nullptr;
}

void CMonitorColumnDlg::OnInitDialog() {
  const CMonitorPage& page = m_page;
  // IMonitorColumnSource is a private base, so this conversion works only inside the class. The
  // chooser asks for titles, fields and offered positions through it.
  m_chooser = std::make_unique<CMonitorColumnChooser>(
      m_columns, page.GetColumnCatalogue(false), static_cast<const IMonitorColumnSource&>(*this), page.IsWarrantPage());
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->geometry();
    // Centres the dialog on the primary screen: 600 pixels wide on a screen of 1920 gives x =
    // (1920 - 600) / 2 = 660.
    move((area.width() - width()) / 2, (area.height() - height()) / 2);
  }
  Refresh();
  m_available->setFocus();
}

void CMonitorColumnDlg::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  // Covers a dialog shown without DoModal; if DoModal has already built the chooser, nothing is
  // done twice.
  if (!m_chooser) OnInitDialog();
}

bool CMonitorColumnDlg::DoModal() {
  // A runner may never show the dialog, so the chooser cannot be left to showEvent.
  if (!m_chooser) OnInitDialog();
  const Runner& runner = ColumnDlgRunner();
  // A runner stands in for the user and must return QDialog::Accepted to count as OK.
  const int result = runner ? runner(*this) : exec();
  return result == QDialog::Accepted;
}

void CMonitorColumnDlg::SetRunner(Runner runner) { ColumnDlgRunner() = std::move(runner); }

bool CMonitorColumnDlg::eventFilter(QObject* watched, QEvent* event) {
  // Focus can arrive before the chooser exists. The event itself is not swallowed: it still goes
  // on to QDialog below.
  if (event->type() == QEvent::FocusIn && m_chooser) {
    if (watched == m_available) Run(&CMonitorColumnChooser::FocusAvailable);
    if (watched == m_chosen) Run(&CMonitorColumnChooser::FocusChosen);
  }
  return QDialog::eventFilter(watched, event);
}

// The left selection is sent again before the step; the right one has already reached the chooser
// through its own handler. Since a step may change lists, selections and buttons, everything is
// redrawn after it.
void CMonitorColumnDlg::Run(void (CMonitorColumnChooser::*step)()) {
  if (!m_chooser) return;
  // What the user selected reaches the chooser before it acts.
  if (!m_refreshing) m_chooser->SelectAvailable(SelectedLines(*m_available));
  ((*m_chooser).*step)();
  Refresh();
}

void CMonitorColumnDlg::Refresh() {
  // Filling the lists emits selection signals. Without the flag they would be taken for the user's
  // clicks, and the chosen list's handler would call Refresh from inside Refresh.
  m_refreshing = true;
  Fill(*m_available, m_chooser->AvailableTexts(), m_chooser->AvailableSelection());
  Fill(*m_chosen, m_chooser->ChosenTexts(), m_chooser->ChosenSelection());
  const CMonitorColumnChooser::Buttons& b = m_chooser->GetButtons();
  Button(kIdAdd)->setEnabled(b.add);
  Button(kIdAddAll)->setEnabled(b.addAll);
  Button(kIdRemove)->setEnabled(b.remove);
  Button(kIdReset)->setEnabled(b.reset);
  Button(kIdUp)->setEnabled(b.up);
  Button(kIdDown)->setEnabled(b.down);
  m_refreshing = false;
}

void CMonitorColumnDlg::OnOK() {
  std::string message;
  const bool ok = m_chooser->Ok(&message);
  // The columns are copied back even when Ok refuses them; in that case the message is shown and
  // the dialog stays open.
  m_columns = m_chooser->Columns();
  if (!ok) {
    GetPromptService().ShowMessage(this, UiText(message), EPromptIcon::kWarning);
    return;
  }
  accept();
}
