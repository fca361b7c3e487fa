// The full page's live side: records bind what an entry controls, values
// reach their gadgets, and entering a symbol empties what the entry
// controlled. The program's host is this with the intraday sheet's wiring.
#pragma once

#include "pages/fullpage/ui/fullpage_host.h"

class CFullPageLiveHost : public IFullPageHost {
 public:
  void OnEntryRecord(CCorvantiViewFullpage& page, uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void OnGadgetValue(CCorvantiViewFullpage& page, uint16_t tag1, uint16_t tag2, const std::string& key,
                     uint16_t fieldId, int kind, const std::string& value) override;
  void ClearControlled(CCorvantiViewFullpage& page, size_t entry) override;
  // The sheet stays unwired: Intraday Data then says nothing arrives.
  void WireIntradaySheet(CCorvantiViewFullpage&) override {}
};
