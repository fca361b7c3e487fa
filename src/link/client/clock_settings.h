// Hands the clock values of the settings to the layers below, which never
// read the settings object: the time-zone minutes that the time keys and the
// trading timetable reckon exchange time with. This is the lowest layer that
// sees both the settings and history/core's clock configuration without
// making history/core read the settings itself.
#pragma once

class CAppSettings;

// Applies the values once (the login completion does at every login).
void ApplyClockSettings(const CAppSettings& settings);
// Applies them now and again whenever the settings say "GMT" changed (a
// load or save of the "General" section). Returns the subscription, for
// CAppSettings::Unsubscribe; the shell calls this once at start-up.
int FollowClockSettings(CAppSettings& settings);
