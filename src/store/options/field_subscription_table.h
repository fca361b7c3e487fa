// Per-field subscriptions of option instruments. Options are not served field
// by field by the quote item table: the table here watches each subscribed
// option's whole-record item, cuts the feed fields out of every new record by
// the positions of the symbol's field layout and decodes the changed ones into
// quote field values for the fields' subscribers.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/watchers/watcher.h"

class CFieldSubscriptionTable;
class CQuoteItemTable;
class CSymbolDirectory;
class CSymbolRecord;

// The watcher by which the table follows an option's whole-record item. It
// refers to the table weakly: a value that reaches it after the table is gone
// is dropped instead of calling into a freed table.
class COptionWatcher : public CWatcher {
 public:
  COptionWatcher(int32_t clientId, const CFieldSubscriptionTable& table, uint16_t subscriptionId, uint16_t fieldId);

  int OnItemValue(const std::string& itemText, uint16_t fieldId, int updateKind, const std::string& value) override;
  int OnItemRecord(CSymbolRecord* record) override;
  int OnHistoryData(CPriceSeries*) override { return 0; }
  int OnHistoryBars(CPriceBar*, int32_t, int32_t) override { return 0; }
  int OnConnectState(int) override { return 0; }
  // Same client id, subscription id and field id.
  bool IsEqual(const CWatcher& other) const override;
  std::string GetDebugName() const override;

  uint16_t GetSubscriptionId() const { return m_nSubscriptionId; }
  uint16_t GetFieldId() const { return m_nFieldId; }
  // The owning table, or null once it has been deleted.
  CFieldSubscriptionTable* GetTable() const;

 private:
  uint16_t m_nSubscriptionId;
  uint16_t m_nFieldId;
  std::weak_ptr<CFieldSubscriptionTable*> m_table;
};

class CFieldSubscriptionTable {
 public:
  // Client id from the quote item table; both pointers default to the
  // connection's current directory and table.
  CFieldSubscriptionTable();
  CFieldSubscriptionTable(CQuoteItemTable* items, CSymbolDirectory* directory);
  virtual ~CFieldSubscriptionTable();
  CFieldSubscriptionTable(const CFieldSubscriptionTable&) = delete;
  CFieldSubscriptionTable& operator=(const CFieldSubscriptionTable&) = delete;

  // Subscribes the watcher to one field of one option. The table owns the
  // watcher in every case (a refused one is deleted). Fields read from the
  // symbol record (141, 142, 143, 175, 189) and numbered fields (256 up) go
  // to the quote item table.
  bool Watch(const std::string& code, uint16_t fieldId, std::unique_ptr<CWatcher> watcher);
  // Removes and deletes every stored watcher of the field equal to the key.
  bool Unwatch(const std::string& code, uint16_t fieldId, const CWatcher& key);
  // Removes and deletes every stored watcher of the client (after login only).
  void RemoveClient(int32_t clientId);

  // Called by COptionWatcher.
  virtual int OnRecordValue(uint16_t subscriptionId, uint16_t fieldId, std::string itemText, uint16_t itemFieldId,
                            int updateKind, std::string value);
  virtual bool OnRecordEvent(CSymbolRecord* record, uint16_t subscriptionId, uint16_t fieldId);

  // The last text notified for a subscribed field (record fields: the quote
  // item table's text).
  std::string GetFieldValue(const std::string& code, uint16_t fieldId);
  // Stores the text for the field's subscribers and calls them; dropped when
  // nobody subscribed to the field.
  void NotifyField(const std::string& code, uint16_t fieldId, const std::string& text, int updateKind);
  // The symbol's feed characters in layout order.
  std::string GetSymbolFieldChars(const std::string& code) const;
  // The trimmed text of one feed field; the record text " " stands for the
  // record stored for the symbol.
  std::string ExtractFieldText(const std::string& code, int feedChar, const std::string& recordText) const;
  // Appends the feed characters the field id is decoded from.
  void FieldIdToChars(const std::string& code, uint16_t fieldId, std::string& chars) const;
  // 0 when the symbol has none.
  uint16_t FindSubscriptionId(const std::string& code) const;
  void RemoveAll();

