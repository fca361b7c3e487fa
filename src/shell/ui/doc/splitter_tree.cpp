/*
 * Saves a splitter's panes as a flat stream and rebuilds them from it, going depth first with rows
 * outside and columns inside. WriteSplitterTree calls itself for a nested splitter, and ReadPanes
 * mirrors it field by field, so a change to one needs the same change in the other. Reading takes
 * three steps: ReadHeader gives the shape, the caller creates the root splitter with it, and
 * ReadPanes fills that splitter. The class name a view was read under stays on the view as a
 * property, which ties a later save to the earlier load.
 */
#include "shell/ui/doc/splitter_tree.h"

#include <QtCore/QVariant>
#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "platform/archive.h"
#include "shell/split/split_layout.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "shell/view/view_class_name.h"

namespace {

constexpr const char* kClassProperty = "cvViewClass";

const std::array<const char*, 18> kKnownClasses = {
    "CCorvantiViewChart",       "CCorvantiViewFullpage", "CCorvantiViewForex",   "CCorvantiViewHeadLine",
    "CCorvantiViewIntraDay",    "CCorvantiViewMonitor",  "CCorvantiViewOption",  "CCorvantiViewTrade",
    "CCorvantiViewPortfolio",   "CCorvantiViewMessage",  "CCorvantiViewBrowser", "CCorvantiViewFilter",
    "CCorvantiViewAHDiff",      "CCorvantiViewFuture",   "CCorvantiViewMinder",  "CCorvantiView",
    "CCorvantiViewChartViewer", "CCorvantiViewText"};

// ---- pages made but not yet saved ----
int g_leftOutViews = 0;
// Every page class the workspace knows saves itself today; a class added
// before its block exists is named here and counted.
bool IsUnsavedViewClass(const std::string& /*className*/) { return false; }

}  // namespace

int TakeLeftOutViewCount() { return std::exchange(g_leftOutViews, 0); }

std::string ViewClassNameOf(const QWidget* view) {
  if (!view) return "CCorvantiView";
  const QVariant stored = view->property(kClassProperty);
  // The stored name wins over the view's own class, so a page read under one name is written under
  // that name again.
  if (stored.isValid()) return stored.toString().toStdString();
  if (const auto* page = qobject_cast<const CCorvantiView*>(view)) return page->GetRunTimeClassName();
  return view->metaObject()->className();
}

bool IsKnownViewClass(const std::string& className) {
  // Each comparison has a std::string on its left, so it compares the text, case included, and not
  // the pointers.
  return std::any_of(kKnownClasses.begin(), kKnownClasses.end(), [&](const char* known) { return className == known; });
}

// A 1 by 2 splitter with two views gives: splitter name, 1, 2, then twice a class name, a block, a
// height and a width.
void WriteSplitterTree(CSplitExWnd* splitter, CArchive& ar) {
  ar.WriteString(kSplitterClassName);
  ar.WriteInt(splitter->RowCount());
  ar.WriteInt(splitter->ColumnCount());
  for (int row = 0; row < splitter->RowCount(); ++row) {
    for (int column = 0; column < splitter->ColumnCount(); ++column) {
      QWidget* pane = splitter->GetPane(row, column);
      if (auto* nested = qobject_cast<CSplitExWnd*>(pane)) {
        WriteSplitterTree(nested, ar);
      } else if (auto* view = qobject_cast<CCorvantiView*>(pane); view && !IsUnsavedViewClass(ViewClassNameOf(view))) {
        ar.WriteString(ViewClassNameOf(view));
        view->Serialize(ar);
      } else {
        if (view) ++g_leftOutViews;
        // An empty pane is kept as an empty base view, so the tree stays readable.
        ar.WriteString("CCorvantiView");
        // A null pane ends up here too, since both casts give null for it. The temporary view
        // writes its own block, so the name above is followed by data of the matching class.
        CCorvantiView empty;
        empty.Serialize(ar);
      }
      // Heights belong to rows and widths to columns, yet both are written per pane: in a 2 by 3
      // splitter each height appears three times and each width twice. The minimum is fetched but
      // not written.
      int height = 0, width = 0, minimum = 0;
      splitter->GetSavedRowInfo(row, height, minimum);
      splitter->GetSavedColumnInfo(column, width, minimum);
      ar.WriteInt(height);
      ar.WriteInt(width);
    }
  }
}

void CSplitterTreeReader::ReadHeader(CArchive& ar, int& rows, int& columns) {
  const std::string name = ar.ReadString();
  if (name != kSplitterClassName)
    throw CArchiveException(CArchiveException::kBadClass, "splitter tree: the root is no splitter");
  rows = ar.ReadInt();
  columns = ar.ReadInt();
  if (!IsValidSplitShape(rows, columns))
    throw CArchiveException(CArchiveException::kBadCount, "splitter tree: bad shape");
}

bool CSplitterTreeReader::ReadPanes(CSplitExWnd* splitter, CArchive& ar) {
  const CViewClassRegistry& classes = registry ? *registry : CViewClassRegistry::Instance();
  for (int row = 0; row < splitter->RowCount(); ++row) {
    for (int column = 0; column < splitter->ColumnCount(); ++column) {
      // The count is a member that is not reset here, so nested levels share one limit, and a
      // nested splitter counts as a pane itself: a 1 by 2 root holding a view and a 2 by 1
      // splitter counts four.
      if (++panes > kMaxPanes) throw CArchiveException(CArchiveException::kBadCount, "splitter tree: too many panes");
      if (ar.GetRemaining() == 0) throw CArchiveException(CArchiveException::kEndOfFile, "splitter tree: truncated");
      const std::string name = ar.ReadString();
      if (name == kSplitterClassName) {
        const int32_t rows = ar.ReadInt();
        const int32_t columns = ar.ReadInt();
        auto nested = std::make_unique<CSplitExWnd>();
        // The name was already read as the pane's class, so ReadHeader cannot be used here. If the
        // shape is refused, the unique_ptr deletes the new splitter during the throw.
        if (!nested->CreateStatic(splitter, rows, columns))
          throw CArchiveException(CArchiveException::kBadCount, "splitter tree: bad nested shape or too deep");
        CSplitExWnd* raw = nested.release();  // the outer splitter owns it now
        splitter->SetPane(row, column, raw);
        // Runs before the nested panes are read, so an outer splitter is reported before the inner
        // ones. onView, by contrast, runs after the view has read its block.
        if (onSplitter) onSplitter(raw);
        if (!ReadPanes(raw, ar)) return false;
      } else {
        CCorvantiView* view = nullptr;
        if (IsKnownViewClass(name) && IsValidViewClassName(name)) view = classes.Create(name, splitter);
        if (!view) {
          missingClass = IsValidViewClassName(name) ? name : std::string("(an unreadable class name)");
          return false;
        }
        view->setProperty(kClassProperty, QString::fromStdString(name));
        // The document is set before Serialize, so the view already has it while it reads its
        // block.
        view->SetDocument(document);
        splitter->SetPane(row, column, view);
        view->Serialize(ar);
        if (onView) onView(view);
      }
      const int32_t height = ar.ReadInt();
      const int32_t width = ar.ReadInt();
      // Negative sizes become 0. The height is set again for each column, so the last pane of a
      // row is the last to set it.
      splitter->SetRowInfo(row, std::max(height, 0), 0);
      splitter->SetColumnInfo(column, std::max(width, 0), 0);
    }
  }
  return true;
}
