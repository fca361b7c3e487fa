/*
 * Lets the user set which large trades are shown and lists them, without keeping a copy of any
 * trade. A click or finished edit changes the conditions in the view's book, and Refill has the
 * view filter again. In the other direction UpdateControls copies conditions and date back into
 * the controls, and UpdateItemCount takes in trades that arrived live. The list draws its cells
 * through CellText, which reads the book at that moment, so the item count must be set after each
 * change of the shown trades. m_lastCount remembers that count and lets the selection follow its
 * trade.
 */
#include "pages/filter/ui/condition_dlg.h"

#include <QtGui/QKeyEvent>
#include <QtGui/QPainter>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDateEdit>
#include <QtWidgets/QHeaderView>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "pages/filter/filter_texts.h"
#include "pages/filter/ui/filter_view.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/text_helpers.h"
#include "shell/ui/app.h"
#include "shell/view/quantity_text.h"

namespace {

// Limits a parsed quantity to what a 32-bit condition can hold. 5,000,000,000 becomes
// 4,294,967,295, where a bare cast would wrap to 705,032,704 and let far smaller trades through; a
// negative value becomes 0.
uint32_t ClampCondition(int64_t v) {
  if (v <= 0) return 0;
  return v > std::numeric_limits<uint32_t>::max() ? std::numeric_limits<uint32_t>::max() : static_cast<uint32_t>(v);
}

QString Text(int id) { return UiText(LoadResString(id)); }

}  // namespace

// The view is parent and data source, but its book is not read here: the view loads the day after
// this constructor and then calls UpdateControls for the first fill.
CFilterConditionDlg::CFilterConditionDlg(CCorvantiViewFilter* view) : QWidget(view), m_view(view) {
  RegisterFilterStrings();
  setObjectName(QStringLiteral("filterConditionDlg"));
  m_condition = new QLabel(this);
  m_volumeOn = new QCheckBox(this);
  m_volumeOn->setObjectName(QStringLiteral("filterVolumeOn"));
  m_minVolume = new QLineEdit(this);
  m_minVolume->setObjectName(QStringLiteral("filterMinVolume"));
  m_turnoverOn = new QCheckBox(this);
  m_turnoverOn->setObjectName(QStringLiteral("filterTurnoverOn"));
  m_minTurnover = new QLineEdit(this);
  m_minTurnover->setObjectName(QStringLiteral("filterMinTurnover"));
  m_dateLabel = new QLabel(this);
  m_date = new QDateEdit(this);
  m_date->setObjectName(QStringLiteral("filterDate"));
  m_date->setCalendarPopup(true);
  m_date->setDisplayFormat(QStringLiteral("yyyy/MM/dd"));
  m_warrant = new QCheckBox(this);
  m_warrant->setObjectName(QStringLiteral("filterWarrant"));
  m_stock = new QCheckBox(this);
  m_stock->setObjectName(QStringLiteral("filterStock"));
  // Enter in an edit applies: the hidden default button of the page.
  m_apply = new QPushButton(QStringLiteral("Apply"), this);
  m_apply->hide();

  // Fixed places in two rows. The lower row ends at pixel 52, which must stay under kTop (60),
  // where the list begins.
  m_condition->setGeometry(8, 6, 80, 20);
  m_volumeOn->setGeometry(90, 6, 110, 20);
  m_minVolume->setGeometry(200, 6, 100, 20);
  m_turnoverOn->setGeometry(90, 32, 110, 20);
  m_minTurnover->setGeometry(200, 32, 100, 20);
  m_dateLabel->setGeometry(320, 6, 50, 20);
  m_date->setGeometry(370, 6, 120, 22);
  m_warrant->setGeometry(320, 32, 90, 20);
  m_stock->setGeometry(410, 32, 90, 20);

  m_list = new CCVListCtrl(this);
  m_list->setObjectName(QStringLiteral("filterList"));
  m_list->setColumnCount(4);
  const int widths[] = {310, 230, 230, 230};
  for (int c = 0; c < 4; ++c) m_list->setColumnWidth(c, widths[c]);
  m_list->header()->setDefaultAlignment(Qt::AlignCenter);
  const QFont font = CCorvantiApp::GetFixedFont();
  m_list->setFont(font);
  m_list->header()->setFont(font);
  m_list->SetOwnerData(this);
  // Two filters are needed because Qt sends mouse events to the viewport of a scroll area and key
  // events to the list itself.
  m_list->viewport()->installEventFilter(this);
  m_list->installEventFilter(this);

  // The boxes are connected by clicked, which setChecked does not emit, so UpdateControls can set
  // them without starting a refilter.
  connect(m_volumeOn, &QCheckBox::clicked, this, [this] {
    m_minVolume->setEnabled(m_volumeOn->isChecked());
    Apply();
  });
  connect(m_turnoverOn, &QCheckBox::clicked, this, [this] {
    m_minTurnover->setEnabled(m_turnoverOn->isChecked());
    Apply();
  });
  // editingFinished comes on Enter and also when the edit loses focus, so leaving an edit applies
  // its value too.
  for (QLineEdit* edit : {m_minVolume, m_minTurnover}) {
    connect(edit, &QLineEdit::editingFinished, this, &CFilterConditionDlg::Apply);
  }
  connect(m_apply, &QPushButton::clicked, this, &CFilterConditionDlg::Apply);
  // The flag is the reverse of the box: checked means shown, so it stores 0. It goes straight into
  // the conditions, so Refill is enough and the edits are not parsed.
  connect(m_warrant, &QCheckBox::clicked, this, [this](bool checked) {
    m_view->Book().Conditions().hideWarrants = checked ? 0 : 1;
    Refill();
  });
  connect(m_stock, &QCheckBox::clicked, this, [this](bool checked) {
    m_view->Book().Conditions().hideStocks = checked ? 0 : 1;
    Refill();
  });
  // The comparison with the view's date keeps a date that came from the view from being sent back
  // to it.
  connect(m_date, &QDateEdit::dateChanged, this, [this](QDate date) {
    if (date.isValid() && date != m_view->GetDate()) m_view->SetDate(date);
  });
  UpdateLanguage();
}

