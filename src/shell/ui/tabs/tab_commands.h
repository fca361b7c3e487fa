// What the child frame and the base view do with the tab dialogs: run one,
// check what it collected and act on it. Every dialog is run through a
// runner, so that a test can drive it with simulated input instead of a
// modal loop; questions and messages go through the prompt service.
#pragma once

#include <QtCore/QString>
#include <QtWidgets/QDialog>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "shell/controls/color_palette.h"
#include "shell/tabs/delete_files.h"

class QWidget;

// Runs a dialog and returns how it ended (QDialog::Accepted or Rejected).
using DialogRunner = std::function<int(QDialog& dialog)>;
// The modal loop.
int ExecDialog(QDialog& dialog);

// "Customize view": asks for rows and columns and hands a size of 1 to 5 each
// way to `buildTab`. Outside that range the user is told "Invalid number !"
// and nothing is built. False when nothing was built.
bool RunCustomTabCommand(QWidget* parent, const std::function<void(int rows, int columns)>& buildTab,
                         const DialogRunner& run = ExecDialog);

// Renaming a tab: `name` changes only when the dialog ends with OK; `color`
// takes the colour chosen in the dialog in either case. True after OK.
bool RunRenameTab(QWidget* parent, QString& name, COLORREF& color, const DialogRunner& run = ExecDialog);

// "Delete the old document": the delete-files dialog over the program folder;
// after OK every chosen file is deleted in turn, and each that cannot be is
// reported with its path and "cannot be removed". A chosen path outside the
// folder is never deleted. Returns what happened to each file.
std::vector<CDeleteResult> RunDeleteFilesCommand(QWidget* parent, const std::filesystem::path& folder,
                                                 const DialogRunner& run = ExecDialog);
