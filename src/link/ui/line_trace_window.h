// The two trace windows of the line monitor: "KVR Layer-1 Trace" lists the
// raw bytes in TX/RX line pairs, "KVR Layer-2 Trace" one line per frame
// under a column header. Modeless; each shows the monitor it is given, which
// must outlive it, and follows its newest line.
#pragma once

#include <QtWidgets/QDialog>

class CLineMonitor;
class QLabel;
class QListWidget;

class LineTraceWindow : public QDialog {
  Q_OBJECT

 public:
  // layer: CLineMonitor::kLayer1 or kLayer2.
  LineTraceWindow(CLineMonitor& monitor, int layer, QWidget* parent = nullptr);
  ~LineTraceWindow() override;

  QListWidget* List() const { return m_pList; }
  // Null for the layer-1 window.
  QLabel* Header() const { return m_pHeader; }
  int Layer() const { return m_nLayer; }

 private:
  void Refresh();

  CLineMonitor& m_monitor;
  int m_nLayer;
  int m_nListener = 0;
  QLabel* m_pHeader = nullptr;
  QListWidget* m_pList = nullptr;
};