// m_language starts at -1, so the constructor's call gets past this test and fills the texts;
// later calls do work only after a language change.
void CFilterConditionDlg::UpdateLanguage() {
  const int language = AppSettings().m_nLanguage;
  if (language == m_language) return;
  m_language = language;
  m_condition->setText(Text(kIdsFilterCondition) + QLatin1Char(':'));
  m_volumeOn->setText(Text(kIdsFilterVolume));
  m_turnoverOn->setText(Text(kIdsFilterTurnover));
  m_dateLabel->setText(Text(kIdsFilterDate));
  m_warrant->setText(Text(kIdsFilterWarrant));
  m_stock->setText(Text(kIdsFilterStock));
  m_list->setHeaderLabels(
      {Text(kIdsFilterColStock), Text(kIdsFilterColPrice), Text(kIdsFilterColVolume), Text(kIdsFilterColTurnover)});
}

void CFilterConditionDlg::UpdateControls() {
  const CLargeTradeConditions& cond = m_view->Book().Conditions();
  m_volumeOn->setChecked(cond.volumeOn != 0);
  m_turnoverOn->setChecked(cond.turnoverOn != 0);
  m_warrant->setChecked(cond.hideWarrants == 0);
  m_stock->setChecked(cond.hideStocks == 0);
  m_minVolume->setText(QString::fromStdString(FormatQuantity(cond.minVolume)));
  m_minTurnover->setText(QString::fromStdString(FormatQuantity(cond.minTurnover)));
  m_minVolume->setEnabled(cond.volumeOn != 0);
  m_minTurnover->setEnabled(cond.turnoverOn != 0);
  {
    // Unlike clicked, dateChanged is also emitted for a date set by code, so it is blocked while
    // the view's own date is copied in.
    const QSignalBlocker quiet(m_date);
    m_date->setDate(m_view->GetDate());
  }
  // A row number is only a position among the shown trades, so it means nothing once they have
  // been replaced.
  m_list->SetSelectedRow(-1);
  m_lastCount = static_cast<int>(m_view->Book().ShownCount());
  m_list->SetItemCount(m_lastCount);
  m_list->viewport()->update();
}

// Row 0 is the newest trade, so each arrival pushes the others down by one. With row 2 selected
// and the count going from 10 to 13, growth is 3 and the selection moves to row 5. After the book
// is cleared growth is negative or zero and nothing is moved.
void CFilterConditionDlg::UpdateItemCount() {
  const int count = static_cast<int>(m_view->Book().ShownCount());
  const int selected = m_list->GetSelectedRow();
  const int growth = count - m_lastCount;
  m_lastCount = count;
  m_list->SetItemCount(count);
  // New trades come in at the top: the selected trade moves down with them.
  if (selected >= 0 && growth > 0 && selected + growth < count) m_list->SetSelectedRow(selected + growth);
  m_list->viewport()->update();
}

void CFilterConditionDlg::Apply() {
  CLargeTradeConditions& cond = m_view->Book().Conditions();
  cond.volumeOn = m_volumeOn->isChecked() ? 1 : 0;
  cond.turnoverOn = m_turnoverOn->isChecked() ? 1 : 0;
  // A minimum is parsed only while its box is checked; unchecking leaves the stored value in
  // place, ready for UpdateControls to show again.
  if (cond.volumeOn) cond.minVolume = ClampCondition(ParseQuantity(m_minVolume->text().toStdString()));
  if (cond.turnoverOn) cond.minTurnover = ClampCondition(ParseQuantity(m_minTurnover->text().toStdString()));
  Refill();
}

