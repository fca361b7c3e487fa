// CTradeBar: the strip across the top of the trade list page: the symbol
// switch and box with its Find button, the date picker, and the name and
// two prices of the symbol the list is narrowed to. It holds no trades:
// every action is a call of its page.
#pragma once

#include <QtWidgets/QWidget>
#include <string>

#include "history/core/timekey.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class CCorvantiViewTrade;

class CTradeBar : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kHeight = 30;
  enum : int { kIdSymbolCheck = 16604, kIdFind = 16605, kIdSymbolEdit = 4006, kIdDatePicker = 4000 };

  explicit CTradeBar(CCorvantiViewTrade* page);

  void ShowName(const std::string& name);
  // Tag 0 is the cash price, any other the three-month price.
  void ShowPriceValue(int tag, const std::string& value);
  void HideQuoteFields();
  void EnableDatePicker(bool enable);
  void UpdateLabels();
  void SetDate(const CTimeKey& day);

  // The actions as the controls run them (tests click through these too).
  void OnSymbolCheck(bool checked);
  void OnFind();
  void OnDateChange();

  QToolButton* SymbolCheck() const { return m_symbolCheck; }
  QLineEdit* SymbolEdit() const { return m_symbolEdit; }
  QPushButton* FindButton() const { return m_find; }
  QDateEdit* DatePicker() const { return m_datePicker; }
  QLabel* NameValue() const { return m_values[0]; }
  QLabel* CashValue() const { return m_values[1]; }
  QLabel* ThreeMonthValue() const { return m_values[2]; }
  QLabel* Label(int i) const { return m_labels[i]; }
  const std::string& AppliedSymbol() const { return m_applied; }

 private:
  void Apply();

  CCorvantiViewTrade* m_page;
  QToolButton* m_symbolCheck;
  QLineEdit* m_symbolEdit;
  QPushButton* m_find;
  QDateEdit* m_datePicker;
  QLabel* m_labels[3];
  QLabel* m_values[3];
  std::string m_applied;
  CTimeKey m_lastDate;
};
