// Texts of the tab dialogs and of the delete-files command, in the three
// interface languages.
#pragma once

enum : int {
  IDS_DELETE_FILE = 10289,     // "Delete File": title and OK button of the delete-files dialog
  IDS_DELETE_FILTER = 10290,   // the file types offered by the delete-files dialog
  IDS_CANNOT_REMOVE = 10291,   // "cannot be removed"
  IDS_INVALID_NUMBER = 10345,  // "Invalid number !"
};

// Adds the texts above to the string table (idempotent).
void RegisterTabStrings();
