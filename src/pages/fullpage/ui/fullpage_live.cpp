// The program's host of the full page's live side: records and values go
// to the page's live values, entering a symbol empties what the entry
// controlled.
#include "pages/fullpage/ui/fullpage_live.h"

#include "pages/fullpage/ui/fullpage_live_values.h"
#include "pages/fullpage/ui/fullpage_view.h"

void CFullPageLiveHost::OnEntryRecord(CCorvantiViewFullpage& page, uint16_t tag1, uint16_t tag2,
                                      CSymbolRecord* record) {
  page.Live().HandleRecord(tag1, tag2, record);
}

void CFullPageLiveHost::OnGadgetValue(CCorvantiViewFullpage& page, uint16_t tag1, uint16_t tag2, const std::string& key,
                                      uint16_t fieldId, int kind, const std::string& value) {
  page.Live().HandleItemValue(tag1, tag2, key, fieldId, kind, value);
}

void CFullPageLiveHost::ClearControlled(CCorvantiViewFullpage& page, size_t entry) {
  page.Live().ClearControlled(entry);
}
