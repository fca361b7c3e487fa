#include "shell/ui/quick/quick_bar.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLineEdit>

#include "platform/ui/ui_text.h"
#include "shell/ui/bars/cv_tool_bar.h"

CQuickBar::CQuickBar(CCVToolBar* bar, QComboBox* combo, CQuickBarHooks hooks, QObject* parent)
    : QObject(parent ? parent : bar),
      m_pBar(bar),
      m_comboSymbol(combo),
      m_hooks(std::move(hooks)),
      m_sender(m_hooks.send) {
  // The list only ever shows the history; entering a text must not add it
  // to the list behind our back.
  m_comboSymbol->setInsertPolicy(QComboBox::NoInsert);
  m_comboSymbol->installEventFilter(this);
  if (m_comboSymbol->lineEdit()) m_comboSymbol->lineEdit()->installEventFilter(this);
  if (m_pBar) m_pBar->installEventFilter(this);
  connect(m_comboSymbol, qOverload<int>(&QComboBox::activated), this, &CQuickBar::OnSymbolSelected);
}

void CQuickBar::SetSymbol(const std::string& symbol) {
  if (symbol.empty()) return;
  m_history.SetSymbol(symbol);
  FillHistoryList();
  const QSignalBlocker block(m_comboSymbol);
  m_comboSymbol->setEditText(UiText(symbol));
  if (m_comboSymbol->lineEdit()) m_comboSymbol->lineEdit()->selectAll();
}

bool CQuickBar::SendSymbolToView(const std::string& symbol, CQuickNode* source) {
  return m_sender.SendSymbolToView(m_hooks.activeTab(), symbol, source);
}

void CQuickBar::FillHistoryList() {
  const QString text = m_comboSymbol->currentText();
  const QSignalBlocker block(m_comboSymbol);
  m_comboSymbol->clear();
  for (const std::string& entry : m_history.Entries()) {
    if (!entry.empty()) m_comboSymbol->addItem(UiText(entry));
  }
  // The current entry follows the text, so the combo box sees nothing new
  // to pick when the focus leaves it.
  m_comboSymbol->setCurrentIndex(m_comboSymbol->findText(text, Qt::MatchFixedString | Qt::MatchCaseSensitive));
  m_comboSymbol->setEditText(text);
}

void CQuickBar::EnterText() {
  const std::string text = NormaliseQuickText(UiBytes(m_comboSymbol->currentText()));
  if (text.empty()) return;
  SetSymbol(text);
  const bool loggedIn = m_hooks.send.loggedIn();
  int horse = -1;
  if (IsWinPlaceCode(text)) {
    if (loggedIn) m_hooks.racingCode(text, false, -1);
  } else if (IsQuinellaCode(text, horse)) {
    if (loggedIn) m_hooks.racingCode(text, true, horse);
  } else {
    SendSymbolToView(text, nullptr);
  }
}

void CQuickBar::OnSymbolSelected(int index) {
  // Leaving the box with a history text in it is not a choice: only Enter
  // or the list sends.
  if (index < 0 || m_bLeaving) return;
  // A chosen entry goes as it stands: not moved in the history and not
  // taken for a racing code.
  const std::string text = UiBytes(m_comboSymbol->itemText(index));
  if (m_comboSymbol->lineEdit()) m_comboSymbol->lineEdit()->selectAll();
  SendSymbolToView(text, nullptr);
}

bool CQuickBar::eventFilter(QObject* watched, QEvent* event) {
  if (watched == m_pBar) {
    // Typing while the bar itself has the focus goes into the combo box.
    if (event->type() == QEvent::KeyPress) {
      auto* key = static_cast<QKeyEvent*>(event);
      if (!m_bForwarding && !key->text().isEmpty() && key->text().at(0).isPrint()) {
        m_comboSymbol->setFocus();
        QKeyEvent copy(QEvent::KeyPress, key->key(), key->modifiers(), key->text());
        m_bForwarding = true;
        QCoreApplication::sendEvent(m_comboSymbol->lineEdit() ? static_cast<QObject*>(m_comboSymbol->lineEdit())
                                                              : static_cast<QObject*>(m_comboSymbol),
                                    &copy);
        m_bForwarding = false;
        return true;
      }
    }
    return QObject::eventFilter(watched, event);
  }
  if (event->type() == QEvent::FocusOut && watched == m_comboSymbol->lineEdit()) {
    m_bLeaving = true;
    const bool handled = static_cast<QObject*>(watched)->event(event);
    m_bLeaving = false;
    return handled;
  }
  if (event->type() == QEvent::MouseButtonPress && watched == m_comboSymbol) {
    // The list is filled from the history each time it drops down.
    FillHistoryList();
  }
  if (event->type() != QEvent::KeyPress) return QObject::eventFilter(watched, event);
  auto* key = static_cast<QKeyEvent*>(event);
  switch (key->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter: EnterText(); return true;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (m_comboSymbol->view() && m_comboSymbol->view()->isVisible()) break;  // moving in the open list
      m_hooks.forwardArrowKey(key->key());
      return true;
    default: break;
  }
  return QObject::eventFilter(watched, event);
}
