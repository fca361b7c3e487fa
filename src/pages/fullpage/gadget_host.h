// What the layout objects and window gadgets need of the full page that
// shows them. The full-page view implements it; tests use a fake. Every
// operation is answered by the page, so objects and gadgets stay free of
// the window layer.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "pages/fullpage/gadget_types.h"

class CGadgetButtonObj;
class CGadgetObj;
class CGadgetSymbolObj;
class CGadgetViewObj;
class CGadgetProperties;
class CGadgetWindow;

// A view embedded in a view object (a chart or a headline list); the
// window layer makes it and deletes it with this handle.
class CHostedView {
 public:
  virtual ~CHostedView() = default;
  virtual bool IsVisible() const = 0;
  virtual void Show(bool show) = 0;
  // Device rectangle of the page.
  virtual void MoveTo(const CGadgetRect& rect) = 0;
  virtual void ApplyLanguage(int language) = 0;
  // The view follows a symbol (a chart re-subscribes and reloads), with a
  // second one where it has a series for it.
  virtual void ShowSymbols(const std::string& main, const std::string& second) = 0;
};

class CGadgetHost {
 public:
  virtual ~CGadgetHost() = default;

  // ---- the page ----
  virtual bool IsEditMode() const = 0;
  // Interface language: 1 English, 2 Traditional, 3 Simplified Chinese.
  virtual int GetLanguage() const = 0;
  // Logical size of the page.
  virtual CGadgetSize GetPageSize() const = 0;
  // The number the font-size commands add to every font height.
  virtual int GetFontStep() const = 0;
  // The page's market text ("HK" for the home market).
  virtual std::string GetPageMarket() const = 0;
  virtual void SetModified() = 0;

  // ---- layout objects (object pages) ----
  virtual CGadgetPoint PageToDevicePoint(CGadgetPoint p) const = 0;
  virtual CGadgetRect PageToDeviceRect(const CGadgetRect& r) const = 0;
  virtual CGadgetRect DeviceToPageRect(const CGadgetRect& r) const = 0;
  // Repaint of a device rectangle, without erasing.
  virtual void InvalidateDeviceRect(const CGadgetRect& r) = 0;
  // A shown view object whose rectangle wholly contains the object's.
  virtual bool IsCoveredByView(const CGadgetObj& object) const = 0;
  // The broker's name for a number shown by a Broker Name item, or empty
  // when the page shows numbers (option off, unknown broker).
  virtual std::string GetBrokerName(int number) const = 0;
  // Whether broker queues show names rather than numbers.
  virtual bool ShowsBrokerNames() const { return false; }
  // The symbol object confirmed a code (the symbol-entered message).
  virtual void OnSymbolObjectSubmitted(CGadgetSymbolObj& object) = 0;
  // The objects of the interface language's list (English for language 1,
  // else Chinese).
  virtual std::vector<CGadgetObj*> GetLanguageObjects() const { return {}; }
  // The page's cursor over an item object: the hand over a number.
  virtual void SetPageCursor(bool hand) { (void)hand; }

  // ---- view, button and list objects ----
  // The embedded view of a view object, or null when its class is not
  // registered (the object then hosts nothing).
  virtual std::unique_ptr<CHostedView> CreateHostedView(CGadgetViewObj& object) {
    (void)object;
    return nullptr;
  }
  // The object of the current list with that name, compared without case.
  virtual CGadgetObj* FindObjectByName(const std::string& name) const {
    (void)name;
    return nullptr;
  }
  // The shown view object that wholly contains the object, if any.
  virtual CGadgetObj* FindCoveringView(const CGadgetObj& object) const {
    (void)object;
    return nullptr;
  }
  // A button was clicked: its command and the view objects it switches.
  virtual void OnButtonAction(CGadgetButtonObj& button) { (void)button; }
  // The first symbol object of the current list not hidden by its hide
  // symbol flag (and with the auto page flag when asked): clicked codes
  // are entered there.
  virtual CGadgetSymbolObj* FindCodeEntry(bool autoPageOnly) const {
    (void)autoPageOnly;
    return nullptr;
  }

