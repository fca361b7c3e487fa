// Requests of the quote item table to the server: request runs, re-requests
// of items whose first value does not come, the purge with its release runs,
// and the volume texts of the depth fields.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/format.h"
#include "platform/log.h"
#include "platform/trim.h"
#include "store/common/request_sender.h"
#include "store/fields/field_ids.h"
#include "store/items/quote_item_table.h"

namespace {

constexpr uint16_t kRequestCountdown = 7;  // seconds until an unanswered item is asked again
constexpr int kMaxReleaseRun = 0xFFFF;     // the release count travels in 16 bits

// Puts slots below `capacity` in ascending order. A purge lists tens of
// thousands of slots: past a few hundred, marking them in a bitmap and reading
// it back is far cheaper than a comparison sort (the list has no repeats; a
// repeat would come out once, and a second visit to a freed slot does nothing).
void SortSlots(std::vector<int>& slots, int capacity) {
  if (slots.size() < 256 || capacity <= 0) {
    std::sort(slots.begin(), slots.end());
    return;
  }
  std::vector<uint64_t> bits((static_cast<size_t>(capacity) + 63) / 64, 0);
  std::vector<int> outside;  // not expected; kept in order after the rest
  for (int s : slots) {
    if (s >= 0 && s < capacity)
      bits[static_cast<size_t>(s) / 64] |= uint64_t{1} << (s % 64);
    else
      outside.push_back(s);
  }
  slots.clear();
  for (size_t w = 0; w < bits.size(); ++w)
    for (uint64_t word = bits[w]; word; word &= word - 1)
      slots.push_back(static_cast<int>(w * 64 + __builtin_ctzll(word)));
  std::sort(outside.begin(), outside.end());
  slots.insert(slots.end(), outside.begin(), outside.end());
}

}  // namespace

// ---------------------------------------------------------------------------
// Request runs

void CQuoteItemTable::QueueIdRequest(int index, int32_t itemId) {
  if (index >= 0 && index < m_nCapacity[kRecordArray]) m_countdowns[index] = kRequestCountdown;
  if (m_idRun.count > 0 && index == m_idRun.nextIndex && itemId == m_idRun.nextId) {
    ++m_idRun.count;
    ++m_idRun.nextIndex;
    ++m_idRun.nextId;
    return;
  }
  if (m_idRun.count > 0) SendIdRun();
  m_idRun.firstIndex = index;
  m_idRun.firstId = itemId;
  m_idRun.count = 1;
  m_idRun.nextIndex = index + 1;
  m_idRun.nextId = itemId + 1;
}

void CQuoteItemTable::QueueFieldRequest(int index, const std::string& symbol, int fieldId) {
  if (index >= 0 && index < m_nCapacity[kRecordArray]) m_countdowns[index] = kRequestCountdown;
  const bool numberRun = fieldId >= kFirstNumberedField;
  TextRun& run = numberRun ? m_numRun : m_charRun;
  const std::string piece = numberRun ? FormatC("%d", fieldId) : std::string(1, static_cast<char>(fieldId));
  if (!run.pieces.empty() && index == run.nextIndex && symbol == run.symbol) {
    run.pieces += piece;
    ++run.nextIndex;
    return;
  }
  if (!run.pieces.empty()) SendTextRun(numberRun);
  run.symbol = symbol;
  run.pieces = piece;
  run.firstIndex = index;
  run.nextIndex = index + 1;
}

void CQuoteItemTable::SendIdRun() {
  if (m_idRun.count <= 0) return;
  if (CQuoteRequestSender* sender = GetRequestSender()) {
    sender->SendRARi(0, m_idRun.firstIndex, FormatC("#%.9ld", static_cast<long>(m_idRun.firstId)),
                     FormatC(" %6.6lu", static_cast<unsigned long>(m_idRun.count)));
    sender->FlushPort();
  }
  m_idRun.count = 0;
}

void CQuoteItemTable::SendTextRun(bool numberRun) {
  TextRun& run = numberRun ? m_numRun : m_charRun;
  if (run.pieces.empty()) return;
  if (CQuoteRequestSender* sender = GetRequestSender()) {
    if (!numberRun)
      sender->SendRARi(0, run.firstIndex, run.symbol, run.pieces);
    else if (run.symbol.size() <= 10)
      sender->SendRARx(0, run.firstIndex, run.symbol, run.pieces);
    else
      sender->SendRARX(0, run.firstIndex, run.symbol, run.pieces);
    sender->FlushPort();
  }
  run.pieces.clear();
}

void CQuoteItemTable::OnTimer() {
  const std::time_t now = Now();
  if (now >= m_nextRefresh) {
    RefreshStale();
    m_nextRefresh = now + 1;
  }
  SendIdRun();
  SendTextRun(false);
  SendTextRun(true);
}

