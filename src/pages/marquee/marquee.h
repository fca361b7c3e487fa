// The ticker line of the main window: the chosen symbols' quotes and short
// notices, scrolled one pixel a step. The line's logic lives here without
// any window; a canvas (the ticker bar's drawing) measures and draws.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "store/watchers/watcher.h"

class CSymbolRecord;

// One thing the line can show: an item's quote text or a notice.
struct CMarqueeEntry {
  int32_t m_nItem = -1;  // 0..29, or -1 for a notice
  uint16_t m_nKind = 0;  // the item's first field id, or the notice's kind
  std::string m_strText;
  std::string m_strCode;      // the item's code, or "NEWS"
  int32_t m_nColorState = 0;  // 0 black, 1 blue, other red
};

// An entry as it was taken for the line; its width is measured once.
struct CMarqueePiece {
  std::string m_strText;
  uint32_t m_color = 0;  // 0xRRGGBB
  int m_nWidth = -1;
};

// Where a step draws: the ticker bar's off-screen image.
class IMarqueeCanvas {
 public:
  virtual ~IMarqueeCanvas() = default;
  virtual bool IsShown() const = 0;
  virtual int Width() const = 0;
  // Starts a frame on the background colour.
  virtual void Begin() = 0;
  virtual int TextWidth(const std::string& text) = 0;
  virtual void DrawText(int x, const std::string& text, uint32_t color) = 0;
  // Shows the frame in one transfer.
  virtual void End() = 0;
};

class CMarquee;

// Hears a marquee's connection states, symbol records and values.
class CMarqueeWatcher : public CNullWatcher {
 public:
  CMarqueeWatcher(int32_t clientId, CMarquee* marquee) : CNullWatcher(clientId), m_pMarquee(marquee) {}
  int OnItemValue(const std::string& code, uint16_t fieldId, int updateKind, const std::string& value) override;
  int OnItemRecord(CSymbolRecord* record) override;
  int OnConnectState(int state) override;

 private:
  CMarquee* m_pMarquee;
};

// What the marquee asks of its surroundings.
class IMarqueeHost {
 public:
  virtual ~IMarqueeHost() = default;
  // No record came for a ticker symbol ("Error Retrieving Ticker Symbol").
  virtual void RecordMissing() = 0;
  // A number from 0 to 15 choosing the next tip.
  virtual int RandomTip() = 0;
};

// Nobody is told of a missing record; the marquee's own random tips.
class CNullMarqueeHost : public IMarqueeHost {
 public:
  void RecordMissing() override {}
  int RandomTip() override;
};

class CMarquee {
 public:
  static constexpr int kItems = 30;
  static constexpr int kValues = 4;
  static constexpr size_t kMaxEntries = 30;
  static constexpr int kNoticeKind = 69;
  static constexpr uint32_t kBlack = 0x000000, kBlue = 0x0000FF, kRed = 0xFF0000;
  // Quote fields of the four values, in the order of the display switches.
  static constexpr std::array<uint16_t, kValues> kFields = {131, 133, 139, 140};
  static constexpr int kFirstTip = 10328;
  static constexpr int kTipCount = 16;

  // Joins the global watcher list under the connection client id; the
  // canvas is borrowed and may be set later.
  // The marquee keeps `host` (null: the null host).
  CMarquee(int32_t connectionClientId, IMarqueeCanvas* canvas, std::unique_ptr<IMarqueeHost> host = nullptr);
  ~CMarquee();
  CMarquee(const CMarquee&) = delete;
  CMarquee& operator=(const CMarquee&) = delete;

  void SetCanvas(IMarqueeCanvas* canvas) { m_pCanvas = canvas; }

  // One step of the line (every 20 ms).
  void OnTimer();
  void AddNewsItem(int kind, const std::string& text, int level);
  void Subscribe();
  void Unsubscribe();
  // Deletes every entry, items and notices alike.
  void ClearNewsItems();
  // Deletes the shown pieces and puts the line back to its start.
  void RemoveAllItems();

  void OnConnectState(int state);
  void OnSymbolRecord(CSymbolRecord* record);
  void OnItemValue(const std::string& code, uint16_t fieldId, int updateKind, const std::string& value);

  // The i-th piece of the line, taking the next entry when it is needed.
  CMarqueePiece* GetPiece(size_t i);

  const std::vector<std::unique_ptr<CMarqueeEntry>>& Entries() const { return m_entries; }
  const std::deque<CMarqueePiece>& Pieces() const { return m_pieces; }
  int ScrollOffset() const { return m_nScroll; }
  bool IsSubscribed() const { return m_bSubscribed; }
  int32_t ItemClientId() const { return m_nItemClient; }
  bool HasItemClient() const { return m_bHasItemClient; }

  // The four display switches from the settings, in value order.
  static std::array<bool, kValues> DisplaySwitches();
  // Adds the tips to the string table (idempotent).
  static void RegisterStrings();

 private:
  bool NextEntry();
  void TakeItemClient();
  // The entry text of an item from its name and value texts.
  std::string ItemText(const std::string& name, int item) const;

  int32_t m_nConnectionClient;
  int m_nScroll = 0;
  std::array<std::string, kItems * kValues> m_texts;
  IMarqueeCanvas* m_pCanvas;
  int32_t m_nItemClient = 0;
  bool m_bHasItemClient = false;
  std::deque<CMarqueePiece> m_pieces;
  bool m_bSubscribed = false;
  size_t m_nRotation = 0;
  std::vector<std::unique_ptr<CMarqueeEntry>> m_entries;
  std::unique_ptr<IMarqueeHost> m_host;
};
