// The file dialog of the "Delete the old document" command: an open-file
// dialog over the program folder with several files to choose and its OK
// button reading "Delete File". Our own (not the desktop's) dialog, so the
// button can be renamed and leaving the program folder can be stopped.
#pragma once

#include <QtWidgets/QFileDialog>
#include <filesystem>
#include <string>
#include <vector>

class CCorvnatiFileDlg : public QFileDialog {
  Q_OBJECT

 public:
  // `openFile` chooses an open or a save dialog; `filter` is in the form
  // "Text|*.ext|...||"; `multiSelect` lets several files be chosen.
  CCorvnatiFileDlg(bool openFile, const QString& defaultExt, const QString& fileName, bool multiSelect,
                   const std::string& filter, QWidget* parent = nullptr);

  // Renames the OK button; called once the dialog is built.
  void OnInitDialog();

  // Keeps the dialog inside `folder` (it goes back when the user leaves it).
  void LockToFolder(const std::filesystem::path& folder);

  // The Qt name filters for a filter text "Text|*.ext|...||".
  static QStringList NameFilters(const std::string& filter);

  // A folder typed into the name box is entered here, without a signal.
  void accept() override;

 private:
  void BackToLockedFolder();

  QString m_lockedFolder;
};
