// The quick bar's symbol entry: the editable combo box of the main frame's
// quick bar. Enter puts the typed symbol at the head of the run's history
// and sends it to the active tab; picking a history entry sends it as it
// stands; arrow keys go to the active chart instead of moving the caret.
// The main frame keeps building the bar and its combo box; this object
// attaches to them and lives as long as the bar.
#pragma once

#include <QObject>
#include <functional>
#include <string>

#include "shell/quick/quick_send.h"
#include "shell/quick/quick_symbol.h"

class QComboBox;
class QKeyEvent;
class CCVToolBar;

struct CQuickBarHooks {
  CQuickSendHooks send;
  // The active child frame's active tab; an empty one sends nothing.
  std::function<CQuickActiveTab()> activeTab = [] { return CQuickActiveTab{}; };
  // A racing code entered while logged in: the frame builds or re-points
  // the layout of charts (horse is -1 for a win/place code).
  std::function<void(const std::string& code, bool quinella, int horse)> racingCode = [](const std::string&, bool,
                                                                                         int) {};
  // An arrow key for the active chart view; the bar swallows it either way.
  std::function<void(int key)> forwardArrowKey = [](int) {};
};

class CQuickBar : public QObject {
  Q_OBJECT

 public:
  CQuickBar(CCVToolBar* bar, QComboBox* combo, CQuickBarHooks hooks, QObject* parent = nullptr);

  // Head of the history and the combo box's text, all of it selected.
  void SetSymbol(const std::string& symbol);
  bool SendSymbolToView(const std::string& symbol, CQuickNode* source);
  void FillHistoryList();
  // What Enter does with the combo box's text.
  void EnterText();

  CQuickHistory& History() { return m_history; }
  CQuickSender& Sender() { return m_sender; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void OnSymbolSelected(int index);

  CCVToolBar* m_pBar;
  QComboBox* m_comboSymbol;
  CQuickBarHooks m_hooks;
  CQuickSender m_sender;
  CQuickHistory m_history;
  bool m_bLeaving = false;  // the line edit is losing the focus
  // A key the bar hands to the box is being delivered: when the box ignores
  // it, it comes back up to the bar and must not be handed on again.
  bool m_bForwarding = false;
};
