// CMinderEditDlg ("Limit Minder"): the symbol, the seven limits and the
// remark of one alert item, edited as texts. The page fills the members,
// runs the dialog and reads them back after OK.
#pragma once

#include <QtWidgets/QDialog>
#include <map>
#include <string>

// A minder text in the interface language, for the page's windows.
QString MinderUiText(int id);

class QLineEdit;
class QPlainTextEdit;

class CMinderEditDlg : public QDialog {
  Q_OBJECT
 public:
  // Control ids of the edit boxes.
  enum EControl : int {
    kIdLimitHigh = 1251,
    kIdSymbol = 1810,
    kIdLimitLow = 1252,
    kIdVolumeLimit = 992,
    kIdMaxAsk = 995,
    kIdMinAsk = 996,
    kIdMaxBid = 993,
    kIdMinBid = 994,
    kIdRemark = 1750,
  };

  explicit CMinderEditDlg(QWidget* parent = nullptr);

  // The texts (bytes), in the order of the boxes.
  std::string m_strLimitHigh;
  std::string m_strSymbol;
  std::string m_strLimitLow;
  std::string m_strVolumeLimit;
  std::string m_strMaxAsk;
  std::string m_strMinAsk;
  std::string m_strMaxBid;
  std::string m_strMinBid;
  std::string m_strRemark;

  // The line edit of a control id (null for the remark, a text box).
  QLineEdit* Edit(int id) const;
  QPlainTextEdit* RemarkEdit() const { return m_remark; }

  int exec() override;
  void accept() override;

 private:
  std::string* Member(int id);
  void ToControls();

  std::map<int, QLineEdit*> m_edits;
  QPlainTextEdit* m_remark = nullptr;
};
