// The quick bar's walk over real windows: a CQuickNode for each splitter
// (CSplitExWnd) and page view (CCorvantiView) of the active child frame's
// current tab. Nodes are made on first use and kept while their window
// lives, so a page view that sends its own symbol is the same node the
// walk meets (and is skipped).
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "shell/quick/quick_send.h"

class CCorvantiFrame;
class CCorvantiView;

// The view kinds' own operations for pages that are built elsewhere. Chart,
// full page and option go through the child frame's page hooks; these
// cover the rest. Each may be empty: the page then ignores the symbol.
struct CQuickViewOps {
  std::function<void(CCorvantiView* headline, bool clear, const std::string& symbol)> headlineRelated;
  std::function<int(CCorvantiView* monitor)> monitorRowCount;
  std::function<void(CCorvantiView* monitor, const std::string& symbol)> monitorEnterAtCurrentRow;
  std::function<void(CCorvantiView* intraday, const std::string& symbol)> intradaySetLinked;
};

class CQuickWindowTree {
 public:
  explicit CQuickWindowTree(CQuickViewOps ops = {}) : m_ops(std::move(ops)) {}
  ~CQuickWindowTree();

  // The node of a splitter or a page view; null for any other window.
  CQuickNode* NodeFor(QWidget* window);
  // The child frame's current tab, its active view and whether the tab
  // holds one unsplit view. Nodes of windows that are gone are dropped.
  CQuickActiveTab ActiveTab(CCorvantiFrame& frame);

  CQuickViewOps& Ops() { return m_ops; }

 private:
  struct Entry {
    QPointer<QWidget> window;
    std::unique_ptr<CQuickNode> node;
  };
  void Prune();

  CQuickViewOps m_ops;
  std::map<const QWidget*, Entry> m_nodes;
};
