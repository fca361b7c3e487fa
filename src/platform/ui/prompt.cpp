#include "platform/ui/prompt.h"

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
