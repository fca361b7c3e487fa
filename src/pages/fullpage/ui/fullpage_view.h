// The full-page view: a laid-out page of layout objects (object pages) or
// window gadgets (window-gadget pages), read from a page file or a
// workspace, painted through a cached picture, driven by its symbol
// entries. A page is read into a new page that replaces the shown one only
// when the whole read succeeded.
#pragma once

#include <QImage>
#include <QRegion>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pages/fullpage/action_symbols.h"
#include "pages/fullpage/gadget_host.h"
#include "pages/fullpage/page_file.h"
#include "shell/ui/view/corvanti_view.h"

class CFullPageEditSurface;
class CGadgetEditor;
class CGadgetSymbolObj;
class CSymbolGadget;
class CSymbolRecord;

class CCorvantiViewFullpage : public CCorvantiView, public CGadgetHost {
  Q_OBJECT

 public:
  static constexpr const char* kClassName = "CCorvantiViewFullpage";
  // The page's own subscription tags.
  static constexpr uint16_t kDataSymbolTag2 = 1;

  // What later parts of the full page (live values, record binding, the
  // clearing of controlled gadgets) do; unset, the page shows its layout
  // and asks for its entries' records only.
  struct Hooks {
    // The record of an entry's symbol arrived (tag1 the entry's position):
    // binds the gadgets it controls.
    std::function<void(CCorvantiViewFullpage& page, uint16_t tag1, uint16_t tag2, CSymbolRecord* record)> onEntryRecord;
    // A value of a bound gadget changed.
    std::function<void(CCorvantiViewFullpage& page, uint16_t tag1, uint16_t tag2, const std::string& key,
                       uint16_t fieldId, int kind, const std::string& value)>
        onGadgetValue;
    // Empties and unsubscribes the gadgets an entry controls before it
    // takes a new symbol (`entry` is its position in the current list).
    std::function<void(CCorvantiViewFullpage& page, size_t entry)> clearControlled;
  };
  static Hooks& GetHooks();

  explicit CCorvantiViewFullpage(QWidget* parent = nullptr);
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

  // ---- pages ----
  // Reads a page file (an object page, first word 12040) into a new page
  // that replaces the shown one only when the read succeeded; a failure is
  // said in the status bar and false returned. `startSymbol` is the symbol
  // the page shows first.
  bool OpenObjectPage(const std::filesystem::path& file, bool clearSymbol);
  // The page was opened from a file on its own: it takes the file's name
  // (not a workspace's or tab file's) and asks for a newer copy when the
  // page list says so.
  void TakeFileName(const std::string& path);
  bool LoadObjectPageBytes(const std::string& bytes, const std::string& fileName, const std::string& startSymbol);
  // The page as read (tests and the commands of later parts).
  const CFullPage& Page() const { return *m_page; }
  int CurrentLayout() const { return LayoutOfLanguage(m_nLanguage); }
  void SetEditMode(bool on);
  void SetShowGrid(bool on);

  // ---- editing an object page ----
  // Ctrl+Alt+E: edit mode on or off, for an object page alone in its tab.
  void OnCommandEditMode();
  // Makes the undo history and the editing tools when missing.
  void PrepareEditing();
  // The editing state (null before the page was first edited).
  CGadgetEditor* Editor() const { return m_editor.get(); }
  bool HasEditingLayoutObjects() const override { return m_bEditMode && m_page->IsObjectPage(); }
  bool OnViewCommand(int commandId) override;
  bool IsViewCommandEnabled(int commandId) const override;
  bool IsViewCommandChecked(int commandId) const override;
  // The edit-mode right click: the object under the point becomes the
  // selection unless selected, then the edit menu.
  void ShowEditMenu(const QPoint& client, const QPoint& global);
  // Page Property: the page's title, texts, size and colour.
  void EditPageProperties();
  // The clipboard in the object-list form.
  void CopySelection();
  void PasteObjects();

  // ---- symbol entry ----
  // A symbol from outside (the frame, the quick bar): the page's symbol
  // entry takes it as if typed and confirmed.
  void EnterSymbol(const std::string& text);
  void OnObjectSymbolEntered(CGadgetSymbolObj& object);
  void OnSymbolEntered(CSymbolGadget& gadget);
  bool RunSymbolObject(CGadgetObj& object);
  bool RunSymbolGadget(CGadgetProperties& gadget);
  std::string ApplyObjectActionMask(CGadgetSymbolObj& object, const std::string& input, bool roll);
  std::string ApplyActionMask(CSymbolGadget& gadget, const std::string& input, bool roll);
  std::string ExtractObjectMaskedSymbol(const CGadgetSymbolObj& object) const;
  std::string ExtractMaskedSymbol(const CSymbolGadget& gadget) const;
  CGadgetSymbolObj* FindSymbolObject();
  CSymbolGadget* FindSymbolGadget();
  CGadgetProperties* FindGadgetByName(const std::string& name) const;
  CGadgetObj* GetObjectAt(size_t index) const;
  // "title~file" of the program folder's pages with this page's
  // description (the related-page commands open them).
  void BuildRelatedPages();
  const std::vector<std::string>& GetRelatedPages() const { return m_relatedPages; }
  // Whether a symbol is being entered from outside.
  bool IsEntering() const { return m_bEntering; }

