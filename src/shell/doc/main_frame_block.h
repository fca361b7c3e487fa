// The main frame's block of the workspace file: which bars are shown, the
// legacy minder items, the favourites, an (empty) holdings table, the records
// the application carries for the main frame, the last search text and the
// rebar's band arrangement as 80-byte band records. The window applies and
// collects the values; this class owns the bytes.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/archive.h"

// One band of the rebar as its 80-byte information record (all fields 32-bit
// little-endian, in this order). Only the fields of the mask below are
// meaningful; the rest are written as they are and ignored on reading.
struct CReBarBandRecord {
  static constexpr uint32_t kRecordSize = 80;
  // Style, child size, size, id and ideal size.
  static constexpr uint32_t kMask = 865;
  // Band styles.
  static constexpr uint32_t kStyleBreak = 0x1;
  static constexpr uint32_t kStyleHidden = 0x8;
  static constexpr uint32_t kStyleFixedBitmap = 0x20;
  static constexpr uint32_t kStyleGripperAlways = 0x80;
  static constexpr uint32_t kStyleNoGripper = 0x100;
  static constexpr uint32_t kStyleUseChevron = 0x200;
  // Band ids the frame knows: 0 quick bar, 1 Workspace, 2 View, 3 Plot
  // Tools, 4 Function, 5 Monitor, 6 Fullpage, 7 Chart, 8 Tab.
  static constexpr uint32_t kMaxBandId = 8;

  uint32_t cbSize = kRecordSize;
  uint32_t fMask = kMask;
  uint32_t fStyle = 0;
  uint32_t clrFore = 0;
  uint32_t clrBack = 0;
  uint32_t lpText = 0;
  uint32_t cch = 0;
  int32_t iImage = 0;
  uint32_t hwndChild = 0;
  uint32_t cxMinChild = 0;
  uint32_t cyMinChild = 0;
  uint32_t cx = 0;
  uint32_t hbmBack = 0;
  uint32_t wID = 0;
  uint32_t cyChild = 0;
  uint32_t cyMaxChild = 0;
  uint32_t cyIntegral = 0;
  uint32_t cxIdeal = 0;
  uint32_t lParam = 0;
  uint32_t cxHeader = 0;

  void Write(CArchive& ar) const;
  static CReBarBandRecord Read(CArchive& ar);
  bool HasKnownId() const { return wID <= kMaxBandId; }
};

// A main-frame record the application carries from one workspace to the next.
struct CMainFrameRecord {
  std::string text;
  int32_t first = 0;
  int32_t second = 0;
  bool operator==(const CMainFrameRecord&) const = default;
};

// Where a band goes when a block is applied: bands in this order, each
// starting a row or not, shown or hidden, with its width.
struct CBandPlacement {
  int id = 0;
  bool newRow = false;
  bool hidden = false;
  int width = 0;
  int idealWidth = 0;
};

class CMainFrameBlock {
 public:
  // Bounds of the block's counts and texts.
  static constexpr int32_t kMaxMinderItems = 10000;
  static constexpr int32_t kMaxFavourites = 1000;
  static constexpr int32_t kMaxRecords = 10000;
  static constexpr int32_t kMaxBands = 64;
  static constexpr size_t kMaxText = 4096;

  static const CGuid kBandTag;

  // The ten bar flags in file order.
  enum Flag {
    kTickerBar,
    kTabBar,
    kWorkspaceBar,
    kViewBar,
    kQuickBar,
    kChartBar,
    kMonitorBar,
    kFunctionBar,
    kFullpageBar,
    kPlotToolsBar,
    kFlagCount
  };

  // Storing writes every field (no minder items, an empty holdings table).
  // Loading reads into a scratch copy and takes it only when the whole block
  // was read: on truncated or hostile data it throws CArchiveException and
  // this block keeps its values.
  void Serialize(CArchive& ar);

  // The bands in the order to add them: records with an id outside 0-8 or an
  // id met before are left out.
  std::vector<CBandPlacement> PlanBands() const;
  // Locked after reading when the last record has no gripper; unlocked
  // without any record.
  bool LockedAfterReading() const;

  std::array<int32_t, kFlagCount> m_flags{1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  // Minder records met while reading (read past, never written back).
  int32_t m_nMinderItemsRead = 0;
  std::vector<std::string> m_favourites;
  // Favourites were listed in the file (a count of 0 leaves them alone).
  bool m_bFavouritesRead = false;
  int32_t m_bFavouritesBarShown = 0;
  std::vector<CMainFrameRecord> m_records;
  std::string m_strLastSearch;
  // Band records: set by the window before storing; after loading, present
  // only when the band tag was there.
  bool m_bHasBands = false;
  std::vector<CReBarBandRecord> m_bands;
};
