// "KVR Statistics Summary Trace": the data link's counters, out and in, and
// its agreed values. Shows the link it is given, which must outlive it;
// Refresh() reads the counters again (the owner's timer calls it).
#pragma once

#include <QtWidgets/QDialog>

class CDataLink;
class QTableWidget;

class LinkStatisticsWindow : public QDialog {
  Q_OBJECT

 public:
  explicit LinkStatisticsWindow(const CDataLink& link, QWidget* parent = nullptr);

  void Refresh();
  QTableWidget* Table() const { return m_pTable; }

 private:
  const CDataLink& m_link;
  QTableWidget* m_pTable = nullptr;
};
