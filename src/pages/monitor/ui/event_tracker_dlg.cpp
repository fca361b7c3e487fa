/*
 * Lists the events a page's tracker raises and lets the user edit the definitions behind them.
 * Live values enter through OnFieldValue, m_tracker decides what they raise, and each raised line
 * goes to the top of the list; a double click leads back to the symbol in the owner. The setting
 * dialog works directly on the tracker's event vector, so adding, removing and loading take effect
 * at once, with no confirming step. Its SetEventList and SetColumnFields must run before
 * OnInitDialog, and FillTree must follow each change of the vector because tree items carry vector
 * indexes.
 */
#include "pages/monitor/ui/event_tracker_dlg.h"

#include <algorithm>

#include <QtCore/QRegularExpression>
#include <QtGui/QCloseEvent>
#include <QtGui/QPainter>
#include <QtGui/QPixmap>
#include <QtGui/QRegularExpressionValidator>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QStyle>
#include <QtWidgets/QToolButton>
#include <QtWidgets/QTreeWidget>
#include <QtWidgets/QVBoxLayout>

#include "pages/monitor/ui/monitor_view.h"
#include "platform/files.h"
#include "platform/format.h"
#include "platform/textconv.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/split/split_ex_wnd.h"

namespace {

constexpr int kBandHeight = 30;
// The first four columns take 70 + 80 + 90 + 80 = 320 pixels; LayOut subtracts this constant from
// the window's width to size the fifth.
constexpr int kFixedColumnsWidth = 322;

// English for the English interface, else the Big5 twin (GB on a
// Simplified interface).
QString Text(const char* english, const char* big5) {
  const int language = CMonitorPage::Language();
  if (language == 1) return QString::fromLatin1(english);
  return UiText(language == 3 ? Big5ToGB(big5) : std::string(big5));
}

QColor QColorOf(COLORREF color) { return QColor(RedOf(color), GreenOf(color), BlueOf(color)); }

}  // namespace

// ---- the tracker window ------------------------------------------------------------------

CEventTrackerDlg::CEventTrackerDlg(CCorvantiViewMonitor* owner) : QDialog(owner), m_owner(owner) {
  setObjectName(QStringLiteral("eventTracker"));
  setWindowTitle(QStringLiteral("Event Tracker"));
  setModal(false);
  // A hidden widget gets its resize event only when it is shown, so LayOut does not run here,
  // before the child widgets exist.
  resize(524, 444);  // 349 x 273 dialog units

  m_band = new QLabel(this);
  m_popupBox = new QCheckBox(this);
  m_popupBox->setChecked(true);
  m_settingButton = new QPushButton(this);
  m_list = new CCVListCtrl(this);
  m_list->setObjectName(QStringLiteral("eventList"));
  m_list->SetColorMode(2);
  m_list->setSelectionMode(QAbstractItemView::SingleSelection);
  m_list->setColumnCount(kListColumns);
  m_list->setRootIsDecorated(false);
  m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  // Kept on even for a short list, so LayOut can subtract the bar's width without asking whether
  // it is visible.
  m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  const int widths[] = {70, 80, 90, 80};
  for (int c = 0; c < 4; ++c) m_list->setColumnWidth(c, widths[c]);
  m_list->header()->setDefaultAlignment(Qt::AlignCenter);

  // Uses clicked, not toggled: only the user's click comes through here, while setChecked in code
  // does not.
  connect(m_popupBox, &QCheckBox::clicked, this, [this](bool on) { m_tracker.SetPopup(on); });
  connect(m_settingButton, &QPushButton::clicked, this, &CEventTrackerDlg::OnSetting);
  connect(m_list, &QTreeWidget::itemDoubleClicked, this,
          [this](QTreeWidgetItem* item, int) { OnListDblClk(m_list->indexOfTopLevelItem(item)); });
  // The texts must be in place first, because LayOut sizes the check box and the button to fit
  // them.
  ApplyLanguage();
  LayOut();
}

CEventTrackerDlg::~CEventTrackerDlg() = default;

