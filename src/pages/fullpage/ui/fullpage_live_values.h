// The full page's live side: values from its watcher (throttled, then
// shown by the gadget or object at tag1), symbol records that bind what an
// entry controls, racing values and highlights, item history lists, and
// the pages a record's aliases open.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "pages/fullpage/live_values.h"
#include "pages/fullpage/page_file.h"
#include "pages/fullpage/racing_board.h"

class CCorvantiView;
class CFullPageGadgetSite;
class CFullPageSessionDialogs;
class CGadgetItemObj;
class CGadgetObj;
class CGadgetProperties;
class CGadgetSymbolObj;
class CGadgetViewObj;
class CItemGadget;
class CMonitorDetailTicks;
class CPriceSeries;
class CSymbolGadget;
class CSymbolRecord;
class QTimer;

// What the live side asks of the page's symbol entries and its face.
class IFullPageLiveOwner {
 public:
  virtual ~IFullPageLiveOwner() = default;
  virtual CGadgetObj* GetObjectAt(size_t index) const = 0;
  virtual bool RunSymbolObject(CGadgetObj& object) = 0;
  virtual std::string ApplyObjectActionMask(CGadgetSymbolObj& object, const std::string& input, bool roll) = 0;
  virtual std::string ApplyActionMask(CSymbolGadget& gadget, const std::string& input, bool roll) = 0;
  virtual std::string ExtractObjectMaskedSymbol(const CGadgetSymbolObj& object) const = 0;
  virtual std::string ExtractMaskedSymbol(const CSymbolGadget& gadget) const = 0;
  virtual CSymbolGadget* FindSymbolGadget() = 0;
  virtual void ShowInViewObject(CGadgetViewObj& object, const std::string& symbol) = 0;
  // A value as the watcher gives it (history pages replay theirs).
  virtual void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId, int kind,
                            const std::string& value) = 0;
  virtual bool OpenObjectPage(const std::filesystem::path& file, bool clearSymbol) = 0;
  // The intraday sheet takes the history replies that are not the items'.
  virtual CMonitorDetailTicks& Intraday() = 0;
};

class CFullPageLiveValues {
 public:
  // `view` subscribes and says what is missing; `site` finds and repaints
  // the gadgets; `page`, `language`, `editMode`, `pageSymbol` and `symbol`
  // are the view's, read (the symbols also set) at each use.
  CFullPageLiveValues(CCorvantiView& view, IFullPageLiveOwner& owner, CFullPageGadgetSite& site,
                      CFullPageSessionDialogs& dialogs, const std::unique_ptr<CFullPage>& page, const bool& editMode,
                      std::string& pageSymbol, std::string& symbol);
  ~CFullPageLiveValues();
  CFullPageLiveValues(const CFullPageLiveValues&) = delete;
  CFullPageLiveValues& operator=(const CFullPageLiveValues&) = delete;

  // ---- values ----
  // A value from the page's watcher: throttled, then shown.
  void HandleItemValue(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId, int kind,
                       const std::string& value);
  void OnObjectItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId, int kind,
                          const std::string& value);
  // The value routine of a window-gadget page.
  void OnItemValue(int index, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                   const std::string& value);
  void FlushDeferredUpdates();
  void ResetDeferredQueue() { m_updates.RequestReset(); }
  void StartLiveTimers();
  void StopLiveTimers();
  // While the page subscribes its entries, no record turns the page.
  void SetSubscribing(bool on) { m_subscribing = on; }

  // ---- racing ----
  void UpdateRacingValue(int tag1, int kind, const std::string& value);
  void RacingHighlights();

  // ---- records ----
  // A symbol record for an entry (tag2 0), the data symbol (1) or an
  // item's history symbol (2).
  void HandleRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record);
  void OnObjectRecord(uint32_t tag1, uint16_t tag2, CSymbolRecord* record);
  void OnGadgetRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record);

  // ---- clearing ----
  // Empties and unsubscribes what the entry at `entry` controls.
  void ClearControlled(size_t entry);
  // Unsubscribes (and with `clear` empties) what an entry controls.
  void ReleaseControlled(CGadgetSymbolObj& symbol, bool clear);
  void ReleaseControlled(CSymbolGadget& symbol, bool clear);

  // ---- history lists ----
  void OnHistoryData(uint16_t tag1, uint16_t tag2, CPriceSeries* series);
  void PageHistoryLists(bool pageUp);

  CFullPageUpdateQueue& UpdateQueue() { return m_updates; }
  CValueHistory& ValueHistory() { return m_valueHistory; }
  // A racing page's values, threshold and best item.
  const CRacingBoard& Racing() const { return m_racing; }
  int GetHistoryOffset() const { return m_historyOffset; }

 private:
  void ApplyLiveValue(const CLiveValue& value);
  void ShowRecordMessage(int stringId, const std::string& code);
  void SubscribeItemObject(CGadgetItemObj& item, size_t index, const std::string& padded, CSymbolRecord* record);
  void UnsubscribeItemCode(const std::string& code, size_t index, const std::string& padded);
  void SubscribeItemGadget(CGadgetProperties& item, size_t index, const std::string& padded, CSymbolRecord* record);
  void RequestItemHistory(CGadgetItemObj& item, size_t index, const std::string& action);
  void PaintGadgetNow(CGadgetProperties& gadget);
  void BeginReceiving();
  void EndReceiving();
  void StepReceiving();
  void ShowLabelSum(const CGadgetObj& changed);
  // A warrant page's last price of a share or fund ("L133") is its linked
  // monitor's reference price.
  void PassReferencePrice(const CGadgetItemObj& item, const std::string& key, const std::string& value);
  void ShowComputedTotal(CItemGadget& changed);
  void NotArbitrary(const std::string& name, const std::string& padded);
  // The child frame shows the option page of the code.
  void ShowOptionPageOf(const std::string& code);
  // Opens a page named by the server; false when the name is refused.
  bool OpenPageByName(const std::string& name);
  // Mainland pages: every chart of the outermost splitter around the page
  // follows the code.
  void LinkChartsToSymbol(const std::string& code);
  bool IsConnected() const;
  CGadgetObjList& CurrentObjects();
  CWindowGadgetList& CurrentGadgets();

  CCorvantiView& m_view;
  IFullPageLiveOwner& m_owner;
  CFullPageGadgetSite& m_site;
  CFullPageSessionDialogs& m_dialogs;
  const std::unique_ptr<CFullPage>& m_page;
  const bool& m_editMode;
  std::string& m_pageSymbol;
  std::string& m_symbol;

  CFullPageUpdateQueue m_updates;
  CValueHistory m_valueHistory;
  CRacingBoard m_racing;
  int m_historyOffset = 0;
  int32_t m_historyRequests = 0;
  int32_t m_historyReplies = 0;
  uint16_t m_listItemTag = 0;
  bool m_subscribing = false;
  // Children of the view: they go with it.
  QTimer* m_flushTimer = nullptr;
  QTimer* m_racingTimer = nullptr;
};