  // Decodes one feed field into the quote fields that depend on it and
  // notifies them (all, or only the filter's id when it is not 0). Empty
  // feed characters / field id list are looked up from the symbol.
  void DecodeField(std::string_view code, uint16_t feedChar, std::string_view newText, int updateKind,
                   std::string_view oldText, uint16_t fieldFilter, std::string_view feedChars,
                   std::string_view fieldIds);
  // Writes one part (slot 1 to 4) of a 21-character depth level text.
  void FormatDepthText(const std::string& code, std::string& levelText, std::string_view value, int slot) const;
  // Notifies the update times 128 and 161 (nothing for update kind 0).
  void SetUpdateTimes(std::string code, int updateKind);

  int32_t GetClientId() const { return m_nClientId; }
  uint16_t GetNextSubscriptionId() const { return m_nNextSubscriptionId; }
  bool IsSubscribed(const std::string& code) const { return m_symbols.count(code) != 0; }
  size_t GetSubscribedCount() const { return m_symbols.size(); }
  // Number of watchers of one field (0 when the field has no entry).
  size_t GetWatcherCount(const std::string& code, uint16_t fieldId) const;
  // The record text last stored for a symbol (empty when none).
  std::string GetStoredRecord(const std::string& code) const;

  // True for ids the quote item table serves even for options.
  static bool IsItemTableField(uint16_t fieldId);
  // Cuts one feed field out of a record text by a field layout.
  static std::string ExtractFromLayout(const std::string& layout, int feedChar, const std::string& working);

 private:
  struct CFieldEntry {
    std::string lastText;
    std::vector<std::unique_ptr<CWatcher>> watchers;
    bool removed = false;  // taken out of its map during a notification
  };
  class Scope;
  using FieldMap = std::map<uint16_t, std::unique_ptr<CFieldEntry>>;

  CSymbolRecord* FindRecord(const std::string& code) const;
  // The next free subscription id (never 0, never one still in use); 0 when
  // every id is taken.
  uint16_t TakeSubscriptionId();
  // Drops the symbol's field map and gives up its whole-record item.
  void ReleaseSymbol(const std::string& code, int32_t itemId);
  // Removed objects are freed when the outermost table operation ends, so a
  // subscriber may unsubscribe (itself or others) while it is being called.
  void Discard(std::unique_ptr<CWatcher> watcher);
  void Discard(std::unique_ptr<CFieldEntry> entry);
  void Discard(std::unique_ptr<FieldMap> map);
  void EndNotify();

  CQuoteItemTable* m_pItems;
  CSymbolDirectory* m_pDirectory;
  std::unordered_map<std::string, std::unique_ptr<FieldMap>> m_symbols;
  std::unordered_map<std::string, std::string> m_records;
  std::map<uint16_t, std::string> m_subscriptions;
  uint16_t m_nNextSubscriptionId = 1;
  int32_t m_nClientId = 0;
  // Lets COptionWatchers notice that the table is gone.
  std::shared_ptr<CFieldSubscriptionTable*> m_pAnchor;

  // Watchers, entries and maps removed while subscribers are being called
  // are kept until the outermost notification returns.
  int m_nNotifyDepth = 0;
  std::vector<std::unique_ptr<CWatcher>> m_deadWatchers;
  std::vector<std::unique_ptr<CFieldEntry>> m_deadEntries;
  std::vector<std::unique_ptr<FieldMap>> m_deadMaps;

  friend class COptionWatcher;
};

// The table of the current connection, or null.
// The pointer is borrowed: the owner of the object (the link's data services,
// or a test) registers it and clears it before the object goes.
CFieldSubscriptionTable* GetFieldSubscriptionTable();
void SetFieldSubscriptionTable(CFieldSubscriptionTable* table);
