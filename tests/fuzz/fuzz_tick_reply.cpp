// Fuzz target: transaction ("tick") replies. The input, cut at line ends, is
// a transaction line read into a tick record, then reply texts routed the
// way the link routes them while two requests (ids 80 and 81) are
// outstanding. Every tick list handed over is read whole and its ticks
// written to an archive and read back; the requests are dropped at the end,
// so each input starts afresh.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "history/managers/history_request_sender.h"
#include "history/ticks/tick_list.h"
#include "history/ticks/tick_record.h"
#include "history/ticks/tick_request_manager.h"
#include "platform/archive.h"
#include "store/watchers/watcher.h"

namespace {

class NullSender : public CHistoryRequestSender {
 public:
  int SendRQRH(uint16_t, const std::string&) override { return 1; }
};

void CheckArchive(CTickRecord& tick) {
  CArchive out;
  try {
    tick.Serialize(out);
  } catch (const CArchiveException&) {
    return;  // a time beyond 32 bits is refused, not written wrong
  }
  CArchive in(out.TakeBuffer());
  CTickRecord back;
  back.Serialize(in);
  FUZZ_CHECK(in.AtEnd());
  FUZZ_CHECK(back.GetTime() == tick.GetTime());
  FUZZ_CHECK(back.GetPriceText() == tick.GetPriceText() && back.GetVolumeText() == tick.GetVolumeText());
}

class TickWatcher : public CNullWatcher {
 public:
  using CNullWatcher::CNullWatcher;
  int OnSymbolNotice(CTickList* list) override {
    if (!list) return 0;
    for (int32_t i = 0; i < list->GetCount(); ++i) {
      CTickRecord* tick = list->GetTickAt(i);
      FUZZ_CHECK(tick != nullptr);
      FUZZ_CHECK(tick->GetPrice() > 0);
      CheckArchive(*tick);
    }
    return 0;
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static NullSender sender;
  static const bool ready = [] {
    SetHistoryRequestSender(&sender);
    return true;
  }();
  (void)ready;
  const auto texts = fuzz::Split(fuzz::AsText(data, size), '\n');

  CTickRecord line(texts[0], 1741910400);  // 2025-03-14
  CheckArchive(line);
  double value = 0;
  ParseTickValue(texts[0], value);

  CTickRequestManager manager;
  manager.RequestTicks("00005", CTimeKey(2025, 3, 14, 16, 0, 0), std::make_unique<TickWatcher>(1));
  manager.RequestTicks("00700", CTimeKey(2025, 3, 14, 16, 0, 0), std::make_unique<TickWatcher>(2));
  for (size_t i = 1; i < texts.size(); ++i) RouteTickReply(manager, texts[i]);
  for (uint16_t id = CTickRequestManager::kFirstId; id < CTickRequestManager::kFirstId + 2; ++id)
    FUZZ_CHECK(manager.GetBufferedCount(id) >= 0);
  manager.CancelClient(1);
  manager.CancelClient(2);
  FUZZ_CHECK(manager.GetRequestCount() == 0);
  return 0;
}
