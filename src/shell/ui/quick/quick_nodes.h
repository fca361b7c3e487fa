// The quick bar's walk over real windows: a CQuickNode for each splitter
// (CSplitExWnd) and page view (CCorvantiView) of the active child frame's
// current tab. Nodes are made on first use and kept while their window
// lives, so a page view that sends its own symbol is the same node the
// walk meets (and is skipped).
#pragma once

#include <QtCore/QPointer>
#include <QtWidgets/QWidget>
#include <map>
#include <memory>
#include <string>

#include "shell/quick/quick_send.h"

class CCorvantiFrame;
class CCorvantiView;

// The view kinds' own operations for pages that are built elsewhere. Chart,
// full page and option go through the child frame's page hooks; these
// cover the rest.
class IQuickViewOps {
 public:
  virtual ~IQuickViewOps() = default;
  virtual void HeadlineRelated(CCorvantiView* headline, bool clear, const std::string& symbol) = 0;
  virtual int MonitorRowCount(CCorvantiView* monitor) = 0;
  virtual void MonitorEnterAtCurrentRow(CCorvantiView* monitor, const std::string& symbol) = 0;
  virtual void IntradaySetLinked(CCorvantiView* intraday, const std::string& symbol) = 0;
};

// No such pages: each page ignores the symbol, and a monitor has no rows.
class CNullQuickViewOps : public IQuickViewOps {
 public:
  void HeadlineRelated(CCorvantiView*, bool, const std::string&) override {}
  int MonitorRowCount(CCorvantiView*) override { return 0; }
  void MonitorEnterAtCurrentRow(CCorvantiView*, const std::string&) override {}
  void IntradaySetLinked(CCorvantiView*, const std::string&) override {}
};

class CQuickWindowTree {
 public:
  CQuickWindowTree() = default;
  ~CQuickWindowTree();

  // The node of a splitter or a page view; null for any other window.
  CQuickNode* NodeFor(QWidget* window);
  // The child frame's current tab, its active view and whether the tab
  // holds one unsplit view. Nodes of windows that are gone are dropped.
  CQuickActiveTab ActiveTab(CCorvantiFrame& frame);

  // The main frame makes the tree before the composition wires the pages,
  // so their operations come by this one setter; they outlive the tree.
  void SetViewOps(IQuickViewOps& ops) { m_ops = &ops; }
  IQuickViewOps& ViewOps() const { return *m_ops; }

 private:
  struct Entry {
    QPointer<QWidget> window;
    std::unique_ptr<CQuickNode> node;
  };
  void Prune();

  CNullQuickViewOps m_noOps;
  IQuickViewOps* m_ops = &m_noOps;
  std::map<const QWidget*, Entry> m_nodes;
};
