// The full page's text export: a plain-text picture of a window-gadget page
// with a text layout, its item, symbol and text gadgets placed on the
// character grid of the layout, for other programs to read. The text is
// built here, byte for byte; the view writes it to the program folder on a
// timer.
#pragma once

#include <ctime>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "pages/fullpage/page_file.h"

class CGadgetProperties;

enum class ETextExport {
  kWritten,   // the text is built
  kNoLayout,  // the page has no text grid for the language (the user is told)
  kNothing,   // no gadget list to export
  kBadCell,   // a gadget's text cell holds a 0: no file
};

struct CTextExportResult {
  ETextExport status = ETextExport::kNothing;
  std::string bytes;
};

struct CTextExportInput {
  const CFullPage* page = nullptr;
  // The list the page shows (taken when the language's own list is empty).
  const CWindowGadgetList* shown = nullptr;
  int language = 1;
  // The path named in the header (the header shows it in upper case).
  std::string path;
  std::tm local{};
  // Whether a symbol gadget's window exists; unset: every one does.
  std::function<bool(const CGadgetProperties&)> hasWindow;
};

// The refusal shown when the page has no text layout for the language.
inline constexpr const char* kTextExportNoLayoutMessage =
    "The current fullpage can't be export to file!\nPlease reopen the one.";

CTextExportResult BuildTextExport(const CTextExportInput& input);

// "\r\n Updated Friday, December 18, 2026   10:05:09": English names
// whatever the locale.
std::string FormatTextExportStamp(const std::tm& local);

// The text file's name: the page file's bare name up to its first '.',
// then ".txt"; empty when there is no usable name.
std::string TextExportFileName(const std::string& pageFileName);

// The export interval in seconds as stored ("time" of "FullpageSetting"):
// a value below 1 (or not a number) reads as the default 60; above a day
// reads as a day.
double TextExportInterval(double stored);
// The interval typed into the settings dialog: a whole number of seconds
// from 1 to a day, blanks around it allowed; nullopt for anything else.
std::optional<int> ParseTextExportInterval(std::string_view text);

inline constexpr int kTextExportDefaultSeconds = 60;
inline constexpr int kTextExportMaxSeconds = 86400;
