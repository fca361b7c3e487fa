// The chart tool bar's drop-down chooser: one small floating window
// ("Chart") of the main frame with one list of chart types, studies or bar
// periods. Picking an entry hides it and applies the choice to the chart
// that opened it.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <string>
#include <utility>
#include <vector>

class CChartViewWnd;
class QListWidget;

class CChartListWnd : public QWidget {
  Q_OBJECT

 public:
  enum EList : int16_t { kChartTypes = 0, kStudies = 1, kPeriods = 2 };

  // Made hidden, a tool window over `owner`.
  explicit CChartListWnd(QWidget* owner);
  ~CChartListWnd() override;

  // The studies offered: insert command and name in the interface language.
  void SetStudyCommands(std::vector<std::pair<int, std::string>> studies) { m_studies = std::move(studies); }

  // Fills the list of `kind` for `view` and shows it with its corner at the
  // global point (x, y), kept on the screen.
  void ShowList(CChartViewWnd* view, int x, int y, int kind);
  // Where the chooser opens for a tool-bar click at the global point
  // `cursor`: below it, or above it and to its left where the main window
  // ends first.
  static QPoint PlaceAtCursor(const QPoint& cursor, const QRect& mainClient);
  // The first showing hides the main frame's chart data windows (they come
  // back when the chooser goes).
  void ShowChooser(bool show);

  int GetKind() const { return m_kind; }
  QListWidget* List() const { return m_list; }
  CChartViewWnd* GetView() const;
  // Entry `row` chosen, as a click on it.
  void OnSelect(int row);

 protected:
  void closeEvent(QCloseEvent* event) override;
  // Escape puts the chooser away as its close box does.
  void keyPressEvent(QKeyEvent* event) override;
  // The chart it serves going out of sight (another tab) takes it along.
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void FillList();
  // Hides the chooser and brings the data windows it hid back.
  void HideChooser();

  int16_t m_kind = kChartTypes;
  QListWidget* m_list = nullptr;
  QPointer<CChartViewWnd> m_view;
  // The same window, watched for going out of sight (compared as an object
  // only, also while it is being destroyed).
  QPointer<QObject> m_watched;
  bool m_hidDataWnd = false;
  bool m_hidDataListWnd = false;
  bool m_chooserShown = false;
  std::vector<std::pair<int, std::string>> m_studies;
};

// The main frame's chooser, made the first time over `mainFrame`.
CChartListWnd* ChartListWindow(QWidget* mainFrame);
