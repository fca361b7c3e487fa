// Texts of the application object, in the three interface languages.
#pragma once

enum : int {
  IDS_CONNECT_PROMPT = 10278,  // "The network is not connected. Do you want to connect?"
  IDS_WELCOME = 11223,         // "Welcome to the Information Terminal."
  IDS_FLOAT_WINDOWS = 33810,   // "--- Float Windows ---"
};

// The marquee kind of the welcome notice.
inline constexpr int kWelcomeNewsKind = 69;

// Adds the texts above to the string table (idempotent).
void RegisterAppStrings();
