// One splitter tree of a tab in its archive form: the class name
// "CSplitExWnd", rows and columns, then per pane (rows outer) either a nested
// tree or a view's class name and block, followed by the pane's row height
// and column width. The workspace, tab files and the document share it.
#pragma once

#include <functional>
#include <string>

class CArchive;
class CCorvantiDoc;
class CCorvantiView;
class CSplitExWnd;
class CViewClassRegistry;
class QWidget;

inline constexpr const char* kSplitterClassName = "CSplitExWnd";

// The class name a view is filed under: the name it was made by, else its
// own class's.
std::string ViewClassNameOf(const QWidget* view);

// The known page classes a file may name (the registry must still have them).
bool IsKnownViewClass(const std::string& className);

void WriteSplitterTree(CSplitExWnd* splitter, CArchive& ar);

// ---- pages made but not yet saved ----
// Chart pages have no saved form yet, and a view's block has no length, so
// it can be neither written half nor skipped by a reader: the writer puts an
// empty base view in their place and counts them. The count of panes left
// out since the last call.
int TakeLeftOutViewCount();

struct CSplitterTreeReader {
  // Files may name at most this many panes in all.
  static constexpr int kMaxPanes = 10000;

  const CViewClassRegistry* registry = nullptr;  // null: the program's
  CCorvantiDoc* document = nullptr;              // given to each view made
  // Each nested splitter made (the child frame keeps a list of them).
  std::function<void(CSplitExWnd*)> onSplitter;
  // Each view read (the document files it under its key).
  std::function<void(CCorvantiView*)> onView;

  // Set when a pane names a class that cannot be made: reading stops there,
  // because a view's block has no length to skip it by.
  std::string missingClass;
  int panes = 0;

  // Reads the root's class name, rows and columns. Throws CArchiveException
  // for another class name or a shape outside the bounds.
  void ReadHeader(CArchive& ar, int& rows, int& columns);
  // Reads the panes of a splitter created with its rows and columns. False
  // when a missing class stopped it (the panes read so far stay); archive
  // errors throw CArchiveException.
  bool ReadPanes(CSplitExWnd* splitter, CArchive& ar);
};
