// The multi-period parameter pages: two or more periods, with a moving
// average of the study, a percent/point method or a price.
#pragma once

#include "studies/framework/param_multi.h"
#include "studies/framework/ui/param_period_page.h"

class CStdMACDParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  // Declares two constructors: one takes the data and an optional parent, the other also takes the
  // settings to work with. The macro's last declaration has no semicolon, so the one on this line
  // is required.
  CV_PARAM_PAGE_CONSTRUCTORS(CStdMACDParaPage, CStdMACDParaData);
  // "Use" clicked: the moving average follows the box, unmarked.
  void OnUseCheck();

 protected:
  // Adapts the controls to the study variant held in m_values.
  void ShowVariant() override;

 private:
  // A reference to the caller's object, not a copy, so the data must outlive the page.
  CStdMACDParaData& m_values;
  // The pointers start as null and are members so that ShowVariant and OnUseCheck can reach the
  // controls after construction.
  QLabel* m_pLabel1 = nullptr;
  QLabel* m_pLabel2 = nullptr;
  QLabel* m_pSmoothingLabel = nullptr;
  CParamSpinEdit* m_pSmoothing = nullptr;
  QCheckBox* m_pUse = nullptr;
  QLabel* m_pMaLabel = nullptr;
  CParamSpinEdit* m_pMaPeriod = nullptr;
};

// With no ShowVariant override and no control pointers, this page adds no variant handling of its
// own; CBoundParamPage supplies the exchange.
class CStdPOSCParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdPOSCParaPage, CStdPOSCParaData);

 private:
  CStdPOSCParaData& m_values;
};

class CStdROCParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdROCParaPage, CStdROCParaData);
  // "Use" clicked: the moving average follows the box, unmarked.
  void OnUseCheck();

 protected:
  void ShowVariant() override;

 private:
  // Held by reference: what the exchange stores is seen by the owner of the data at once.
  CStdROCParaData& m_values;
  QCheckBox* m_pUse = nullptr;
  QLabel* m_pMaLabel = nullptr;
  CParamSpinEdit* m_pMaPeriod = nullptr;
};

class CStdSTOParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdSTOParaPage, CStdSTOParaData);

 protected:
  // The slowing and method controls below are kept as members, within reach of this override.
  void ShowVariant() override;

 private:
  CStdSTOParaData& m_values;
  QLabel* m_pSlowingLabel = nullptr;
  CParamSpinEdit* m_pSlowing = nullptr;
  QLabel* m_pMaLabel = nullptr;
  QComboBox* m_pMaMethod = nullptr;
};

class CStdTRIXParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdTRIXParaPage, CStdTRIXParaData);

 protected:
  void ShowVariant() override;

 private:
  CStdTRIXParaData& m_values;
  QLabel* m_pLabel1 = nullptr;
  QLabel* m_pLabel2 = nullptr;
  QLabel* m_pLabel3 = nullptr;
  // Unlike the first two periods, of which just the labels are kept, the third keeps its edit as
  // well.
  CParamSpinEdit* m_pPeriod3 = nullptr;
};

class CStdRSIParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdRSIParaPage, CStdRSIParaData);

 protected:
  void ShowVariant() override;

 private:
  CStdRSIParaData& m_values;
  // The groups are kept as whole boxes; hiding a QGroupBox also hides the controls inside it.
  QGroupBox* m_pRsiGroup = nullptr;
  QGroupBox* m_pMaGroup = nullptr;
  QLabel* m_pMethodLabel = nullptr;
  QComboBox* m_pMethod = nullptr;
};

class CStdIKHParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdIKHParaPage, CStdIKHParaData);

 private:
  CStdIKHParaData& m_values;
};

class CStdWSSParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdWSSParaPage, CStdWSSParaData);

 private:
  CStdWSSParaData& m_values;
};

class CStdTSI2ParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdTSI2ParaPage, CStdTSI2ParaData);

 private:
  CStdTSI2ParaData& m_values;
};
