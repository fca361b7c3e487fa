// The program's lists: rows striped in two pale colours, the selected row in
// red text on pale yellow with a blue frame, and empty stripes continued
// below the last row. The report lists sort numbers with "K" and "M"
// suffixes when their columns are clicked.
#pragma once

#include <QtCore/QPoint>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QTreeWidget>
#include <string>

#include "shell/controls/list_look.h"

// A list box of single texts.
class CStripedListBox : public QListWidget {
  Q_OBJECT
 public:
  explicit CStripedListBox(QWidget* parent = nullptr);
  void SetStriping(bool on);
  bool IsStriping() const { return m_bStriping; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool m_bStriping = true;
};

// The report lists share their look and behaviour here; the three classes
// below only choose which of it they use.
class CStripedReportList : public QTreeWidget {
  Q_OBJECT
 public:
  // Item data of column 0: the row's text colour in colour mode 1
  // ("indent") and 2 ("lParam", where 0 means the default colour) as
  // 0xRRGGBB, and the row's index after the last sort. The index has a role
  // of its own so that a sort never overwrites a row's colour.
  static constexpr int kIndentRole = Qt::UserRole + 1;
  static constexpr int kParamRole = Qt::UserRole + 2;
  static constexpr int kSortIndexRole = Qt::UserRole + 3;

  explicit CStripedReportList(QWidget* parent = nullptr);

  // Adds a row of cell texts (bytes are the caller's business: these are
  // already Unicode). Returns the row.
  QTreeWidgetItem* AddRow(const QStringList& cells);
  int GetColorMode() const { return m_nColorMode; }
  bool GetTradeSideTint() const { return m_bTradeSideTint; }
  const CListSortState& GetSortState() const { return m_sort; }

  // Sorts the rows by the numbers of `column` in the current direction and
  // gives every row its new index (kSortIndexRole).
  void SortRows(int column, bool descending);

 signals:
  // The right button went down at `point`, in the parent's co-ordinates.
  void rightButtonDown(QPoint point);
  // A column header was clicked (the parent decides whether to sort).
  void columnClicked(int column);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void drawRow(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

  void OnHeaderClicked(int column);
  // Makes the last column take the width the others leave.
  void FillLastColumn();

  int m_nColorMode = 0;
  bool m_bTradeSideTint = false;
  bool m_bSortOnClick = false;
  bool m_bHeaderPressed = false;
  bool m_bDividerMoved = false;
  CListSortState m_sort;
};

class CCVListCtrl : public CStripedReportList {
  Q_OBJECT
 public:
  explicit CCVListCtrl(QWidget* parent = nullptr);
  // 0 default text colour, 1 from kIndentRole, 2 from kParamRole.
  void SetColorMode(int mode);
  void SetTradeSideTint(bool on);
  // Whether a column click sorts the control itself (otherwise only
  // columnClicked is sent and the parent sorts).
  void SetSelfSorting(bool on) { m_bSortOnClick = on; }
  // The first row whose cell in `column` equals `text` exactly (any cell for
  // column -1); -1 when none.
  int FindItemByText(const QString& text, int column) const;
};

class CLSListCtrl : public CStripedReportList {
  Q_OBJECT
 public:
  explicit CLSListCtrl(QWidget* parent = nullptr) : CStripedReportList(parent) {}
};

class CCVListView : public CStripedReportList {
  Q_OBJECT
 public:
  explicit CCVListView(QWidget* parent = nullptr);
  // Sorts by `column`, largest first; a column outside the header is ignored.
  void SortByColumn(int column);
  // On in the volume-distribution page: column clicks sort the view.
  void SetSortOnClick(bool on) { m_bSortOnClick = on; }
};
