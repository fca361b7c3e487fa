/*
 * Builds a widget-drawn file dialog from a bar-separated filter text and can pin it to one folder.
 * The constructor sets mode, suffix, filters and the preselected file. LockToFolder then stores
 * the folder that BackToLockedFolder compares against, both after directoryEntered and from
 * accept(). Until LockToFolder has run, that folder is empty and browsing is unrestricted.
 */
#include "shell/ui/tabs/corvnati_file_dlg.h"

#include <QtCore/QDir>
#include <QtCore/QUrl>

#include "platform/ui/ui_text.h"
#include "shell/tabs/delete_files.h"
#include "shell/tabs/tab_strings.h"

CCorvnatiFileDlg::CCorvnatiFileDlg(bool openFile, const QString& defaultExt, const QString& fileName, bool multiSelect,
                                   const std::string& filter, QWidget* parent)
    : QFileDialog(parent) {
  setOption(QFileDialog::DontUseNativeDialog, true);
  setAcceptMode(openFile ? QFileDialog::AcceptOpen : QFileDialog::AcceptSave);
  if (openFile)
    setFileMode(multiSelect ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  else
    setFileMode(QFileDialog::AnyFile);
  if (!defaultExt.isEmpty()) setDefaultSuffix(defaultExt);
  const QStringList filters = NameFilters(filter);
  if (!filters.isEmpty()) setNameFilters(filters);
  if (!fileName.isEmpty()) selectFile(fileName);
}

QStringList CCorvnatiFileDlg::NameFilters(const std::string& filter) {
  QStringList out;
  for (const CFileFilterEntry& entry : ParseFileFilter(filter)) {
    // The patterns go in brackets at the end, where the dialog looks for them;
    // a description that already shows them in brackets is not repeated.
    QString description = UiText(entry.description).trimmed();
    // Only a bracket group that ends the description is cut: "Text (*.txt)" becomes "Text", while
    // "A (b) c" stays whole.
    const int open = description.lastIndexOf(QLatin1Char('('));
    if (open >= 0 && description.endsWith(QLatin1Char(')'))) description = description.left(open).trimmed();
    QStringList patterns;
    for (const std::string& pattern : entry.patterns) patterns << UiText(pattern);
    out << QStringLiteral("%1 (%2)").arg(description, patterns.join(QLatin1Char(' ')));
  }
  return out;
}

void CCorvnatiFileDlg::OnInitDialog() {
  RegisterTabStrings();
  setLabelText(QFileDialog::Accept, ResText(IDS_DELETE_FILE));
}

void CCorvnatiFileDlg::LockToFolder(const std::filesystem::path& folder) {
  // Stored in the absolutePath() form that BackToLockedFolder compares with, so a relative
  // `folder` does not look like another place.
  m_lockedFolder = QDir(QString::fromStdString(folder.string())).absolutePath();
  setDirectory(m_lockedFolder);
  setSidebarUrls({QUrl::fromLocalFile(m_lockedFolder)});
  // Queued: the dialog finishes entering the folder before it is sent back.
  connect(
      this, &QFileDialog::directoryEntered, this, [this](const QString&) { BackToLockedFolder(); },
      Qt::QueuedConnection);
}

void CCorvnatiFileDlg::BackToLockedFolder() {
  if (!m_lockedFolder.isEmpty() && directory().absolutePath() != m_lockedFolder) setDirectory(m_lockedFolder);
}

void CCorvnatiFileDlg::accept() {
  QFileDialog::accept();
  // Entering a typed folder leaves the dialog visible, and that is when it is sent back; a
  // finished dialog is hidden and needs nothing.
  if (result() != QDialog::Accepted || isVisible()) BackToLockedFolder();
}
