/*
 * Links grid columns to caption ids and supplies the page's texts in three languages. MinderText
 * registers the table before each lookup, so callers need no set-up call of their own; only the
 * first registration does any work.
 */
#include "pages/minder/minder_texts.h"

#include "pages/minder/minder_rules.h"
#include "platform/strings.h"

namespace minder {

int ColumnCaptionId(int column) {
  // Indexed by grid column, with 0 standing in for the symbol column, which has no caption here.
  // Column 8 gives kIdsChange and column 9 kIdsChangePercent. The order must follow the grid
  // layout in minder_rules.h.
  static constexpr int kIds[] = {0,
                                 kIdsName,
                                 kIdsLastTrade,
                                 kIdsVolume,
                                 kIdsBid,
                                 kIdsAsk,
                                 kIdsHigh,
                                 kIdsLow,
                                 kIdsChange,
                                 kIdsChangePercent,
                                 kIdsLimitHigh,
                                 kIdsLimitLow,
                                 kIdsLimitTVol,
                                 kIdsLimitMaxBid,
                                 kIdsLimitMinBid,
                                 kIdsLimitMaxAsk,
                                 kIdsLimitMinAsk,
                                 kIdsRemark};
  // The bound is kLastColumn and not the array's size, so a new last column needs an entry above
  // as well; otherwise the read would run past the end.
  return column >= 0 && column <= kLastColumn ? kIds[column] : 0;
}

void RegisterMinderStrings() {
  // A local static is initialised once, even when several threads arrive together, so later calls
  // cost only a check. Should the lambda throw, the next call tries again.
  static const bool done = [] {
    // The numbers repeat the values of EText and ECaption and must change along with them. A hex
    // escape takes in every hex digit that follows it, so a letter from A to F right after one has
    // to be written as an escape too.
    static const CResString kTexts[] = {
        {33433, "Name", "\xA6W\xBA\xD9", "\xC3\xFB\xB3\xC6"},
        {10417, "L.Trade", "\xA6\xA8\xA5\xE6\xBB\xF9", "\xB3\xC9\xBD\xBB\xBC\xDB"},
        {23122, "Volume", "\xA6\xA8\xA5\xE6\xB6q", "\xB3\xC9\xBD\xBB\xC1\xBF"},
        {5001, "Bid", "\xB6R\xA4J", "\xC2\xF2\xC8\xEB"},
        {5002, "Ask", "\xBD\xE6\xA5X", "\xC2\xF4\xB3\xF6"},
        {5010, "High", "\xB3\xCC\xB0\xAA", "\xD7\xEE\xB8\xDF"},
        {5011, "Low", "\xB3\xCC\xA7\x43", "\xD7\xEE\xB5\xCD"},
        {5007, "+/- $", "\xA4\xC9\xB6^$", "\xC9\xFD\xB5\xF8$"},
        {5006, "+/- %", "\xA4\xC9\xB6^%", "\xC9\xFD\xB5\xF8%"},
        {11009, "Limit High", "\xB3\xCC\xB0\xAA\xA6\xA8\xA5\xE6\xBB\xF9", "\xD7\xEE\xB8\xDF\xB3\xC9\xBD\xBB\xBC\xDB"},
        {11010, "Limit Low", "\xB3\xCC\xA7\x43\xA6\xA8\xA5\xE6\xBB\xF9", "\xD7\xEE\xB5\xCD\xB3\xC9\xBD\xBB\xBC\xDB"},
        {11011, "Limit TVol", "\xA6\xA8\xA5\xE6\xB6q\xAD\xAD\xC3\x42", "\xB3\xC9\xBD\xBB\xC1\xBF\xCF\xDE\xB6\xEE"},
        {11019, "Limit Max Bid", "\xB3\xCC\xB0\xAA\xB6R\xA4J\xBB\xF9", "\xD7\xEE\xB8\xDF\xC2\xF2\xC8\xEB\xBC\xDB"},
        {11020, "Limit Min Bid", "\xB3\xCC\xA7\x43\xB6R\xA4J\xBB\xF9", "\xD7\xEE\xB5\xCD\xC2\xF2\xC8\xEB\xBC\xDB"},
        {11021, "Limit Max Ask", "\xB3\xCC\xB0\xAA\xBD\xE6\xA5X\xBB\xF9", "\xD7\xEE\xB8\xDF\xC2\xF4\xB3\xF6\xBC\xDB"},
        {11022, "Limit Min Ask", "\xB3\xCC\xA7\x43\xBD\xE6\xA5X\xBB\xF9", "\xD7\xEE\xB5\xCD\xC2\xF4\xB3\xF6\xBC\xDB"},
        {11023, "Remark", "\xB3\xC6\xB5\xF9", "\xB1\xB8\xD7\xA2"},
        {11016, "Sound Alarm", "\xC1n\xC5T\xB4\xA3\xA5\xDC", "\xC9\xF9\xCF\xEC\xCC\xE1\xCA\xBE"},
        {11015, "Popup Window Minder", "\xBCu\xA5X\xB5\xF8\xB5\xA1\xB4\xA3\xA5\xDC",
         "\xB5\xAF\xB3\xF6\xB4\xB0\xBF\xDA\xCC\xE1\xCA\xBE"},
        {33391, "Delete", "\xA7R\xB0\xA3", "\xC9\xBE\xB3\xFD"},
        {3010, "Save To File", "\xC0x\xA6s\xA6\xDC\xC0\xC9\xAE\xD7", "\xB1\xA3\xB4\xE6\xD6\xC1\xCE\xC4\xBC\xFE"},
        {16609, "Limit Minder", "\xAD\xAD\xBB\xF9\xB4\xA3\xA5\xDC", "\xCF\xDE\xBC\xDB\xCC\xE1\xCA\xBE"},
        {16583, "Symbol", "\xA5N\xB8\xB9", "\xB4\xFA\xBA\xC5"},
        {130, "Ok", "\xBDT\xA9w", "\xC8\xB7\xB6\xA8"},
        {131, "Cancel", "\xA8\xFA\xAE\xF8", "\xC8\xA1\xCF\xFB"},
        {571, "Delete", "\xA7R\xB0\xA3", "\xC9\xBE\xB3\xFD"},
    };
    // Texts the resources already carry stay.
    RegisterMissingStrings(kTexts);
    // The value itself is unused; it only gives the static something to hold.
    return true;
  }();
  (void)done;
}

std::string MinderText(int id) {
  // Registering here keeps the lookup right whatever the order of calls, even if no window of the
  // page has been built yet.
  RegisterMinderStrings();
  return LoadResString(id);
}

}  // namespace minder
