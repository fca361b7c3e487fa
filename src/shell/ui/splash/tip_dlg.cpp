/*
 * Shows tips from a text file, with the reading position and the start-up choice kept by a
 * CTipFile over the given profile or the shared registry. The constructor builds the controls,
 * opens the file and lets the resulting state decide the text and whether Next is enabled. Next
 * moves the file on and redraws; accept hands the check box back to the CTipFile.
 */
#include "shell/ui/splash/tip_dlg.h"

#include <QtGui/QPainter>
#include <QtWidgets/QBoxLayout>
#include <mutex>

#include "platform/files.h"
#include "platform/registry.h"
#include "platform/strings.h"
#include "platform/textconv.h"
#include "platform/ui/ui_text.h"

namespace {

// The picture area: white, a drawn bulb at its top left and "Did you know..."
// beside it.
class CTipPicture : public QWidget {
 public:
  using QWidget::QWidget;
  QSize sizeHint() const override { return {360, 48}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::white);
    const QRect bulb(10, 6, 26, 30);
    p.setPen(QPen(QColor(150, 120, 0), 1.5));
    p.setBrush(QColor(255, 225, 80));
    p.drawEllipse(bulb.adjusted(0, 0, 0, -8));
    p.setBrush(QColor(170, 170, 170));
    // The glass is the rectangle less 8 at the bottom, so it ends at y 27, and the grey base
    // starts on that same row, 10 wide around the middle.
    p.drawRect(QRect(bulb.center().x() - 5, bulb.bottom() - 8, 10, 9));
    p.setPen(Qt::black);
    QFont f = font();
    f.setBold(true);
    f.setPixelSize(16);
    p.setFont(f);
    // Starts 12 past the bulb's right edge, at x 47, and takes the rest of the width.
    p.drawText(QRect(bulb.right() + 12, 0, width() - bulb.right() - 12, height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, ResText(CTipDlg::IDS_DID_YOU_KNOW));
  }
};

QString TitleText() {
  switch (GetUiLanguage()) {
    case 2: return QStringLiteral("每日秘訣");
    case 3: return QStringLiteral("每日秘诀");
    default: return QStringLiteral("Tip of the Day");
  }
}

}  // namespace

void CTipDlg::RegisterTexts() {
  static std::once_flag once;
  // Done by the dialog's constructor, so the texts are in place before the picture first paints
  // and looks up its caption.
  std::call_once(once, [] {
    const CResString table[] = {
        {IDS_DID_YOU_KNOW, "Did you know...", nullptr, nullptr},
        {IDS_TIP_FILE_ABSENT, "Tips file does not exist in the prescribed directory.", nullptr, nullptr},
        {IDS_TIP_FILE_CORRUPT,
         "Trouble reading the tips file. You should call your support contact and report this problem.", nullptr,
         nullptr}};
    RegisterStrings(table);
  });
}

bool CTipDlg::ShouldShowAtStartup(CRegistryStore* profile) {
  CRegistryStore& store = profile ? *profile : GetRegistry();
  // The stored value works in reverse: exactly 1 turns the tips off. A missing value reads as 0,
  // so a new user gets them.
  return store.GetDword(CTipFile::kSection, "StartUp", 0) != 1;
}

CTipDlg::CTipDlg(QWidget* parent, CRegistryStore* profile, std::filesystem::path file)
    : QDialog(parent),
      m_pFile(std::make_unique<CTipFile>(profile ? *profile : GetRegistry())),
      m_pTip(new QLabel(this)),
      m_pNext(new QPushButton(QStringLiteral("&Next Tip"), this)),
      m_pStartup(new QCheckBox(QStringLiteral("&Show Tips on StartUp"), this)) {
  RegisterTexts();
  setWindowTitle(TitleText());
  auto* picture = new CTipPicture(this);
  m_pTip->setWordWrap(true);
  // Without this QLabel guesses the format, and a tip containing tags could be shown as rich text.
  m_pTip->setTextFormat(Qt::PlainText);
  m_pTip->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A label does not paint its background by default; this makes the white Window colour below
  // take effect. With the spacing of 0 further down, picture and tip form one white area.
  m_pTip->setAutoFillBackground(true);
  QPalette pal = m_pTip->palette();
  pal.setColor(QPalette::Window, Qt::white);
  pal.setColor(QPalette::WindowText, Qt::black);
  m_pTip->setPalette(pal);
  m_pTip->setMargin(10);
  m_pTip->setMinimumSize(360, 110);
  auto* close = new QPushButton(QStringLiteral("&Close"), this);
  close->setDefault(true);

  auto* left = new QVBoxLayout;
  left->setSpacing(0);
  left->addWidget(picture);
  left->addWidget(m_pTip, 1);
  auto* right = new QVBoxLayout;
  right->addWidget(close);
  right->addWidget(m_pNext);
  right->addStretch(1);
  auto* top = new QHBoxLayout;
  top->addLayout(left, 1);
  top->addLayout(right);
  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 1);
  all->addWidget(m_pStartup);

  // accept is virtual, so although QDialog::accept is named here, the click runs CTipDlg::accept
  // and the check box is stored.
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(m_pNext, &QPushButton::clicked, this, &CTipDlg::OnNextTip);

  if (file.empty()) file = GetProgramFolder() / CTipFile::kFileName;
  const CTipFile::EState state = m_pFile->Open(file);
  // Set whatever the state, so the start-up choice can be changed even when the tips file is
  // absent or unreadable.
  m_pStartup->setChecked(m_pFile->GetShowAtStartup());
  switch (state) {
    case CTipFile::EState::kNoFile:
      m_pTip->setText(ResText(IDS_TIP_FILE_ABSENT));
      m_pNext->setEnabled(false);
      break;
    case CTipFile::EState::kReadError:
      m_pTip->setText(ResText(IDS_TIP_FILE_CORRUPT));
      m_pNext->setEnabled(false);
      break;
    case CTipFile::EState::kOk:
      ShowTip();
      // A file of comments only has no tip to go on to.
      m_pNext->setEnabled(!m_pFile->GetTip().empty());
      break;
  }
}

CTipDlg::~CTipDlg() = default;

void CTipDlg::ShowTip() { m_pTip->setText(UiText(m_pFile->GetTip())); }

void CTipDlg::OnNextTip() {
  // The file has to move on first, because ShowTip displays whatever tip it currently holds.
  m_pFile->NextTip();
  ShowTip();
}

void CTipDlg::accept() {
  // This hides the dialog and sets its result but does not destroy it, so the check box can still
  // be read on the next line. Leaving through reject does not come here, and the choice is then
  // not handed over.
  QDialog::accept();
  m_pFile->SetShowAtStartup(m_pStartup->isChecked());
}