void CQuoteItemTable::RefreshStale() {
  const int cap = m_nCapacity[kRecordArray];
  for (int i = 0; i < cap; ++i) {
    uint16_t& countdown = m_countdowns[i];
    if (countdown == 0) continue;
    CQuoteItem* item = m_items[kRecordArray].Get(i);
    if (!item) continue;
    if (--countdown != 0) continue;
    // Only items that someone watches directly are asked again.
    if (item->GetWatcherCount() < 1) continue;
    const std::string& text = item->GetKey();
    if (!text.empty() && text[0] == '#')
      QueueIdRequest(i, static_cast<int32_t>(std::strtol(text.c_str() + 1, nullptr, 10)));
    else
      QueueFieldRequest(i, text, item->GetFieldId());
  }
}

// ---------------------------------------------------------------------------
// Purge

void CQuoteItemTable::SendReleaseRun() {
  if (m_releaseRun.count > 0) {
    if (CQuoteRequestSender* sender = GetRequestSender())
      sender->SendRDRi(0, m_releaseRun.first, static_cast<uint16_t>(m_releaseRun.count));
  }
  m_releaseRun = ReleaseRun{};
}

void CQuoteItemTable::FreeSlot(int a, int index) {
  m_items[a].Destroy(index);
  ++m_nSlotChanges;
  m_indexEntry[a][index] = -1;
  if (a == kRecordArray)
    m_recordHolds.erase(index);
  else
    m_derivedHolds[index].Reset();
  SetSlotState(a, index, kSlotEmpty);
  if (a == kRecordArray) {
    m_useCounts[index] = 0;
    m_countdowns[index] = 0;
  } else {
    m_holds[index] = 0;
  }
  m_free[a].Push(index);
  --m_nUsed[a];
}

void CQuoteItemTable::PurgeUnusedItems(int arrayFlag) {
  if (arrayFlag != 0 && arrayFlag != 1) return;
  const int a = arrayFlag;
  CScopedTimer timer("PurgeUnuseItem", a);
  // The list is taken whole (a watcher's destructor may purge again) and the
  // emptied buffer of the last purge takes its place: at tens of thousands
  // of slots a fresh list each time would grow the heap and give it back.
  std::vector<int> listed = std::move(m_releaseList[a]);
  m_releaseList[a] = std::move(m_spareReleaseList[a]);
  m_releaseList[a].clear();
  SortSlots(listed, m_nCapacity[a]);  // ascending slots, for the release runs
  constexpr size_t kAhead = 8;        // items are scattered: fetch a few ahead
  for (size_t k = 0; k < listed.size(); ++k) {
    // Items and their symbols' index entries; the entry's slot list once the
    // entry itself has arrived.
    if (k + kAhead < listed.size()) {
      m_items[a].Prefetch(listed[k + kAhead]);
      m_index.PrefetchEntry(m_indexEntry[a][listed[k + kAhead]]);
    }
    if (k + kAhead / 2 < listed.size()) m_index.PrefetchEntrySlots(m_indexEntry[a][listed[k + kAhead / 2]]);
    const int i = listed[k];
    uint8_t& byte = m_state[a][i];
    byte &= static_cast<uint8_t>(~kSlotListed);
    if ((byte & kSlotStateMask) != kSlotRelease) continue;  // taken back into use meanwhile
    CQuoteItem* item = m_items[a].Get(i);
    if (!item) {
      SetSlotState(a, i, kSlotEmpty);
      continue;
    }
    if (item->IsBusy()) {
      // Being called right now: the next purge takes it.
      m_releaseList[a].push_back(i);
      byte |= kSlotListed;
      continue;
    }
    // Ended before its index entry lets go of it, as the entry keeps the key.
    const int entry = m_indexEntry[a][i];
    const int fieldId = item->GetFieldId();
    if (a == kRecordArray) {
      // The server is told to stop sending this slot, in runs of consecutive slots.
      if (m_releaseRun.count <= 0) {
        m_releaseRun.first = i;
        m_releaseRun.count = 1;
      } else if (i == m_releaseRun.last + 1 && m_releaseRun.count < kMaxReleaseRun) {
        ++m_releaseRun.count;
      } else {
        SendReleaseRun();
        m_releaseRun.first = i;
        m_releaseRun.count = 1;
      }
      m_releaseRun.last = i;
    }
    FreeSlot(a, i);
    m_index.Erase(entry, a, fieldId);
  }
  // Sent now: a run left pending could later release a new item that took
  // one of these slots.
  if (a == kRecordArray) SendReleaseRun();
  listed.clear();
  if (listed.capacity() > m_spareReleaseList[a].capacity()) m_spareReleaseList[a] = std::move(listed);
}

