// CProfitLossDlg: the trade entry dialog of the portfolio page. It only
// collects the values and checks that the number fields hold numbers; the
// page fills it from a holding and does all computing.
#pragma once

#include <QtWidgets/QDialog>
#include <string>

#include "pages/portfolio/portfolio_holding.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;

class CProfitLossDlg : public QDialog {
  Q_OBJECT
 public:
  enum : int {
    IDD = 427,
    kIdSymbol = 1810,
    kIdTradeType = 270,
    kIdOpenPrice = 1002,
    kIdQuantity = 1347,
    kIdTargetPrice = 1348,
    kIdTargetAmount = 1349,
    kIdExchangeRate = 1350,
    kIdRatio = 1359,
    kIdChargeRate = 1352,
    kIdMinCharge = 1353,
    kIdCommodity = 1368,
    kIdLevy = 1355,
    kIdDeposit = 1356,
    kIdStampDuty = 1354,
    kIdRemark = 1360,
  };

  explicit CProfitLossDlg(QWidget* parent = nullptr);

  void SetTradeType(int type) { m_nTradeType = type; }
  int GetTradeType() const { return m_nTradeType; }
  // The caption from the string table in the current language.
  void SetCaption(int stringId);

  // The values before the dialog opens and after OK.
  void SetEntry(const CTradeEntry& entry);
  const CTradeEntry& GetEntry() const { return m_entry; }

  // Moves the values into the controls (toControls) or reads them back;
  // reading stops at the first number field that holds no number, which
  // gets the focus, and answers false.
  bool DoDataExchange(bool save);

  void OnTradeTypeChange(int index);
  void OnTargetPriceFocus();
  void OnTargetAmountFocus();
  void OnCommodityClick();

  // The control of a dialog id (tests and the focus rules).
  QWidget* Control(int id) const;

  void accept() override;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* event) override;

 private:
  CTradeEntry m_entry;
  int m_nTradeType = 0;
  QLineEdit* m_editSymbol = nullptr;
  QComboBox* m_comboTradeType = nullptr;
  QLineEdit* m_editOpenPrice = nullptr;
  QLineEdit* m_editQuantity = nullptr;
  QLineEdit* m_editTargetPrice = nullptr;
  QLineEdit* m_editTargetAmount = nullptr;
  QLineEdit* m_editExchangeRate = nullptr;
  QComboBox* m_comboRatio = nullptr;
  QLineEdit* m_editChargeRate = nullptr;
  QLineEdit* m_editMinCharge = nullptr;
  QCheckBox* m_checkCommodity = nullptr;
  QLineEdit* m_editLevy = nullptr;
  QLineEdit* m_editDeposit = nullptr;
  QLineEdit* m_editStampDuty = nullptr;
  QPlainTextEdit* m_editRemark = nullptr;
  bool m_bOpened = false;
};
