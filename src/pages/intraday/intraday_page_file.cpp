/*
 * Writes and reads the page's part of an archive, builds the clipboard tables and maps printed
 * rows to list items. Write and Read must go through the same values in the same order, since only
 * the tagged sections can be recognised in the stream. Both tables are made of fixed-width lines
 * from LayLine. Transactions are held oldest first, so the clipboard text and TickIndex count from
 * the end to show the newest first.
 */
#include "pages/intraday/intraday_page_file.h"

#include <algorithm>

#include "history/ticks/tick_list.h"
#include "pages/intraday/intraday_store.h"
#include "pages/intraday/transaction_list.h"
#include "platform/archive.h"

namespace {

// The three tags stand before the list widths, the volume-by-time widths and the mode section.
// With a changed byte, Read would no longer find that section in files already saved.
const CGuid kTagA{{0x4a, 0xe3, 0xde, 0x33, 0x64, 0xfe, 0xdd, 0x4c, 0x97, 0xa6, 0x0d, 0x7e, 0x06, 0xfb, 0x8f, 0xc5}};
const CGuid kTagB{{0x80, 0xdd, 0xc0, 0x8a, 0xea, 0x15, 0xb5, 0x48, 0xaf, 0xdd, 0xa4, 0x50, 0x9e, 0x76, 0x15, 0x1f}};
const CGuid kTagC{{0xb3, 0xf9, 0x34, 0xa5, 0xe5, 0x28, 0xb3, 0x4e, 0xbf, 0x32, 0x1f, 0x4d, 0xd6, 0x87, 0x64, 0xdf}};

// A transaction takes at least its type byte, two doubles, four one-byte
// string lengths and its time.
constexpr size_t kMinTickBytes = 1 + 8 + 8 + 4 + 4;

void WriteWords(CArchive& ar, const std::vector<uint16_t>& words) {
  ar.WriteCount(static_cast<uint32_t>(words.size()));
  for (uint16_t w : words) ar.WriteWord(w);
}

std::vector<uint16_t> ReadWords(CArchive& ar) {
  const uint32_t n = ar.ReadCount(2);
  // Tested before the vector is made, so a damaged count cannot ask for a huge one.
  if (n > CIntraPageFile::kMaxWidths)
    throw CArchiveException(CArchiveException::kBadCount, "intraday page: too many column widths");
  std::vector<uint16_t> words(n);
  for (uint16_t& w : words) w = ar.ReadWord();
  return words;
}

}  // namespace

// A line of blanks with its texts laid in column by column; a text runs on
// until the next one covers it but never past the line's end.
std::string LayLine(size_t width, std::initializer_list<std::pair<size_t, std::string>> texts) {
  std::string line(width, ' ');
  for (const auto& [column, text] : texts) {
    // Both values are unsigned: past this point `width - column` cannot wrap round.
    if (column >= width) continue;
    const size_t n = std::min(text.size(), width - column);
    line.replace(column, n, text, 0, n);
  }
  line += "\r\n";
  return line;
}

void PutWidths(std::vector<uint16_t>& array, const std::vector<int>& current) {
  if (array.size() < current.size()) array.resize(current.size(), 0);
  // Clamping comes before the cast, which would otherwise wrap: 65536 would be stored as 0.
  for (size_t i = 0; i < current.size(); ++i) array[i] = static_cast<uint16_t>(std::clamp(current[i], 0, 0xFFFF));
}

void CIntraPageFile::Write(CArchive& ar, const CTickList* source) const {
  ar.WriteInt(kKind);
  ar.WriteInt(kVersion);
  ar.WriteGuid(kTagA);
  WriteWords(ar, widths614);
  WriteWords(ar, widths611);
  WriteWords(ar, widths616);
  ar.WriteGuid(kTagB);
  WriteWords(ar, widths619);
  ar.WriteString(symbol);
  ar.WriteString(tickSize);
  const int32_t n = source ? source->GetCount() : 0;
  ar.WriteInt(n);
  for (int32_t i = 0; i < n; ++i) {
    // The same Serialize serves writing here and reading in Read; working on a copy leaves the
    // source's record alone.
    CTickRecord copy = *source->PeekTick(i);
    copy.Serialize(ar);
  }
  ar.WriteGuid(kTagC);
  ar.WriteInt(displayMode);
  // Read takes two integers after the mode and drops them, so both must be written to keep
  // whatever follows in step.
  ar.WriteInt(0);
  ar.WriteInt(0);
}

