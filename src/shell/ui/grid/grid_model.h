// The item model that shows a CGridCore in a QTableView: model row i is grid
// row i+1 and model column j grid column j+1; grid row 0 and column 0 are
// the header sections. Every role is read from the cell's composed look, so
// the core stays the one place that holds values and styles.
#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtGui/QColor>
#include <QtGui/QFont>
#include <functional>
#include <string>

#include "shell/grid/grid_core.h"

// Extra roles the grid's delegate and header read.
enum EGridItemRole {
  kGridControlRole = Qt::UserRole + 1,  // EGridControl as int
  kGridFrameRole,                       // EGridFrame as int
  kGridArrowRole,                       // EGridArrow as int
  kGridChoicesRole,                     // QStringList of a drop-down list
  kGridEnabledRole,                     // bool
};

QColor GridQColor(const CGridColor& color);
// The look's font at a zoom in percent (100 = as stored).
QFont GridQFont(const CGridFont& font, int zoomPercent = 100);
Qt::Alignment GridQAlignment(const CGridLook& look);

class CGridTableModel : public QAbstractTableModel, private IGridCoreListener {
  Q_OBJECT
 public:
  explicit CGridTableModel(CGridCore& core, QObject* parent = nullptr);
  ~CGridTableModel() override;

  CGridCore& Core() { return m_core; }
  void SetZoom(int percent);
  int Zoom() const { return m_zoom; }
  // While set, size changes are not reported (the widget stores a size the
  // user dragged, which its header already shows).
  void SetQuietSizes(bool quiet) { m_quietSizes = quiet; }

  // Called with (row, column, new bytes) before a user's edit is stored; a
  // false result refuses the edit and leaves the cell as it was.
  std::function<bool(int, int, const std::string&)> validateEdit;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;

  // Any grid cell, headers included, by its grid coordinates.
  QVariant CellData(int row, int col, int role) const;
  // Stores a user's edit of a grid cell; false when refused.
  bool EditCell(int row, int col, const QString& text);

 signals:
  // A user's edit was stored in grid cell (row, col).
  void cellEdited(int row, int col);
  // Rows or columns, sizes or covers changed (after the model reset).
  void gridLayoutChanged();

 private:
  void OnGridCellsChanged(const CGridRange& cells) override;
  void OnGridLayoutChanged() override;
  void OnGridSizesChanged() override;

  CGridCore& m_core;
  int m_zoom = 100;
  bool m_quietSizes = false;
};
