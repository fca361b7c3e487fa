/*
 * Gives the quick bar's sender a tree of nodes to walk in place of real splitters and page views.
 * The window tree makes a node on demand, owns it and hands out a raw pointer; the nodes call back
 * into the same tree for their panes and host page. A view node passes a symbol to the view
 * itself, to the operations set on the tree or to the page hooks of the view's child frame. Nodes
 * hold their windows weakly and give an empty answer or do nothing once the window is gone.
 */
#include "shell/ui/quick/quick_nodes.h"

#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/frame/frame_page_host.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"

namespace {

class CSplitterNode : public CQuickNode {
 public:
  CSplitterNode(CQuickWindowTree& tree, CSplitExWnd* splitter) : m_tree(tree), m_splitter(splitter) {}
  std::string ClassName() const override { return "CSplitExWnd"; }
  int RowCount() const override { return m_splitter ? m_splitter->RowCount() : 0; }
  int ColumnCount() const override { return m_splitter ? m_splitter->ColumnCount() : 0; }
  CQuickNode* Pane(int row, int column) const override {
    return m_splitter ? m_tree.NodeFor(m_splitter->GetPane(row, column)) : nullptr;
  }

 private:
  // The tree owns this node through its map, so the reference stays good for the node's whole
  // life.
  CQuickWindowTree& m_tree;
  QPointer<CSplitExWnd> m_splitter;
};

class CViewNode : public CQuickNode {
 public:
  CViewNode(CQuickWindowTree& tree, CCorvantiView* view) : m_tree(tree), m_view(view) {}
  std::string ClassName() const override { return m_view ? m_view->GetRunTimeClassName() : std::string(); }
  bool IsSymbolLocked() const override { return m_view && m_view->IsSymbolLocked(); }
  CQuickNode* HostPage() const override {
    // Without the hosted test, the walk below would report whatever page view happens to enclose
    // this one.
    if (!m_view || !m_view->IsHosted()) return nullptr;
    // The full page that hosts a gadget's view is the nearest page view
    // above it.
    for (QWidget* up = m_view->parentWidget(); up != nullptr; up = up->parentWidget())
      if (auto* page = dynamic_cast<CCorvantiView*>(up)) return m_tree.NodeFor(page);
    return nullptr;
  }
  // ViewOps() is read at each call, so a node made before SetViewOps uses the new operations as
  // well.
  int MonitorRowCount() const override { return m_view ? m_tree.ViewOps().MonitorRowCount(m_view) : 0; }
  void SetSymbolText(const std::string& symbol) override {
    if (m_view) m_view->SetQuickBarSymbol(symbol);
  }
  void SetRelatedSymbol(bool clear, const std::string& symbol) override {
    if (m_view) m_tree.ViewOps().HeadlineRelated(m_view, clear, symbol);
  }
  void EnterSymbol(const std::string& symbol) override {
    if (m_view) CCorvantiFrame::PageHostOf(m_view).PageViews().FullPageEnterSymbol(m_view, symbol);
  }
  void EnterSymbolAtCurrentRow(const std::string& symbol) override {
    if (m_view) m_tree.ViewOps().MonitorEnterAtCurrentRow(m_view, symbol);
  }
  // The series number and the flag are dropped: the page hook takes only the view and the symbol.
  void LinkSymbol(int /*series*/, const std::string& symbol, int /*flag*/) override {
    if (m_view) CCorvantiFrame::PageHostOf(m_view).PageViews().ChartLinkSymbol(m_view, symbol);
  }
  void SetLinkedSymbol(const std::string& symbol) override {
    if (m_view) m_tree.ViewOps().IntradaySetLinked(m_view, symbol);
  }
  void SetUnderlying(const std::string& symbol) override {
    if (m_view) CCorvantiFrame::PageHostOf(m_view).PageViews().OptionSetUnderlying(m_view, symbol);
  }
  void RequestSymbol(const std::string& symbol) override {
    if (m_view) m_view->RequestSymbol(symbol, 0, 0);
  }

 private:
  CQuickWindowTree& m_tree;
  QPointer<CCorvantiView> m_view;
};

}  // namespace

CQuickWindowTree::~CQuickWindowTree() = default;

CQuickNode* CQuickWindowTree::NodeFor(QWidget* window) {
  if (window == nullptr) return nullptr;
  auto it = m_nodes.find(window);
  // A window made at the address of one that is gone gets a new node.
  if (it != m_nodes.end() && it->second.window == window) return it->second.node.get();
  std::unique_ptr<CQuickNode> node;
  if (auto* splitter = dynamic_cast<CSplitExWnd*>(window))
    node = std::make_unique<CSplitterNode>(*this, splitter);
  else if (auto* view = dynamic_cast<CCorvantiView*>(window))
    node = std::make_unique<CViewNode>(*this, view);
  else
    return nullptr;
  CQuickNode* result = node.get();
  // Assignment rather than insertion: a stale entry may still sit under this address, and an
  // insertion would keep its old node. Overwriting destroys that node.
  m_nodes[window] = Entry{QPointer<QWidget>(window), std::move(node)};
  return result;
}

void CQuickWindowTree::Prune() {
  for (auto it = m_nodes.begin(); it != m_nodes.end();)
    it = it->second.window.isNull() ? m_nodes.erase(it) : std::next(it);
}

CQuickActiveTab CQuickWindowTree::ActiveTab(CCorvantiFrame& frame) {
  // Pruning destroys the nodes of windows that are gone, so a node pointer kept from an earlier
  // call is good only while its window lives.
  Prune();
  CQuickActiveTab tab;
  tab.tabWindow = NodeFor(frame.GetCurrentTree());
  tab.activeView = NodeFor(frame.GetActiveView());
  tab.singlePane = frame.IsSinglePane();
  return tab;
}