void CEventTrackerDlg::ApplyLanguage() {
  if (CMonitorPage::Language() != 1) setWindowTitle(Text("Event Tracker", "\xb1\xf8\xa5\xf3\xb9\x77\xc4\xb5"));
  m_band->setText(Text("Real Time Event Updates", "\xb9\xea\xae\xc9\xb9\x77\xc4\xb5\xa7\xf3\xb7\x73"));
  m_popupBox->setText(Text("Popup Window", "\xbc\x75\xa5\x58\xb5\xa1\xa4\x66"));
  m_settingButton->setText(Text("Setting", "\xb3\x5d\xb8\x6d"));
  m_list->setHeaderLabels({Text("Time", "\xae\xc9\xb6\xa1"), Text("Symbol", "\xa5\x4e\xbd\x58"),
                           Text("Name", "\xa6\x57\xba\xd9"), Text("L.Trade", "\xa6\xa8\xa5\xe6\xbb\xf9"),
                           Text("Event Name", "\xb9\x77\xc4\xb5\xa6\x57")});
}

void CEventTrackerDlg::LayOut() {
  const int w = width(), h = height();
  m_band->setGeometry(8, 6, std::max(w - 260, 60), kBandHeight - 10);
  m_settingButton->adjustSize();
  m_settingButton->move(w - 10 - m_settingButton->width(), 3);
  m_popupBox->adjustSize();
  m_popupBox->move(w - 127 - m_popupBox->width(), 6);
  m_list->setGeometry(0, kBandHeight, w, std::max(h - kBandHeight, 0));
  // The last column fills what remains: at width 524 with a 16-pixel scroll bar it gets 524 - 16 -
  // 322 = 186. The lower bound of 20 keeps it visible in a narrow window.
  const int scroll = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
  m_list->setColumnWidth(4, std::max(w - scroll - kFixedColumnsWidth, 20));
}

void CEventTrackerDlg::resizeEvent(QResizeEvent* event) {
  QDialog::resizeEvent(event);
  LayOut();
}

void CEventTrackerDlg::closeEvent(QCloseEvent* event) {
  // The tracker, its definitions and its list stay with the page.
  m_closed = true;
  // Hiding takes the window off the screen, and ignoring the event keeps Qt from carrying the
  // close through. m_closed stays set until Show(true) gets past its checks.
  hide();
  event->ignore();
}

void CEventTrackerDlg::SetPopup(bool popup) {
  // The tracker is told directly, since setChecked emits no clicked signal and the connection made
  // in the constructor stays silent.
  m_tracker.SetPopup(popup);
  m_popupBox->setChecked(popup);
}

void CEventTrackerDlg::Show(bool show) {
  if (!show) {
    hide();
    return;
  }
  if (!m_showAllowed) return;
  if (m_firstShow && m_owner) {
    // A top-level window is moved in screen coordinates, hence mapToGlobal. With the owner's
    // centre at (800, 500) a 524 x 444 window goes to (538, 278). Later calls leave the window
    // where the user put it.
    const QPoint centre = m_owner->mapToGlobal(m_owner->rect().center());
    move(centre - QPoint(width() / 2, height() / 2));
    m_firstShow = false;
  }
  m_closed = false;
  QDialog::show();
  raise();
}

void CEventTrackerDlg::OnFieldValue(int row, uint16_t field, double value) {
  if (!m_owner) return;
  const std::vector<CEventTracker::Raised> raised = m_tracker.OnFieldValue(m_owner->Page(), row, field, value);
  for (const CEventTracker::Raised& line : raised) {
    auto* item = new QTreeWidgetItem(QStringList{UiText(line.time), UiText(line.symbol), UiText(line.name),
                                                 UiText(line.lastTrade), UiText(line.eventName)});
    for (int c = 0; c < kListColumns; ++c) item->setTextAlignment(c, Qt::AlignCenter);
    // The line's colour travels in the first cell as 0xRRGGBB with the alpha byte masked off.
    // Going through QColorOf matters because a COLORREF keeps red in its low byte: pure red is
    // 0x0000FF there and 0xFF0000 here.
    item->setData(0, CStripedReportList::kParamRole, static_cast<uint32_t>(QColorOf(line.color).rgb() & 0xFFFFFF));
    // Inserting at 0 keeps the newest line on top; when one value raises several lines, the last
    // of them ends up first.
    m_list->insertTopLevelItem(0, item);
    // Show tests m_showAllowed but not m_closed, so a window the user has closed comes back with
    // the next event while pop-up is on.
    if (m_tracker.IsPopup()) Show(true);
  }
}

