/*
 * Turns the main frame's settings into a fixed sequence of archive fields and back. Storing and
 * loading share one method, so the two halves must name the same fields in the same order. Loading
 * fills a separate block that replaces this one at the very end, so an exception on the way
 * changes nothing here. The band records are kept raw and are interpreted later, when a placement
 * plan or the locked state is asked for.
 */
#include "shell/doc/main_frame_block.h"

#include <algorithm>
#include <set>

#include "shell/doc/minder_item.h"
#include "shell/doc/workspace_format.h"
#include "shell/holdings/holding_table.h"

const CGuid CMainFrameBlock::kBandTag =
    CGuid::FromFields(0x42182EEB, 0xA22D, 0x4C29, {0xB7, 0x07, 0xAC, 0xC0, 0xBC, 0xC2, 0xF8, 0x88});

void CReBarBandRecord::Write(CArchive& ar) const {
  // The order of this list is the file layout: twenty values of 4 bytes give the 80 bytes of
  // kRecordSize. Read lists the same fields, so a change here needs the same change there.
  for (uint32_t v :
       {cbSize,     fMask,      fStyle,     clrFore, clrBack, lpText, cch,     static_cast<uint32_t>(iImage),
        hwndChild,  cxMinChild, cyMinChild, cx,      hbmBack, wID,    cyChild, cyMaxChild,
        cyIntegral, cxIdeal,    lParam,     cxHeader})
    ar.WriteDword(v);
}

CReBarBandRecord CReBarBandRecord::Read(CArchive& ar) {
  // Checking for all 80 bytes first reports a short record as such before any field is consumed.
  if (ar.GetRemaining() < kRecordSize)
    throw CArchiveException(CArchiveException::kEndOfFile, "main frame block: short band record");
  CReBarBandRecord r;
  // The null slot stands for iImage, the one signed field, which a uint32_t pointer cannot
  // address.
  uint32_t* fields[] = {&r.cbSize,  &r.fMask,      &r.fStyle,     &r.clrFore,    &r.clrBack, &r.lpText,  &r.cch,
                        nullptr,    &r.hwndChild,  &r.cxMinChild, &r.cyMinChild, &r.cx,      &r.hbmBack, &r.wID,
                        &r.cyChild, &r.cyMaxChild, &r.cyIntegral, &r.cxIdeal,    &r.lParam,  &r.cxHeader};
  for (uint32_t* field : fields) {
    const uint32_t v = ar.ReadDword();
    if (field)
      *field = v;
    else
      r.iImage = static_cast<int32_t>(v);
  }
  return r;
}

void CMainFrameBlock::Serialize(CArchive& ar) {
  if (ar.IsStoring()) {
    for (int32_t flag : m_flags) ar.WriteInt(flag);
    // The zero keeps the count's place, because loading expects one here.
    ar.WriteInt(0);  // minder items are no longer kept here
    ar.WriteInt(static_cast<int32_t>(m_favourites.size()));
    for (const std::string& path : m_favourites) ar.WriteString(path);
    ar.WriteInt(m_bFavouritesBarShown);
    // An empty table is written for the same reason: the loader reads one at this point.
    CHoldingTable empty;
    empty.Serialize(ar);
    ar.WriteInt(static_cast<int32_t>(m_records.size()));
    for (const CMainFrameRecord& r : m_records) {
      ar.WriteString(r.text);
      // The second number goes before the first, and loading reads them in that order too.
      ar.WriteInt(r.second);
      ar.WriteInt(r.first);
    }
    ar.WriteString(m_strLastSearch);
    ar.WriteGuid(kBandTag);
    ar.WriteInt(static_cast<int32_t>(m_bands.size()));
    for (const CReBarBandRecord& band : m_bands) band.Write(ar);
    return;
  }

  CMainFrameBlock read;
  for (int32_t& flag : read.m_flags) flag = ar.ReadInt();
  read.m_nMinderItemsRead = workspace::ReadBoundedCount(ar, kMaxMinderItems, CMinderItem::kMinRecordBytes,
                                                        "main frame block: bad minder count");
  for (int32_t i = 0; i < read.m_nMinderItemsRead; ++i) {
    // Items vary in length, so each must be parsed to find where the next field starts.
    CMinderItem scratch;
    scratch.Serialize(ar);
  }
  const int32_t favourites =
      workspace::ReadBoundedCount(ar, kMaxFavourites, 1, "main frame block: bad favourite count");
  read.m_bFavouritesRead = favourites > 0;
  for (int32_t i = 0; i < favourites; ++i)
    read.m_favourites.push_back(workspace::ReadBoundedString(ar, kMaxText, "main frame block: favourite"));
  read.m_bFavouritesBarShown = ar.ReadInt();
  {
    CHoldingTable scratch;  // the rows are read past and dropped
    scratch.Serialize(ar);
  }
  // Nine bytes is the shortest record: one for an empty text and 4 for each of two numbers.
  const int32_t records = workspace::ReadBoundedCount(ar, kMaxRecords, 9, "main frame block: bad record count");
  for (int32_t i = 0; i < records; ++i) {
    CMainFrameRecord r;
    r.text = workspace::ReadBoundedString(ar, kMaxText, "main frame block: record");
    r.second = ar.ReadInt();
    r.first = ar.ReadInt();
    read.m_records.push_back(std::move(r));
  }
  read.m_strLastSearch = workspace::ReadBoundedString(ar, kMaxText, "main frame block: search text");
  // Without the tag the block ends here, with m_bHasBands false and no bands.
  if (ReadSectionTag(ar, kBandTag)) {
    read.m_bHasBands = true;
    const int32_t bands =
        workspace::ReadBoundedCount(ar, kMaxBands, CReBarBandRecord::kRecordSize, "main frame block: bad band count");
    for (int32_t i = 0; i < bands; ++i) read.m_bands.push_back(CReBarBandRecord::Read(ar));
  }
  *this = std::move(read);
}

std::vector<CBandPlacement> CMainFrameBlock::PlanBands() const {
  std::vector<CBandPlacement> plan;
  std::set<uint32_t> seen;
  for (const CReBarBandRecord& r : m_bands) {
    // The id is tested before it is inserted, and the first record of an id wins: ids 3, 12, 3, 0
    // give a plan of 3, 0.
    if (!r.HasKnownId() || !seen.insert(r.wID).second) continue;
    CBandPlacement p;
    p.id = static_cast<int>(r.wID);
    p.newRow = (r.fStyle & CReBarBandRecord::kStyleBreak) != 0;
    p.hidden = (r.fStyle & CReBarBandRecord::kStyleHidden) != 0;
    // The limit is applied while the value is unsigned, so 0xFFFFFFFF becomes 100000 and not -1.
    p.width = static_cast<int>(std::min<uint32_t>(r.cx, 100000));
    p.idealWidth = static_cast<int>(std::min<uint32_t>(r.cxIdeal, 100000));
    plan.push_back(p);
  }
  return plan;
}

// The last raw record decides, even one that PlanBands leaves out.
bool CMainFrameBlock::LockedAfterReading() const {
  return !m_bands.empty() && (m_bands.back().fStyle & CReBarBandRecord::kStyleNoGripper) != 0;
}
