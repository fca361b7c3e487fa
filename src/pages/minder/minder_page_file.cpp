/*
 * Writes and reads the page's block: a tag, an item count and the items, then a second tag and two
 * flags. Reading also takes an older layout, chosen when the items tag is not found. Both layouts
 * build items through ReadItem, which fills in missing rows.
 */
#include "pages/minder/minder_page_file.h"

#include "pages/minder/minder_rules.h"
#include "shell/doc/minder_item.h"
#include "shell/doc/workspace_format.h"

namespace minder {

const CGuid kPageItemsTag =
    CGuid::FromFields(0xE2FC03E6, 0x98E2, 0x4EAF, {0x98, 0x9F, 0xB4, 0xE0, 0x1A, 0xB3, 0xC4, 0xC3});
const CGuid kPageFlagsTag =
    CGuid::FromFields(0xFAB8E2B2, 0x147C, 0x4FF1, {0x9F, 0xAD, 0x91, 0x5F, 0x42, 0x2C, 0x85, 0xAB});

void WritePageRecord(CArchive& ar, const std::vector<const CMinderItem*>& items, int32_t soundFlag, int32_t popupFlag) {
  ar << kPageItemsTag << static_cast<int32_t>(items.size());
  // Serialize is not const because the same method also loads, as ReadItem shows; here it serves
  // for writing.
  for (const CMinderItem* item : items) const_cast<CMinderItem*>(item)->Serialize(ar);
  ar << kPageFlagsTag << soundFlag << popupFlag;
}

namespace {

std::unique_ptr<CMinderItem> ReadItem(CArchive& ar, int32_t defaultRow) {
  auto item = std::make_unique<CMinderItem>();
  item->Serialize(ar);
  if (item->m_nRow <= 0) item->m_nRow = defaultRow;
  return item;
}

}  // namespace

void ReadPageRecord(CArchive& ar, CPageRecord& record) {
  if (ReadSectionTag(ar, kPageItemsTag)) {
    const int32_t count =
        workspace::ReadBoundedCount(ar, kMaxPageItems, CMinderItem::kMinRecordBytes, "minder page: item count");
    for (int32_t i = 0; i < count; ++i) record.items.push_back(ReadItem(ar, i + 1));
  } else {
    // The older layout: one presence flag per grid row, then the items of
    // the rows whose flag is set.
    if (ar.GetRemaining() < 4u * kGridRows)
      throw CArchiveException(CArchiveException::kEndOfFile, "minder page: row flags cut short");
    // The items follow the whole flag array, so all 50 flags must be read before the first item.
    int32_t flags[kGridRows];
    for (int32_t& flag : flags) ar >> flag;
    // Flags set at indexes 0 and 2 give two items with default rows 1 and 3.
    for (int row = 0; row < kGridRows; ++row)
      if (flags[row] != 0) record.items.push_back(ReadItem(ar, row + 1));
  }
  if (ReadSectionTag(ar, kPageFlagsTag)) ar >> record.soundFlag >> record.popupFlag;
}

}  // namespace minder
