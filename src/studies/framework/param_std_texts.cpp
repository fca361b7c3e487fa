/*
 * Supplies built-in English wording for the string ids of the study parameter pages and hands the
 * whole table to RegisterMissingStrings once per run. The registration has to come before one of
 * these ids is looked up in a string table that lacks it.
 */
#include "studies/framework/param_std_texts.h"

#include <mutex>
#include <vector>

#include "platform/strings.h"

namespace {

// Two entries are whole lists, with a comma closing each name, the last included. The order within
// 10491 matters because the price is kept as an index: 0 is Open, 3 is Close and 5 is Typical
// Price. Some words stand under two ids, such as Percent under 11263 and 14453, and each id needs
// its own entry.
const CResString kTexts[] = {
    {7302, "Reversal", nullptr, nullptr},
    {10455, "MA", nullptr, nullptr},
    {10456, "MMA,SMA,EMA,WMA,", nullptr, nullptr},
    {10491, "Open,High,Low,Close,Median Price,Typical Price,", nullptr, nullptr},
    {11230, "Channel Period", nullptr, nullptr},
    {11231, "Channel Method", nullptr, nullptr},
    {11250, "Time", nullptr, nullptr},
    {11251, "Time1", nullptr, nullptr},
    {11252, "Time2", nullptr, nullptr},
    {11253, "Short-Time", nullptr, nullptr},
    {11254, "Long-Time", nullptr, nullptr},
    {11255, "Deviation", nullptr, nullptr},
    {11256, "Rate of change", nullptr, nullptr},
    {11257, "Price", nullptr, nullptr},
    {11258, "Step", nullptr, nullptr},
    {11259, "Maximum", nullptr, nullptr},
    {11260, "Horizontal", nullptr, nullptr},
    {11261, "Vertical(%)", nullptr, nullptr},
    {11262, "Method", nullptr, nullptr},
    {11263, "Percent", nullptr, nullptr},
    {11264, "Point", nullptr, nullptr},
    {11265, "Slowing", nullptr, nullptr},
    {11267, "Smoothing Constant", nullptr, nullptr},
    {11268, "&Defaults", nullptr, nullptr},
    {11269, "RSI", nullptr, nullptr},
    {11270, "Moving Average", nullptr, nullptr},
    {11271, "Tenkan-sen", nullptr, nullptr},
    {11272, "Kijun-sen", nullptr, nullptr},
    {11273, "Chikou Span", nullptr, nullptr},
    {11274, "Senkou Span", nullptr, nullptr},
    {11275, "Hori Shift", nullptr, nullptr},
    {11276, "Placement", nullptr, nullptr},
    {11277, "Left", nullptr, nullptr},
    {11278, "Right", nullptr, nullptr},
    {11900, "MA Method", nullptr, nullptr},
    {11901, "Middle-Time", nullptr, nullptr},
    {14453, "Percent", nullptr, nullptr},
    {14454, "Point", nullptr, nullptr},
    {14545, "Period", nullptr, nullptr},
    {14548, "2nd Smoothing Constant", nullptr, nullptr},
    {16577, "Open", nullptr, nullptr},
    {16578, "Close", nullptr, nullptr},
    {16579, "High", nullptr, nullptr},
    {16580, "Low", nullptr, nullptr},
    {16589, "SIMPLE", nullptr, nullptr},
    {16590, "WEIGHTED", nullptr, nullptr},
    {16591, "EXPONENTIAL", nullptr, nullptr},
    {16615, "High&Low", nullptr, nullptr},
    {16650, "Use", nullptr, nullptr},
    {33446, "Parameters", nullptr, nullptr},
    {34100, "Long Term:", nullptr, nullptr},
    {34101, "Mid Term:", nullptr, nullptr},
    {34102, "Short Term:", nullptr, nullptr},
    {34103, "Hori shift1:", nullptr, nullptr},
    {34104, "Hori shift2:", nullptr, nullptr},
    {34105, "Hori shift3:", nullptr, nullptr},
    {34440, "Horizontal", nullptr, nullptr},
};

}  // namespace

void RegisterStudyParamTexts() {
  static std::once_flag once;
  // Later calls do no work, and a call made while the first is still running waits for it, so the
  // registration is done when any of them returns. A string table loaded after that is not checked
  // again from here.
  std::call_once(once, [] { RegisterMissingStrings(kTexts); });
}
