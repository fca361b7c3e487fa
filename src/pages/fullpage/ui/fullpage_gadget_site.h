// Where the full page's layout objects and window gadgets live: the one
// host every object and gadget of the page is owned by. It answers their
// questions from the page, the language, its zoom and the view's window,
// and hands what belongs to the page's other parts (the symbol entries,
// the run menu) to the page's owner.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pages/fullpage/gadget_host.h"
#include "pages/fullpage/page_file.h"
#include "pages/fullpage/ui/fullpage_zoom.h"

class CCorvantiView;
struct CFullPage;
class CGadgetItemObj;
class CItemGadget;
class CItemMouseAreas;
class IFullPageHost;
class CSymbolGadget;

// What the site passes on to the rest of the page.
class IFullPageGadgetOwner {
 public:
  virtual ~IFullPageGadgetOwner() = default;
  // An entry confirmed a symbol.
  virtual void OnObjectSymbolEntered(CGadgetSymbolObj& object) = 0;
  virtual void OnSymbolEntered(CSymbolGadget& gadget) = 0;
  virtual void OnButtonAction(CGadgetButtonObj& button) = 0;
  // The page's run menu over a gadget (its symbol text first, when any).
  virtual void ShowItemContextMenu(CGadgetProperties& gadget, const std::string& symbolText,
                                   CGadgetPoint viewPoint) = 0;
};

// The window a view object's embedded view is (null when it has none).
CCorvantiView* HostedWindowOf(const CGadgetViewObj& object);

class CFullPageGadgetSite : public CGadgetHost {
 public:
  // `view` is the window the objects are drawn on and their windows are
  // children of; `page`, `language` and `editMode` are read at each use
  // (the view replaces its page and changes its language).
  // The gadgets' names come from `names`.
  CFullPageGadgetSite(CCorvantiView& view, IFullPageGadgetOwner& owner, const IFullPageHost& names,
                      const std::unique_ptr<CFullPage>& page, const int& language, const bool& editMode);
  ~CFullPageGadgetSite() override;
  CFullPageGadgetSite(const CFullPageGadgetSite&) = delete;
  CFullPageGadgetSite& operator=(const CFullPageGadgetSite&) = delete;

  // ---- the page ----
  bool IsEditMode() const override { return m_editMode; }
  int GetLanguage() const override { return m_language; }
  CGadgetSize GetPageSize() const override;
  int GetFontStep() const override;
  std::string GetPageMarket() const override;
  void SetModified() override {}

  // ---- layout objects ----
  CGadgetPoint PageToDevicePoint(CGadgetPoint p) const override;
  CGadgetRect PageToDeviceRect(const CGadgetRect& r) const override;
  CGadgetRect DeviceToPageRect(const CGadgetRect& r) const override;
  CGadgetPoint DeviceToPagePoint(CGadgetPoint device) const;
  void InvalidateDeviceRect(const CGadgetRect& r) override;
  bool IsCoveredByView(const CGadgetObj& object) const override;
  std::string GetBrokerName(int number) const override;
  bool ShowsBrokerNames() const override;
  void OnSymbolObjectSubmitted(CGadgetSymbolObj& object) override { m_owner.OnObjectSymbolEntered(object); }
  std::vector<CGadgetObj*> GetLanguageObjects() const override;
  void SetPageCursor(bool hand) override;

  // ---- view, button and list objects ----
  std::unique_ptr<CHostedView> CreateHostedView(CGadgetViewObj& object) override;
  CGadgetObj* FindObjectByName(const std::string& name) const override;
  CGadgetObj* FindCoveringView(const CGadgetObj& object) const override;
  void OnButtonAction(CGadgetButtonObj& button) override { m_owner.OnButtonAction(button); }
  CGadgetSymbolObj* FindCodeEntry(bool autoPageOnly) const override;
  // A page was installed: its view objects make their views (hidden until
  // drawn).
  void MakeHostedViews();
  void HideHostedViews();
  void ApplyHostedLanguage();

