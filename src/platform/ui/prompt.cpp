/*
 * Routes messages, yes/no questions and file questions through one replaceable service object.
 * SetPromptService swaps a global pointer, and while that is null GetPromptService falls back to a
 * built-in service that shows message boxes. The base class supplies working question and file
 * dialogs, which the built-in service inherits, while the unattended service overrides them and
 * only records the text. ForgetDialogFolders stands apart: it edits the settings in which the
 * toolkit's file dialog remembers visited folders.
 */
#include "platform/ui/prompt.h"

#include <QtCore/QSettings>
#include <QtCore/QUrl>
#include <QtWidgets/QFileDialog>
#include <QtWidgets/QMessageBox>
#include <cstdio>

#include "platform/log.h"
#include "platform/ui/ui_text.h"

bool CPromptService::AskYesNo(QWidget* parent, const QString& caption, const QString& text) {
  QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No, parent);
  // Enter therefore answers Yes, while Escape or closing the box counts as No, the box's only
  // rejecting button.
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
    // The toolkit's option is the negative one, so the flag is inverted.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, !question.confirmOverwrite);
  } else {
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(question.kind == CFileQuestion::kOpenMany ? QFileDialog::ExistingFiles
                                                                 : QFileDialog::ExistingFile);
  }
  if (!question.fileName.isEmpty()) dialog.selectFile(question.fileName);
  // The dialog can report a selected name even after a cancel, so the result code decides, not the
  // list.
  return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

// The toolkit's file dialog keeps them in its own user settings, as
// addresses ("file:///...").
void ForgetDialogFolders(const QString& folder) {
  // Every string contains the empty string, so an empty folder would match each entry and wipe the
  // whole history.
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
  // Entries are only ever dropped, so equal sizes mean nothing changed and the write can be
  // skipped.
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

CPromptService* SetPromptService(CPromptService* service) {
  CPromptService* previous = g_pPrompts;
  g_pPrompts = service;
  return previous;
}

void CUnattendedPrompts::Record(const QString& text) {
  const std::string line = UiBytes(text);
  WriteLog(line);
  // The text is passed as an argument and not as the format, so a percent sign in a message is
  // printed as it stands.
  std::fprintf(stderr, "%s\n", line.c_str());
}

void CUnattendedPrompts::ShowMessage(QWidget*, const QString& text, EPromptIcon) { Record(text); }

bool CUnattendedPrompts::AskYesNo(QWidget*, const QString& caption, const QString& text) {
  const QString question = caption.isEmpty() ? text : caption + QStringLiteral(": ") + text;
  Record(QStringLiteral("Not asked as the terminal ends (taken as No): ") + question);
  return false;
}

QStringList CUnattendedPrompts::AskFiles(QWidget*, const CFileQuestion& question) {
  QString what = question.caption;
  if (what.isEmpty())
    what = question.kind == CFileQuestion::kSave ? QStringLiteral("a file name to save under")
                                                 : QStringLiteral("a file to open");
  Record(QStringLiteral("Not asked as the terminal ends (nothing chosen): ") + what);
  return {};
}
