// The network's text form of a full page: a character-cell screen described
// by a header line ("!@#$&*FullPage": one layout; "!@#$^*FullPage": an
// English and a Chinese layout), header records (title, market,
// description) and one record line per gadget. Reading it makes a
// window-gadget page. Lines are read at most 255 bytes at a time and parsed
// word by word; sizes from the file are bounded.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pages/fullpage/action_symbols.h"
#include "pages/fullpage/page_file.h"

inline constexpr std::string_view kTextPageMarker = "!@#$&*FullPage";
inline constexpr std::string_view kTwoLayoutTextPageMarker = "!@#$^*FullPage";
// A character cell in pixels.
inline constexpr int kTextCellWidth = 10;
inline constexpr int kTextCellHeight = 23;
// Rows and columns of a custom screen are kept within these.
inline constexpr int kMaxTextScreenSide = 1000;

// COLORREF of a colour code; 0 above 34.
GadgetColor TextColorFromCode(uint16_t code);

struct CTextScreen {
  int rows = 25;
  int columns = 80;
};
// The screen of a mode; modes 8 and 99 take the header's rows and columns
// (kept within 1 to 1,000).
CTextScreen TextScreenOfMode(unsigned mode, unsigned customRows, unsigned customColumns);

// The zoom percent a page shows at by its name.
int ZoomPercentOfPageName(const std::string& name, int language);

struct CTextPageContext {
  // The page that will own the gadgets (may be null).
  CGadgetHost* host = nullptr;
  int language = 1;
  bool editMode = false;
  int frameBorder = 0;
  // The symbol the page is to show first (may be empty).
  std::string startSymbol;
  // The date the symbol entries complete futures codes with.
  CFuturesDate date;
};

enum class ETextPageForm { kNone, kSingle, kTwoLayouts };
// The form a first line announces.
ETextPageForm TextPageFormOf(std::string_view firstLine);

// Reads the text form into `page` (the page's name, zoom and kind fields
// included): true when it was a text page. A first line without a marker or
// a header of fewer than nine numbers gives false.
bool ReadTextPage(std::string_view bytes, const std::string& fileName, CFullPage& page,
                  const CTextPageContext& context);

// The next line from `pos`: at most 255 bytes up to and including its line
// feed (a longer line is taken in pieces); CR LF reads as LF. False at the end.
bool NextTextPageLine(std::string_view bytes, size_t& pos, std::string& line);
