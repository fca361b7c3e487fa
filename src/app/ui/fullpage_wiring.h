// The full page in the composed program: its view class, the frame's and
// the quick bar's symbol entry into it, the main frame's opening of a
// pending page, and the reload of the page-list updates.
#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "shell/ui/view/view_registry.h"

class CCorvantiView;
class CMainFrame;
class CFullPageReloads;
class CProgramFullPageHost;

class IIntraSheetHost;
class IViewHost;

class CFullPageParts {
 public:
  // The pages ask `viewHost`, and their intraday sheets `sheets` (both
  // outlive the parts).
  CFullPageParts(IViewHost& viewHost, IIntraSheetHost& sheets);
  ~CFullPageParts();
  CFullPageParts(const CFullPageParts&) = delete;
  CFullPageParts& operator=(const CFullPageParts&) = delete;

 private:
  // Made before the view class whose factory hands it to every page.
  std::unique_ptr<CProgramFullPageHost> m_host;
  std::unique_ptr<CScopedViewClass> m_fullPageClass;
  std::unique_ptr<CFullPageReloads> m_reloads;
};

// The child frame's page commands for full pages: a symbol entered, a
// network text page read from a file, and the caption of a page opened from
// its own file. Views of other kinds are left alone.
void EnterFullPageSymbol(CCorvantiView* view, const std::string& symbol);
bool LoadFullPageText(CCorvantiView* view, const std::string& bytes, const std::string& fileName);
void RebuildFullPageCaption(CCorvantiView* view);
// The main frame opens a pending page (named by the server) in its active
// child frame.
bool OpenFullPageFile(CMainFrame& frame, const std::filesystem::path& file);
