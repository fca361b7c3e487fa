/*
 * Fills the about box once, in the constructor; nothing is refreshed while it is open. The memory
 * and disk lines come from static helpers that register their string-table texts before reading
 * them, so they also work without a dialog. The picture at the top is drawn by the splash window's
 * own painting code, scaled down.
 */
#include "shell/ui/splash/about_dlg.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <QtWidgets/QFormLayout>
#include <QtWidgets/QPushButton>
#include <mutex>

#include "platform/files.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "shell/controls/ui/rich_text_box.h"
#include "shell/system_description.h"
#include "shell/ui/splash/splash_wnd.h"

namespace {

// The splash picture, smaller, at the top of the box.
class CAboutPicture : public QWidget {
 public:
  using QWidget::QWidget;
  // Three quarters of 520 by 317 in whole numbers: 390 by 237, the fraction of 237.75 being
  // dropped.
  QSize sizeHint() const override { return {CSplashWnd::kWidth * 3 / 4, CSplashWnd::kHeight * 3 / 4}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    // PaintPicture uses fixed pixel margins and font sizes, so it gets its full-size area and the
    // painter does the shrinking. At 390 by 237 the factors are 0.75 and about 0.748, which fills
    // the widget to its edges.
    p.scale(static_cast<double>(width()) / CSplashWnd::kWidth, static_cast<double>(height()) / CSplashWnd::kHeight);
    CSplashWnd::PaintPicture(p, QRect(0, 0, CSplashWnd::kWidth, CSplashWnd::kHeight), GetUiLanguage());
  }
};

}  // namespace

void CAboutDlg::RegisterTexts() {
  // MemoryText, DiskText and the constructor all come through here, so the table is registered on
  // the first call and later calls do nothing.
  static std::once_flag once;
  std::call_once(once, [] {
    const CResString table[] = {{IDS_MEMORY_KB, "%lu KB", nullptr, nullptr},
                                {IDS_DISK_FREE_KB, "%lu KB Free on %c:", nullptr, nullptr},
                                {IDS_UNAVAILABLE, "Unavailable", nullptr, nullptr}};
    RegisterStrings(table);
  });
}

// The string-table texts are filled in by replacing their fields, never used
// as a format.
QString CAboutDlg::MemoryText(uint64_t bytes) {
  // Whole KB, rounded down: 8589934592 bytes give "8388608 KB", and 1023 bytes give "0 KB".
  RegisterTexts();
  return ResText(IDS_MEMORY_KB).replace(QLatin1String("%lu"), QString::number(bytes / 1024));
}

QString CAboutDlg::DiskText(std::optional<uint64_t> freeBytes) {
  RegisterTexts();
  // Only a missing value reads as unavailable. A full disk is a real 0 and gives "0 KB Free on
  // /:".
  if (!freeBytes) return ResText(IDS_UNAVAILABLE);
  // The program folder's file system has no drive letter: its root stands in.
  return ResText(IDS_DISK_FREE_KB)
      .replace(QLatin1String("%lu"), QString::number(*freeBytes / 1024))
      .replace(QLatin1String("%c"), QStringLiteral("/"));
}

CAboutDlg::CAboutDlg(QWidget* parent, long userId, std::string systemDescription)
    : QDialog(parent),
      m_pMemory(new QLabel(this)),
      m_pDisk(new QLabel(this)),
      m_pUserId(new QLabel(this)),
      m_pVersion(new QLabel(this)),
      m_pSystem(new QLabel(this)),
      m_pWeb(new CRichTextBox(this)) {
  RegisterTexts();
  setWindowTitle(QStringLiteral("About Corvanti"));
  m_pMemory->setText(MemoryText(PhysicalMemoryBytes()));
  m_pDisk->setText(DiskText(FreeDiskBytes(GetProgramFolder())));
  // For 0 or a negative id the label stays blank, but its row is still shown.
  if (userId > 0) m_pUserId->setText(QString::number(userId));
  m_pVersion->setText(QString::fromLatin1(kVersionText));
  if (systemDescription.empty()) systemDescription = GetSystemDescription();
  // Read as Latin-1, one character per byte, with the length passed explicitly.
  m_pSystem->setText(QString::fromLatin1(systemDescription.data(), static_cast<qsizetype>(systemDescription.size())));

  auto* name = new QLabel(QStringLiteral("Corvanti real-time quote terminal"), this);
  QFont bold = name->font();
  bold.setBold(true);
  name->setFont(bold);
  auto* notice = new QLabel(
      QStringLiteral("Prices are for information only. Check them with your broker before you trade."), this);
  notice->setWordWrap(true);

  const CAppSettings& settings = AppSettings();
  // Language 1 takes the English address and every other value the Chinese one; if the chosen
  // setting is empty, the built-in address is used.
  std::string web = GetUiLanguage() == 1 ? settings.m_strEnglishWebsite : settings.m_strChineseWebsite;
  if (web.empty()) web = kDefaultWebsite;
  m_pWeb->SetupAppearance();
  m_pWeb->setReadOnly(true);
  m_pWeb->SetTextAnsi(web);
  // Room for two lines plus 12 pixels: a font 16 pixels high gives 44. The vertical scroll bar is
  // off, so the height has to suffice.
  m_pWeb->setFixedHeight(m_pWeb->fontMetrics().height() * 2 + 12);
  m_pWeb->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

  auto* facts = new QFormLayout;
  facts->addRow(QStringLiteral("Version:"), m_pVersion);
  facts->addRow(QStringLiteral("User id:"), m_pUserId);
  facts->addRow(QStringLiteral("Memory:"), m_pMemory);
  facts->addRow(QStringLiteral("Disk space:"), m_pDisk);
  facts->addRow(QStringLiteral("System:"), m_pSystem);

  auto* ok = new QPushButton(QStringLiteral("OK"), this);
  ok->setDefault(true);
  connect(ok, &QPushButton::clicked, this, &QDialog::accept);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(ok);

  auto* all = new QVBoxLayout(this);
  auto* picture = new CAboutPicture(this);
  // Fixed at its hint, so that resizing the dialog cannot stretch the picture out of proportion.
  picture->setFixedSize(picture->sizeHint());
  all->addWidget(picture, 0, Qt::AlignHCenter);
  all->addWidget(name);
  all->addWidget(notice);
  all->addLayout(facts);
  all->addWidget(m_pWeb);
  all->addLayout(buttons);
}
