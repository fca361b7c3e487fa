/*
 * A pop-up chooser that lists chart types, studies or periods and sends the chosen one to a chart
 * view as a command. ShowList binds the view, fills and sizes the list and shows it; a selection
 * then runs OnSelect, which closes the chooser before it issues the command. While the chooser is
 * up the two data windows are hidden, and HideChooser brings back those that it hid. One window is
 * shared and rebuilt only for a different main frame.
 */
#include "charttools/ui/chart_list_wnd.h"

#include <QtGui/QCloseEvent>
#include <QtGui/QFontMetrics>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QScrollBar>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>

#include "chart/chart_list_commands.h"
#include "chart/chart_view_types.h"
#include "chart/ui/chart_data_wnd_ui.h"
#include "chart/ui/chart_view_wnd.h"
#include "charttools/ui/chart_list_texts.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/window_place.h"

namespace {

// The row number is added to these bases, so list order must match command order: chart type row 3
// sends 10814.
constexpr int kCmdFirstChartType = 10811;
constexpr int kCmdFirstPeriod = 10200;
constexpr int kMinListWidth = 125;
constexpr int kTypeListHeight = 116;
constexpr int kLongListHeight = 320;
// Opened from the tool bar: the room the chooser wants right of and below
// the cursor, and how far below it opens.
constexpr int kRoomRight = 150;
constexpr int kRoomBelow = 195;
constexpr int kBelowCursor = 25;

// Hides a data window that shows; true when it did.
bool HideShown(QWidget* window) {
  if (!window || !window->isVisible()) return false;
  window->hide();
  return true;
}

}  // namespace

CChartListWnd::CChartListWnd(QWidget* owner) : QWidget(owner, Qt::Tool) {
  RegisterChartListTexts();
  setObjectName(QStringLiteral("CChartListWnd"));
  setWindowTitle(QStringLiteral("Chart"));
  m_list = new QListWidget(this);
  m_list->setObjectName(QStringLiteral("121"));
  m_list->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(m_list);
  resize(150, 200);
  // A selection chooses; the current row the focus gives the list does not.
  connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
    // The signal also comes when a selection is cleared; the list is then empty and nothing is
    // chosen.
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    if (!chosen.isEmpty()) OnSelect(m_list->row(chosen.front()));
  });
  hide();
}

CChartListWnd::~CChartListWnd() = default;

QPoint CChartListWnd::PlaceAtCursor(const QPoint& cursor, const QRect& mainClient) {
  QPoint at = cursor;
  // QRect::right() is one less than left plus width, hence the + 1. With a client area 1000 wide
  // from 0, a cursor at x 900 needs 1050 and moves to 750, while 850 just fits and stays.
  if (mainClient.right() + 1 < at.x() + kRoomRight) at.rx() -= kRoomRight;
  // With a height of 700, a cursor at y 600 opens the list at 405, above it; at y 500 the list
  // opens at 525.
  if (mainClient.bottom() + 1 < at.y() + kRoomBelow)
    at.ry() -= kRoomBelow;
  else
    at.ry() += kBelowCursor;
  return at;
}

CChartViewWnd* CChartListWnd::GetView() const { return m_view; }

void CChartListWnd::ShowList(CChartViewWnd* view, int x, int y, int kind) {
  // The filter leaves the previous view first, so that hiding a view no longer served cannot close
  // the chooser.
  if (m_watched && m_watched != view) m_watched->removeEventFilter(this);
  m_view = view;
  m_watched = view;
  if (view) view->installEventFilter(this);
  // Clamped before it is narrowed: 7 becomes 2 and -1 becomes 0.
  m_kind = static_cast<int16_t>(std::clamp(kind, 0, 2));
  // A plain hide, not HideChooser: if the chooser is already open, the record of hidden data
  // windows must survive the refill.
  hide();
  FillList();
  const QFontMetrics metrics(m_list->font());
  int width = kMinListWidth;
  for (int row = 0; row < m_list->count(); ++row)
    width = std::max(width, metrics.horizontalAdvance(m_list->item(row)->text()));
  // The scroll bar and the items' margins take their room beside the text.
  width += m_list->verticalScrollBar()->sizeHint().width() + 2 * m_list->spacing() + 8;
  const int height = m_kind == kChartTypes ? kTypeListHeight : kLongListHeight;
  m_list->setFixedSize(width, height);
  const int frame = m_list->frameWidth();
  setFixedSize(width + 2 * frame, height + 2 * frame);
  MoveOnScreen(*this, QPoint(x, y));
  ShowChooser(true);
}

