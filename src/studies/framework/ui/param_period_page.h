// The period and price parameter pages: a period with a deviation factor,
// a price field, a method or a shift.
#pragma once

#include "studies/framework/param_period.h"
#include "studies/framework/ui/study_param_page.h"

// The pages below differ in their controls only; the exchange is the
// bound controls'.
class CBoundParamPage : public CStudyParamPage {
  Q_OBJECT

 public:
  using CStudyParamPage::CStudyParamPage;

 protected:
  // True carries the bound fields to the controls, false carries the controls back to the fields.
  // A page derived from this class therefore only has to bind its inputs; an unbound input is left
  // out in both directions.
  void ExchangeToControls() override { ExchangeBound(true); }
  void ExchangeFromControls() override { ExchangeBound(false); }
};

// Declares the pair of constructors each page has. The short one uses the application settings,
// the long one lets the caller pass others. The second declaration ends without a semicolon, which
// the line using the macro must add.
#define CV_PARAM_PAGE_CONSTRUCTORS(Page, Data)          \
  explicit Page(Data& data, QWidget* parent = nullptr); \
  Page(Data& data, CAppSettings& settings, QWidget* parent = nullptr)

class CStdBOLBParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdBOLBParaPage, CStdBOLBParaData);

 protected:
  // Shows the factor row only for studies that have a factor.
  void ShowVariant() override;

 private:
  // Refers to the caller's data, which must outlive the page; the bindings point into it.
  CStdBOLBParaData& m_values;
  QLabel* m_pFactorLabel = nullptr;
  QLineEdit* m_pFactor = nullptr;
};

class CStdBOLLParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdBOLLParaPage, CStdBOLLParaData);

 protected:
  void ShowVariant() override;

 private:
  CStdBOLLParaData& m_values;
  // Kept because the envelope variant gives this label another caption.
  QLabel* m_pDeviationLabel = nullptr;
  QLabel* m_pShiftLabel = nullptr;
  // Hidden together with its label for envelopes.
  CParamSpinEdit* m_pShift = nullptr;
};

class CStdPARParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdPARParaPage, CStdPARParaData);

 private:
  // The sole member: no control is needed after the constructor.
  CStdPARParaData& m_values;
};

class CStdPRICEParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdPRICEParaPage, CStdPRICEParaData);

 private:
  CStdPRICEParaData& m_values;
};

class CStdSDParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdSDParaPage, CStdSDParaData);

 private:
  CStdSDParaData& m_values;
};

class CStdVHFParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdVHFParaPage, CStdVHFParaData);

 protected:
  void ShowVariant() override;

 private:
  CStdVHFParaData& m_values;
  QLabel* m_pPriceLabel = nullptr;
  // Stays empty until ShowVariant fills it, and is hidden for studies without a price.
  QComboBox* m_pPrice = nullptr;
  QLabel* m_pSmoothLabel = nullptr;
  // Hidden from the start and shown only if the study has a smoothing value.
  CParamSpinEdit* m_pSmooth = nullptr;
};

class CStdVOLParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdVOLParaPage, CStdVOLParaData);

 private:
  CStdVOLParaData& m_values;
};

class CStdZzParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdZzParaPage, CStdZzParaData);

 private:
  CStdZzParaData& m_values;
};

class CStdVDParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdVDParaPage, CStdVDParaData);

 private:
  CStdVDParaData& m_values;
};

class CStdHPIParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdHPIParaPage, CStdHPIParaData);

 private:
  CStdHPIParaData& m_values;
};

class CStdCDPParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdCDPParaPage, CStdCDPParaData);
  // The shift changed: the Defaults button again, and the page modified.
  void OnShiftChange();

 private:
  // The shift edit is not kept, since OnShiftChange works on the Defaults button alone.
  CStdCDPParaData& m_values;
};

class CStdWAPParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdWAPParaPage, CStdWAPParaData);
  // "Use" clicked: the period follows the box; the page is modified.
  void OnUseCheck();

 private:
  CStdWAPParaData& m_values;
  // Enabled only while the box below is ticked.
  CParamSpinEdit* m_pPeriod = nullptr;
  QCheckBox* m_pUse = nullptr;
};

class CStdKCParaPage : public CBoundParamPage {
  Q_OBJECT
 public:
  CV_PARAM_PAGE_CONSTRUCTORS(CStdKCParaPage, CStdKCParaData);

 protected:
  void ShowVariant() override;
  // Overridden because this page can fill in defaults even with no study attached.
  void OnDefaults() override;

 private:
  CStdKCParaData& m_values;
  // Labels and inputs that the Force Index variant hides. The vector does not own them.
  std::vector<QWidget*> m_keltnerOnly;
};