// ---------------------------------------------------------------------------
// Volume texts

namespace {

std::string Fmt(const char* format, double v) { return FormatDouble(format, v); }

// Volume text of v in thousands, before leading blanks are removed.
std::string VolumeTextThousands(double v) {
  if (v < 1) return Fmt("%4.0lf", v * 1000);
  if (v < 10) {
    const long long tenths = static_cast<long long>(v * 10);
    return tenths % 10 != 0 ? Fmt("%3.1lfK", v) : Fmt("%3.0lfK", v);
  }
  if (v < 1000) return Fmt("%3.0lfK", v);
  if (v < 9950) return Fmt("%.1lfM", v * 0.001);
  if (v <= 1000000) return Fmt("%3.0lfM", v * 0.001);
  return Fmt("%.1lfG", v * 0.000001);
}

// Volume text of v in units (depth columns with the text flag).
std::string VolumeTextUnits(double v) {
  if (v < 9950) return Fmt("%4.0lf", v);
  if (v < 100000) {
    const long long hundreds = static_cast<long long>(v * 0.01);
    return hundreds % 10 != 0 ? Fmt("%3.1lfK", v * 0.001) : Fmt("%3.0lfK", v * 0.001);
  }
  if (v < 1000000) return Fmt("%3.0lfK", v * 0.001);
  return Fmt("%3.0lfM", v * 0.000001);
}

// A text of at most `width` characters for a value in units: the smallest
// unit in which it fits, with one decimal where there is room.
std::string FitUnits(double units, size_t width) {
  static const char kUnits[] = {0, 'K', 'M', 'G', 'T', 'P', 'E'};
  double scaled = units;
  for (char unit : kUnits) {
    for (int decimals = unit ? 1 : 0; decimals >= 0; --decimals) {
      std::string t = FormatC("%.*f", decimals, scaled);
      if (unit) t.push_back(unit);
      if (t.size() <= width) return std::string(width - t.size(), ' ') + t;
    }
    scaled *= 0.001;
  }
  return std::string(width, '*');  // beyond every unit
}

}  // namespace

std::string CQuoteItemTable::FormatVolume(const std::string& value) {
  const double v = AtofC(value);
  if (v == 0) return std::string();
  std::string text = VolumeTextThousands(v);
  TrimLeadingBlanks(text);
  return text;
}

void CQuoteItemTable::FormatVolumeColumns(std::string& layout, const std::string& value, int column, int textFlag) {
  static const char kPattern[] = "    (   )       (   )    ";
  constexpr size_t kBuffer = 30;
  // Pieces never run past the buffer; a text too wide for its column is
  // written in a larger unit instead of running over the brackets.
  char buf[kBuffer];
  std::memset(buf, 0, sizeof buf);
  std::memcpy(buf, kPattern, sizeof kPattern - 1);
  std::memcpy(buf, layout.data(), std::min(layout.size(), kBuffer));

  auto put = [&](size_t pos, const std::string& text) {
    for (size_t i = 0; i < text.size() && pos + i < kBuffer; ++i) buf[pos + i] = text[i];
  };
  auto putChar = [&](size_t pos, char c) {
    if (pos < kBuffer) buf[pos] = c;
  };

  const double v = AtofC(value);
  switch (column) {
    case 1:
    case 3: {
      const size_t start = column == 1 ? 0 : 12;
      std::string text;
      if (v == 0) {
        text = "    ";
      } else {
        text = textFlag ? VolumeTextUnits(v) : VolumeTextThousands(v);
        if (text.size() > 4) text = FitUnits(textFlag ? v : v * 1000, 4);
      }
      put(start, text);
      putChar(start + 4, '(');
      break;
    }
    case 2:
    case 4: {
      const size_t start = column == 2 ? 5 : 17;
      put(start, std::string(7, ' '));
      if (v == 0) {
        put(start, "   ");
        putChar(start + 3, ')');
      } else if (textFlag) {
        std::string text = value.substr(0, std::min<size_t>(value.size(), 6));
        if (text.size() < 4) text.append(4 - text.size(), ' ');
        put(start, text);
        putChar(start + text.size(), ')');
      } else {
        std::string text = v < 1000 ? Fmt("%3.0lf", v) : Fmt("%4.0lf", v);
        if (text.size() > 4) text = FitUnits(v, 4);
        put(start, text);
        putChar(start + std::max<size_t>(text.size(), 3), ')');
      }
      break;
    }
    default: break;
  }
  const size_t len = std::find(buf, buf + kBuffer, '\0') - buf;
  layout.assign(buf, len);
}
