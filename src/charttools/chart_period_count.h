// The count N of the periods that need one: the minutes of X Minutes
// (period type 18, 1-59) and the ticks of the Tick Period (type 22, 1-60).
#pragma once

#include <string>

// The largest count a period type takes (59 minutes, 60 ticks).
int MaxPeriodCount(int periodType);
// The count of a typed text, or 0 when it is no whole number within
// 1 .. MaxPeriodCount (blanks around it are allowed).
int ParsePeriodCount(int periodType, const std::string& text);
// The string ids of the dialog's prompt and of its range message.
constexpr int kIdsPeriodMinutesPrompt = 1655;  // "Please enter minutes(1--59):"
constexpr int kIdsPeriodTicksPrompt = 1656;    // "Please enter period(1--60):"
constexpr int kIdsPeriodCountRange = 1657;     // "Please enter an integer between 1 and %d."
void RegisterPeriodCountStrings();
