/*
 * Runs the tab dialogs through a DialogRunner and acts on the outcome: building a tab, handing
 * back a name and colour, or deleting files. Each dialog lives on the stack of the function that
 * runs it, so its fields are read after the runner returns and before that function ends.
 */
#include "shell/ui/tabs/tab_commands.h"

#include "platform/strings.h"
#include "platform/ui/prompt.h"
#include "platform/ui/ui_text.h"
#include "shell/tabs/tab_strings.h"
#include "shell/ui/tabs/corvnati_file_dlg.h"
#include "shell/ui/tabs/custom_tab_dlg.h"
#include "shell/ui/tabs/rename_page_dlg.h"

int ExecDialog(QDialog& dialog) { return dialog.exec(); }

bool RunCustomTabCommand(QWidget* parent, const std::function<void(int rows, int columns)>& buildTab,
                         const DialogRunner& run) {
  RegisterTabStrings();
  CCustomTabDlg dlg(parent);
  if (run(dlg) != QDialog::Accepted) return false;
  // The dialog itself does not check, so the 0 from a text that is no number is refused here
  // together with 6 and above.
  const auto inRange = [](int32_t n) { return n >= 1 && n <= 5; };
  if (!inRange(dlg.m_nRows) || !inRange(dlg.m_nColumns)) {
    GetPromptService().ShowMessage(parent, ResText(IDS_INVALID_NUMBER), EPromptIcon::kWarning);
    return false;
  }
  if (buildTab) buildTab(dlg.m_nRows, dlg.m_nColumns);
  return true;
}

bool RunRenameTab(QWidget* parent, QString& name, COLORREF& color, const DialogRunner& run) {
  CRenamePageDlg dlg(parent);
  dlg.m_crBack = color;
  dlg.m_strName = name;
  const bool accepted = run(dlg) == QDialog::Accepted;
  if (accepted) name = dlg.m_strName;
  // A colour picked before Cancel is kept.
  color = dlg.m_crBack;
  return accepted;
}

std::vector<CDeleteResult> RunDeleteFilesCommand(QWidget* parent, const std::filesystem::path& folder,
                                                 const DialogRunner& run) {
  // The dialog's filter, title and button text come from the string table, so registration goes
  // first.
  RegisterTabStrings();
  CCorvnatiFileDlg dlg(true, QString(), QString(), true, LoadResString(IDS_DELETE_FILTER), parent);
  dlg.setWindowTitle(ResText(IDS_DELETE_FILE));
  dlg.LockToFolder(folder);
  dlg.OnInitDialog();
  if (run(dlg) != QDialog::Accepted) return {};

  std::vector<CDeleteResult> results;
  for (const QString& chosen : dlg.selectedFiles()) {
    const std::filesystem::path path(chosen.toStdString());
    CDeleteResult result;
    // Only the bare name found here is passed on for deletion, not the chosen path; a path that
    // yields no name becomes kBadName.
    if (const std::optional<std::string> name = BareNameInFolder(folder, path)) {
      // One name goes in, and front() relies on one result coming back.
      result = DeleteProgramFiles(folder, {*name}).front();
    } else {
      result.name = chosen.toStdString();
      result.outcome = EDeleteOutcome::kBadName;
    }
    if (result.outcome != EDeleteOutcome::kDeleted)
      GetPromptService().ShowMessage(parent, chosen + QLatin1Char(' ') + ResText(IDS_CANNOT_REMOVE),
                                     EPromptIcon::kWarning);
    results.push_back(std::move(result));
  }
  return results;
}
