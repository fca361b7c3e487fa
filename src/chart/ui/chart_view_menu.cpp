// The chart's context menus on screen: the right button asks the model for
// the menu of what lies under the point, shows it and runs the chosen
// command as the view's own (or the frame's). The tool clipboard is the
// desktop clipboard, one MIME type per tool family.
#include <QtCore/QMimeData>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>

#include "chart/chart_command_host.h"
#include "chart/chart_context_menu.h"
#include "chart/chart_intraday.h"
#include "chart/chart_record_commands.h"
#include "chart/chart_view.h"
#include "chart/chart_view_input.h"
#include "chart/ui/chart_view_wnd.h"
#include "link/client/data_managers.h"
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

CDesktopToolClipboard& DesktopToolClipboard() {
  static CDesktopToolClipboard clipboard;
  return clipboard;
}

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

void CChartViewWnd::InstallMenuHooks() { m_chart->SetToolClipboard(&DesktopToolClipboard()); }

bool CChartViewWnd::IsMenuCommandServed(int command) const {
  const IChartCommandHost& h = m_chart->CommandHost();
  CChartFormulaLibrary* formulas = m_chart->GetFormulaLibrary();
  switch (command) {
    case 11165:
    case kMenuCmdCopyToFloatWindow: return h.Serves(EChartCommandCall::kCopyView);
    case 10825: return h.Serves(EChartCommandCall::kAlertCenter);
    case kCmdIntradayData: return m_chart->Intraday().HasHost();
    case 10824: return h.Serves(EChartCommandCall::kRemoveChartSheet);
    case 10960: return h.Serves(EChartCommandCall::kChangeStudySheet);
    case 10961: return h.Serves(EChartCommandCall::kRemoveStudySheet);
    case kMenuCmdStudyPlacement: return m_chart->Host().HasPlacementSheet();
    case kMenuCmdModifyStudyFormula:
    case kMenuCmdStudyEditor: return formulas && formulas->HasEditor();
    default: break;
  }
  if (command >= kMenuCmdCustomStudyFirst && command <= kMenuCmdCustomStudyLast)
    return formulas && formulas->CanInsertStudy();
  return true;
}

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

void CChartViewWnd::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) {
    CCorvantiView::mousePressEvent(event);
    m_chart->OnLButtonDown(0, MousePoint(event));
    SetStatusBarOwner(true);
    SyncInteraction();
    update();
    return;
  }
  if (event->button() != Qt::RightButton) {
    CCorvantiView::mousePressEvent(event);
    return;
  }
  const QPoint p = event->position().toPoint();
  const CChartMenu menu = m_chart->OnRButtonDown(0, {p.x(), p.y()});
  // The record commands act on the bar under the right click, which shows
  // over the picture as it stands after the click.
  EnsurePicture();
  CChartBarHighlight& h = m_chart->Interaction().highlight;
  h.shown = h.valid;
  SetBarHighlight({h.valid, h.series, h.bar});
  SyncInteraction();
  update();
  if (!menu.Empty()) ShowChartContextMenu(menu, event->globalPosition().toPoint());
  event->accept();
}

void CChartViewWnd::SetStudyMenu(std::vector<CChartMenuItem> items) {
  std::vector<std::pair<int, std::string>> commands;
  for (CChartMenuItem& item : items) commands.emplace_back(item.command, std::move(item.caption));
  m_chart->SetStudyMenuCommands(std::move(commands));
}
