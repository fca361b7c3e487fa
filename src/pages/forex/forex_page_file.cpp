/*
 * Writes and reads the forex page's record in one fixed field order, which both functions must
 * keep in step. The reader checks the kind and the counts before it takes in the entries.
 */
#include "pages/forex/forex_page_file.h"

#include <cmath>

#include "pages/forex/forex_grid.h"
#include "platform/archive.h"

void WriteForexPageRecord(CArchive& ar, const CForexPageRecord& record) {
  ar.WriteInt(CForexPageRecord::kKind);
  ar.WriteInt(CForexPageRecord::kVersion);
  ar.WriteInt(record.rows);
  ar.WriteInt(record.cols);
  ar.WriteInt(static_cast<int32_t>(record.bids.size()));
  for (size_t i = 0; i < record.bids.size(); ++i) {
    // The bids set the entry count; shorter code or ask lists are filled up so that each entry
    // still has three values.
    ar.WriteString(i < record.codes.size() ? record.codes[i] : std::string("NONE"));
    ar.WriteDouble(record.bids[i]);
    ar.WriteDouble(i < record.asks.size() ? record.asks[i] : 0.0);
  }
  ar.WriteDword(record.background);
  ar.WriteDword(record.headerBackground);
  ar.WriteDword(record.foreground);
  ar.WriteDword(record.highlight);
}

bool ReadForexPageRecord(CArchive& ar, CForexPageRecord& record) {
  if (ar.ReadInt() != CForexPageRecord::kKind) return false;
  // The value is unused, but it must be read to reach the row count.
  ar.ReadInt();  // version: any
  const int32_t rows = ar.ReadInt();
  const int32_t cols = ar.ReadInt();
  const int32_t n = ar.ReadInt();
  // The extra entry is the corner. Checking here bounds the loop below to 22 entries.
  if (rows < 1 || rows > CForexGrid::kMaxFileRows || cols != rows || n != rows + 1) return false;
  // Filled locally and moved out at the end, so an exception while reading leaves the caller's
  // record unchanged.
  CForexPageRecord read;
  read.rows = rows;
  read.cols = cols;
  const auto finite = [](double v) { return std::isfinite(v) ? v : 0.0; };
  for (int32_t i = 0; i < n; ++i) {
    read.codes.push_back(ar.ReadString());
    read.bids.push_back(finite(ar.ReadDouble()));
    read.asks.push_back(finite(ar.ReadDouble()));
  }
  read.background = ar.ReadDword();
  read.headerBackground = ar.ReadDword();
  read.foreground = ar.ReadDword();
  read.highlight = ar.ReadDword();
  record = std::move(read);
  return true;
}
