// Texts of the network settings page and the server latency test.
#pragma once

enum : int {
  IDS_LATENCY_SERVER = 33300,        // "Server" (latency grid, column 1)
  IDS_LATENCY_ELAPSED = 33301,       // "Elapsed time(ms)" (column 2)
  IDS_LATENCY_TIMEOUT = 11218,       // "Connect timeout"
  IDS_CONNECTION_MODEM = 10773,      // "Modem Dial Up"
  IDS_CONNECTION_INTERNET = 10774,   // "Internet Connection"
  IDS_CONNECTION_LEASE_LINE = 10775  // "Lease Line"
};

// Registers the texts above once (also called by the pages themselves).
void RegisterNetworkStrings();