  // The page painted at its own size (run mode or the edit grid).
  QImage RenderPage();

  // ---- CGadgetHost ----
  bool IsEditMode() const override { return m_bEditMode; }
  int GetLanguage() const override { return m_nLanguage; }
  CGadgetSize GetPageSize() const override;
  int GetFontStep() const override { return m_page->fontStep; }
  std::string GetPageMarket() const override;
  void SetModified() override {}
  CGadgetPoint PageToDevicePoint(CGadgetPoint p) const override { return p; }
  CGadgetRect PageToDeviceRect(const CGadgetRect& r) const override { return r; }
  CGadgetRect DeviceToPageRect(const CGadgetRect& r) const override { return r; }
  void InvalidateDeviceRect(const CGadgetRect& r) override;
  bool IsCoveredByView(const CGadgetObj&) const override { return false; }
  std::string GetBrokerName(int number) const override;
  void OnSymbolObjectSubmitted(CGadgetSymbolObj& object) override { OnObjectSymbolEntered(object); }
  CGadgetRect GetClientRect() const override;
  bool GetFrameClientRect(CGadgetRect& out) const override;
  bool IsFitted() const override { return GetViewMode() == 0; }
  int GetFrameBorder() const override { return CCorvantiView::GetFrameBorder(); }
  CGadgetPoint GetScrollPosition() const override { return {}; }
  CGadgetRect PageToClientRect(const CGadgetRect& r) const override;
  bool IsReadingOldForm() const override { return false; }
  void InvalidateView() override {
    m_pictureDirty = true;
    update();
  }
  std::unique_ptr<CGadgetWindow> CreateGadgetWindow(CGadgetProperties& gadget) override;
  bool IsPinYinInput() const override { return CCorvantiView::IsPinYinInput(); }
  void ForwardChar(int) override {}
  void ForwardKeyUp(int) override {}
  void OnGadgetSymbolEntered(CGadgetProperties& gadget, bool entered) override;
  void SetSymbolEntryGadget(CGadgetProperties* gadget) override { m_pEntryGadget = gadget; }

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  CPageFileContext MakeContext(const std::string& archiveName, bool* legacy);
  // Takes a page read whole: owners, display and action symbols, the
  // current layout.
  void InstallPage(std::unique_ptr<CFullPage> page, const std::string& startSymbol);
  void PrepareObjectPage(const std::string& startSymbol);
  // Asks the server for a newer copy of a page file when the list says so.
  void CheckPageRevision(const std::string& fileName, bool fileFound);
  bool IsConnected() const;
  void SubscribePage();
  void UnsubscribePage();
  // The symbol entry worked out `action`: the page's symbols follow it.
  void TakeEntrySymbol(const std::string& action);
  void DrawObjectPage(QPainter& painter, const QRect& clip);
  CFuturesDate ServerDate() const;
  CGadgetObjList& CurrentObjects() { return m_page->objects[CurrentLayout()]; }
  CWindowGadgetList& CurrentGadgets() { return m_page->gadgets[m_page->twoLayouts ? CurrentLayout() : kLayoutEnglish]; }

  std::unique_ptr<CFullPage> m_page;
  int m_nLanguage = 1;
  bool m_bEditMode = false;
  bool m_bEntering = false;
  bool m_bGadgetWindowsMade = false;
  bool m_bStarted = false;
  std::string m_strSymbol;
  std::string m_strPageSymbol;
  std::string m_strDataSymbol;
  CGadgetSymbolObj* m_pEntryObject = nullptr;
  CGadgetProperties* m_pEntryGadget = nullptr;
  int m_nRequestCounter = 0;
  std::vector<std::string> m_relatedPages;
  QImage m_picture;

  // ---- editing ----
  friend class CFullPageEditSurface;
  // Edit-mode keys (arrows, Delete, undo, redo, copy, paste); false when
  // the key is not one of them.
  bool OnEditKey(QKeyEvent* event);
  // The frame's drawing tool bar follows the selection and the tool.
  void RefreshEditBar();
  // Trackers of the selection and the tools' outlines over the page.
  void DrawEditOverlay(QPainter& painter);
  std::unique_ptr<CFullPageEditSurface> m_editSurface;
  std::unique_ptr<CGadgetEditor> m_editor;
  // Only outlines changed since the page was last drawn: the picture is
  // put back as it is.
  QRegion m_overlayRegion;
  QRegion m_paintRegion;
  bool m_pictureDirty = true;
};
