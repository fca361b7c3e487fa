// Frame windows that come up with a fixed grid of empty views in one
// splitter: two to four rows in one column, or two to four columns in one
// row.
#pragma once

#include <QtWidgets/QWidget>
#include <functional>
#include <memory>
#include <string>

class CSplitExWnd;

class CFrameSplit : public QWidget {
  Q_OBJECT

 public:
  explicit CFrameSplit(QWidget* parent = nullptr) : CFrameSplit(0, 0, parent) {}
  ~CFrameSplit() override;

  // Makes the client; the base frame has no fixed grid and makes nothing.
  bool Create();
  virtual bool OnCreateClient();
  CSplitExWnd* Splitter() const { return m_splitter; }
  int FixedRows() const { return m_rows; }
  int FixedColumns() const { return m_columns; }

  // Makes the empty view of a cell; the default is a plain widget named
  // "CCorvantiView" until the base view is wired in.
  using ViewFactory = std::function<QWidget*(QWidget* parent)>;
  static ViewFactory& GetViewFactory();

 protected:
  CFrameSplit(int rows, int columns, QWidget* parent);
  void resizeEvent(QResizeEvent* event) override;

 private:
  int m_rows, m_columns;
  CSplitExWnd* m_splitter = nullptr;
};

#define CV_FRAME_SPLIT(name, rows, columns)                                          \
  class name : public CFrameSplit {                                                  \
   public:                                                                           \
    explicit name(QWidget* parent = nullptr) : CFrameSplit(rows, columns, parent) {} \
  };
CV_FRAME_SPLIT(CFrameSplit2X1, 2, 1)
CV_FRAME_SPLIT(CFrameSplit3X1, 3, 1)
CV_FRAME_SPLIT(CFrameSplit4X1, 4, 1)
CV_FRAME_SPLIT(CFrameSplit1X2, 1, 2)
CV_FRAME_SPLIT(CFrameSplit1X3, 1, 3)
CV_FRAME_SPLIT(CFrameSplit1X4, 1, 4)
#undef CV_FRAME_SPLIT

// Makes a frame by its class name ("CFrameSplit", "CFrameSplit2X1" ...);
// null for any other name.
std::unique_ptr<CFrameSplit> CreateFrameSplitByName(const std::string& name, QWidget* parent = nullptr);
