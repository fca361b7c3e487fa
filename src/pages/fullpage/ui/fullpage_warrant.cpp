// What a warrant page hands its linked monitor besides the warrant list.
#include "pages/fullpage/page_objects.h"
#include "pages/fullpage/ui/fullpage_live_values.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/frame/frame_page_host.h"
#include "shell/ui/view/corvanti_view.h"
#include "store/symbols/symbol_record.h"

void CFullPageLiveValues::PassReferencePrice(const CGadgetItemObj& item, const std::string& key,
                                             const std::string& value) {
  const CLinkedViews& links = m_view.GetLinkedViews();
  if (links.fullPage != &m_view || links.monitor == nullptr || value.empty()) return;
  if (!GadgetEqualNoCase(item.m_itemCode, "L133")) return;
  // Only a share's or a fund's price: a warrant's own price is no reference.
  const CSymbolDirectory* directory = GetSymbolDirectory();
  const CSymbolRecord* record = directory != nullptr ? directory->Find(key) : nullptr;
  if (record == nullptr || (record->GetTypeLetter() != 'S' && record->GetTypeLetter() != 'F')) return;
  CCorvantiFrame::PageHostOf(links.monitor).PageViews().MonitorReferencePrice(links.monitor, value);
}