  // ---- window gadgets (window-gadget pages) ----
  // The view's client rectangle; its frame's client rectangle (false when
  // it has no frame).
  virtual CGadgetRect GetClientRect() const = 0;
  virtual bool GetFrameClientRect(CGadgetRect& out) const = 0;
  // The page is fitted to the window (not shown at a zoom).
  virtual bool IsFitted() const = 0;
  virtual int GetFrameBorder() const = 0;
  virtual CGadgetPoint GetScrollPosition() const = 0;
  virtual CGadgetRect PageToClientRect(const CGadgetRect& r) const = 0;
  // A window-gadget section in the older 16-bit form is being read.
  virtual bool IsReadingOldForm() const = 0;
  // Repaint of the whole view without erasing.
  virtual void InvalidateView() = 0;
  // The child window of a symbol or colour gadget (hidden until shown).
  virtual std::unique_ptr<CGadgetWindow> CreateGadgetWindow(CGadgetProperties& gadget) = 0;
  // PinYin input forwards typed characters to the view.
  virtual bool IsPinYinInput() const = 0;
  virtual void ForwardChar(int ch) = 0;
  virtual void ForwardKeyUp(int key) = 0;
  // A symbol or colour gadget confirmed a value (the symbol-entered
  // message); `entered` is set for the symbol gadget's Enter.
  virtual void OnGadgetSymbolEntered(CGadgetProperties& gadget, bool entered) = 0;
  virtual void SetSymbolEntryGadget(CGadgetProperties* gadget) = 0;
  // Runs the property dialog of the gadget's kind; false when the kind has
  // none (or the page shows no dialogs).
  virtual bool RunGadgetDialog(CGadgetProperties& gadget) {
    (void)gadget;
    return false;
  }

  // ---- the item gadget's mouse ----
  // The session's data managers are ready: tips and clicks work only then.
  virtual bool IsLoggedIn() const { return false; }
  // A tip at a point of the view's client area.
  virtual void ShowGadgetTip(CGadgetPoint viewPoint, const std::string& text) {
    (void)viewPoint;
    (void)text;
  }
  // The view's flag that an item gadget shows a tip.
  virtual void SetGadgetTipFlag() {}
  virtual void TakeViewFocus() {}
  // The instrument's name ('e' English, 'c' Chinese); empty when unknown.
  virtual std::string GetSymbolName(const std::string& code, char language) const {
    (void)code;
    (void)language;
    return {};
  }
  // The broker's text by number (language index 0 English, 1 or 2 Chinese).
  virtual std::string GetBrokerText(int number, int languageIndex) const {
    (void)number;
    (void)languageIndex;
    return {};
  }
  // 2: Chinese names from the reference tables are converted to GB.
  virtual int GetNameConversionMode() const { return 0; }
  // The gadgets of the interface language's list (English for language 1,
  // else Chinese), empty when the page has no such list; and the list shown.
  virtual std::vector<CGadgetProperties*> GetLanguageGadgets() const { return {}; }
  virtual std::vector<CGadgetProperties*> GetShownGadgets() const { return {}; }
  // The gadget whose text cell starts at (row, column); null when none.
  virtual CGadgetProperties* FindGadgetAtCell(int row, int column) const {
    (void)row;
    (void)column;
    return nullptr;
  }
  virtual CGadgetProperties* FindGadgetByName(const std::string& name) const {
    (void)name;
    return nullptr;
  }
  // The item context menu of a gadget at a point of the view's client
  // area; a non-empty symbol text becomes the view's symbol first.
  virtual void ShowItemContextMenu(CGadgetProperties& gadget, const std::string& symbolText, CGadgetPoint viewPoint) {
    (void)gadget;
    (void)symbolText;
    (void)viewPoint;
  }
  // Dialog 172 on the gadget's named properties; false when none is shown.
  virtual bool RunPropertyListDialog(CGadgetProperties& gadget) {
    (void)gadget;
    return false;
  }
};
