/*
 * Turns a data link's counters and current settings into text rows for display. The rows come back
 * in display order, and quantities with a single value leave the incoming column empty.
 */
#include "link/datalink/link_statistics.h"

#include <string>

#include "link/datalink/data_link.h"

std::vector<CLinkStatisticsRow> DescribeLinkStatistics(const CDataLink& link) {
  const CDataLinkCounters& c = link.GetCounters();
  auto n = [](uint64_t v) { return std::to_string(v); };
  auto kind = [&](const char* name, uint16_t k) {
    // The top four bits of a kind select its counter: 0x8000 gives index 0, 0xA000 gives 2 and
    // 0xF000 gives 7. A kind without its top bit would index outside the arrays.
    const size_t i = static_cast<size_t>((k >> 12) - 8);
    return CLinkStatisticsRow{name, n(c.sentByKind[i]), n(c.receivedByKind[i])};
  };
  static const char* const kStates[] = {"Down", "Connecting", "Up"};
  // Used as an index into kStates, so the names must follow the numeric order of the states; other
  // values show "?".
  const int state = link.GetLinkState();
  return {
      {"Frames", n(c.framesSent), n(c.framesReceived)},
      {"Bytes", n(c.bytesSent), n(c.bytesReceived)},
      kind("CONN", kDlConn),
      kind("LINK", kDlLink),
      kind("TEST", kDlTest),
      kind("INFO", kDlInfo),
      kind("DATA", kDlData),
      kind("CALL", kDlCall),
      kind("ACCEPT", kDlAccept),
      kind("REJECT", kDlReject),
      {"CRC errors", n(c.checksumErrors), ""},
      {"Runt frames", n(c.runts), ""},
      // Frames without their kind bit, and values out of their range.
      {"Unsupported", n(c.invalid + c.badValues), ""},
      {"Too big", n(c.overlong), ""},
      {"Frame size", n(static_cast<uint64_t>(link.GetFrameSize())), ""},
      {"Window", n(static_cast<uint64_t>(link.GetWindowSize())), ""},
      {"Crypt", n(static_cast<uint64_t>(link.GetEncryptionScheme())), ""},
      {"Auth", n(static_cast<uint64_t>(link.GetAuthenticationScheme())), ""},
      {"State", state >= 0 && state <= 2 ? kStates[state] : "?", ""},
  };
}
