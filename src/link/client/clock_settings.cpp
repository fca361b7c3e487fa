/*
 * Copies the settings' GMT value into the history clock configuration, at once and again on each
 * change notice.
 */
#include "link/client/clock_settings.h"

#include "history/core/clock_config.h"
#include "settings/app_settings.h"

void ApplyClockSettings(const CAppSettings& settings) { ClockConfig().SetExchangeTimeZoneMinutes(settings.m_nGMT); }

int FollowClockSettings(CAppSettings& settings) {
  ApplyClockSettings(settings);
  return settings.Subscribe("General", "GMT", [](const CAppSettings& changed) { ApplyClockSettings(changed); });
}
