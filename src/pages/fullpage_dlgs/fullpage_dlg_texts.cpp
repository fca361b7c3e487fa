/*
 * Hands the captions of the full-page dialogs to the program's string store under fixed numeric
 * ids. The dialog constructors call the one function here before they look up a caption with
 * LoadResString, and the tables go over once per process.
 */
#include "pages/fullpage_dlgs/fullpage_dlg_texts.h"

#include "platform/strings.h"

void RegisterFullPageDlgStrings() {
  // The lambda runs only while this static is initialised, on the first call. C++ makes a
  // concurrent first caller wait, so the dialog constructors can repeat the call at no cost.
  static const bool done = [] {
    static const CResString texts[] = {
        {kIdsOddLotTitle, "Odd Lots", "\xB9\x73\xAA\xD1", "\xC1\xE3\xB9\xC9"},
        {kIdsOddLotColumns, "Price,Orders,Shares,", "\xBB\xF9\xAE\xE6,\xB3\xE6\xBC\xC6,\xAA\xD1\xBC\xC6,",
         "\xBC\xDB\xB8\xF1,\xB5\xA5\xCA\xFD,\xB9\xC9\xCA\xFD,"},
        {kIdsAuctionTitle, "CAS/VCM/POS", nullptr, nullptr},
        {kIdsOddLotBidTc, "Bid", "\xB6\x52\xBB\xF9", nullptr},
        {kIdsOddLotAskTc, "Ask", "\xBD\xE6\xBB\xF9", nullptr},
        {kIdsOddLotBidSc, "Bid", nullptr, "\xC2\xF2\xBC\xDB"},
        {kIdsOddLotAskSc, "Ask", nullptr, "\xC2\xF4\xBC\xDB"},
        {kIdsSignalTitle, "Program stock selection", nullptr, nullptr},
        {kIdsSignalUpward, "Upward Trend", nullptr, nullptr},
        {kIdsSignalDownward, "Downward Trend", nullptr, nullptr},
        {kIdsSignalDisclaimer1, "after market closed. It is for reference only and does", nullptr, nullptr},
        {kIdsSignalDisclaimer2, "not constitute any investment proposal.", nullptr, nullptr},
        {kIdsSignalTimeOut, "Download trend signal file failed, time out.", nullptr, nullptr},
    };
    // Goes to a call that takes a pointer and a count. The count is computed from the array, here
    // 3, so a new row needs no other change.
    static const CResString shared[] = {
        {kIdsSignalDate, "Date:", "\xA4\xE9\xB4\xC1:", "\xC8\xD5\xC6\xDA:"},
        {kIdsSignalSymbol, "Symbol", "\xA5N\xB8\xB9", "\xB4\xFA\xBA\xC5"},
        {kIdsSignalName, "Name", "\xA6\x57\xBA\xD9", "\xC3\xFB\xB3\xC6"},
    };
    RegisterStrings(texts);
    RegisterMissingStrings(shared, sizeof shared / sizeof shared[0]);
    return true;
  }();
  (void)done;
}
