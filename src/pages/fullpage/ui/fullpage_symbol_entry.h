// The full page's symbol entries: a symbol typed or given from outside is
// worked out through the entries' action masks into the page's symbols,
// and the entries' symbols are asked for from the server.
#pragma once

#include <memory>
#include <string>

class CCorvantiView;
class CCorvantiViewFullpage;
class CFullPageGadgetSite;
class CGadgetObj;
class CGadgetProperties;
class CGadgetSymbolObj;
class CGadgetViewObj;
class CSymbolGadget;
class IFullPageHost;
struct CFullPage;

// What the entries ask of the rest of the page.
class IFullPageEntryOwner {
 public:
  virtual ~IFullPageEntryOwner() = default;
  // The embedded view of the object shows the symbol (its default one for
  // an empty symbol).
  virtual void ShowInViewObject(CGadgetViewObj& object, const std::string& symbol) = 0;
};

class CFullPageSymbolEntry {
 public:
  // `view` subscribes and says what is missing; `face` is the page the
  // program's `host` is told about (the same window); `page` and the
  // symbols are the view's, read and set at each use.
  CFullPageSymbolEntry(CCorvantiView& view, CCorvantiViewFullpage& face, IFullPageEntryOwner& owner,
                       IFullPageHost& host, CFullPageGadgetSite& site, const std::unique_ptr<CFullPage>& page,
                       std::string& pageSymbol, std::string& dataSymbol, std::string& symbol);
  CFullPageSymbolEntry(const CFullPageSymbolEntry&) = delete;
  CFullPageSymbolEntry& operator=(const CFullPageSymbolEntry&) = delete;

  // A symbol from outside: the page's entry takes it as if typed and
  // confirmed.
  void EnterSymbol(const std::string& text);
  void OnObjectSymbolEntered(CGadgetSymbolObj& object);
  void OnSymbolEntered(CSymbolGadget& gadget);
  bool RunSymbolObject(CGadgetObj& object);
  bool RunSymbolGadget(CGadgetProperties& gadget);
  std::string ApplyObjectActionMask(CGadgetSymbolObj& object, const std::string& input, bool roll);
  std::string ApplyActionMask(CSymbolGadget& gadget, const std::string& input, bool roll);
  std::string ExtractObjectMaskedSymbol(const CGadgetSymbolObj& object) const;
  std::string ExtractMaskedSymbol(const CSymbolGadget& gadget) const;
  // The entries that run by themselves ask for their symbols.
  void SubscribePage();

 private:
  // The symbol entry worked out `action`: the page's symbols follow it.
  void TakeEntrySymbol(const std::string& action);

  CCorvantiView& m_view;
  CCorvantiViewFullpage& m_face;
  IFullPageEntryOwner& m_owner;
  IFullPageHost& m_host;
  CFullPageGadgetSite& m_site;
  const std::unique_ptr<CFullPage>& m_page;
  std::string& m_pageSymbol;
  std::string& m_dataSymbol;
  std::string& m_symbol;
  // Whether a symbol is being entered from outside (the quick bar is then
  // not told it back).
  bool m_entering = false;
};