bool CIntraPageFile::Read(CArchive& ar) {
  const int32_t kind = ar.ReadInt();
  version = ar.ReadInt();
  if (kind != kKind) return false;
  hasListWidths = ar.ReadGuidTag(kTagA);
  if (hasListWidths) {
    widths614 = ReadWords(ar);
    widths611 = ReadWords(ar);
    widths616 = ReadWords(ar);
  }
  widths619 = ar.ReadGuidTag(kTagB) ? ReadWords(ar) : DefaultBucketWidths();
  symbol = ar.ReadString();
  // A version 1 file has no tick size; reading one there would swallow the transaction count.
  tickSize = version > 1 ? ar.ReadString() : std::string();
  const int32_t n = ar.ReadInt();
  // Dividing the bytes left avoids an overflowing product: with 1000 bytes left and 25 per
  // transaction, at most 40 are accepted. It also bounds the reserve below.
  if (n < 0 || static_cast<size_t>(n) > ar.GetRemaining() / kMinTickBytes)
    throw CArchiveException(CArchiveException::kBadCount, "intraday page: transaction count larger than the data left");
  ticks.clear();
  ticks.reserve(static_cast<size_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    CTickRecord tick;
    tick.Serialize(ar);
    ticks.push_back(std::move(tick));
  }
  hasModeSection = ar.ReadGuidTag(kTagC);
  if (hasModeSection) {
    displayMode = ar.ReadInt();
    ar.ReadInt();
    ar.ReadInt();
    // A mode out of range stays in displayMode, so modeValid has to be looked at before the mode
    // is used.
    modeValid = displayMode >= 0 && displayMode < kModes;
  }
  return true;
}

std::string BuildTickClipboardText(const CTickList* source, const std::string& summary) {
  constexpr size_t kWidth = 50;
  std::string text = LayLine(kWidth, {{0, "Time               Volume     Price          Type "}});
  const int32_t n = source ? source->GetCount() : 0;
  // Each line takes 52 bytes with its CR LF. The header, two blank lines and an 83-byte summary
  // make 239, which the 240 covers.
  text.reserve(static_cast<size_t>(n) * (kWidth + 2) + 240);
  for (int32_t i = n - 1; i >= 0; --i) {
    const CTickRecord& tick = *source->PeekTick(i);
    // A time text longer than 15 characters loses its tail to the volume laid over it.
    text += LayLine(kWidth, {{0, CIntraTickEntry(tick).timeText},
                             {15, tick.GetVolumeText()},
                             {30, tick.GetPriceText()},
                             {45, std::string(1, tick.GetType())}});
  }
  text += LayLine(kWidth, {});
  text += LayLine(kWidth, {});
  text += summary.substr(0, 83);
  return text;
}

std::string BuildPriceClipboardText(const CTransactionList& table) {
  constexpr size_t kWidth = 60;
  const int rows = static_cast<int>(table.GetRows().size());
  if (rows == 0) return std::string();
  std::string text =
      LayLine(kWidth, {{0, "Price"}, {12, "Volume"}, {24, "Bid Volume"}, {36, "Ask Volume"}, {48, "X Volume"}});
  for (int row = 0; row < rows; ++row)
    text += LayLine(kWidth, {{0, table.CellText(row, 0)},
                             {12, table.CellText(row, 1)},
                             {24, table.CellText(row, 2)},
                             {36, table.CellText(row, 3)},
                             {48, table.CellText(row, 4)}});
  return text;
}

CIntraPrintLayout CIntraPrintLayout::Make(int pageHeight, int lineHeight, int items) {
  CIntraPrintLayout layout;
  layout.lineHeight = std::max(1, lineHeight);
  // A page height of 6000 with lines of 100 gives 60 - 10 = 50 lines. The minimum of one keeps the
  // division below from dividing by zero.
  layout.linesPerPage = std::max(1, pageHeight / layout.lineHeight - 10);
  // Rounds up: at 50 lines a page, 50 items need 1 page and 51 need 2.
  layout.pages = items <= 0 ? 0 : (items - 1) / layout.linesPerPage + 1;
  return layout;
}

int CIntraPrintLayout::TickIndex(int tickCount, int page, int row) const {
  // With 120 transactions and 50 lines, page 1 row 0 is index 119 and page 2 row 0 is 120 - 50 - 1
  // = 69. The wide type keeps the product from overflowing.
  const long long index = static_cast<long long>(tickCount) - static_cast<long long>(page - 1) * linesPerPage - 1 - row;
  return index >= 0 && index < tickCount ? static_cast<int>(index) : -1;
}

int CIntraPrintLayout::ItemIndex(int itemCount, int page, int row) const {
  // At 50 lines a page, page 2 row 0 is item 50.
  const long long index = static_cast<long long>(page - 1) * linesPerPage + row;
  return index >= 0 && index < itemCount ? static_cast<int>(index) : -1;
}
