/*
 * Picks the text for language 2 or 3 when there is one, otherwise the English.
 */
#include "shell/ui/tabs/dialog_texts.h"

#include "platform/strings.h"
#include "platform/ui/ui_text.h"

QString DialogText(const char* english, const char* big5, const char* gb) {
  const char* text = english;
  if (GetUiLanguage() == 2 && big5 && *big5) text = big5;
  if (GetUiLanguage() == 3 && gb && *gb) text = gb;
  return UiText(text);
}
