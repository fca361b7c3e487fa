/*
 * Supplies the view's texts to the shared string registry, one row per id with an English, a
 * Traditional and a Simplified Chinese column. The first call to the function registers the whole
 * table and then adds a welcome text if none is there yet; later calls fall straight through. Code
 * that looks a text up calls it first, as RenamesTabToSplit does before comparing a tab's title
 * with the three forms of the empty title.
 */
#include "shell/view/view_strings.h"

#include "platform/strings.h"

// The file filters are pairs of a label and a pattern, each part closed by '|' and the list by a
// second '|', so a new file kind must be added as a pair in all three columns. Chinese texts are
// spelled as byte escapes, which keeps them independent of the source file's encoding. A hex
// escape runs on through every following hex digit, so a literal must be split where a plain 0-9,
// A-F or a-f comes next.
void RegisterViewStrings() {
  // Traditional Chinese in Big5, Simplified Chinese in GB.
  static const CResString kTexts[] = {
      {IDS_PAGE_FILE_FILTER,
       "Chart Files (*.cht)|*.cht|Forex Rates(*.frx)|*.frx|Fullpage Files(*.fpg)|*.fpg|Monitor Files(*.mon)|*.mon|"
       "Intraday Files(*.ind)|*.ind|Option Files(*.opt)|*.opt|Portfolio Files(*.pfl)|*.pfl|"
       "Text Files(*.txt)|*.txt|All Files(*.*)|*.*||",
       "\xB9\xCF\xAA\xED\xC0\xC9\xAE\xD7 (*.cht)|*.cht|\xA5~\xB6\xD7\xB3\xF8\xBB\xF9(*.frx)|*.frx|"
       "\xA5\xFE\xAD\xB6\xC0\xC9\xAE\xD7(*.fpg)|*.fpg|\xBA\xCA\xB5\xF8\xC0\xC9\xAE\xD7(*.mon)|*.mon|"
       "\xA7Y\xA4\xE9\xC0\xC9\xAE\xD7(*.ind)|*.ind|\xB4\xC1\xC5v\xC0\xC9\xAE\xD7(*.opt)|*.opt|"
       "\xA7\xEB\xB8\xEA\xB2\xD5\xA6X\xC0\xC9\xAE\xD7(*.pfl)|*.pfl|\xA4\xE5\xA6r\xC0\xC9\xAE\xD7(*.txt)|*.txt|"
       "\xA9\xD2\xA6\xB3\xC0\xC9\xAE\xD7(*.*)|*.*||",
       "\xCD\xBC\xB1\xED\xB5\xB5\xB0\xB8 (*.cht)|*.cht|\xCD\xE2\xBB\xE3\xB1\xA8\xBC\xDB(*.frx)|*.frx|"
       "\xC8\xAB\xD2\xB3\xB5\xB5\xB0\xB8(*.fpg)|*.fpg|\xBC\xE0\xCA\xD3\xB5\xB5\xB0\xB8(*.mon)|*.mon|"
       "\xBC\xB4\xC8\xD5\xB5\xB5\xB0\xB8(*.ind)|*.ind|\xC6\xDA\xC8\xA8\xB5\xB5\xB0\xB8(*.opt)|*.opt|"
       "\xCD\xB6\xD7\xCA\xD7\xE9\xBA\xCF\xB5\xB5\xB0\xB8(*.pfl)|*.pfl|\xCE\xC4\xD7\xD6\xB5\xB5\xB0\xB8(*.txt)|*.txt|"
       "\xCB\xF9\xD3\xD0\xB5\xB5\xB0\xB8(*.*)|*.*||"},
      {IDS_DELETE_FILE_TITLE, "Delete File", "\xA7R\xB0\xA3\xC0\xC9\xAE\xD7", "\xC9\xBE\xB3\xFD\xB5\xB5\xB0\xB8"},
      {IDS_DELETE_FILE_FILTER,
       "Chart Files (*.cht)|*.cht|Forex Rates(*.frx)|*.frx|Monitor Files(*.mon)|*.mon|Intraday Files(*.ind)|*.ind|"
       "Workspace Files(*.wsp)|*.wsp|CSV Files (*.csv)|*.csv|MTS Files (*.mts)|*.mts|Corvanti Files (*.cvf)|*.cvf|"
       "TS Files (*.ts)|*.ts|Tab Files(*.tab)|*.tab|All Files(*.*)|*.*||",
       "\xB9\xCF\xAA\xED\xC0\xC9\xAE\xD7 (*.cht)|*.cht|\xA5~\xB6\xD7\xB3\xF8\xBB\xF9(*.frx)|*.frx|"
       "\xBA\xCA\xB5\xF8\xC0\xC9\xAE\xD7(*.mon)|*.mon|\xA7Y\xA4\xE9\xC0\xC9\xAE\xD7(*.ind)|*.ind|"
       "\xA4u\xA7@\xB0\xCF\xC0\xC9\xAE\xD7(*.wsp)|*.wsp|CSV \xC0\xC9\xAE\xD7 (*.csv)|*.csv|"
       "MTS \xC0\xC9\xAE\xD7 (*.mts)|*.mts|Corvanti \xC0\xC9\xAE\xD7 (*.cvf)|*.cvf|TS \xC0\xC9\xAE\xD7 (*.ts)|*.ts|"
       "\xA4\xC0\xAD\xB6\xC0\xC9\xAE\xD7(*.tab)|*.tab|\xA9\xD2\xA6\xB3\xC0\xC9\xAE\xD7(*.*)|*.*||",
       "\xCD\xBC\xB1\xED\xB5\xB5\xB0\xB8 (*.cht)|*.cht|\xCD\xE2\xBB\xE3\xB1\xA8\xBC\xDB(*.frx)|*.frx|"
       "\xBC\xE0\xCA\xD3\xB5\xB5\xB0\xB8(*.mon)|*.mon|\xBC\xB4\xC8\xD5\xB5\xB5\xB0\xB8(*.ind)|*.ind|"
       "\xB9\xA4\xD7\xF7\xC7\xF8\xB5\xB5\xB0\xB8(*.wsp)|*.wsp|CSV \xB5\xB5\xB0\xB8 (*.csv)|*.csv|"
       "MTS \xB5\xB5\xB0\xB8 (*.mts)|*.mts|Corvanti \xB5\xB5\xB0\xB8 (*.cvf)|*.cvf|TS \xB5\xB5\xB0\xB8 (*.ts)|*.ts|"
       "\xB7\xD6\xD2\xB3\xB5\xB5\xB0\xB8(*.tab)|*.tab|\xCB\xF9\xD3\xD0\xB5\xB5\xB0\xB8(*.*)|*.*||"},
      {IDS_CANNOT_BE_REMOVED, "cannot be removed", "\xA4\xA3\xAF\xE0\xB3Q\xA7R\xB0\xA3",
       "\xB2\xBB\xC4\xDC\xB1\xBB\xC9\xBE\xB3\xFD"},
      {IDS_PRINT_FAILED, "The printing process fails. You should change your printer setting and try again.  ", nullptr,
       nullptr},
      {IDS_MESSAGE_COLUMNS, "Event,Message,Time,", "\xB6\xB5\xA5\xD8,\xB0T\xAE\xA7,\xAE\xC9\xB6\xA1,",
       "\xCF\xEE\xC4\xBF,\xD1\xB6\xCF\xA2,\xCA\xB1\xBC\xE4,"},
      {IDS_MESSAGE_ANNOUNCEMENT, "Announcement", "\xB3q\xA7i", "\xCD\xA8\xB8\xE6"},
      {IDS_MESSAGE_SYSTEM_ALERT, "System Alert ", "\xA8t\xB2\xCE\xC4\xB5\xA7i", "\xCF\xB5\xCD\xB3\xBE\xAF\xB8\xE6"},
      {IDS_MESSAGE_INFORMATION, "Information", "\xB1\xA1\xB3\xF8\xB8\xEA\xB0T", "\xC7\xE9\xB1\xA8\xD7\xCA\xD1\xB6"},
      {IDS_TAB_TITLE_EMPTY, "EMPTY", "(\xB5L)", "(\xCE\xDE)"},
      {IDS_BACKGROUND_TIMED_OUT, "The company background did not arrive. Please try again later.", nullptr, nullptr},
  };
  // The initializer of a local static runs once, even when several threads make the first call
  // together; the lambda exists to hang the registration on that. The value itself carries
  // nothing.
  static const bool registered = [] {
    RegisterStrings(kTexts);
    // Checked after the main table is in and only on the first call: a welcome text registered
    // before then stays, while this one fills the gap otherwise.
    if (!HasResString(IDS_MESSAGE_WELCOME)) {
      // Static like the main table, so the row outlives the lambda that registers it.
      static const CResString kWelcome[] = {
          {IDS_MESSAGE_WELCOME, "Welcome to the Information Terminal.", nullptr, nullptr}};
      RegisterStrings(kWelcome);
    }
    return true;
  }();
  (void)registered;
}
