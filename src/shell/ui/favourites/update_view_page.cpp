/*
 * Edits a list of favourite files in a working copy and replaces the caller's list only when the
 * sheet is accepted. RunFavouritesSheet builds the sheet and keeps the order the page needs:
 * SetList copies the files, OnInitDialog shows them, and OnApply writes them back. The list box
 * and the working copy hold the same entries in the same order, so a row number is also an index
 * into the copy.
 */
#include "shell/ui/favourites/update_view_page.h"

#include <QtWidgets/QDialog>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QVBoxLayout>

#include "platform/files.h"
#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/tabs/corvnati_file_dlg.h"

namespace {

// The page's texts in the three interface languages.
struct PageTexts {
  const char* label;
  // The ampersand in a button text marks its shortcut key and is not shown.
  const char* add;
  const char* remove;
  const char* title;
};

const PageTexts& Texts() {
  static const PageTexts kEnglish{"My Favorite Items:", "&Add", "&Remove", "My Favorites"};
  static const PageTexts kTraditional{"我的最愛項目:", "增加(&A)", "移除(&R)", "我的最愛"};
  static const PageTexts kSimplified{"我的最爱项目:", "增加(&A)", "移除(&R)", "我的最爱"};
  // Numbers other than 2 and 3 fall back to English.
  switch (GetUiLanguage()) {
    case 2: return kTraditional;
    case 3: return kSimplified;
    default: return kEnglish;
  }
}

// The page file types the favourites bar opens.
constexpr const char* kFavouriteFilter =
    "Chart Files (*.cht)|*.cht|Forex Rates(*.frx)|*.frx|Fullpage Files(*.fpg)|*.fpg|Monitor Files(*.mon)|*.mon|"
    "Intraday Files(*.ind)|*.ind|Option Files(*.opt)|*.opt|Tab(*.tab)|*.tab|All Files(*.*)|*.*||";

}  // namespace

CUpdateViewPage::CUpdateViewPage(QWidget* parent) : QWidget(parent) {
  const PageTexts& texts = Texts();
  setWindowTitle(QString::fromUtf8(texts.title));
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(QString::fromUtf8(texts.label), this));
  m_pList = new QListWidget(this);
  m_pList->setObjectName(QStringLiteral("list%1").arg(kListId));
  layout->addWidget(m_pList, 1);
  auto* buttons = new QHBoxLayout;
  m_pAdd = new QPushButton(QString::fromUtf8(texts.add), this);
  m_pRemove = new QPushButton(QString::fromUtf8(texts.remove), this);
  buttons->addStretch(1);
  buttons->addWidget(m_pAdd);
  buttons->addWidget(m_pRemove);
  layout->addLayout(buttons);
  connect(m_pAdd, &QPushButton::clicked, this, &CUpdateViewPage::OnAdd);
  connect(m_pRemove, &QPushButton::clicked, this, &CUpdateViewPage::OnRemove);
}

// Only the pointer to the caller's list is kept, so that list must outlive the last OnApply. A
// null list leaves the copy empty and makes OnApply do nothing. The list box is unchanged until
// OnInitDialog runs.
void CUpdateViewPage::SetList(std::vector<std::string>* list) {
  m_files.clear();
  m_pCallerList = list;
  if (list) m_files = *list;
}

void CUpdateViewPage::OnInitDialog() {
  // Cleared first, so a repeated call does not show the entries twice.
  m_pList->clear();
  for (const std::string& file : m_files) m_pList->addItem(QString::fromStdString(file));
}

void CUpdateViewPage::OnAdd() {
  CFileQuestion question;
  question.kind = CFileQuestion::kOpen;
  question.folder = QString::fromStdString(GetProgramFolder().string());
  question.filters = CCorvnatiFileDlg::NameFilters(kFavouriteFilter);
  question.defaultSuffix = QStringLiteral("cht");
  // The dialog is told its folder; the process's current folder is never
  // changed, so there is nothing to set back afterwards.
  const QStringList chosen = GetPromptService().AskFiles(this, question);
  // Cancelling the file dialog changes nothing. When several files come back, only the first is
  // used.
  if (chosen.isEmpty() || chosen.front().isEmpty()) return;
  // Paths stay as the file system spells them, not in the interface code page.
  const std::string path = chosen.front().toStdString();
  // Added to the copy and to the list box together, which keeps their rows matched. There is no
  // test for duplicates, so a file added twice has two rows.
  m_files.push_back(path);
  m_pList->addItem(QString::fromStdString(path));
}

void CUpdateViewPage::OnRemove() {
  const int row = m_pList->currentRow();
  // The current row is -1 when nothing is selected. With three files and row 1 selected, the
  // second is removed and the third moves up to row 1 in both places.
  if (row < 0 || row >= static_cast<int>(m_files.size())) return;
  m_files.erase(m_files.begin() + row);
  // takeItem hands the item over to the caller, so it has to be deleted here.
  delete m_pList->takeItem(row);
}

void CUpdateViewPage::OnApply() {
  if (m_pCallerList) *m_pCallerList = m_files;
}

bool RunFavouritesSheet(QWidget* parent, std::vector<std::string>& list, const std::function<int(QDialog&)>& run) {
  // Lives on the stack and owns the page through its child widgets, so both are gone on return,
  // before the caller's list can be.
  QDialog sheet(parent);
  auto* layout = new QVBoxLayout(&sheet);
  auto* tabs = new QTabWidget(&sheet);
  auto* page = new CUpdateViewPage(tabs);
  tabs->addTab(page, page->windowTitle());
  layout->addWidget(tabs);
  auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &sheet);
  layout->addWidget(box);
  QObject::connect(box, &QDialogButtonBox::accepted, &sheet, &QDialog::accept);
  QObject::connect(box, &QDialogButtonBox::rejected, &sheet, &QDialog::reject);
  sheet.setWindowTitle(page->windowTitle());
  page->SetList(&list);
  page->OnInitDialog();
  // A given `run` takes the place of exec and must return QDialog::Accepted for the changes to be
  // kept.
  const int result = run ? run(sheet) : sheet.exec();
  if (result != QDialog::Accepted) return false;
  page->OnApply();
  return true;
}
