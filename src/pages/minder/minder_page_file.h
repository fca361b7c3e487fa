// The minder page's block of the workspace: its items and its two flags.
// The block comes from a file a user may have been sent: every count is
// bounded by the bytes left and every text by its length limit.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/archive.h"

class CMinderItem;

namespace minder {

extern const CGuid kPageItemsTag;  // before the item count
extern const CGuid kPageFlagsTag;  // before the sound and popup flags

// The most items a block may carry.
inline constexpr int32_t kMaxPageItems = 10000;

struct CPageRecord {
  std::vector<std::unique_ptr<CMinderItem>> items;
  int32_t soundFlag = 0;
  int32_t popupFlag = 0;
};

void WritePageRecord(CArchive& ar, const std::vector<const CMinderItem*>& items, int32_t soundFlag, int32_t popupFlag);

// Reads a block into `record`; `record`'s flags stay when the block has
// none. Items without a row get their position (the older layout: the row
// of their presence flag). Throws CArchiveException on a short or
// impossible block.
void ReadPageRecord(CArchive& ar, CPageRecord& record);

}  // namespace minder