void CFilterConditionDlg::Refill() {
  // Painting is held back until the count fits the refiltered trades, which may be fewer than
  // before.
  m_list->setUpdatesEnabled(false);
  m_list->SetSelectedRow(-1);
  m_view->Refilter();
  // Taking the new count here keeps a filter change from being read as arrivals. If 50 rows shrink
  // to 20 and one live trade follows, UpdateItemCount sees a growth of 1 rather than -29.
  m_lastCount = static_cast<int>(m_view->Book().ShownCount());
  m_list->SetItemCount(m_lastCount);
  m_list->setUpdatesEnabled(true);
  m_list->viewport()->update();
}

QString CFilterConditionDlg::CellText(int row, int column) const {
  const CLargeTradeBook& book = m_view->Book();
  // A row past the shown trades gives an empty cell, since Shown does not check its index.
  if (row < 0 || static_cast<size_t>(row) >= book.ShownCount()) return {};
  const CFilterTrade& trade = book.Shown(static_cast<size_t>(row));
  switch (column) {
    case 0: return UiText(trade.stock);
    case 1: {
      // Room for the largest float: a sign, 39 digits, the point, three decimals and the final
      // zero make 45 characters.
      char text[48];
      std::snprintf(text, sizeof text, "%.3f", static_cast<double>(trade.price));
      return QString::fromLatin1(text);
    }
    case 2: return QString::fromStdString(FormatQuantity(trade.volume));
    case 3: return QString::fromStdString(FormatQuantity(static_cast<int64_t>(trade.turnover)));
    default: return {};
  }
}

void CFilterConditionDlg::OpenRow(int row) {
  if (row < 0 || static_cast<size_t>(row) >= m_view->Book().ShownCount()) return;
  // The code is read back from the stock text: atoi skips the blanks before it and stops at the
  // blank after it. " 0700 ABC" gives 700 and asks for "H700", without the leading zero.
  const int number = std::atoi(m_view->Book().Shown(static_cast<size_t>(row)).stock.c_str());
  m_view->RequestSymbolPage("H" + std::to_string(number));
}

void CFilterConditionDlg::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  // On a page lower than 60 pixels the difference is negative, so the list gets height 0.
  m_list->setGeometry(0, kTop, width(), std::max(0, height() - kTop));
}

void CFilterConditionDlg::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.fillRect(QRect(0, 0, width(), kTop), palette().color(QPalette::Button));
}

void CFilterConditionDlg::keyPressEvent(QKeyEvent* event) {
  // Escape would close nothing here: the page swallows it.
  if (event->key() == Qt::Key_Escape) return;
  // Enter arrives here from child controls that leave the key unhandled, and applies the
  // conditions just as the hidden button does.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    Apply();
    return;
  }
  QWidget::keyPressEvent(event);
}

bool CFilterConditionDlg::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_list->viewport() && event->type() == QEvent::MouseButtonDblClick) {
    const auto* mouse = static_cast<QMouseEvent*>(event);
    // The y position counts from the top visible row: with top row 10, row height 18 and y 40 the
    // result is row 12. The lower bound of 1 prevents a division by zero, and a click below the
    // last trade is turned away by OpenRow.
    const int row = m_list->GetTopRow() + mouse->position().toPoint().y() / std::max(1, m_list->OwnerRowHeight());
    OpenRow(row);
    return true;
  }
  if (watched == m_list && event->type() == QEvent::KeyPress) {
    // Type-ahead: the typed text finds the next trade whose stock text begins with it.
    const auto* key = static_cast<QKeyEvent*>(event);
    const QString typed = key->text();
    if (!typed.isEmpty() && typed.at(0).isPrint() && key->modifiers() == Qt::NoModifier) {
      m_typed += typed;
      // The search starts at the selected row itself, not after it, so a longer text can stay on
      // the trade already found. No selection (-1) starts at row 0.
      const int found = m_view->Book().FindShown(m_typed.toStdString(), std::max(0, m_list->GetSelectedRow()));
      if (found >= 0) {
        m_list->SetSelectedRow(found);
        m_list->EnsureRowVisible(found);
      } else {
        // Without a match the collected text is dropped, so the next key starts a new search; the
        // key is still consumed.
        m_typed.clear();
      }
      return true;
    }
    // Keys without printable text, such as the arrows, and keys with a modifier end the search and
    // go on to the list.
    m_typed.clear();
  }
  return QWidget::eventFilter(watched, event);
}
