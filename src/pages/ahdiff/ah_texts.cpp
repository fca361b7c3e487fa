/*
 * Registers the page's texts under their ids and picks the caption of each grid column. AHText()
 * registers before it looks a text up, so callers need no set-up call. AHCaption() maps a column
 * number to an id and, for the two price columns, chooses between two.
 */
#include "pages/ahdiff/ah_texts.h"

#include "platform/strings.h"

void RegisterAHStrings() {
  // A function-local static is initialised once, even with several threads calling, so the tables
  // are registered on the first call alone.
  static const bool done = [] {
    static const CResString texts[] = {
        {kIdsAPClose, "A P.Close", nullptr, nullptr},        {kIdsAPrice, "A Price", nullptr, nullptr},
        {kIdsHPClose, "H P.Close", nullptr, nullptr},        {kIdsHPrice, "H Price", nullptr, nullptr},
        {kIdsAChange, "A Change%", nullptr, nullptr},        {kIdsAHDiff, "A/H Diff", nullptr, nullptr},
        {kIdsHChange, "H Change%", nullptr, nullptr},        {kIdsAHDiffPercent, "A/H Diff%", nullptr, nullptr},
        {kIdsDiffHigh, "52w Diff High", nullptr, nullptr},   {kIdsDiffLow, "52w Diff Low", nullptr, nullptr},
        {kIdsDiffSma10, "Diff SMA(10)", nullptr, nullptr},   {kIdsDiffSma50, "Diff SMA(50)", nullptr, nullptr},
        {kIdsDiffSma250, "Diff SMA(250)", nullptr, nullptr},
    };
    RegisterStrings(texts);
    static const CResString shared[] = {{kIdsAHName, "Name", nullptr, nullptr}};
    RegisterMissingStrings(shared);
    return true;
  }();
  (void)done;
}

std::string AHText(int id) {
  RegisterAHStrings();
  return LoadResString(id);
}

std::string AHCaption(int column, bool aPriceSeen, bool hPriceSeen) {
  switch (column) {
    case 1: return AHText(kIdsAHName);
    // The column holds the configured close until a live price comes, and the caption says which.
    case 2: return AHText(aPriceSeen ? kIdsAPrice : kIdsAPClose);
    case 3: return AHText(kIdsAChange);
    case 4: return AHText(hPriceSeen ? kIdsHPrice : kIdsHPClose);
    case 5: return AHText(kIdsHChange);
    case 6: return AHText(kIdsAHDiff);
    case 7: return AHText(kIdsAHDiffPercent);
    case 8: return AHText(kIdsDiffHigh);
    case 9: return AHText(kIdsDiffLow);
    case 10: return AHText(kIdsDiffSma10);
    case 11: return AHText(kIdsDiffSma50);
    case 12: return AHText(kIdsDiffSma250);
    // Column 0, which holds the row headers, and numbers above 12 get an empty caption.
    default: return {};
  }
}
