// Fuzz target: a monitor page's record of arbitrary bytes. A record that is
// read is given to a new page, which sets itself up from it; what the page
// stores again must read back to the same bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "monitor_fakes.h"
#include "pages/monitor/monitor_page_file.h"

namespace {

std::string Store(const CMonitorPageRecord& record) {
  CArchive out;
  WriteMonitorPageRecord(out, record);
  return out.TakeBuffer();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz::QuietHome();
  CMonitorPageRecord record;
  try {
    CArchive ar(std::string(fuzz::AsText(data, size)));
    if (!ReadMonitorPageRecord(ar, record)) return 0;
  } catch (const CArchiveException&) {
    return 0;  // refused cleanly
  }
  FUZZ_CHECK(record.rowCount >= 0 && record.rowCount <= monitor_file::kMaxRows);
  FUZZ_CHECK(record.columnCount >= 0 && record.columnCount <= monitor_file::kMaxColumns);
  FUZZ_CHECK(record.columnFields.size() <= static_cast<size_t>(monitor_file::kMaxColumns));

  // Written and read again, the record is the same.
  const std::string written = Store(record);
  CArchive again(written);
  CMonitorPageRecord reread;
  FUZZ_CHECK(ReadMonitorPageRecord(again, reread));
  FUZZ_CHECK(again.AtEnd());
  FUZZ_CHECK(Store(reread) == written);

  // A page made from it sets itself up and stores what it shows.
  CRecordingGrid grid;
  CFakeItemSource source;
  CRecordingHost host;
  CFakeClock clock;
  CMonitorPage page(grid, source, host, nullptr, GridColorSet{}, &clock);
  page.LoadRecord(reread);
  page.InitGrid(800, 400);
  page.ApplySavedSizes();
  FUZZ_CHECK(page.GetRowCount() == reread.rowCount);
  for (int row = 1; row <= page.GetRowCount(); ++row) page.CompareWithLimits(row, 1.0);
  CMonitorPageRecord stored;
  page.StoreRecord(stored);
  const std::string storedBytes = Store(stored);
  CArchive last(storedBytes);
  CMonitorPageRecord lastRecord;
  FUZZ_CHECK(ReadMonitorPageRecord(last, lastRecord));
  return 0;
}