void CChartListWnd::FillList() {
  // Silences the list until the function returns, so emptying and refilling it cannot reach
  // OnSelect.
  const QSignalBlocker block(m_list);
  m_list->clear();
  switch (m_kind) {
    case kChartTypes:
      for (int n = 0; n < kChartListTypeCount; ++n) m_list->addItem(UiText(LoadResString(kIdsChartTypeFirst + n)));
      break;
    case kStudies: {
      // Studies are sorted by name without regard to case, so a row number is no index into
      // m_studies; OnSelect searches by text instead.
      QStringList names;
      for (const auto& study : m_studies) names.push_back(UiText(study.second));
      std::sort(names.begin(), names.end(),
                [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
      m_list->addItems(names);
      break;
    }
    default:
      // Rows must stay in type order, because OnSelect derives the period command from the row:
      // row 4 sends 10204.
      for (int type = 0; type < kPeriodTypeCount; ++type)
        m_list->addItem(UiText(PeriodChartName(type, GetUiLanguage())));
      break;
  }
  // With nothing selected, picking any row is a change, even the one picked last time.
  m_list->setCurrentRow(-1);
  m_list->clearSelection();
}

void CChartListWnd::ShowChooser(bool show) {
  // Recorded only on the first show. A second pass would find the data windows already hidden and
  // overwrite the flags with false, and they would not come back.
  if (show && !m_chooserShown) {
    m_chooserShown = true;
    m_hidDataWnd = HideShown(GetChartDataWindow());
    m_hidDataListWnd = HideShown(GetChartDataListWindow());
  }
  setVisible(show);
  m_list->setVisible(show);
  if (show) {
    m_list->setFocus();
  }
}

void CChartListWnd::HideChooser() {
  hide();
  // Makes repeated calls harmless: only the first one after a show restores the data windows.
  if (!m_chooserShown) return;
  m_chooserShown = false;
  if (m_hidDataWnd)
    if (QWidget* window = GetChartDataWindow()) window->show();
  if (m_hidDataListWnd)
    if (QWidget* window = GetChartDataListWindow()) window->show();
  m_hidDataWnd = false;
  m_hidDataListWnd = false;
}

void CChartListWnd::closeEvent(QCloseEvent* event) {
  // The close is refused and turned into a hide, so the window is kept for the next ShowList and
  // the data windows return.
  event->ignore();
  HideChooser();
}

void CChartListWnd::keyPressEvent(QKeyEvent* event) {
  if (!CloseOnEscape(*this, event)) QWidget::keyPressEvent(event);
}

bool CChartListWnd::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Hide && watched == m_watched && isVisible()) HideChooser();
  return QWidget::eventFilter(watched, event);
}

void CChartListWnd::OnSelect(int row) {
  if (row < 0 || row >= m_list->count()) return;
  const QString text = m_list->item(row)->text();
  // The text was copied first; the data windows are visible again before the command runs.
  HideChooser();
  CChartViewWnd* view = m_view;
  if (!view) return;
  IChartListCommands& chart = view->ListCommands();
  switch (m_kind) {
    case kChartTypes: chart.ApplyChartTypeFromList(kCmdFirstChartType + row); break;
    case kStudies: {
      const auto it = std::find_if(m_studies.begin(), m_studies.end(), [&text](const auto& study) {
        return UiText(study.second).compare(text, Qt::CaseInsensitive) == 0;
      });
      if (it != m_studies.end()) chart.ApplyStudyFromList(it->first);
      break;
    }
    default: chart.OnPeriodCommand(kCmdFirstPeriod + row); break;
  }
  view->update();
}

CChartListWnd* ChartListWindow(QWidget* mainFrame) {
  // The QPointer turns null when the main frame deletes its child window, so the next call builds
  // a new one.
  static QPointer<CChartListWnd> window;
  if (!window || window->parentWidget() != mainFrame) {
    delete window.data();
    window = new CChartListWnd(mainFrame);
  }
  return window;
}
