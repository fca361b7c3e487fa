// The full-page view: a laid-out page of layout objects (object pages) or
// window gadgets (window-gadget pages), read from a page file or a
// workspace, painted through a cached picture, driven by its symbol
// entries. A page is read into a new page that replaces the shown one only
// when the whole read succeeded.
#pragma once

#include <QImage>
#include <QMenu>
#include <QRegion>
#include <QScrollBar>

#include <array>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "pages/fullpage/action_symbols.h"
#include "pages/fullpage/live_values.h"
#include "pages/fullpage/page_file.h"
#include "pages/fullpage/page_zoom.h"
#include "pages/fullpage/racing_board.h"
#include "pages/fullpage/ui/fullpage_editing.h"
#include "pages/fullpage/ui/fullpage_gadget_site.h"
#include "pages/fullpage/ui/fullpage_host.h"
#include "pages/fullpage/ui/fullpage_input.h"
#include "pages/fullpage/ui/fullpage_intraday.h"
#include "pages/fullpage/ui/fullpage_live_values.h"
#include "pages/fullpage/ui/fullpage_menu.h"
#include "pages/fullpage/ui/fullpage_session_dialogs.h"
#include "pages/fullpage/ui/fullpage_symbol_entry.h"
#include "pages/monitor/detail_ticks.h"
#include "shell/ui/view/corvanti_view.h"

class CFloatFullpageWnd;
class CGadgetButtonObj;
class CGadgetViewObj;
class CFullPageFiles;
class CFullPagePainter;
class CFullPageRunMouse;
class CFullPageTextExport;
class CGadgetSymbolObj;
class CPriceSeries;
class CSymbolGadget;
class CSymbolRecord;

