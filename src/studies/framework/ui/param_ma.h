// The moving-average page (five averages, each with a period and an
// enable box) and the Guppy page (six short-term and six long-term
// periods), both with the vertical percentage, the shift and the price.
#pragma once

#include <array>

#include "studies/framework/param_ma.h"
#include "studies/framework/ui/study_param_page.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

class CStdMAParaPage : public CStudyParamPage {
  Q_OBJECT

 public:
  // Reads the values (default string or the study's variables) at once.
  explicit CStdMAParaPage(CStdMAParaData& data, QWidget* parent = nullptr);

  // The dialog's own caption, in the interface language.
  QString Caption() const override;
  // Box k: period k can be edited while it is ticked.
  void OnCheckPeriod(int line);

  QCheckBox* EnableBox(int line) const { return m_pEnable[static_cast<size_t>(line)]; }
  QLineEdit* PeriodEdit(int line) const { return m_pPeriod[static_cast<size_t>(line)]; }
  QLineEdit* PercentEdit() const { return m_pPercent; }
  QLineEdit* ShiftEdit() const { return m_pShift; }
  QComboBox* PriceList() const { return m_pPrice; }

 protected:
  void ExchangeToControls() override;
  void ExchangeFromControls() override;
  bool ValidateControls() override;

 private:
  CStdMAParaData& m_values;
  std::array<QCheckBox*, CStdMAParaData::kLines> m_pEnable{};
  std::array<QLineEdit*, CStdMAParaData::kLines> m_pPeriod{};
  QLineEdit* m_pPercent = nullptr;
  QLineEdit* m_pShift = nullptr;
  QComboBox* m_pPrice = nullptr;
};

class CStdGMMAParaPage : public CStudyParamPage {
  Q_OBJECT

 public:
  explicit CStdGMMAParaPage(CStdGMMAParaData& data, QWidget* parent = nullptr);

  QLineEdit* ShortEdit(int k) const { return m_pShort[static_cast<size_t>(k)]; }
  QLineEdit* LongEdit(int k) const { return m_pLong[static_cast<size_t>(k)]; }
  QLineEdit* PercentEdit() const { return m_pPercent; }
  QLineEdit* ShiftEdit() const { return m_pShift; }
  QComboBox* PriceList() const { return m_pPrice; }

 protected:
  void ExchangeToControls() override;
  void ExchangeFromControls() override;
  bool ValidateControls() override;

 private:
  CStdGMMAParaData& m_values;
  std::array<QLineEdit*, CStdGMMAParaData::kGroup> m_pShort{};
  std::array<QLineEdit*, CStdGMMAParaData::kGroup> m_pLong{};
  QLineEdit* m_pPercent = nullptr;
  QLineEdit* m_pShift = nullptr;
  QComboBox* m_pPrice = nullptr;
};

// The page table's makers: null when `data` is not the page's values.
CStudyParamPage* MakeStdMAParaPage(CStudyParamData& data, QWidget* parent);
CStudyParamPage* MakeStdGMMAParaPage(CStudyParamData& data, QWidget* parent);
