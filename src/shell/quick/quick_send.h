// How a symbol entered in the quick bar reaches the views of the active
// tab: the active view takes it, and in a split tab every view whose
// "Lock symbol input" flag is on takes it too, each kind through its own
// operation. The windows implement CQuickNode over their splitters and
// views; the walk itself knows nothing of windows.
#pragma once

#include <functional>
#include <string>

// A splitter or a view of a tab's tree, as the walk sees it.
class CQuickNode {
 public:
  virtual ~CQuickNode() = default;

  // The run-time class name: "CSplitExWnd" for a splitter, the view class
  // name ("CCorvantiView" for an empty page) otherwise.
  virtual std::string ClassName() const = 0;

  // Splitters only.
  virtual int RowCount() const { return 0; }
  virtual int ColumnCount() const { return 0; }
  virtual CQuickNode* Pane(int /*row*/, int /*column*/) const { return nullptr; }

  // Views only.
  virtual bool IsSymbolLocked() const { return false; }
  // The full page that hosts this view as a gadget, if any.
  virtual CQuickNode* HostPage() const { return nullptr; }
  // A monitor page or a page derived from one.
  virtual bool IsMonitorPage() const { return ClassName() == "CCorvantiViewMonitor"; }
  virtual int MonitorRowCount() const { return 0; }
  virtual void SetSymbolText(const std::string& /*symbol*/) {}

  // The operation each view kind takes a symbol through.
  virtual void SetRelatedSymbol(bool /*clear*/, const std::string& /*symbol*/) {}          // headlines
  virtual void EnterSymbol(const std::string& /*symbol*/) {}                               // full page
  virtual void EnterSymbolAtCurrentRow(const std::string& /*symbol*/) {}                   // monitor
  virtual void LinkSymbol(int /*series*/, const std::string& /*symbol*/, int /*flag*/) {}  // chart
  virtual void SetLinkedSymbol(const std::string& /*symbol*/) {}                           // intraday
  virtual void SetUnderlying(const std::string& /*symbol*/) {}                             // option
  // An empty page asks for the directory record of a symbol it lacks.
  virtual void RequestSymbol(const std::string& /*symbol*/) {}
};

// What the sender needs of the rest of the program.
class IQuickSendHost {
 public:
  virtual ~IQuickSendHost() = default;
  virtual bool LoggedIn() = 0;
  virtual int MarketType() = 0;
  // The symbol directory holds a complete record for the padded symbol.
  virtual bool HasCompleteRecord(const std::string& code) = 0;
  // The main frame opens the symbol's full page once its record is there.
  virtual void RequestFullPageOpen(const std::string& code) = 0;
};

// Logged out, market 0, no records: nothing is sent.
class CNullQuickSendHost : public IQuickSendHost {
 public:
  bool LoggedIn() override { return false; }
  int MarketType() override { return 0; }
  bool HasCompleteRecord(const std::string&) override { return false; }
  void RequestFullPageOpen(const std::string&) override {}
  static CNullQuickSendHost& Instance() {
    static CNullQuickSendHost host;
    return host;
  }
};

// The active tab as the sender sees it.
struct CQuickActiveTab {
  CQuickNode* tabWindow = nullptr;   // the tab's splitter (or none)
  CQuickNode* activeView = nullptr;  // the child frame's active view
  bool singlePane = false;           // the tab holds one unsplit view
};

class CQuickSender {
 public:
  // `host` outlives the sender.
  explicit CQuickSender(IQuickSendHost& host = CNullQuickSendHost::Instance()) : m_host(host) {}

  // Sends to the active view and the locked views of the active tab.
  // False when not logged in or there is no tab window.
  bool SendSymbolToView(const CQuickActiveTab& tab, const std::string& symbol, CQuickNode* source);

  // Walks the splitter rows first, then columns, nested splitters in turn;
  // every locked view other than `source` and `skip` takes the symbol.
  // True when a chart view took it.
  bool SendSymbolToLinkedViews(CQuickNode* splitter, const std::string& symbol, CQuickNode* source,
                               CQuickNode* skip = nullptr);
  void SendSymbolToViewOfClass(CQuickNode* view, const std::string& className, const std::string& symbol,
                               CQuickNode* source);

  bool MonitorServed() const { return m_bMonitorServed; }

 private:
  void SendToEmptyView(CQuickNode* view, const std::string& symbol);

  IQuickSendHost& m_host;
  bool m_bMonitorServed = false;
};
