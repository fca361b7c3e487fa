// The demo's full page: scripts/run starts the terminal with "--demo-page
// <name>", a page the loopback server serves. The page arrives with the
// login's downloads, so it opens in a tab of its own once its file is in the
// program folder, unless the restored workspace shows it already; its
// values are live once the program is online.
#pragma once

#include <optional>
#include <string>
#include <vector>

class CMainFrame;

// The page name after "--demo-page", if any.
std::optional<std::string> DemoPageName(const std::vector<std::string>& arguments);

// Opens the page as soon as its file is there (now, or when the download
// brings it); nothing when the active workspace holds the page already.
void OpenDemoFullPageWhenThere(CMainFrame& frame, const std::string& name);
