// The ticker symbols dialog: a grid of three symbols a row and the four
// display switches, written to the settings on OK.
#pragma once

#include <QtWidgets/QDialog>
#include <array>
#include <string>
#include <vector>

class CGridWidget;
class QCheckBox;
class QPushButton;

class CMarqueeSymbolDlg : public QDialog {
  Q_OBJECT

 public:
  static constexpr int kIdd = 105;
  static constexpr int kMaxRows = 10;
  enum : int {
    kIdAdd = 297,
    kIdDelete = 1086,
    kIdBidAsk = 1440,
    kIdLastTrade = 1441,
    kIdChange = 1442,
    kIdChangePct = 1443
  };

  explicit CMarqueeSymbolDlg(QWidget* parent = nullptr);

  CGridWidget& Grid() { return *m_pGrid; }
  QPushButton& AddButton() { return *m_pAdd; }
  QPushButton& DeleteButton() { return *m_pDelete; }
  // The switches' boxes in value order: bid/ask, last trade, +/- %, +/- $.
  QCheckBox& SwitchBox(int k) { return *m_boxes[static_cast<size_t>(k)]; }

  // Data rows for a symbol list (an empty last symbol not counted).
  static int RowsFor(const std::vector<std::string>& symbols);
  // The grid's symbols row by row, trimmed and upper-cased, empties left out.
  std::vector<std::string> Symbols() const;

  void OnAdd();
  void OnDelete();
  void accept() override;

 private:
  int CurrentRow() const;
  void WriteRowNumbers();

  CGridWidget* m_pGrid;
  QPushButton* m_pAdd;
  QPushButton* m_pDelete;
  std::array<QCheckBox*, 4> m_boxes{};
};
