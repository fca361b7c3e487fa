// Texts of the base view's page commands and of the system message view.
#pragma once

enum : int {
  IDS_PAGE_FILE_FILTER = 10270,    // the page file kinds, '|'-separated
  IDS_DELETE_FILE_TITLE = 10289,   // "Delete File"
  IDS_DELETE_FILE_FILTER = 10290,  // the kinds offered for deletion
  IDS_CANNOT_BE_REMOVED = 10291,   // "cannot be removed"
  IDS_PRINT_FAILED = 10363,        // "The printing process fails. ..."
  IDS_MESSAGE_COLUMNS = 11201,     // "Event,Message,Time,"
  IDS_MESSAGE_ANNOUNCEMENT = 11220,
  IDS_MESSAGE_SYSTEM_ALERT = 11221,
  IDS_MESSAGE_INFORMATION = 11222,
  IDS_MESSAGE_WELCOME = 11223,       // "Welcome to the Information Terminal."
  IDS_TAB_TITLE_EMPTY = 16585,       // "EMPTY"
  IDS_BACKGROUND_TIMED_OUT = 16590,  // the company background did not arrive
};

// Registers the texts (once; later calls do nothing).
void RegisterViewStrings();
