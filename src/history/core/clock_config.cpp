/*
 * Keeps one shared clock configuration behind an accessor.
 */
#include "history/core/clock_config.h"

CClockConfig& ClockConfig() {
  // Built thread-safely on first call, even during static initialisation.
  static CClockConfig config;
  return config;
}
