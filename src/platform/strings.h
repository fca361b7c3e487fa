// String table in three languages, addressed by id. Texts are bytes:
// English, Traditional Chinese in Big5, Simplified Chinese in GB.
// Subsystems register their texts at start-up; a later registration of an
// id replaces the earlier one (the resources replace the seed texts).
#pragma once

#include <cstddef>
#include <string>

struct CResString {
  int id;
  const char* english;
  const char* big5;  // null or empty: the English text is used
  const char* gb;    // null or empty: the English text is used
};

// Copies the texts, so the table may be temporary.
void RegisterStrings(const CResString* table, size_t count);
template <size_t N>
void RegisterStrings(const CResString (&table)[N]) {
  RegisterStrings(table, N);
}

// The same for the ids the table does not hold yet: built-in texts that
// loaded resources, when present, keep precedence over.
void RegisterMissingStrings(const CResString* table, size_t count);
template <size_t N>
void RegisterMissingStrings(const CResString (&table)[N]) {
  RegisterMissingStrings(table, N);
}

// Interface language: 1 English, 2 Traditional Chinese, 3 Simplified
// Chinese; any other value counts as English.
void SetUiLanguage(int language);
int GetUiLanguage();

// The text of `id` in the current (or given) language; empty when the id is
// unknown.
std::string LoadResString(int id);
std::string LoadResString(int id, int language);
bool HasResString(int id);

// Ids of the seed texts.
enum : int {
  IDS_STARTING_CONNECTION = 11202,  // "Starting connection"
  IDS_CAPTION_NOTICE = 11220,
  IDS_CAPTION_WARNING = 11221,
  IDS_CAPTION_INFORMATION = 11222,
  IDS_CONNECTION_LOST = 11225,  // "Connection Lost."
  // The proxy settings page.
  IDS_PROXY_SETTING = 33363,             // "Proxy Setting" (also the page caption)
  IDS_USE_PROXY = 33364,                 // "Use Proxy"
  IDS_PROXY_ADDRESS = 33365,             // "Proxy Address"
  IDS_PROXY_PORT = 33366,                // "Proxy Port"
  IDS_PROXY_NEED_AUTHORIZATION = 33600,  // "Proxy Need Authorization"
  IDS_PROXY_USER_NAME = 33602,           // "User Name"
  IDS_PROXY_PASSWORD = 33604,            // "Password"
};
