/*
 * Supplies the texts of the tab dialogs and the delete-files command as one static table, handed
 * to the string table in a single call.
 */
#include "shell/tabs/tab_strings.h"

#include "platform/strings.h"

// In the filter text each description must be followed directly by its patterns, and "||" must
// close the list, since ParseFileFilter pairs fields by position and stops at the first empty one.
void RegisterTabStrings() {
  // Traditional Chinese in Big5, Simplified Chinese in GB.
  static const CResString kTexts[] = {
      {IDS_DELETE_FILE, "Delete File", "\xA7\x52\xB0\xA3\xC0\xC9\xAE\xD7", "\xC9\xBE\xB3\xFD\xB5\xB5\xB0\xB8"},
      {IDS_DELETE_FILTER,
       "Chart Files (*.cht)|*.cht|Forex Rates(*.frx)|*.frx|Monitor Files(*.mon)|*.mon|Intraday Files(*.ind)|*.ind|"
       "Workspace Files(*.wsp)|*.wsp|CSV Files (*.csv)|*.csv|MTS Files (*.mts)|*.mts|Corvanti Files (*.cvf)|*.cvf|"
       "TS Files (*.ts)|*.ts|Tab Files(*.tab)|*.tab|All Files(*.*)|*.*||",
       nullptr, nullptr},
      {IDS_CANNOT_REMOVE, "cannot be removed", "\xA4\xA3\xAF\xE0\xB3\x51\xA7\x52\xB0\xA3",
       "\xB2\xBB\xC4\xDC\xB1\xBB\xC9\xBE\xB3\xFD"},
      {IDS_INVALID_NUMBER, "Invalid number !", nullptr, nullptr},
  };
  RegisterStrings(kTexts);
}
