/*
 * Hands the filter page's texts to the string registry, each id with its text in three versions,
 * through one function that may be called repeatedly.
 */
#include "pages/filter/filter_texts.h"

#include "platform/strings.h"

void RegisterFilterStrings() {
  // A static local is initialised once, by the first caller, and other threads wait for it; later
  // calls register nothing again.
  static const bool done = [] {
    // Static, so the table is still there after the lambda returns.
    static const CResString texts[] = {
        {kIdsFilterVolume, "Volume   > =", "\xA6\xA8\xA5\xE6\xB6\x71 > =", "\xB3\xC9\xBD\xBB\xC1\xBF > ="},
        {kIdsFilterTurnover,
         "Turnover > =", "\xA6\xA8\xA5\xE6\xAA\xF7\xC3\x42 > =", "\xB3\xC9\xBD\xBB\xBD\xF0\xB6\xEE > ="},
        {kIdsFilterDate, "Date:", "\xA4\xE9\xB4\xC1:", "\xC8\xD5\xC6\xDA:"},
        {kIdsFilterColStock, "Stock", "\xAA\xD1\xB2\xBC", "\xB9\xC9\xC6\xB1"},
        {kIdsFilterColPrice, "Price", "\xBB\xF9\xAE\xE6", "\xBC\xDB\xB8\xF1"},
        {kIdsFilterColVolume, "Volume", "\xA6\xA8\xA5\xE6\xB6\x71", "\xB3\xC9\xBD\xBB\xC1\xBF"},
        {kIdsFilterColTurnover, "Turnover", "\xA6\xA8\xA5\xE6\xAA\xF7\xC3\x42", "\xB3\xC9\xBD\xBB\xBD\xF0\xB6\xEE"},
        {kIdsFilterWarrant, "Warrant", "\xBB\x7B\xAA\xD1\xC5\x76\xC3\xD2", "\xC8\xCF\xB9\xC9\xC8\xA8\xD6\xA4"},
        {kIdsFilterStock, "Stock", "\xAA\xD1\xB2\xBC", "\xB9\xC9\xC6\xB1"},
        {kIdsFilterCondition, "Condition", "\xB1\xF8\xA5\xF3", "\xCC\xF5\xBC\xFE"},
    };
    RegisterStrings(texts);
    return true;
  }();
  (void)done;
}
