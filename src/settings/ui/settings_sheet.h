// The settings sheets: pages on tabs with OK, Cancel and Apply. A page
// copies the settings into its controls when it is made, marks itself
// modified on an edit, writes back on Apply and drops its edits on Cancel.
#pragma once

#include <QtWidgets/QDialog>
#include <QtWidgets/QWidget>
#include <functional>
#include <string_view>
#include <vector>

class QPushButton;
class QTabWidget;

class CSettingsPage : public QWidget {
  Q_OBJECT

 public:
  using QWidget::QWidget;

  // The page's caption on its tab.
  virtual QString Caption() const = 0;
  // Apply and OK: false refuses (the sheet stays open on this page).
  virtual bool Apply() = 0;
  // Cancel and closing the sheet: the settings stay as they were.
  virtual void Cancel() {}

  bool IsModified() const { return m_bModified; }
  void SetModified(bool modified = true);

 signals:
  void modifiedChanged(bool modified);

 protected:
  // The interface language changed: every text again.
  virtual void RetranslateUi() {}
  void changeEvent(QEvent* event) override;

 private:
  bool m_bModified = false;
};

class CSettingsSheet : public QDialog {
  Q_OBJECT

 public:
  explicit CSettingsSheet(const QString& caption, QWidget* parent = nullptr);

  // The sheet takes the page over.
  void AddPage(CSettingsPage* page);
  // Takes a page out of the sheet; the caller owns it again.
  void RemovePage(CSettingsPage* page);
  CSettingsPage* Page(int index) const;
  int PageCount() const { return static_cast<int>(m_pages.size()); }
  QTabWidget* Tabs() const { return m_pTabs; }
  QPushButton* ApplyButton() const { return m_pApply; }

 public slots:
  // The three buttons.
  void Ok();
  bool ApplyAll();
  void reject() override;

 protected:
  // Runs before the pages apply (the page on show is left first).
  virtual void BeforeApply() {}

 private:
  void UpdateApplyButton();

  QTabWidget* m_pTabs = nullptr;
  QPushButton* m_pApply = nullptr;
  std::vector<CSettingsPage*> m_pages;
};

// Pages made by class name ("CGeneralPage", "CNetworkModemPage",
// "CMonitorGeneralProp", "CMonPage"); null for a name not known.
CSettingsPage* CreateSettingsPage(std::string_view className, QWidget* parent = nullptr);

// A caption in the current interface language: English, Traditional and
// Simplified Chinese (UTF-8).
QString PageText(const char* english, const char* traditional, const char* simplified);
// 0x00BBGGRR.
QColor ColorOfRef(uint32_t colorRef);
uint32_t RefOfColor(const QColor& color);
