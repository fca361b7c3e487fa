// The full page's run menu and command dispatch: the right-button menu
// with its split and related-page pop-ups, which page and link commands are
// on, running them, and the item the menu was opened on (its gadget or
// object, the link commands' target).
#pragma once

#include <QPoint>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pages/fullpage/gadget_types.h"

class CCorvantiView;
class CFloatFullpageWnd;
class CFullPageGadgetSite;
class CFullPageTextExport;
class CGadgetItemObj;
class CGadgetObj;
class CGadgetProperties;
class QKeyEvent;
class QMenu;
struct CFullPage;

// The page's commands the menu runs.
class IFullPageMenuOwner {
 public:
  virtual ~IFullPageMenuOwner() = default;
  virtual void OnViewChart() = 0;
  virtual void OnSwitchBrokerDisplay() = 0;
  virtual void OnStockFilter() = 0;
  virtual void OnShowAHDiff() = 0;
  virtual void OnOddLots() = 0;
  virtual void OnAuctionSession() = 0;
  virtual void OnStockSelection() = 0;
  virtual void OnTradePage() = 0;
  virtual bool EditGadgetProperties(CGadgetProperties& gadget) = 0;
  virtual void ToggleLayoutLanguage() = 0;
  virtual void OnCommandSheet() = 0;
  virtual void OnExportCommand() = 0;
  virtual void OnOutputTextSettings() = 0;
  virtual void OnDdeLink(bool askPart) = 0;
  virtual void OnCopyToNewTab() = 0;
  virtual CFloatFullpageWnd* OnCopyToFloatWindow() = 0;
  virtual bool LoadObjectPageBytes(const std::string& bytes, const std::string& fileName,
                                   const std::string& startSymbol) = 0;
  virtual int LoadTextPage(const std::string& bytes, const std::string& fileName, const std::string& startSymbol) = 0;
  virtual void GetPageCaption() = 0;
  virtual bool HasEditingLayoutObjects() const = 0;
};

class CFullPageMenu {
 public:
  // The page's own commands.
  enum ECommand : int {
    kCmdViewChart = 33428,
    kCmdIntradayData = 33423,
    kCmdStockFilter = 33503,
    kCmdAHDiff = 33510,
    kCmdOddLots = 33511,
    kCmdAuctionSession = 33513,
    kCmdExportText = 33430,
    kCmdSwitchBroker = 33429,
    kCmdGetDde = 33508,
    kCmdGetPartDde = 33509,
    kCmdCopyToTab = 11165,
    kCmdCopyToFloat = 11166,
    kCmdStockSelection = 33886,
    kCmdTradePage = 10540,
    kCmdRelatedFirst = 33700,
    kCmdRelatedLast = 33799,
    kCmdGridSettings = 8051,
    kCmdColours = 8053,
    kCmdFonts = 8054,
    kCmdProperties = 8055,
  };
  // Export Fullpage Setting (the main menu's): the export's interval.
  static constexpr int kCmdOutputTextSettings = 33259;

  // `view` shows the menu and says what is missing; `page`, `relatedPages`,
  // `editMode`, `pageSymbol` and `symbol` are the view's, read (the symbol
  // also set) at each use.
  CFullPageMenu(CCorvantiView& view, IFullPageMenuOwner& owner, CFullPageGadgetSite& site,
                const CFullPageTextExport& textExport, const std::unique_ptr<CFullPage>& page,
                const std::vector<std::string>& relatedPages, const bool& editMode, const std::string& pageSymbol,
                std::string& symbol);
  CFullPageMenu(const CFullPageMenu&) = delete;
  CFullPageMenu& operator=(const CFullPageMenu&) = delete;

  // ---- the run-mode menu ----
  // The right click: the gadget or object under the point gives the
  // page's symbol, then the page menu.
  void ShowRunMenu(const QPoint& client, const QPoint& global);
  // The page menu with `menuSymbol` (when not empty) as the page's symbol.
  void ShowRunMenuFor(const std::string& menuSymbol, const QPoint& global);
  // The page menu over a gadget; a non-empty symbol text becomes the page's
  // symbol first.
  void ShowItemContextMenu(CGadgetProperties& gadget, const std::string& symbolText, CGadgetPoint viewPoint);
  // The page menu as the right click shows it (entries enabled as the
  // page's commands are).
  void BuildRunMenu(QMenu& menu);
  // Appends "Split Window" and puts "Related Fullpage" at position 1.
  void AddSplitAndRelatedPages(QMenu& menu);
  // The symbol the page's commands act on (set by the right click).
  std::string CommandSymbol() const;

  // ---- enabling and running ----
  // The page's own and its link commands; false in `known` for other ids.
  bool IsCommandEnabled(int id, bool& known) const;
  // Whether a link command is checked; false in `known` for other ids.
  bool IsCommandChecked(int id, bool& known) const;
  // Runs a page or link command; false in `known` for other ids.
  bool RunCommand(int id, bool& known);
  // Ctrl+B and the like; false when the key is none of the page's.
  bool OnPageKey(QKeyEvent* event);
  // Opens entry `index` of the related-page list in this view.
  bool OpenRelatedPage(size_t index);
  // Reads a page file of either form (binary object page or text page)
  // into this view; false (and said) when it cannot be read.
  bool OpenPageFileHere(const std::filesystem::path& file);

  // ---- the menu's item ----
  // The window gadget under a client point (searched from the tail), kept
  // as the hit gadget; null when none.
  CGadgetProperties* HitGadget(int x, int y);
  CGadgetProperties* GetHitGadget() const { return m_hitGadget; }
  // The gadget whose context menu was last opened (its commands act on it).
  CGadgetProperties* GetContextGadget() const { return m_contextGadget; }
  // The item the context menu was opened on: the gadget or object under a
  // client point (none when there is no item there).
  void SetMenuTarget(const QPoint& client);
  void SetMenuTarget(CGadgetProperties* gadget, CGadgetObj* object);
  // The menu target, when it is still on the page.
  CGadgetProperties* MenuItemGadget() const;
  CGadgetItemObj* MenuItemObject() const;
  // The page or the language changed: the items are gone.
  void ForgetHitGadget() { m_hitGadget = nullptr; }
  void ForgetContextObject() { m_contextObject = nullptr; }

  // "title~file" of the pages the related-page commands open.
  const std::vector<std::string>& RelatedPages() const { return m_relatedPages; }

 private:
  bool IsPageCommandEnabled(int id, bool& known) const;
  bool RunPageCommand(int id);
  bool IsLinkCommandEnabled(int id) const;
  bool RunLinkCommand(int id);
  static bool IsLinkCommand(int id);
  int CurrentLayout() const;

  CCorvantiView& m_view;
  IFullPageMenuOwner& m_owner;
  CFullPageGadgetSite& m_site;
  const CFullPageTextExport& m_textExport;
  const std::unique_ptr<CFullPage>& m_page;
  const std::vector<std::string>& m_relatedPages;
  const bool& m_editMode;
  const std::string& m_pageSymbol;
  std::string& m_symbol;
  CGadgetProperties* m_hitGadget = nullptr;
  CGadgetProperties* m_contextGadget = nullptr;
  CGadgetObj* m_contextObject = nullptr;
};
