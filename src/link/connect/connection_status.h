// The connection status table: the values taken from the server's welcome
// message, frame and byte counters in both directions, compression savings,
// receive throughput, error counts, ring fill, table sizes and the
// connection controller's state, each as the text its field shows. This is
// the model of the diagnostic window the user opens from the main frame;
// the window (link/ui) shows the texts after every Refresh.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CAppSettings;
class CCommPort;
class CHistoryManager;
class CLinkFramer;
class CQuoteItemTable;
class CQuoteSession;
class CSymbolDirectory;

// The connection controller's current state name, empty when no controller
// exists. The controller side installs the source; without one there is no
// controller.
using ControllerStateNameSource = std::function<std::string()>;
void SetControllerStateNameSource(ControllerStateNameSource source);
std::string GetControllerStateName();

class CConnectionStatusDialog {
 public:
  // One text per value field of the window.
  enum EValue : int {
    // Welcome texts ("HHI" group), and "TLimit:", which stays empty.
    kHost,
    kPort,
    kCaps,
    kHandler,
    kVersion,
    kLoading,
    kType,
    kTLimit,
    kRpmc,
    kRpmi,
    kRpmo,
    // Link counters, received then sent.
    kPacketsIn,
    kPacketsOut,
    kBytesIn,
    kBytesOut,
    kSavedIn,
    kSavedOut,
    kSpeed,
    kBufsIn,
    kBufsOut,
    // "Errors": checksum, sequence, decompression, discarded bytes.
    kErrorsCrc,
    kErrorsSeq,
    kErrorsCmp,
    kErrorsByte,
    // The quote item table's item-id items, then its symbol-and-field items.
    kItemUsed,
    kItemRecycle,
    kItemTotal,
    kItemWatcher,
    kPseudoUsed,
    kPseudoRecycle,
    kPseudoTotal,
    kPseudoWatcher,
    kHistoryStoreSize,
    kHistoryOutstanding,
    kSymbolStoreSize,
    kSymbolOutstanding,
    // The controller's state name; the status message line at the bottom.
    kStatus,
    kMessage,
    kValueCount
  };

  // What Refresh reads; any of it may be missing.
  struct CSources {
    CLinkFramer* framer = nullptr;
    CCommPort* port = nullptr;
    CQuoteSession* session = nullptr;
    CQuoteItemTable* items = nullptr;
    CSymbolDirectory* symbols = nullptr;
    CHistoryManager* history = nullptr;
    std::string controllerState;  // empty: no controller
  };
  // The program's own: the connection's port, framer and quote client, the
  // global data managers and the installed controller state source.
  static CSources CurrentSources();

  // The throughput is measured over at least this many milliseconds.
  static constexpr int64_t kSpeedIntervalMs = 1000;

  // Every value empty. The settings object holds the welcome and statistics
  // texts (the program's own when none is given).
  CConnectionStatusDialog();
  explicit CConnectionStatusDialog(CAppSettings& settings);

  // Fills every value from the program's current objects.
  void Refresh();
  void Refresh(const CSources& sources);

  const std::string& GetValue(EValue value) const { return m_values[value]; }

  // Milliseconds of a steady clock (the system's unless replaced by a test).
  void SetTickSource(std::function<int64_t()> ticks) { m_ticks = std::move(ticks); }

  // "%.1f%%" of the share of the payload that compression saved; "0.0%"
  // while nothing was carried.
  static std::string FormatSaving(uint32_t payloadBytes, uint32_t wireBytes);

 private:
  int64_t Now() const;
  void RefreshSpeed(const CLinkFramer& framer);
  // Step 7: the table, directory and history counts into the settings'
  // statistics texts (empty for an object that does not exist).
  void FormatStatistics(const CSources& sources);

  CAppSettings& m_settings;
  std::array<std::string, kValueCount> m_values;
  std::function<int64_t()> m_ticks;
  // The throughput's last measuring point.
  bool m_bSpeedStarted = false;
  const CLinkFramer* m_pSpeedFramer = nullptr;
  int64_t m_nSpeedTick = 0;
  uint32_t m_nSpeedBytes = 0;
};
