/*
 * Puts one static table of page texts, each in English, Big5 and GB, into the string registry,
 * unless they are already there.
 */
#include "shell/settings/network_strings.h"

#include "platform/strings.h"

void RegisterNetworkStrings() {
  // The first id stands for the whole table: once it is known, nothing is registered again. This
  // holds because all entries go in with one call.
  if (HasResString(IDS_LATENCY_SERVER)) return;
  // Traditional Chinese in Big5, Simplified Chinese in GB.
  static const CResString kTexts[] = {
      {IDS_LATENCY_SERVER, "Server", "\xaa\x41\xb0\xc8\xbe\xb9", "\xb7\xfe\xce\xf1\xc6\xf7"},
      {IDS_LATENCY_ELAPSED, "Elapsed time(ms)", "\xba\xf4\xb5\xb8\xa9\xb5\xae\xc9(ms)",
       "\xcd\xf8\xc2\xe7\xd1\xd3\xca\xb1(ms)"},
      {IDS_LATENCY_TIMEOUT, "Connect timeout", "\xb3\x73\xb1\xb5\xb6\x57\xae\xc9", "\xc1\xac\xbd\xd3\xb3\xac\xca\xb1"},
      {IDS_CONNECTION_MODEM, "Modem Dial Up", "\xbc\xc6\xbe\xda\xbe\xf7\xbc\xb7\xb8\xb9",
       "\xca\xfd\xbe\xdd\xbb\xfa\xb2\xa6\xba\xc5"},
      {IDS_CONNECTION_INTERNET, "Internet Connection", "\xa4\xac\xc1\x70\xba\xf4\xb3\x73\xbd\x75",
       "\xbb\xa5\xc1\xaa\xcd\xf8\xc1\xac\xcf\xdf"},
      {IDS_CONNECTION_LEASE_LINE, "Lease Line", "\xaf\xb2\xa5\xce\xbc\xc6\xbe\xda\xb1\x4d\xbd\x75",
       "\xd7\xe2\xd3\xc3\xca\xfd\xbe\xdd\xd7\xa8\xcf\xdf"},
  };
  RegisterStrings(kTexts);
}
