// Fuzz target: the quote client's dispatcher over an arbitrary frame body,
// with every data manager made by a login first and fields of a few symbols
// watched, so quote updates, symbol records, history, tick and news replies
// and the pass-on handlers all run on hostile records.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

#include <unistd.h>

#include "link/client/data_managers.h"
#include "link/client/quote_client.h"
#include "link/client/run_time.h"
#include "link/session/link_framer.h"
#include "link_test_util.h"
#include "memory_port.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"

namespace {

// Lives until the process ends: nothing is torn down at exit, when other
// static objects may already be gone.
struct World {
  CLinkRunTime* runTime = new CLinkRunTime();
  CMemoryPort* port;
  CQuoteClient* client;
  uint16_t sequence = 0;

  World() {
    static char home[] = "/tmp/cv_fuzz_XXXXXX";
    if (::mkdtemp(home)) ::setenv("CORVANTI_HOME", home, 1);
    SetWatcherList(new CWatcherList());
    CDataServices& services = runTime->Services();
    services.port.Reset(std::make_unique<CMemoryPort>(1 << 18));
    port = static_cast<CMemoryPort*>(services.port.Get());
    services.framer.Reset(std::make_unique<CZipLinkFramer>(port));
    services.client.Reset(std::make_unique<CQuoteClient>(services.framer.Get()));
    client = services.client.Get();
    Feed(std::string("\x79") + "QSDEV01 0001  7" + "11000000" + std::string(16, ' ') + "DEVQS   " + "QS-1.0      " +
         "  1" + "   0" + "4096" + "   0" + "   0" + "   0" + "   0" + "001000002000003000");
    for (const char* code : {"00005", "00700", "HSI"}) {
      GetSymbolDirectory()->StoreRecord(
          std::make_unique<CSymbolRecord>(code, code, "", "Name", "", "0123456EO9", 1, "HKSE", 'S', ' ', "", 1001));
      for (int field : {int{'3'}, int{'9'}, 129, 133, 147})
        GetQuoteItemTable()->WatchField(code, field, std::make_unique<CNullWatcher>(1));
    }
    GetQuoteItemTable()->WatchItem(1001, std::make_unique<CNullWatcher>(2));
  }

  void Feed(const std::string& body) {
    port->inbox += linktest::Frame(body, sequence++);
    client->DispatchMessages();
    GetQuoteItemTable()->OnTimer();
    client->Flush();
    port->outbox.clear();
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0 || size > 30000) return 0;
  static World world;
  world.Feed(std::string(reinterpret_cast<const char*>(data), size));
  return 0;
}
