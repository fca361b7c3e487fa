/*
 * Holds English indicator names by string id and hands them over for registration once per run,
 * however many studies or threads ask.
 */
#include "studies/indicators/study_texts.h"

#include <mutex>

#include "platform/strings.h"

namespace {

// CStudyTEMA::GetTitle loads 11653 right after registering, so an id here must match the one its
// study loads.
const CResString kTexts[] = {
    {10557, "SMA", nullptr, nullptr},
    {10558, "WMA", nullptr, nullptr},
    {10559, "EMA", nullptr, nullptr},
    {11565, "Fast Stochastics", nullptr, nullptr},
    {11566, "Slow Stochastics", nullptr, nullptr},
    {11567, "Slow Stochastics2", nullptr, nullptr},
    {11570, "Directional Movement Indicators", nullptr, nullptr},
    {11621, "Ichimoku", nullptr, nullptr},
    {11622, "Keltner Channel", nullptr, nullptr},
    {11632, "MACD Histogram", nullptr, nullptr},
    {11644, "Envelops", nullptr, nullptr},
    {11653, "TEMA", nullptr, nullptr},
};

}  // namespace

void RegisterIndicatorTexts() {
  static std::once_flag once;
  std::call_once(once, [] { RegisterMissingStrings(kTexts); });
}
