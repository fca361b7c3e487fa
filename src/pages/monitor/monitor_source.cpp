/*
 * Adapts a view's subscriptions and the global data tables to the interfaces the monitor page
 * works with. Subscription calls pass straight to the view with key, field and tags unchanged,
 * look-ups copy a directory record into a MonitorSymbolInfo, and value texts come from one of two
 * global tables. The adapter holds only a reference to the view, which must therefore outlive it.
 */
#include "pages/monitor/monitor_source.h"

#include "platform/textconv.h"
#include "shell/text_helpers.h"
#include "shell/view/view_client.h"
#include "store/common/run_state.h"
#include "store/fields/field_set.h"
#include "store/items/quote_item_table.h"
#include "store/options/field_subscription_table.h"
#include "store/symbols/symbol_record.h"

MonitorSymbolInfo MonitorSymbolInfoOf(const CSymbolRecord& record) {
  MonitorSymbolInfo info;
  info.code = record.GetCode();
  info.typeLetter = record.GetTypeLetter();
  info.warrantLetter = record.GetSecondFlag();
  info.complete = record.IsComplete() != 0;
  info.status = record.GetErrorReason();
  info.nameEnglish = record.GetNameByLanguage(1);
  info.nameChinese = record.GetNameByLanguage(2);
  BuildFieldIdList(record.GetCode(), record.GetFieldChars(), info.fieldIds);
  return info;
}

std::string IMonitorPageHost::ConvertName(const std::string& big5) {
  // Only code page kind 2 converts; any other kind returns the bytes untouched.
  return GetSystemCodePageKind() == 2 ? Big5ToGB(big5) : big5;
}

bool CMonitorViewItemSource::IsOnline() const { return AreDataManagersReady(); }

int CMonitorViewItemSource::SubscribeItem(const std::string& key, uint16_t fieldId, uint16_t tag1, uint16_t tag2) {
  return m_view.SubscribeItem(key, fieldId, tag1, tag2);
}

int CMonitorViewItemSource::UnsubscribeItem(const std::string& key, uint16_t fieldId, uint16_t tag1, uint16_t tag2) {
  return m_view.UnsubscribeItem(key, fieldId, tag1, tag2);
}

bool CMonitorViewItemSource::UnsubscribeAll() { return m_view.UnsubscribeAll(); }

int CMonitorViewItemSource::RequestSymbol(const std::string& symbol, uint16_t tag1, uint16_t tag2) {
  return m_view.RequestSymbol(symbol, tag1, tag2);
}

// The result is built by value, so later changes to the record do not show in it; look the symbol
// up again to see them.
std::optional<MonitorSymbolInfo> CMonitorViewItemSource::FindSymbol(const std::string& key) const {
  const CSymbolRecord* record = m_view.FindSymbol(key);
  if (!record) return std::nullopt;
  return MonitorSymbolInfoOf(*record);
}

bool CMonitorViewItemSource::HasCompleteSymbol(const std::string& key) const { return m_view.HasCompleteSymbol(key); }

std::string CMonitorViewItemSource::GetFieldText(const std::string& key, uint16_t fieldId, bool option) const {
  // Option values live in a table of their own. Either table may be null, which reads as an empty
  // text.
  if (option) {
    CFieldSubscriptionTable* options = GetFieldSubscriptionTable();
    return options ? options->GetFieldValue(key, fieldId) : std::string();
  }
  CQuoteItemTable* items = CViewDataClient::GetItemTable();
  return items ? items->GetFieldText(key, fieldId) : std::string();
}
