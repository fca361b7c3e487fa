// The alert centre ("Study's Minder Center"): the notices of study alerts in
// a four-column list, newest first; a double click jumps to the chart view
// that raised the notice. Made once, hidden, over the main window; closing
// it only hides it, so no notice is ever lost while the program runs.
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <cstdint>
#include <string>

#include "shell/alerts/alert_list.h"
#include "shell/alerts/alert_sink.h"

class CCVListCtrl;
class QTreeWidgetItem;

class CAlertCenterWnd : public QWidget, public CAlertSink {
  Q_OBJECT

 public:
  static constexpr int kListId = 840;
  static constexpr int kWindowId = 573;

  CAlertCenterWnd();
  ~CAlertCenterWnd() override;

  // Makes the window and its list over `parent` (in the parent's client
  // co-ordinates (0, 60)-(740, 420)), takes notices from then on, registers
  // as the studies' alert sink, and stays hidden.
  void Create(QWidget* parent);
  bool IsCreated() const { return m_list.IsAccepting(); }

  // Adds a notice for `view` (may be null); false when the window was not
  // made yet. The view is named by its alert id.
  bool AddAlert(const std::string& symbol, const std::string& description, const std::string& content,
                const QWidget* view);
  // ---- CAlertSink ----
  bool AddAlert(const std::string& symbol, const std::string& description, const std::string& content,
                uint64_t viewId) override;

  // Sets the title and captions again (the language may have changed) and
  // shows the window.
  void Show();

  // The double click on row `index`.
  void OnDblClk(int index);

  // The alert id of a view, given on first use and kept with the widget.
  static uint64_t ViewAlertId(const QWidget* view);

  // Finds the view of an id in the active child frame (the active
  // sub-window of the main window's workspace area, every view under it)
  // and brings its tab and the view forward; false when no view there has
  // the id.
  static bool ActivateViewInActiveFrame(QWidget* mainWindow, uint64_t viewId);

  const CAlertList& List() const { return m_list; }
  CAlertList& List() { return m_list; }
  CCVListCtrl* ListCtrl() const { return m_pListCtrl; }

 protected:
  void closeEvent(QCloseEvent* event) override;

 private:
  // Brings the list's rows up to the notices (new ones at the top).
  Q_INVOKABLE void SyncRows();
  void ApplyTexts();

  CAlertList m_list;
  CCVListCtrl* m_pListCtrl = nullptr;
  int m_nRows = 0;
};

// Registers the alert centre's texts (idempotent).
void RegisterAlertStrings();