class CCorvantiViewFullpage : public CCorvantiView,
                              private IFullPageGadgetOwner,
                              private IFullPageInputOwner,
                              private IFullPageEntryOwner,
                              private IFullPageLiveOwner,
                              private IFullPageMenuOwner {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "CCorvantiViewFullpage";
  // The page's own subscription tags.
  static constexpr uint16_t kDataSymbolTag2 = CFullPageIntraday::kDataSymbolTag2;
  // Both tags of the odd-lot and the auction dialog's subscriptions.
  static constexpr uint16_t kOddLotTag = CFullPageSessionDialogs::kOddLotTag;
  static constexpr uint16_t kAuctionTag = CFullPageSessionDialogs::kAuctionTag;

  // `host` is what the page asks of the program (none: the null host).
  explicit CCorvantiViewFullpage(QWidget* parent = nullptr, IFullPageHost* host = nullptr);
  ~CCorvantiViewFullpage() override;

  const char* GetRunTimeClassName() const override { return kClassName; }
  void Serialize(CArchive& ar) override;
  std::string GetPageFileName() const override { return m_page->pageFileName; }
  std::string GetSymbol() const override { return m_strSymbol; }
  bool IsPageEditMode() const override { return m_bEditMode; }
  void OnDraw(QPainter& painter) override;
  void OnOnline() override;
  void OnOffline() override;
  void OnItemRecord(uint16_t tag1, uint16_t tag2, CSymbolRecord* record) override;
  void OnItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId, int kind,
                    const std::string& value) override;
  void HideHelperWindows(int show) override;
  void SetViewModeDefault() override;
  void SetViewModeFull() override;
  void ZoomIn() override;
  void ZoomOut() override;
  void IncreaseFont() override;
  void DecreaseFont() override;
  bool CanZoom() const override { return true; }
  // The font step sizes the page's gadgets and layout objects: nothing to
  // size on a page without them.
  bool HasOwnFont() const override;
  // Retransmission drops the page's subscriptions and makes them again.
  void ResetDisplay() override;
  bool CanRetransmit() const override { return true; }
  void OnPrint(QPainter& painter, const QRect& pageRect, int page) override;
  // The document's title names the workspace and the page (the print
  // header shows it).
  void GetCaption() override;
  // File > Print (57607): the page on the chosen printer.
  static constexpr int kCmdFilePrint = 57607;
  // The Edit menu's commands while a page is edited.
  static constexpr int kCmdMenuCopy = CFullPageEditing::kCmdMenuCopy;
  static constexpr int kCmdMenuCut = CFullPageEditing::kCmdMenuCut;
  static constexpr int kCmdMenuPaste = CFullPageEditing::kCmdMenuPaste;
  static constexpr int kCmdMenuUndo = CFullPageEditing::kCmdMenuUndo;
  static constexpr int kCmdMenuRedo = CFullPageEditing::kCmdMenuRedo;

  // ---- text pages and copies ----
  // Reads the network's text form of a page ("!@#$&*FullPage" or
  // "!@#$^*FullPage" first line): 1 when it was one and is shown, 0 when the
  // first line is not a page header or the header is short (the shown page
  // stays and the status bar says why).
  int LoadTextPage(const std::string& bytes, const std::string& fileName, const std::string& startSymbol) override;
  // This view takes a copy of the source's page through an in-memory
  // archive; false (and said) when it could not be read back.
  bool CopyPageFrom(CCorvantiViewFullpage& source);
  // ---- the session dialogs (fullpage_commands.cpp) ----
  // The odd-lot, auction and stock-selection dialogs.
  CFullPageSessionDialogs& SessionDialogs() const { return *m_dialogs; }
  // The server offers a file of `expectedLength` bytes: the dialog's signal
  // file is loaded when the program folder holds it whole, else asked for
  // again (the dialog waits for it).
  using CCorvantiView::OnPageData;
  void OnPageData(const std::string& fileName, uint32_t expectedLength);
  // A file arrived: the dialog loads its signal file.
  using CCorvantiView::OnPageText;
  void OnPageText(const std::string& fileName);

  // ---- zoomed and fitted pages (fullpage_zoom.cpp) ----
  // The scroll bars follow the page's size at its zoom; each keeps its
  // share of the range.
  void FitScrollSizes() { m_zoom.FitScrollSizes(); }

  // ---- pages ----
  // Reads a page file (an object page, first word 12040) into a new page
  // that replaces the shown one only when the read succeeded; a failure is
  // said in the status bar and false returned. `startSymbol` is the symbol
  // the page shows first.
  bool OpenObjectPage(const std::filesystem::path& file, bool clearSymbol) override;
  // The page was opened from a file on its own: it takes the file's name
  // (not a workspace's or tab file's) and asks for a newer copy when the
  // page list says so.
  void TakeFileName(const std::string& path);
  bool LoadObjectPageBytes(const std::string& bytes, const std::string& fileName,
                           const std::string& startSymbol) override;
  // The page as read (tests and the commands of later parts).
  const CFullPage& Page() const { return *m_page; }
  void SetEditMode(bool on);

  // ---- editing an object page ----
  // Ctrl+Alt+E (11100): edit mode on or off, for an object page alone in
  // its tab; the main menu bar gets the Edit menu while it lasts.
  void OnCommandEditMode() override;
  // The editor, its Edit menu, keys and clipboard.
  CFullPageEditing& Editing() const { return *m_editing; }
  // Makes the undo history and the editing tools when missing.
  void PrepareEditing() { m_editing->PrepareEditing(); }
  bool HasEditingLayoutObjects() const override { return m_bEditMode && m_page->IsObjectPage(); }
  bool OnViewCommand(int commandId) override;
  bool IsViewCommandEnabled(int commandId) const override;
  bool IsViewCommandChecked(int commandId) const override;
  // The edit-mode right click: the object under the point becomes the
  // selection unless selected, then the edit menu.
  void ShowEditMenu(const QPoint& client, const QPoint& global) { m_editing->ShowEditMenu(client, global); }
  // Page Property: the page's title, texts, size and colour.
  void EditPageProperties() { m_editing->EditPageProperties(); }
  // The clipboard in the object-list form.
  void CopySelection() { m_editing->CopySelection(); }
  void PasteObjects() { m_editing->PasteObjects(); }

  // ---- symbol entry ----
  // A symbol from outside (the frame, the quick bar): the page's symbol
  // entry takes it as if typed and confirmed.
  void EnterSymbol(const std::string& text);
  void OnObjectSymbolEntered(CGadgetSymbolObj& object) override;
  void OnSymbolEntered(CSymbolGadget& gadget) override;
  bool RunSymbolObject(CGadgetObj& object) override;
  bool RunSymbolGadget(CGadgetProperties& gadget);
  std::string ApplyObjectActionMask(CGadgetSymbolObj& object, const std::string& input, bool roll) override;
  std::string ApplyActionMask(CSymbolGadget& gadget, const std::string& input, bool roll) override;
  std::string ExtractObjectMaskedSymbol(const CGadgetSymbolObj& object) const override;
  std::string ExtractMaskedSymbol(const CSymbolGadget& gadget) const override;
  CSymbolGadget* FindSymbolGadget() override;
  CGadgetProperties* FindGadgetByName(const std::string& name) const { return m_site->FindGadgetByName(name); }
  CGadgetObj* GetObjectAt(size_t index) const override;
  // "title~file" of the program folder's pages with this page's
  // description (the related-page commands open them).
  void BuildRelatedPages();

  // The page painted at its own size (run mode or the edit grid).
  QImage RenderPage();

  // ---- live data (fullpage_live_values.cpp) ----
  // Values, records, racing and history lists of the page.
  CFullPageLiveValues& Live() const { return *m_live; }
  void OnObjectItemUpdate(uint16_t tag1, uint16_t tag2, const std::string& key, uint16_t fieldId, int kind,
                          const std::string& value);
  // The value routine of a window-gadget page.
  void OnItemValue(int index, uint16_t tag2, const std::string& symbol, uint16_t fieldId, int kind,
                   const std::string& value);
  void OnObjectRecord(uint32_t tag1, uint16_t tag2, CSymbolRecord* record);
  // Empties or unsubscribes what an entry controls.
  void ClearSymbolGadget(CSymbolGadget& gadget);
  void ClearSymbolObject(CGadgetSymbolObj& object);
  void UnsubscribeGadget(CSymbolGadget& gadget);
  void UnsubscribeObject(CGadgetSymbolObj& object);
  void UpdateRacingValue(int tag1, int kind, const std::string& value);
  void FlushDeferredUpdates();
  void ResetDeferredQueue();
  void PageHistoryLists(bool pageUp) override;
  void OnHistoryData(uint16_t tag1, uint16_t tag2, CPriceSeries* series) override;

  // ---- program links, copies, intraday sheet (fullpage_links.cpp) ----
  // The page's own tags: the data symbol's transactions and its queue.
  static constexpr uint16_t kIntradayTag = CFullPageIntraday::kIntradayTag;
  static constexpr uint16_t kQueueTag = CFullPageIntraday::kQueueTag;
  // Export to Text File: starts or stops the timed text export.
  void OnExportCommand() override;
  // Export Fullpage Setting (33259, the main menu's): the export's interval;
  // a running export goes on at the new one.
  static constexpr int kCmdOutputTextSettings = CFullPageMenu::kCmdOutputTextSettings;
  void OnOutputTextSettings() override;
  // One write of the text file; false when the page cannot be exported
  // (the timer then stops). A failed write is said once and counts as done.
  bool WriteTextExport(const std::filesystem::path& path);
  // The timed export (its timer, whether it runs).
  const CFullPageTextExport& TextExport() const { return *m_textExport; }
  // Get DDE / Get Part Of DDE on the item under the context menu.
  void OnDdeLink(bool askPart) override;
  void OnCopyToNewTab() override;
  // The page in a new floating window; null when none was made (a sixth is
  // refused with a message).
  CFloatFullpageWnd* OnCopyToFloatWindow() override;
  // A view hosted by a floating window: it hears the connection itself.
  void SetFloating(bool floating);
  // Intraday Data: the data symbol's transactions in the intraday sheet.
  void OnCommandSheet() override;
  CMonitorDetailTicks& Intraday() override;
  void OnSymbolNotice(CTickList* list) override;
  void OnHistoryBars(uint16_t tag1, uint16_t tag2, CPriceBar* bar, int32_t a, int32_t b) override;

  // ---- the objects' and gadgets' host (fullpage_gadget_site.cpp) ----
  // Every object and gadget of the page is owned by the site.
  CFullPageGadgetSite& GadgetSite() const { return *m_site; }
  bool IsEditMode() const { return m_bEditMode; }
  std::string GetPageMarket() const { return m_site->GetPageMarket(); }
  // Through the object page's zoom and scroll position (fullpage_zoom.cpp).
  CGadgetPoint PageToDevicePoint(CGadgetPoint p) const { return m_site->PageToDevicePoint(p); }
  CGadgetRect PageToDeviceRect(const CGadgetRect& r) const { return m_site->PageToDeviceRect(r); }
  CGadgetRect DeviceToPageRect(const CGadgetRect& r) const { return m_site->DeviceToPageRect(r); }
  CGadgetRect PageToClientRect(const CGadgetRect& r) const { return m_site->PageToClientRect(r); }
  // ---- view, button and list objects (fullpage_objects.cpp) ----
  CGadgetObj* FindObjectByName(const std::string& name) const { return m_site->FindObjectByName(name); }
  CGadgetObj* FindCoveringView(const CGadgetObj& object) const { return m_site->FindCoveringView(object); }
  void OnButtonAction(CGadgetButtonObj& button) override;
  // The embedded view of the object shows the symbol (its default symbol
  // for an empty one; "A,B" shows B as a chart's second series).
  void ShowInViewObject(CGadgetViewObj& object, const std::string& symbol) override;
  CGadgetPoint DeviceToPagePoint(CGadgetPoint device) const { return m_site->DeviceToPagePoint(device); }
  // Command 8050 on a window-gadget page: the gadget's own dialog; false
  // when its kind has none.
  bool EditGadgetProperties(CGadgetProperties& gadget) override;

  // ---- page commands and the run-mode menu (fullpage_commands.cpp) ----
  // The page's commands (ids), its run menu and the item it was opened on.
  using enum CFullPageMenu::ECommand;
  CFullPageMenu& Menu() const { return *m_menu; }
  void OnViewChart() override;
  void OnSwitchBrokerDisplay() override;
  void OnStockFilter() override;
  void OnShowAHDiff() override;
  void OnOddLots() override;
  void OnAuctionSession() override;
  void OnStockSelection() override;
  void OnTradePage() override;
  void ApplyLanguage() override;
  // The tab title from the page's names and symbol.
  void GetPageCaption() override;
  void SetZoomByPageName();
  // The window gadget under a client point (searched from the tail), kept
  // as the hit gadget; null when none.
  CGadgetProperties* HitGadget(int x, int y);
  // Edit-mode "Chinese Version": the other language's layout is edited.
  void ToggleLayoutLanguage() override;
  // ---- the item gadget's context menu and the browsing dialogs ----
  // The page menu over a gadget; a non-empty symbol text becomes the page's
  // symbol first.
  void ShowItemContextMenu(CGadgetProperties& gadget, const std::string& symbolText, CGadgetPoint viewPoint) override;
  CGadgetProperties* FindGadgetAtCell(int row, int column) const { return m_site->FindGadgetAtCell(row, column); }
  // Browse (8065): the edited page's gadgets or layout objects.
  void ShowObjectBrowser() { m_editing->ShowObjectBrowser(); }

 protected:
  void resizeEvent(QResizeEvent* event) override;
  // The page's dialogs show only while the page is the active view.
  void OnViewActivated(bool activate, CCorvantiView* activated, CCorvantiView* deactivated) override;

 private:
  // Made before the page and gone after it, as every gadget is owned by it.
  std::unique_ptr<CFullPageGadgetSite> m_site;
  // The site's zoom: where the page lies on the window.
  CFullPageZoom& m_zoom;
  // Run-mode mouse of an object page.
  std::unique_ptr<CFullPageRunMouse> m_runMouse;
  IFullPageHost& m_host;
  // Takes a page read whole: owners, display and action symbols, the
  // current layout.
  // `workOutSymbols`: the symbol gadgets' shown and action symbols are
  // worked out again (a text page's reader did that already).
  void InstallPage(std::unique_ptr<CFullPage> page, const std::string& startSymbol, bool workOutSymbols = true);
  void PrepareObjectPage(const std::string& startSymbol);
  void SubscribePage();
  void UnsubscribePage();
  // `parts`, when given, are the pieces of `clip` that need drawing.
  // `mapping` places the page on the target (RenderPage: its own size).
  void DrawObjectPage(QPainter& painter, const QRect& clip, const QRegion& parts = QRegion(),
                      const CObjectPageMapping& mapping = CObjectPageMapping());

  std::unique_ptr<CFullPage> m_page;
  int m_nLanguage = 1;
  bool m_bEditMode = false;
  bool m_bGadgetWindowsMade = false;
  bool m_bStarted = false;
  std::string m_strSymbol;
  std::string m_strPageSymbol;
  std::string m_strDataSymbol;
  std::vector<std::string> m_relatedPages;

  // ---- the parts that do the work behind the face ----
  std::unique_ptr<CFullPageFiles> m_files;
  std::unique_ptr<CFullPageTextExport> m_textExport;
  std::unique_ptr<CFullPageLiveValues> m_live;
  std::unique_ptr<CFullPageEditing> m_editing;
  std::unique_ptr<CFullPageMenu> m_menu;
  std::unique_ptr<CFullPagePainter> m_painter;
  std::unique_ptr<CFullPageSymbolEntry> m_entry;
  std::unique_ptr<CFullPageInput> m_input;
  std::unique_ptr<CFullPageIntraday> m_intraday;
  // The parts above hold it only for their calls: it goes first.
  std::unique_ptr<CFullPageSessionDialogs> m_dialogs;
};
