// The chart's context menus on screen: the menu the model chose for what
// lies under a right click is shown and the chosen command runs as the
// view's own (or the frame's). The tool clipboard is the desktop clipboard,
// one MIME type per tool family.
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtWidgets/QMenu>

#include "chart/chart_context_menu.h"
#include "chart/chart_record_commands.h"
#include "chart/ui/chart_view_wnd.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view/view_host.h"

namespace {

// The desktop clipboard under the tools' MIME types.
class CDesktopToolClipboard : public CChartToolClipboard {
 public:
  bool HasFormat(const std::string& format) const override {
    const QMimeData* data = Data();
    return data && data->hasFormat(Mime(format));
  }
  void Put(const std::string& format, const std::string& bytes) override {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (!clipboard) return;
    auto* data = new QMimeData;
    if (!format.empty()) data->setData(Mime(format), QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    clipboard->setMimeData(data);
  }
  std::optional<std::string> Get(const std::string& format, size_t limit) const override {
    const QMimeData* data = Data();
    if (!data || !data->hasFormat(Mime(format))) return std::nullopt;
    const QByteArray bytes = data->data(Mime(format));
    const size_t size = std::min(static_cast<size_t>(bytes.size()), limit + 1);
    return std::string(bytes.constData(), size);
  }

 private:
  static QString Mime(const std::string& format) { return QString::fromStdString(ChartToolMimeType(format)); }
  static const QMimeData* Data() {
    QClipboard* clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData() : nullptr;
  }
};

void AddEntries(QMenu& menu, const std::vector<CChartMenuEntry>& items) {
  for (const CChartMenuEntry& e : items) {
    switch (e.kind) {
      case CChartMenuEntry::kSeparator: menu.addSeparator(); break;
      case CChartMenuEntry::kPopup: AddEntries(*menu.addMenu(UiText(e.text)), e.items); break;
      case CChartMenuEntry::kCommand: {
        QAction* action = menu.addAction(UiText(e.text));
        action->setData(e.command);
        action->setEnabled(e.enabled);
        if (e.checked) {
          action->setCheckable(true);
          action->setChecked(true);
        }
        break;
      }
    }
  }
}

}  // namespace

void CChartViewWnd::FillContextMenu(QMenu& menu, const CChartMenu& chartMenu) const {
  AddEntries(menu, chartMenu.items);
  // The Record commands' states are the window's (they act on the bar
  // under the right click).
  std::vector<QMenu*> menus{&menu};
  while (!menus.empty()) {
    QMenu* m = menus.back();
    menus.pop_back();
    for (QAction* a : m->actions()) {
      if (a->menu()) {
        menus.push_back(a->menu());
        continue;
      }
      const int id = a->data().isValid() ? a->data().toInt() : 0;
      if (!CChartRecordCommands::IsRecordCommand(id)) continue;
      a->setEnabled(a->isEnabled() && IsRecordCommandEnabled(id));
      a->setCheckable(IsRecordCommandChecked(id));
      a->setChecked(a->isCheckable());
    }
  }
}

void CChartViewWnd::ShowChartContextMenu(const CChartMenu& chartMenu, const QPoint& globalPos) {
  QMenu menu(this);
  FillContextMenu(menu, chartMenu);
  IViewHost& host = ViewHost();
  QAction* chosen = host.ExecMenu(menu, globalPos);
  if (chosen == nullptr || !chosen->data().isValid()) return;
  const int id = chosen->data().toInt();
  // Commands of the main window (full screen, the minder page) go there.
  if (!OnCommand(id)) host.RunFrameCommand(id);
}

CChartToolClipboard& CChartViewWnd::DesktopToolClipboard() {
  static CDesktopToolClipboard clipboard;
  return clipboard;
}
