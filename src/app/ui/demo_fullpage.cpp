#include "app/ui/demo_fullpage.h"

#include <QtCore/QTimer>
#include <algorithm>
#include <filesystem>
#include <memory>
#include <system_error>

#include "pages/fullpage/ui/fullpage_view.h"
#include "platform/files.h"
#include "platform/trim.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/main_frame.h"
#include "shell/view/page_file.h"

namespace {

constexpr int kLookMs = 250;
// Long enough for a slow login's downloads; then the demo gives up.
constexpr int kLooks = 4 * 60 * 5;

bool HoldsPage(CCorvantiFrame& child, const std::string& name) {
  const QList<CCorvantiViewFullpage*> pages = child.findChildren<CCorvantiViewFullpage*>();
  return std::any_of(pages.begin(), pages.end(),
                     [&](CCorvantiViewFullpage* page) { return EqualNoCase(page->GetPageFileName(), name); });
}

}  // namespace

std::optional<std::string> DemoPageName(const std::vector<std::string>& arguments) {
  for (size_t i = 0; i + 1 < arguments.size(); ++i)
    if (arguments[i] == "--demo-page") return arguments[i + 1];
  return std::nullopt;
}

void OpenDemoFullPageWhenThere(CMainFrame& frame, const std::string& name) {
  const std::optional<std::filesystem::path> path = ResolvePagePath(GetProgramFolder(), name, EPageName::kNamedByFile);
  if (!path) return;
  auto looks = std::make_shared<int>(0);
  // True once the demo is done with the page: shown already, opened now (a
  // file that does not open has said why), or waited for long enough.
  auto look = [&frame, name, file = *path, looks] {
    CCorvantiFrame* child = frame.ActiveChildFrame();
    if (child == nullptr || HoldsPage(*child, name)) return true;
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
      child->OpenPageFileInNewTab(name);
      return true;
    }
    return ++*looks >= kLooks;
  };
  // The restored workspace or a file of an earlier run may settle it now.
  if (look()) return;
  auto* timer = new QTimer(&frame);
  timer->setInterval(kLookMs);
  QObject::connect(timer, &QTimer::timeout, timer, [timer, look] {
    if (!look()) return;
    timer->stop();
    timer->deleteLater();
  });
  timer->start();
}
