/*
 * Converts between the program's code-page bytes and Qt's Unicode strings, choosing by language
 * number: 2 is Big5, 3 is GB, and other values take Latin-1. Both double-byte encodings pass
 * through UTF-8 in either direction.
 */
#include "platform/ui/ui_text.h"

#include "platform/strings.h"
#include "platform/textconv.h"

QString UiText(std::string_view bytes) { return UiText(bytes, GetUiLanguage()); }

QString UiText(std::string_view bytes, int language) {
  switch (language) {
    case 2: {
      const std::string utf8 = ToUtf8FromBig5(bytes);
      return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    case 3: {
      const std::string utf8 = ToUtf8FromGB(bytes);
      return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    }
    default: return QString::fromLatin1(bytes.data(), static_cast<qsizetype>(bytes.size()));
  }
}

std::string UiBytes(const QString& text) {
  switch (GetUiLanguage()) {
    case 2: return FromUtf8ToBig5(text.toStdString());
    case 3: return FromUtf8ToGB(text.toStdString());
    default: {
      // Latin-1 has no place for the rest.
      QString latin = text;
      // This walks UTF-16 units, so a character stored as a surrogate pair becomes two question
      // marks.
      for (QChar& c : latin)
        if (c.unicode() > 0xFF) c = QLatin1Char('?');
      return latin.toLatin1().toStdString();
    }
  }
}

QString ResText(int id) { return UiText(LoadResString(id)); }

// The language is passed on twice, since the bytes must be decoded in the code page they were
// looked up for, not the interface's.
QString ResText(int id, int language) { return UiText(LoadResString(id, language), language); }

QString LanguageText(const char* english, const char* big5, const char* gb) {
  const char* text = english;
  if (GetUiLanguage() == 2 && big5 && *big5) text = big5;
  if (GetUiLanguage() == 3 && gb && *gb) text = gb;
  return UiText(text);
}

QString UiLines(std::string_view bytes) {
  QString text = UiText(bytes);
  text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
  return text;
}
