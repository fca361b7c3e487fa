/*
 * Registers the forex page's texts once and builds a message from one of them. ForexText registers
 * the texts itself before it loads one, so its callers need no earlier call.
 */
#include "pages/forex/forex_texts.h"

#include "platform/strings.h"

void RegisterForexStrings() {
  // The static initialiser runs once, so repeated calls do not register the texts again.
  static const bool done = [] {
    static const CResString texts[] = {
        {kIdsForexFileRefused, "Incorrect forex page file format. Cannot load.", nullptr, nullptr},
        {kIdsItemRefused, "Item %s is not available to you.",
         "\xB1\x7A\xA8\x53\xA6\xB3\xC5\x76\xAD\xAD\xA8\xCF\xA5\xCE %s",
         "\xC4\xFA\xC3\xBB\xD3\xD0\xC8\xA8\xCF\xDE\xCA\xB9\xD3\xC3 %s"},
        {kIdsItemUnavailable, "Item %s is not available.", "\xA5\x4E\xB8\xB9 %s \xA4\xA3\xA6\x73\xA6\x62.",
         "\xB4\xFA\xBA\xC5 %s \xB2\xBB\xB4\xE6\xD4\xDA."},
        {kIdsForexProperty, "Property", nullptr, nullptr},
    };
    RegisterStrings(texts);
    return true;
  }();
  (void)done;
}

std::string ForexText(int id, const std::string& code) {
  RegisterForexStrings();
  std::string text = LoadResString(id);
  const size_t at = text.find("%s");
  // One placeholder is replaced; an empty code just removes it.
  if (at != std::string::npos) text.replace(at, 2, code);
  return text;
}
