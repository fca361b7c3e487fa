/*
 * Hands the application's few interface texts to the shared string table.
 */
#include "shell/app_strings.h"

#include "platform/strings.h"

// The rows are static and so outlive the call. Some literals are split after an escape because the
// next letter is a hex digit and would be read as part of it.
void RegisterAppStrings() {
  // Traditional Chinese in Big5, Simplified Chinese in GB.
  static const CResString kTexts[] = {
      {IDS_CONNECT_PROMPT, "The network is not connected. Do you want to connect?",
       "\xBA\xF4\xB5\xB8\xB3s\xBDu\xA9|\xA5\xBC\xAB\xD8\xA5\xDF. \xACO\xA7_\xB7Q\xAB\xD8\xA5\xDF\xB3s\xBDu?",
       "\xCD\xF8\xC2\xE7\xC1\xAC\xCF\xDF\xC9\xD0\xCE\xB4\xBD\xA8\xC1\xA2. "
       "\xCA\xC7\xB7\xF1\xCF\xEB\xBD\xA8\xC1\xA2\xC1\xAC\xCF\xDF?"},
      {IDS_WELCOME, "Welcome to the Information Terminal.", nullptr, nullptr},
      {IDS_FLOAT_WINDOWS, "--- Float Windows ---",
       "--- \xAF"
       "B\xB0\xCA\xB5\xA1\xA4"
       "f ---",
       "--- \xB8\xA1\xB6\xAF\xB4\xB0\xBF\xDA ---"},
  };
  RegisterStrings(kTexts);
}
