// Texts of the settings pages, in the three interface languages.
#pragma once

enum : int {
  IDS_GENERAL_PAGE = 140,        // "General": the general page's caption
  IDS_PROPERTY_SHEET = 10364,    // "Property": caption of the settings sheets
  IDS_MARKET_NAMES = 10776,      // "Hong Kong,Singapore,...,": the market list, comma-terminated
  IDS_GRID_COLOR_ITEMS = 16560,  // the fifteen items of the colour page, comma-terminated
  IDS_COLOR_PAGE = 33396,        // "&Color": the colour page's caption in a sheet
  IDS_HOURS = 33541,             // "Hours", beside the time-zone offset
};

// Adds the texts above to the string table (idempotent).
void RegisterSettingsStrings();
