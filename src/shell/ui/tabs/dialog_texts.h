// Texts of the tab dialogs' own layouts (not string-table entries) in the
// interface language: English, Big5 or GB bytes; null or empty falls back
// to English.
#pragma once

#include <QtCore/QString>

QString DialogText(const char* english, const char* big5, const char* gb);