  // ---- window gadgets ----
  CGadgetRect GetClientRect() const override;
  bool GetFrameClientRect(CGadgetRect& out) const override;
  bool IsFitted() const override;
  int GetFrameBorder() const override;
  CGadgetPoint GetScrollPosition() const override { return m_zoom->GetScrollPosition(); }
  CGadgetRect PageToClientRect(const CGadgetRect& r) const override;
  bool IsReadingOldForm() const override { return false; }
  void InvalidateView() override;
  std::unique_ptr<CGadgetWindow> CreateGadgetWindow(CGadgetProperties& gadget) override;
  bool IsPinYinInput() const override;
  void ForwardChar(int) override {}
  void ForwardKeyUp(int) override {}
  void OnGadgetSymbolEntered(CGadgetProperties& gadget, bool entered) override;
  void SetSymbolEntryGadget(CGadgetProperties* gadget) override { m_entryGadget = gadget; }
  bool RunGadgetDialog(CGadgetProperties& gadget) override;

  // ---- the item gadget's mouse ----
  bool IsLoggedIn() const override;
  void ShowGadgetTip(CGadgetPoint viewPoint, const std::string& text) override;
  void SetGadgetTipFlag() override { m_gadgetTip = true; }
  void TakeViewFocus() override;
  std::string GetSymbolName(const std::string& code, char language) const override;
  std::string GetBrokerText(int number, int languageIndex) const override;
  std::vector<CGadgetProperties*> GetLanguageGadgets() const override;
  std::vector<CGadgetProperties*> GetShownGadgets() const override;
  CGadgetProperties* FindGadgetAtCell(int row, int column) const override;
  CGadgetProperties* FindGadgetByName(const std::string& name) const override;
  void ShowItemContextMenu(CGadgetProperties& gadget, const std::string& symbolText, CGadgetPoint viewPoint) override {
    m_owner.ShowItemContextMenu(gadget, symbolText, viewPoint);
  }
  bool RunPropertyListDialog(CGadgetProperties& gadget) override;
  // The item gadget's own dialog.
  bool RunItemGadgetDialog(CItemGadget& gadget);

  // ---- the shown layout ----
  int CurrentLayout() const;
  CGadgetObjList& CurrentObjects() const;
  CWindowGadgetList& CurrentGadgets() const;
  // The entry that takes typed keys and symbols from outside: the one kept,
  // else the first shown one, which is kept from then on.
  CGadgetSymbolObj* FindSymbolObject();
  CSymbolGadget* FindSymbolGadget();

  // The item areas see the window's mouse before the page's own input does
  // (a filter installed later on the window runs first): called once the
  // page's input is in place.
  void PutItemMouseFirst();

  // ---- what the page keeps here ----
  // Where the page lies on the window: its zoom and scroll bars.
  CFullPageZoom& Zoom() const { return *m_zoom; }
  // The symbol gadget that takes symbols from outside (null: the first
  // shown one is looked for).
  CGadgetProperties* EntryGadget() const { return m_entryGadget; }
  // The symbol object that takes typed keys and symbols from outside (null:
  // the first shown one is looked for).
  CGadgetSymbolObj* EntryObject() const { return m_entryObject; }
  void SetEntryObject(CGadgetSymbolObj* object) { m_entryObject = object; }
  // Whether an item shows a tip; cleared when the tip is taken down.
  bool HasGadgetTip() const { return m_gadgetTip; }
  void ClearGadgetTip() { m_gadgetTip = false; }
  // Whether the picture of the page must be drawn again (and the flag
  // cleared), not just put back.
  bool TakePictureDirty() { return std::exchange(m_pictureDirty, false); }
  bool IsPictureDirty() const { return m_pictureDirty; }
  // While the objects are drawn: the view objects among them, the only
  // ones that can cover another (each object asks as it is drawn). Gives
  // back what was set before.
  const std::vector<CGadgetObj*>* SetDrawnViews(const std::vector<CGadgetObj*>* views) {
    return std::exchange(m_drawnViews, views);
  }

 private:
  CCorvantiView& m_view;
  IFullPageGadgetOwner& m_owner;
  const IFullPageHost& m_names;
  const std::unique_ptr<CFullPage>& m_page;
  const int& m_language;
  const bool& m_editMode;
  // The item gadgets' mouse areas: made before the page and gone after it,
  // as every gadget's area is told to it.
  std::unique_ptr<CItemMouseAreas> m_itemMouse;
  std::unique_ptr<CFullPageZoom> m_zoom;
  CGadgetProperties* m_entryGadget = nullptr;
  CGadgetSymbolObj* m_entryObject = nullptr;
  bool m_gadgetTip = false;
  bool m_pictureDirty = true;
  const std::vector<CGadgetObj*>* m_drawnViews = nullptr;
};