void CEventTrackerDlg::OnListDblClk(int index) {
  // topLevelItem gives null for an index outside the list, -1 included, so the check below also
  // covers a bad index.
  QTreeWidgetItem* item = m_list->topLevelItem(index);
  if (!item || !m_owner) return;
  const std::string symbol = UiBytes(item->text(1));
  if (CCorvantiFrame* frame = CCorvantiFrame::Holding(m_owner)) {
    // The tab's window is the outermost split window around the page.
    CSplitExWnd* tab = nullptr;
    // Each match overwrites the one before, so the split window nearest the frame is the one kept.
    for (QWidget* up = m_owner->parentWidget(); up && up != frame; up = up->parentWidget())
      if (auto* split = qobject_cast<CSplitExWnd*>(up)) tab = split;
    if (tab) {
      frame->ActivateTab(tab);
      frame->SetActiveView(m_owner);
    }
  }
  // Also reached when no frame or tab was found; the symbol is then looked up without bringing
  // anything forward.
  m_owner->GoToSymbol(symbol);
}

void CEventTrackerDlg::OnSetting() {
  if (!m_owner) return;
  // The dialog lives on the stack and only borrows the two pointers; exec() returns before it is
  // destroyed, and the tracker and page outlast it. Since it edits the tracker's own vector,
  // nothing has to be copied back afterwards.
  CEventSettingDlg dialog(this);
  dialog.SetEventList(&m_tracker.Events());
  dialog.SetColumnFields(&m_owner->Page().GetColumnFields());
  dialog.OnInitDialog();
  dialog.exec();
}

// ---- the setting dialog -------------------------------------------------------------------

namespace {

// What distinguishes one row of the setting dialog. A null defaultValue marks a row that offers a
// period combo instead of a number, and its step is then unused; color is the index initially
// selected in the colour combo.
struct RowLook {
  const char* english;
  const char* big5;
  const char* defaultValue;
  int color;
  double step;
};
// The position in this table is the event kind handed to MakeTrackerEvent, so the entries must
// stay in kind order. A kind added without an entry here would be zero-filled and get null texts.
constexpr std::array<RowLook, CEventSettingDlg::kRows> kRowLooks = {{
    {"High", "\xb3\xcc\xb0\xaa\xbb\xf9", nullptr, 5, 0},
    {"Low", "\xb3\xcc\xa7\x43\xbb\xf9", nullptr, 23, 0},
    {"Price Up %", "\xbb\xf9\xae\xe6\xa4\x57\xba\xa6 %", "3", 5, 1},
    {"Price Down %", "\xbb\xf9\xae\xe6\xa4\x55\xb6\x5e %", "4", 23, 1},
    {"Price Retracement from High %", "\xb3\xcc\xb0\xaa\xbb\xf9\xa6\x5e\xb8\xa8 %", "3", 5, 1},
    {"Price Recovery from Low %", "\xb3\xcc\xa7\x43\xbb\xf9\xa4\xcf\xbc\x75 %", "2", 23, 1},
    {"Bulk Trade", "\xa4\x6a\xb3\xe6", "5000", 0, 1000},
}};

QString FileFilter() { return QStringLiteral("Event Template (*.et)"); }

}  // namespace

