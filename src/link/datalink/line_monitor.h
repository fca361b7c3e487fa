// The traffic trace of the link stack, as two lists of lines: layer 1 shows
// the raw bytes a port moves as paired "TX:"/"RX:" lines kept in columns,
// layer 2 one line per data-link frame decoded by kind. A port traces into
// it through CPortMonitor, a data link through CFrameMonitor; the trace
// windows show the lists.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>

#include "link/datalink/data_link.h"
#include "link/ports/comm_port.h"

class CLineMonitor : public CPortMonitor, public CFrameMonitor {
 public:
  static constexpr size_t kMaxLines = 400;
  // A line pair is closed once it holds this many characters.
  static constexpr int kPairWidth = 60;
  enum ELayer { kLayer1 = 1, kLayer2 = 2 };

  // Appends the bytes to the current TX/RX line pair.
  void ShowBytes(const uint8_t* data, int32_t length, int incoming) override;
  // Adds one line for the frame and one per facility it carries; returns
  // the length (0 for a negative one).
  int32_t ShowFrame(const uint8_t* frame, int32_t length, int good, int received) override;
  // As ShowBytes, with the count it took.
  int32_t ShowBytesCounted(const uint8_t* data, int32_t length, int received);

  const std::deque<std::string>& GetLayer1Lines() const { return m_layer1; }
  const std::deque<std::string>& GetLayer2Lines() const { return m_layer2; }
  // Frames too short for what their kind names, or whose facilities run
  // past their end: shown without the part that is not there.
  uint32_t GetShortFrames() const { return m_nShortFrames; }

  // Called with the layer whose lines changed.
  int AddListener(std::function<void(int layer)> listener);
  void RemoveListener(int id);

  // How a byte is shown: names for 0 to 31, "<%02x>" from 128.
  static std::string ByteText(uint8_t byte);

 private:
  void Notify(int layer);
  void AddFrameLine(std::string line);
  void AddFacilities(const uint8_t* frame, int32_t from, int32_t end);

  std::deque<std::string> m_layer1;
  std::deque<std::string> m_layer2;
  int m_nPairCount = 0;
  uint32_t m_nShortFrames = 0;
  std::map<int, std::function<void(int)>> m_listeners;
  int m_nNextListener = 1;
};
