/*
 * An option page record is written to and read from an archive as one fixed sequence of values, so
 * the writer and the reader must change together. Each variable-length list is preceded by its
 * count, which the reader checks against the bytes left before it loops. Reading fills a local
 * record that replaces the caller's only at the end, so an exception halfway leaves the caller's
 * data as it was.
 */
#include "pages/option/option_page_file.h"

#include "platform/archive.h"

namespace {

// Smallest stored size of an archive string: its length byte.
constexpr int64_t kMinText = 1;

// Never returns, so callers can go on as if the count had passed their test.
[[noreturn]] void BadCount(const char* what, int64_t count) {
  throw CArchiveException(CArchiveException::kBadCount, std::string("option page: ") + what + " count " +
                                                            std::to_string(count) + " does not fit the data left");
}

// A 32-bit count whose entries, each at least `minSize` bytes, fit in the
// bytes left: a hostile count cannot make the reader allocate or loop.
int32_t ReadBoundedCount(CArchive& ar, int64_t minSize, const char* what) {
  const int32_t count = ar.ReadInt();
  // The product is taken in 64 bits because minSize is an int64_t. With 4-byte entries and 20
  // bytes left, a count of 5 passes and 6 throws.
  if (count < 0 || count * minSize > static_cast<int64_t>(ar.GetRemaining())) BadCount(what, count);
  return count;
}

}  // namespace

void WriteOptionPageRecord(CArchive& ar, const COptionPageRecord& record) {
  ar.WriteInt(COptionPageRecord::kKind);
  ar.WriteInt(COptionPageRecord::kVersion);
  ar.WriteString(record.optionCode);
  ar.WriteString(record.cashCode);
  ar.WriteString(record.futuresCode);
  for (const std::string& name : record.names) ar.WriteString(name);
  ar.WriteInt(record.languageIndex);
  ar.WriteInt(record.itemCount);
  ar.WriteInt(record.fieldCount);
  ar.WriteInt(static_cast<int32_t>(record.fieldTexts.size()));
  for (const std::string& text : record.fieldTexts) ar.WriteString(text);
  ar.WriteInt(static_cast<int32_t>(record.fieldFlags.size()));
  for (int32_t flag : record.fieldFlags) ar.WriteInt(flag);
  ar.WriteInt(static_cast<int32_t>(record.fieldPositions.size()));
  for (int32_t position : record.fieldPositions) ar.WriteInt(position);
  ar.WriteInt(static_cast<int32_t>(record.layout.size()));
  for (const COptionField& pair : record.layout) {
    // The start goes before the character, the reverse of their order in COptionField; the reader
    // takes them in this order.
    ar.WriteInt(pair.start);
    ar.WriteByte(pair.character);
  }
  ar.WriteInt(static_cast<int32_t>(record.rowTable.size()));
  for (const auto& [key, texts] : record.rowTable) {
    ar.WriteWord(key);
    // Every entry holds exactly fieldCount texts, so that the file reads back.
    for (int32_t i = 0; i < record.fieldCount; ++i)
      ar.WriteString(i < static_cast<int32_t>(texts.size()) ? texts[static_cast<size_t>(i)] : std::string());
  }
}

bool ReadOptionPageRecord(CArchive& ar, COptionPageRecord& record) {
  // The kind has already been consumed when this returns false, so the archive does not stand
  // where it did before the call.
  if (ar.ReadInt() != COptionPageRecord::kKind) return false;
  ar.ReadInt();  // version: any
  COptionPageRecord read;
  read.optionCode = ar.ReadString();
  read.cashCode = ar.ReadString();
  read.futuresCode = ar.ReadString();
  for (std::string& name : read.names) name = ar.ReadString();
  read.languageIndex = ar.ReadInt();
  read.itemCount = ar.ReadInt();
  read.fieldCount = ar.ReadInt();
  // This has to come before the row table: a field count of -3 would make the entry size there -1,
  // and every non-negative entry count would then pass the bound.
  if (read.fieldCount < 0) BadCount("field", read.fieldCount);
  if (read.itemCount < 0) BadCount("item", read.itemCount);
  const int32_t texts = ReadBoundedCount(ar, kMinText, "per-field text");
  for (int32_t i = 0; i < texts; ++i) read.fieldTexts.push_back(ar.ReadString());
  const int32_t flags = ReadBoundedCount(ar, 4, "per-field flag");
  for (int32_t i = 0; i < flags; ++i) read.fieldFlags.push_back(ar.ReadInt());
  const int32_t positions = ReadBoundedCount(ar, 4, "per-field position");
  for (int32_t i = 0; i < positions; ++i) read.fieldPositions.push_back(ar.ReadInt());
  // Five bytes a pair: a 4-byte start and a 1-byte character.
  const int32_t pairs = ReadBoundedCount(ar, 5, "layout");
  for (int32_t i = 0; i < pairs; ++i) {
    COptionField pair;
    pair.start = ar.ReadInt();
    pair.character = ar.ReadByte();
    read.layout.push_back(pair);
  }
  // An entry is a 2-byte key and at least one length byte per text. Ten fields make 12 bytes, so
  // 100 bytes left admit at most 8 entries.
  const int64_t entrySize = 2 + int64_t{read.fieldCount} * kMinText;
  const int32_t entries = ReadBoundedCount(ar, entrySize, "row table");
  for (int32_t i = 0; i < entries; ++i) {
    const uint16_t key = ar.ReadWord();
    std::vector<std::string> row;
    // The entry's texts must fit too: fieldCount was checked only per entry.
    if (int64_t{read.fieldCount} * kMinText > static_cast<int64_t>(ar.GetRemaining()))
      BadCount("row text", read.fieldCount);
    row.reserve(static_cast<size_t>(read.fieldCount));
    for (int32_t k = 0; k < read.fieldCount; ++k) row.push_back(ar.ReadString());
    // A key that occurs twice keeps the texts of its later entry.
    read.rowTable[key] = std::move(row);
  }
  record = std::move(read);
  return true;
}