CEventSettingDlg::CEventSettingDlg(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("eventSetting"));
  setWindowTitle(Text("Setting", "\xb3\x5d\xb8\x6d"));
  auto* outer = new QVBoxLayout(this);
  auto* grid = new QGridLayout;
  outer->addLayout(grid);
  for (int k = 0; k < kRows; ++k) {
    const RowLook& look = kRowLooks[static_cast<size_t>(k)];
    Row& row = m_rows[static_cast<size_t>(k)];
    row.check = new QCheckBox(Text(look.english, look.big5), this);
    grid->addWidget(row.check, k, 0);
    // Each row gets either a period combo or an edit box, and the other pointer stays null;
    // OnInitDialog, OnAdd and OnSpin tell the rows apart by that. The combo spans the two grid
    // columns that the edit box and its arrows use in other rows.
    if (look.defaultValue == nullptr) {
      row.period = new QComboBox(this);
      grid->addWidget(row.period, k, 1, 1, 2);
    } else {
      row.edit = new QLineEdit(this);
      row.edit->setMaximumWidth(90);
      grid->addWidget(row.edit, k, 1);
      auto* arrows = new QVBoxLayout;
      arrows->setSpacing(0);
      for (bool up : {true, false}) {
        auto* arrow = new QToolButton(this);
        arrow->setArrowType(up ? Qt::UpArrow : Qt::DownArrow);
        arrow->setFixedSize(18, 11);
        connect(arrow, &QToolButton::clicked, this, [this, k, up] { OnSpin(k, up); });
        arrows->addWidget(arrow);
      }
      grid->addLayout(arrows, k, 2);
    }
    row.color = new QComboBox(this);
    for (int c = 0; c < kPaletteColorCount; ++c) {
      int index = c;
      QPixmap swatch(14, 14);
      swatch.fill(QColorOf(ColorFromIndex(index)));
      // Items are added in palette order, so the combo's current index is itself the colour index
      // that OnAdd passes on.
      row.color->addItem(QIcon(swatch), QString::fromStdString(ColorNameFromIndex(c)));
    }
    grid->addWidget(row.color, k, 3);
    row.add = new QPushButton(Text("Add", "\xb7\x73\xbc\x57"), this);
    connect(row.add, &QPushButton::clicked, this, [this, k] { OnAdd(k); });
    grid->addWidget(row.add, k, 4);
  }
  // Volumes take digits only.
  m_rows[CTrackerEvent::kBulkTrade].edit->setValidator(
      new QRegularExpressionValidator(QRegularExpression("[0-9]*"), this));

  auto* buttons = new QHBoxLayout;
  m_remove = new QPushButton(Text("Remove", "\xa7\x52\xb0\xa3"), this);
  m_save = new QPushButton(Text("Save Template", "\xab\x4f\xa6\x73\xbc\xd2\xaa\x4f"), this);
  m_load = new QPushButton(Text("Load Template", "\xb8\xfc\xa4\x4a\xbc\xd2\xaa\x4f"), this);
  buttons->addWidget(m_remove);
  buttons->addStretch(1);
  buttons->addWidget(m_save);
  buttons->addWidget(m_load);
  outer->addLayout(buttons);
  connect(m_remove, &QPushButton::clicked, this, &CEventSettingDlg::OnRemove);
  connect(m_save, &QPushButton::clicked, this, &CEventSettingDlg::OnSaveTemplate);
  connect(m_load, &QPushButton::clicked, this, &CEventSettingDlg::OnLoadTemplate);
  m_tree = new QTreeWidget(this);
  m_tree->setHeaderHidden(true);
  m_tree->setRootIsDecorated(false);
  m_tree->setMinimumHeight(140);
  outer->addWidget(m_tree);
}

// The vector is borrowed, not copied: it must outlive the dialog, and the handlers change it in
// place.
void CEventSettingDlg::SetEventList(std::vector<CTrackerEvent>* events) { m_events = events; }
void CEventSettingDlg::SetColumnFields(const std::vector<uint16_t>* fields) { m_fields = fields; }

// Resets every period, value and colour to its default, then fills the tree. With no event list
// set the tree just stays empty.
void CEventSettingDlg::OnInitDialog() {
  const int language = CMonitorPage::Language();
  for (int k = 0; k < kRows; ++k) {
    const RowLook& look = kRowLooks[static_cast<size_t>(k)];
    Row& row = m_rows[static_cast<size_t>(k)];
    if (row.period) {
      row.period->clear();
      for (int p = 0; p < CTrackerEvent::kPeriods; ++p) row.period->addItem(UiText(PeriodName(p, language)));
      row.period->setCurrentIndex(0);
    } else {
      row.edit->setText(QString::fromLatin1(look.defaultValue));
    }
    row.color->setCurrentIndex(look.color);
  }
  FillTree();
}

// Rebuilds all items, which also drops any check marks. Each item keeps its vector index in
// UserRole, valid only until the vector next changes.
void CEventSettingDlg::FillTree() {
  m_tree->clear();
  if (!m_events) return;
  const int language = CMonitorPage::Language();
  for (size_t i = 0; i < m_events->size(); ++i) {
    auto* item = new QTreeWidgetItem(QStringList{UiText(TrackerEventText((*m_events)[i], language))});
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    item->setData(0, Qt::UserRole, static_cast<int>(i));
    m_tree->addTopLevelItem(item);
  }
}

// Adds one definition from row `kind`. A row whose box is unchecked, or a list already holding
// kMaxEvents, makes the click do nothing.
void CEventSettingDlg::OnAdd(int kind) {
  if (kind < 0 || kind >= kRows || !m_events || !m_fields) return;
  Row& row = m_rows[static_cast<size_t>(kind)];
  if (!row.check->isChecked()) return;
  if (static_cast<int>(m_events->size()) >= CEventTracker::kMaxEvents) return;
  // The control a row lacks is replaced by a neutral value: period 0 for the edit rows, an empty
  // text for the period rows.
  const int period = row.period ? row.period->currentIndex() : 0;
  const std::string text = row.edit ? UiBytes(row.edit->text().trimmed()) : std::string();
  TrackerEventAdd made =
      MakeTrackerEvent(kind, period, text, row.color->currentIndex(), *m_fields, CMonitorPage::Language());
  // There are three outcomes: a message is shown and nothing is added, neither message nor event
  // ends quietly, and an event is appended.
  if (!made.message.empty()) {
    GetPromptService().ShowMessage(this, UiText(made.message), EPromptIcon::kWarning);
    return;
  }
  if (!made.event) return;
  m_events->push_back(std::move(*made.event));
  FillTree();
}

