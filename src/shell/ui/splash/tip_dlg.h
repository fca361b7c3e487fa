// "Tip of the Day": one tip of "tips.txt" at a time, where the last one
// shown was left; the next start shows the next tip.
#pragma once

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QDialog>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPushButton>
#include <filesystem>
#include <memory>

#include "shell/tip_file.h"

class CRegistryStore;

class CTipDlg : public QDialog {
  Q_OBJECT
 public:
  enum : int {
    IDS_DID_YOU_KNOW = 10497,
    IDS_TIP_FILE_ABSENT = 10498,
    IDS_TIP_FILE_CORRUPT = 10499,
  };

  // `profile` keeps the tip keys (the program's settings by default);
  // `file` is "tips.txt" in the program folder by default.
  explicit CTipDlg(QWidget* parent = nullptr, CRegistryStore* profile = nullptr, std::filesystem::path file = {});
  ~CTipDlg() override;

  // Whether the tips are to be shown at start-up ("StartUp" is not 1).
  static bool ShouldShowAtStartup(CRegistryStore* profile = nullptr);
  static void RegisterTexts();

  QString GetTipText() const { return m_pTip->text(); }
  QPushButton* GetNextButton() const { return m_pNext; }
  QCheckBox* GetStartupCheck() const { return m_pStartup; }
  const CTipFile& GetTipFile() const { return *m_pFile; }

  // Next (987): shows the next tip.
  void OnNextTip();
  void accept() override;

 private:
  void ShowTip();

  std::unique_ptr<CTipFile> m_pFile;
  QLabel* m_pTip;
  QPushButton* m_pNext;
  QCheckBox* m_pStartup;
};
