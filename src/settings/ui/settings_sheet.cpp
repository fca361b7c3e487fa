/*
 * Runs the tabbed settings dialog and supplies the page factory, caption and colour helpers its
 * pages use. Each page reports changes of its modified flag through a signal, and the sheet
 * answers by checking all its pages to enable or disable Apply. OK and Apply share ApplyAll, and
 * OK closes the sheet only if that succeeds.
 */
#include "settings/ui/settings_sheet.h"

#include <algorithm>

#include <QtCore/QEvent>
#include <QtGui/QColor>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "platform/strings.h"
#include "settings/ui/general_page.h"
#include "settings/ui/mon_page.h"
#include "settings/ui/network_modem_page.h"

void CSettingsPage::SetModified(bool modified) {
  // Signals real changes only, so ApplyAll can clear the flag again after a page has done so
  // itself.
  if (m_bModified == modified) return;
  m_bModified = modified;
  emit modifiedChanged(modified);
}

void CSettingsPage::changeEvent(QEvent* event) {
  if (event->type() == QEvent::LanguageChange) RetranslateUi();
  QWidget::changeEvent(event);
}

CSettingsSheet::CSettingsSheet(const QString& caption, QWidget* parent) : QDialog(parent) {
  setWindowTitle(caption);
  m_pTabs = new QTabWidget(this);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply, this);
  m_pApply = buttons->button(QDialogButtonBox::Apply);
  m_pApply->setEnabled(false);
  // OK goes through Ok() and not straight to accept(), so that a page can refuse and keep the
  // sheet open.
  connect(buttons, &QDialogButtonBox::accepted, this, &CSettingsSheet::Ok);
  connect(buttons, &QDialogButtonBox::rejected, this, &CSettingsSheet::reject);
  connect(m_pApply, &QPushButton::clicked, this, [this] { ApplyAll(); });
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_pTabs);
  layout->addWidget(buttons);
}

void CSettingsSheet::AddPage(CSettingsPage* page) {
  m_pages.push_back(page);
  m_pTabs->addTab(page, page->Caption());
  connect(page, &CSettingsPage::modifiedChanged, this, &CSettingsSheet::UpdateApplyButton);
  UpdateApplyButton();
}

void CSettingsSheet::RemovePage(CSettingsPage* page) {
  const auto it = std::find(m_pages.begin(), m_pages.end(), page);
  if (it == m_pages.end()) return;
  m_pages.erase(it);
  // removeTab takes the page off the tabs without deleting it. The disconnect below stops its
  // later edits from reaching this sheet.
  m_pTabs->removeTab(m_pTabs->indexOf(page));
  disconnect(page, nullptr, this, nullptr);
  UpdateApplyButton();
}

CSettingsPage* CSettingsSheet::Page(int index) const {
  return index >= 0 && index < PageCount() ? m_pages[static_cast<size_t>(index)] : nullptr;
}

// Applies the pages in the order they were added and stops at the first refusal. If the second of
// three refuses, the first stays applied, the second is brought to the front and the third isn't
// asked.
bool CSettingsSheet::ApplyAll() {
  BeforeApply();
  for (CSettingsPage* page : m_pages) {
    if (!page->Apply()) {
      m_pTabs->setCurrentWidget(page);
      UpdateApplyButton();
      return false;
    }
    page->SetModified(false);
  }
  UpdateApplyButton();
  return true;
}

void CSettingsSheet::Ok() {
  if (ApplyAll()) accept();
}

// QDialog also calls this for Escape and for closing the window, so the pages drop their edits in
// those cases too.
void CSettingsSheet::reject() {
  for (CSettingsPage* page : m_pages) page->Cancel();
  QDialog::reject();
}

void CSettingsSheet::UpdateApplyButton() {
  bool any = false;
  for (CSettingsPage* page : m_pages) any = any || page->IsModified();
  m_pApply->setEnabled(any);
}

CSettingsPage* CreateSettingsPage(std::string_view className, QWidget* parent) {
  if (className == "CGeneralPage") return new CGeneralPage(parent);
  if (className == "CNetworkModemPage") return new CNetworkModemPage(parent);
  if (className == "CMonitorGeneralProp") return new CMonitorGeneralProp(parent);
  if (className == "CMonPage") return new CMonPage(0, parent);
  return nullptr;
}

QString PageText(const char* english, const char* traditional, const char* simplified) {
  // 2 is Traditional and 3 Simplified Chinese; any other value gives English.
  switch (GetUiLanguage()) {
    case 2: return QString::fromUtf8(traditional);
    case 3: return QString::fromUtf8(simplified);
    default: return QString::fromUtf8(english);
  }
}

// Red is the lowest byte: 0x00FF8000 gives red 0, green 128 and blue 255. The top byte is ignored.
QColor ColorOfRef(uint32_t colorRef) {
  return QColor(static_cast<int>(colorRef & 0xFF), static_cast<int>((colorRef >> 8) & 0xFF),
                static_cast<int>((colorRef >> 16) & 0xFF));
}

// The reverse of ColorOfRef; alpha is dropped and the top byte is 0.
uint32_t RefOfColor(const QColor& color) {
  return static_cast<uint32_t>(color.red()) | (static_cast<uint32_t>(color.green()) << 8) |
         (static_cast<uint32_t>(color.blue()) << 16);
}
