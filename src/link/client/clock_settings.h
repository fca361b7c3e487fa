// Hands the clock values of the settings to the layers below, which never
// read the settings object: the time-zone minutes that the time keys and the
// trading timetable reckon exchange time with. Called where the settings are
// taken into use (the login completion; the shell after loading or changing
// the settings).
#pragma once

class CAppSettings;

void ApplyClockSettings(const CAppSettings& settings);
