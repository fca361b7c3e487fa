// Fuzz target: the history values that saved files (charts, pages,
// workspaces) hold in their archives: time keys, bar periods, price bars and
// tick records. Each item starts with a byte that chooses what is read; what
// was read is then used the way a chart uses it (formatting, comparing,
// stepping a time key, finding a bar's end), which must stay free of
// undefined behaviour whatever the file held. Only CArchiveException may
// leave a read.
#include <cstddef>
#include <cstdint>
#include <string>

#include "fuzz_support.h"
#include "history/core/timekey.h"
#include "history/series/bar_period.h"
#include "history/series/price_bar.h"
#include "history/ticks/tick_record.h"
#include "platform/archive.h"

namespace {

void UseKey(const CTimeKey& key, const CBarPeriod& period) {
  key.Format(' ');
  key.Format('D');
  key.IsEmpty();
  int64_t seconds = 0;
  key.ToCivilSeconds(seconds);
  key.GetTime(0);
  key.DayOfWeek();
  CTimeKey moved = key;
  moved.AddSeconds(3600);
  moved.AddDay();
  moved.SubtractDays(2);
  moved.ToExchangeTime();
  moved.ToLocalTime();
  key.Compare(moved);
  CalcBarEndTime(period, key, 1);
  CalcBarEndTime(period, key, 0);
  CalcPrevBarEndTime(period, key, 1);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  CArchive ar(std::string(reinterpret_cast<const char*>(data), size));
  CBarPeriod period;
  CTimeKey key;
  try {
    for (int guard = 0; guard < 1000 && !ar.AtEnd(); ++guard) {
      switch (ar.ReadByte() % 4) {
        case 0:
          key.Serialize(ar);
          UseKey(key, period);
          break;
        case 1:
          period.Serialize(ar);
          UseKey(key, period);
          break;
        case 2: {
          CPriceBar bar;
          bar.Serialize(ar);
          UseKey(bar.GetTime(), period);
          break;
        }
        default: {
          CTickRecord tick;
          tick.Serialize(ar);
          CTimeKey::FromTime(tick.GetTime()).Format(' ');
          break;
        }
      }
      FUZZ_CHECK(ar.GetPosition() <= ar.GetSize());
    }
  } catch (const CArchiveException&) {
    FUZZ_CHECK(ar.GetPosition() <= ar.GetSize());
  }
  return 0;
}
