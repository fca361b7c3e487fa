// The quick bar's symbol entry: the editable combo box of the main frame's
// quick bar. Enter puts the typed symbol at the head of the run's history
// and sends it to the active tab; picking a history entry sends it as it
// stands; arrow keys go to the active chart instead of moving the caret.
// The main frame keeps building the bar and its combo box; this object
// attaches to them and lives as long as the bar.
#pragma once

#include <QObject>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shell/quick/quick_send.h"
#include "shell/quick/quick_symbol.h"

class QComboBox;
class QKeyEvent;
class CCVToolBar;
class CCorvantiFrame;
class CCorvantiView;
class CSplitExWnd;

// What the quick bar asks of the main frame, the sender's questions too.
class IQuickBarHost : public IQuickSendHost {
 public:
  // The active child frame's active tab; an empty one sends nothing.
  virtual CQuickActiveTab ActiveTab() = 0;
  // The main frame's active child frame, where racing layouts are built
  // (none: a racing code only goes into the history).
  virtual CCorvantiFrame* ActiveFrame() = 0;
  // An arrow key for the active chart view; the bar swallows it either way.
  virtual void ForwardArrowKey(int key) = 0;
};

// No tab, no frame, no chart, and the sender's null answers.
class CNullQuickBarHost : public IQuickBarHost {
 public:
  bool LoggedIn() override { return false; }
  int MarketType() override { return 0; }
  bool HasCompleteRecord(const std::string&) override { return false; }
  void RequestFullPageOpen(const std::string&) override {}
  CQuickActiveTab ActiveTab() override { return {}; }
  CCorvantiFrame* ActiveFrame() override { return nullptr; }
  void ForwardArrowKey(int) override {}
};

class CQuickBar : public QObject {
  Q_OBJECT

 public:
  // The bar keeps `host` (null: the null host) as long as it lives.
  CQuickBar(CCVToolBar* bar, QComboBox* combo, std::unique_ptr<IQuickBarHost> host, QObject* parent = nullptr);

  // Head of the history and the combo box's text, all of it selected.
  void SetSymbol(const std::string& symbol);
  bool SendSymbolToView(const std::string& symbol, CQuickNode* source);
  void FillHistoryList();
  // What Enter does with the combo box's text.
  void EnterText();

  CQuickHistory& History() { return m_history; }
  CQuickSender& Sender() { return m_sender; }

  // ---- racing layouts: a tab of one chart per horse ----
  static bool IsWinPlaceCode(const std::string& text);
  static bool IsQuinellaCode(const std::string& text, int& horse);
  // The active tab holds a layout of the family whose charts all show one
  // code's horses.
  bool HasWinPlaceLayout() const;
  bool HasQuinellaLayout() const;
  // A tab of empty panes, four columns of 3, 3, 4, 4 (quinella 3, 3, 3, 4)
  // rows, named after the code.
  void BuildWinPlaceLayout(const std::string& code);
  void BuildQuinellaLayout(const std::string& code);
  // Each empty pane of the active layout becomes a per-tick chart of one
  // horse's odds series ("%s.%d" of code and horse).
  void FillWinPlaceCharts(const std::string& code);
  void FillQuinellaCharts(const std::string& code, int horse);
  // The charts of the active layout follow another code's horses.
  void RelinkWinPlaceCharts(const std::string& code);
  void RelinkQuinellaCharts(const std::string& code, int horse);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnSymbolSelected(int index);
  // The panes of the active tab in pane order (column by column, top to
  // bottom) when it is a racing layout of these row counts; else empty.
  std::vector<CCorvantiView*> LayoutPanes(const int (&rows)[4]) const;
  bool HasLayout(const int (&rows)[4], bool quinella) const;
  void BuildLayout(const std::string& code, const int (&rows)[4]);
  void FillCharts(const std::string& code, const int (&rows)[4], int skipHorse);
  void RelinkCharts(const std::string& code, const int (&rows)[4], int skipHorse);

  CCVToolBar* m_pBar;
  QComboBox* m_comboSymbol;
  std::unique_ptr<IQuickBarHost> m_host;
  CQuickSender m_sender;
  CQuickHistory m_history;
  bool m_bLeaving = false;  // the line edit is losing the focus
  // A key the bar hands to the box is being delivered: when the box ignores
  // it, it comes back up to the bar and must not be handed on again.
  bool m_bForwarding = false;
};
