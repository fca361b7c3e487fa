// The parameter dialogs of the two trade-signal systems. Each shows the
// system's values; OK checks the numbers (a number out of range is told
// and the dialog stays open) and writes every control back.
#pragma once

#include <QtWidgets/QDialog>

class CColorComboBox;
class CF1TraderSystem;
class CSwingTraderSystem;
class CTradeSignal;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

// Edits the breakout system in place: the periods are typed as text and checked on OK, the colours
// and switches are picked. The system is not owned.
class CF1TraderDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CF1TraderDlg(CF1TraderSystem& system, QWidget* parent = nullptr);
  // Closes the dialog only if both periods are whole numbers in range; otherwise nothing is
  // written to the system.
  void accept() override;

  // The accessors hand out the live controls, which belong to the dialog and go with it.
  QLineEdit* BuyPeriodEdit() const { return m_buyPeriod; }
  QLineEdit* SellPeriodEdit() const { return m_sellPeriod; }
  CColorComboBox* BuyColour() const { return m_buyColor; }
  CColorComboBox* SellColour() const { return m_sellColor; }
  QCheckBox* PopupBox() const { return m_popup; }
  QCheckBox* ShowNextBox() const { return m_showNext; }
  QCheckBox* SoundBox() const { return m_sound; }
  QCheckBox* ColorBarsBox() const { return m_colorBars; }
  QCheckBox* ShowPriceBox() const { return m_showPrice; }

 private:
  // Written only by a successful accept(); must stay alive as long as the dialog.
  CF1TraderSystem& m_system;
  QLineEdit* m_buyPeriod = nullptr;
  QLineEdit* m_sellPeriod = nullptr;
  CColorComboBox* m_buyColor = nullptr;
  CColorComboBox* m_sellColor = nullptr;
  QCheckBox* m_popup = nullptr;
  QCheckBox* m_showNext = nullptr;
  QCheckBox* m_sound = nullptr;
  QCheckBox* m_colorBars = nullptr;
  QCheckBox* m_showPrice = nullptr;
};

// Edits the swing system in place. Its numbers sit in spin boxes that keep their own ranges, so OK
// has no error path.
class CSwingTraderDlg : public QDialog {
  Q_OBJECT

 public:
  explicit CSwingTraderDlg(CSwingTraderSystem& system, QWidget* parent = nullptr);
  void accept() override;

  QComboBox* KindCombo() const { return m_kind; }
  QComboBox* PriceCombo() const { return m_price; }
  QSpinBox* PeriodSpin() const { return m_period; }
  // The shift may be negative; its range is the same on both sides of zero.
  QSpinBox* OffsetSpin() const { return m_offset; }
  CColorComboBox* AboveColour() const { return m_above; }
  CColorComboBox* BelowColour() const { return m_below; }
  QCheckBox* SoundBox() const { return m_sound; }
  QCheckBox* PopupBox() const { return m_popup; }

 private:
  CSwingTraderSystem& m_system;
  QComboBox* m_kind = nullptr;
  QComboBox* m_price = nullptr;
  QSpinBox* m_period = nullptr;
  QSpinBox* m_offset = nullptr;
  CColorComboBox* m_above = nullptr;
  CColorComboBox* m_below = nullptr;
  // Has no accessor because the box is hidden; it only carries the stored colour from the
  // constructor to accept().
  CColorComboBox* m_equal = nullptr;
  QCheckBox* m_sound = nullptr;
  QCheckBox* m_popup = nullptr;
};

// Runs the dialog of the system's kind; true after OK.
bool RunTradeSignalDialog(CTradeSignal& system, QWidget* parent);
