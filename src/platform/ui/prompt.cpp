#include "platform/ui/prompt.h"

#include <QtCore/QSettings>
#include <QtCore/QUrl>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>

bool CPromptService::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
  box.setDefaultButton(QMessageBox::Yes);
  return box.exec() == QMessageBox::Yes;
}

QStringList CPromptService::AskFiles(QWidget* parent, const CFileQuestion& question) {
  QFileDialog dialog(parent, question.caption, question.folder);
  // One look on every desktop, and no portal that a test could wait on.
  dialog.setOption(QFileDialog::DontUseNativeDialog, true);
  dialog.setNameFilters(question.filters);
  if (!question.selectedFilter.isEmpty()) dialog.selectNameFilter(question.selectedFilter);
  dialog.setDefaultSuffix(question.defaultSuffix);
  if (question.kind == CFileQuestion::kSave) {
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !question.confirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(question.kind == CFileQuestion::kOpenMany ? QFileDialog::ExistingFiles
                                                                 : QFileDialog::ExistingFile);
  }
  if (!question.fileName.isEmpty()) dialog.selectFile(question.fileName);
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

// The toolkit's file dialog keeps them in its own user settings, as
// addresses ("file:///...").
void ForgetDialogFolders(const QString& folder) {
  if (folder.isEmpty()) return;
  const auto inside = [&folder](const QString& entry) {
    return entry.contains(folder) || QUrl(entry).toLocalFile().contains(folder);
  };
  QSettings settings(QSettings::UserScope, QStringLiteral("QtProject"));
  settings.beginGroup(QStringLiteral("FileDialog"));
  const QString last = QStringLiteral("lastVisited");
  if (settings.contains(last) && inside(settings.value(last).toString())) settings.remove(last);
  const QString history = QStringLiteral("history");
  if (!settings.contains(history)) return;
  const QStringList visited = settings.value(history).toStringList();
  QStringList kept;
  for (const QString& entry : visited)
    if (!inside(entry)) kept.push_back(entry);
  if (kept.size() != visited.size()) settings.setValue(history, kept);
}

namespace {

class CMessageBoxPrompts : public CPromptService {
 public:
  void ShowMessage(QWidget* parent, const QString& text, EPromptIcon icon) override {
    QMessageBox::Icon kind = QMessageBox::Information;
    if (icon == EPromptIcon::kWarning) kind = QMessageBox::Warning;
    if (icon == EPromptIcon::kError) kind = QMessageBox::Critical;
    QMessageBox box(kind, QStringLiteral("Corvanti"), text, QMessageBox::Ok, parent);
    box.exec();
  }
};

CPromptService* g_pPrompts = nullptr;

}  // namespace

CPromptService& GetPromptService() {
  static CMessageBoxPrompts boxes;
  return g_pPrompts ? *g_pPrompts : boxes;
}

void SetPromptService(CPromptService* service) { g_pPrompts = service; }