void CEventSettingDlg::OnSpin(int kind, bool up) {
  // The period rows have no edit box, so they leave here and their step of 0 is never applied.
  if (kind < 0 || kind >= kRows || !m_rows[static_cast<size_t>(kind)].edit) return;
  QLineEdit* edit = m_rows[static_cast<size_t>(kind)].edit;
  const double step = kRowLooks[static_cast<size_t>(kind)].step;
  // With the defaults, up turns a price rise of 3 into 4 and a bulk trade of 5000 into 6000.
  const double value = AtofC(UiBytes(edit->text())) + (up ? step : -step);
  // Volumes need %.0f: from 999000 one step up would print as 1e+06 with %g, which the digits-only
  // edit box does not accept. Percentages use %g so that 3.5 keeps its fraction and 4 shows no
  // trailing zeros.
  edit->setText(QString::fromStdString(kind == CTrackerEvent::kBulkTrade ? FormatDouble("%.0f", value)
                                                                         : FormatDouble("%g", value)));
}

void CEventSettingDlg::OnRemove() {
  if (!m_events) return;
  std::vector<int> gone;
  for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
    QTreeWidgetItem* item = m_tree->topLevelItem(i);
    if (item->checkState(0) == Qt::Checked) gone.push_back(item->data(0, Qt::UserRole).toInt());
  }
  if (gone.empty()) return;
  // Sorting through reverse iterators puts the highest index first, so an erase never shifts an
  // index still to come. With 1 and 3 checked, 3 goes and then 1; the other way round, erasing 1
  // would move the item at 3 down to 2.
  std::sort(gone.rbegin(), gone.rend());
  for (int index : gone)
    if (index >= 0 && static_cast<size_t>(index) < m_events->size()) m_events->erase(m_events->begin() + index);
  FillTree();
}

void CEventSettingDlg::OnSaveTemplate() {
  if (!m_events || m_events->empty()) return;
  CFileQuestion question;
  question.kind = CFileQuestion::kSave;
  question.folder = QString::fromStdString(GetProgramFolder().string());
  question.fileName = QStringLiteral("default.et");
  question.filters = {FileFilter()};
  question.defaultSuffix = QStringLiteral("et");
  const QStringList chosen = GetPromptService().AskFiles(this, question);
  // An empty answer means the user cancelled, so nothing is written.
  if (chosen.isEmpty()) return;
  std::string error;
  if (!SaveEventTemplate(chosen.front().toStdString(), *m_events, &error))
    GetPromptService().ShowMessage(this, chosen.front() + QStringLiteral("\n") + QString::fromStdString(error),
                                   EPromptIcon::kWarning);
}

void CEventSettingDlg::OnLoadTemplate() {
  if (!m_events) return;
  CFileQuestion question;
  question.kind = CFileQuestion::kOpen;
  question.folder = QString::fromStdString(GetProgramFolder().string());
  question.fileName = QStringLiteral("default.et");
  question.filters = {FileFilter()};
  const QStringList chosen = GetPromptService().AskFiles(this, question);
  if (chosen.isEmpty()) return;
  // The file is read into a separate vector, so a failed load leaves the current definitions
  // untouched. A successful one replaces the whole list instead of adding to it.
  std::vector<CTrackerEvent> read;
  int refused = 0;
  std::string error;
  if (!LoadEventTemplate(chosen.front().toStdString(), read, &refused, &error)) {
    GetPromptService().ShowMessage(this, chosen.front() + QStringLiteral("\n") + QString::fromStdString(error),
                                   EPromptIcon::kWarning);
    return;
  }
  *m_events = std::move(read);
  FillTree();
  // Reported after the tree is refilled, so the usable events are already listed behind the
  // message.
  if (refused > 0)
    GetPromptService().ShowMessage(
        this, QStringLiteral("%1 event(s) of the template could not be used and were left out.").arg(refused),
        EPromptIcon::kWarning);
}
