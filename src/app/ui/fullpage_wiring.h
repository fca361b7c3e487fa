// The full page in the composed program: its view class, the frame's and
// the quick bar's symbol entry into it, the main frame's opening of a
// pending page.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "shell/ui/view/view_registry.h"

class CCorvantiView;
class CMainFrame;
class CProgramFullPageHost;
class CProgramFrameRef;
struct CProgramNameTables;

class IIntraSheetHost;
class IViewHost;

class CFullPageParts {
 public:
  // The pages ask `viewHost`, their intraday sheets `sheets` and `frame`'s
  // receiving display, and their gadgets name by `names` (all outlive the
  // parts).
  CFullPageParts(IViewHost& viewHost, IIntraSheetHost& sheets, const CProgramFrameRef& frame,
                 const CProgramNameTables& names);
  ~CFullPageParts();
  CFullPageParts(const CFullPageParts&) = delete;
  CFullPageParts& operator=(const CFullPageParts&) = delete;

 private:
  // Made before the view class whose factory hands it to every page.
  std::unique_ptr<CProgramFullPageHost> m_host;
  std::unique_ptr<CScopedViewClass> m_fullPageClass;
};
