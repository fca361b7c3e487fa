/*
 * Builds three dialog pages that edit a chart's panes through IChartPaneEditor while their sheet
 * is still open, and the functions that run them modally. The two study pages share a base that
 * holds pointers to the view's study lists plus the chosen pane and row; a button handler changes
 * the list or the study, redraws the view and fills the list again. The page for chart elements
 * works on the view directly and remembers its latest removal, so that a sheet not closed with OK
 * can put it back. A page must be given its view, and the study pages their lists, before it is
 * first shown, because the first show event fills the controls.
 */
#include "charttools/ui/chart_study_list_pages.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QHBoxLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QVBoxLayout>
#include <algorithm>
#include <memory>

#include "chart/chart_pane_editor.h"
#include "charttools/ui/chart_list_texts.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"

namespace {

QPushButton* MakeButton(const QString& text, const char* id, QWidget* parent) {
  auto* button = new QPushButton(text, parent);
  button->setObjectName(QString::fromLatin1(id));
  return button;
}

// A pane kept for studies only.
bool IsStudyPane(const IChartPaneEditor& view, int pane) { return view.GetPaneKind(pane) == kPanePlain; }

// Deletes a study taken out of a pane, letting the view's selection go
// first when it is that study.
void DeleteStudy(IChartPaneEditor& view, std::unique_ptr<CChartStudy> study) {
  // The study is owned by this call and dies with it, so the selection has to be cleared here or
  // the view would keep a pointer to a destroyed object.
  if (study && view.GetSelectedObject() == study.get()) view.SetSelectedObject(nullptr);
}

// The pane's element, pane and gap go.
void TakePaneAway(IChartPaneEditor& view, int pane) {
  // RemovePane comes last because the panes below move up into the gap; after it the same index
  // may name a different pane.
  view.DeletePaneChart(pane);
  view.CollapsePane(pane);
  view.RemovePane(pane);
}

// The page alone in its sheet. The study pages act at once, so their OK
// reads "Close" and there is nothing to cancel.
bool RunPageSheet(const QString& caption, CSettingsPage* page, QWidget* parent, bool cancelToClose,
                  const std::function<void(bool ok)>& after = {}) {
  CSettingsSheet sheet(caption, parent);
  sheet.setObjectName(QStringLiteral("CChartListSheet"));
  sheet.AddPage(page);
  sheet.ApplyButton()->hide();
  if (cancelToClose) {
    if (auto* buttons = sheet.findChild<QDialogButtonBox*>()) {
      buttons->button(QDialogButtonBox::Ok)->setText(PageText("Close", "關閉", "关闭"));
      buttons->button(QDialogButtonBox::Cancel)->setEnabled(false);
    }
  }
  const bool ok = sheet.exec() == QDialog::Accepted;
  // Runs while the sheet still exists, so a callback may use a page it has captured.
  if (after) after(ok);
  return ok;
}

}  // namespace

CChartStudyLists ViewStudyLists(IChartPaneEditor& view) {
  CChartStudyLists lists{};
  // Stores the addresses of the view's own lists, so an erase or swap in a page changes the chart
  // itself. The view must outlive the page that uses them.
  for (int pane = 0; pane < kChartPanes; ++pane) lists[static_cast<size_t>(pane)] = &view.GetPaneStudies(pane);
  return lists;
}

// ---- the study pages ----

CChartStudyListPageBase::CChartStudyListPageBase(IChartStudyListHost& hooks, int paneListId, QWidget* parent)
    : CSettingsPage(parent), m_hooks(hooks) {
  RegisterChartListTexts();
  m_paneList = new QComboBox(this);
  m_paneList->setObjectName(QString::number(paneListId));
  m_studyList = new QListWidget(this);
  m_studyList->setObjectName(QStringLiteral("1165"));
  // Items are added in pane order, so the combo index is the pane number. Index -1, which means no
  // current item, leaves the last chosen pane in place. FillStudyList is virtual, so a change of
  // pane also runs the derived page's button update.
  connect(m_paneList, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (index < 0) return;
    m_pane = index;
    FillStudyList();
  });
  // Row -1 is ignored, so m_selected may outlive the row it came from; the code that uses it
  // checks it against the list size.
  connect(m_studyList, &QListWidget::currentRowChanged, this, [this](int row) {
    if (row >= 0) m_selected = row;
  });
}

void CChartStudyListPageBase::SetStudyLists(IChartPaneEditor* view, const CChartStudyLists& lists) {
  m_view = view;
  m_lists = lists;
}

void CChartStudyListPageBase::showEvent(QShowEvent* event) {
  CSettingsPage::showEvent(event);
  // The fill waits for the first show because the lists arrive after construction, and a virtual
  // call from the base constructor would not reach the derived FillStudyList. Later show events
  // keep the user's choice.
  if (m_filled) return;
  m_filled = true;
  // Without the blocker, adding the first item would make it current and fill the study list
  // early; the single explicit call below does it instead.
  const QSignalBlocker block(m_paneList);
  m_paneList->clear();
  for (int pane = 0; pane < kChartPanes; ++pane) m_paneList->addItem(UiText(PaneSegmentName(pane)));
  m_paneList->setCurrentIndex(0);
  m_pane = 0;
  FillStudyList();
}

CChartStudyList* CChartStudyListPageBase::PaneStudies() const {
  // The range check also covers the -1 that CChartStudyPage starts with.
  return m_pane >= 0 && m_pane < kChartPanes ? m_lists[static_cast<size_t>(m_pane)] : nullptr;
}

CChartStudy* CChartStudyListPageBase::SelectedStudy() const {
  CChartStudyList* list = PaneStudies();
  // An empty list fails here even though m_selected is 0 after a fill, so callers get null rather
  // than an element past the end.
  if (!list || m_selected < 0 || m_selected >= static_cast<int>(list->size())) return nullptr;
  return (*list)[static_cast<size_t>(m_selected)].get();
}

void CChartStudyListPageBase::FillStudyList() {
  const QSignalBlocker block(m_studyList);
  m_studyList->clear();
  if (CChartStudyList* list = PaneStudies()) {
    for (const auto& study : *list) {
      // A null entry still gets a row, with an empty title, so that row numbers stay equal to list
      // indices.
      const std::string title = study ? m_hooks.StudyTitle(*study) : std::string();
      m_studyList->addItem(UiText(title));
    }
  }
  m_studyList->setCurrentRow(m_studyList->count() > 0 ? 0 : -1);
  // Set by hand because the signals are blocked. It is 0 for an empty list too.
  m_selected = 0;
}

CChartStudyNonePage::CChartStudyNonePage(IChartStudyListHost& hooks, QWidget* parent)
    : CChartStudyListPageBase(hooks, 1164, parent) {
  setObjectName(QStringLiteral("CChartStudyNonePage"));
  m_remove = MakeButton(PageText("&Remove", "刪除(&R)", "删除(&R)"), "1166", this);
  m_removeAll = MakeButton(PageText("Remove &All", "全部刪除(&A)", "全部删除(&A)"), "1136", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(new QLabel(PageText("Select Study Location", "選擇技術指標位置", "选择技术指标位置"), this));
  layout->addWidget(m_paneList);
  layout->addWidget(new QLabel(PageText("Study List", "技術指標列表", "技术指标列表"), this));
  layout->addWidget(m_studyList);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_remove);
  buttons->addWidget(m_removeAll);
  layout->addLayout(buttons);
  connect(m_remove, &QPushButton::clicked, this, &CChartStudyNonePage::OnRemove);
  connect(m_removeAll, &QPushButton::clicked, this, &CChartStudyNonePage::OnRemoveAll);
}

QString CChartStudyNonePage::Caption() const { return PageText("Remove Study", "刪除技術指標", "删除技术指标"); }

void CChartStudyNonePage::FillStudyList() {
  CChartStudyListPageBase::FillStudyList();
  const CChartStudyList* list = PaneStudies();
  m_remove->setEnabled(list && !list->empty());
}

void CChartStudyNonePage::DropEmptyStudyPane() {
  CChartStudyList* list = PaneStudies();
  // A pane of another kind stays when its last study goes, since it still has its own element to
  // show.
  if (!m_view || !list || !list->empty() || !IsStudyPane(*m_view, m_pane)) return;
  TakePaneAway(*m_view, m_pane);
  m_view->Redraw(1);
}

void CChartStudyNonePage::OnRemove() {
  CChartStudyList* list = PaneStudies();
  if (!m_view || !list || m_selected < 0 || m_selected >= static_cast<int>(list->size())) return;
  const auto at = list->begin() + m_selected;
  // The study is moved out before the erase so that it is still alive when DeleteStudy compares it
  // with the selection. With studies A, B, C and row 1 chosen, B is taken out, A and C remain, and
  // the refill selects row 0.
  std::unique_ptr<CChartStudy> study = std::move(*at);
  list->erase(at);
  DeleteStudy(*m_view, std::move(study));
  DropEmptyStudyPane();
  m_view->Redraw(1);
  FillStudyList();
}

void CChartStudyNonePage::OnRemoveAll() {
  CChartStudyList* list = PaneStudies();
  if (!m_view || !list) return;
  CChartStudyList gone;
  // The swap empties the pane's list before the first study is destroyed, so the view's list never
  // holds a half-deleted set, and DropEmptyStudyPane then finds it empty.
  gone.swap(*list);
  for (auto& study : gone) DeleteStudy(*m_view, std::move(study));
  DropEmptyStudyPane();
  m_view->Redraw(1);
  FillStudyList();
}

CChartStudyPage::CChartStudyPage(IChartStudyListHost& hooks, QWidget* parent)
    : CChartStudyListPageBase(hooks, 1366, parent) {
  setObjectName(QStringLiteral("CChartStudyPage"));
  // Until the first show sets both to 0, no study counts as selected and the button handlers
  // return without effect.
  m_pane = -1;
  m_selected = -1;
  m_change = MakeButton(PageText("&Change", "更改(&C)", "更改(&C)"), "1365", this);
  m_default = MakeButton(PageText("&Default", "預設(&D)", "默认(&D)"), "1367", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_paneList);
  layout->addWidget(m_studyList);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(m_change);
  buttons->addWidget(m_default);
  layout->addLayout(buttons);
  connect(m_change, &QPushButton::clicked, this, &CChartStudyPage::OnChange);
  connect(m_default, &QPushButton::clicked, this, &CChartStudyPage::OnDefault);
}

QString CChartStudyPage::Caption() const {
  return PageText("Change Study Parameter", "更改技術指標參數", "更改技术指标参数");
}

void CChartStudyPage::OnChange() {
  CChartStudy* study = SelectedStudy();
  if (!m_view || !study) return;
  // The mark is set before the study's sheet runs and the sheet's result is not used, so the study
  // is marked and redrawn even if that sheet is cancelled.
  study->SetNeedRecalc(true);
  m_hooks.RunStudyProperties(*study);
  AfterStudyChange();
}

void CChartStudyPage::AfterStudyChange() {
  m_view->Redraw(1);
  // The title may name new parameters.
  const int selected = m_selected;
  FillStudyList();
  if (selected < m_studyList->count()) {
    m_studyList->setCurrentRow(selected);
    m_selected = selected;
  }
}

void CChartStudyPage::OnDefault() {
  CChartStudy* study = SelectedStudy();
  if (!m_view || !study) return;
  study->SetNeedRecalc(true);
  m_hooks.FillStudyDefaults(*study);
  AfterStudyChange();
}

// ---- the remove-chart page ----

CChartNonePage::CChartNonePage(QWidget* parent) : CSettingsPage(parent) {
  RegisterChartListTexts();
  setObjectName(QStringLiteral("CChartNonePage"));
  m_paneList = new QListWidget(this);
  m_paneList->setObjectName(QStringLiteral("1174"));
  m_remove = MakeButton(PageText("&Remove", "刪除(&R)", "删除(&R)"), "1175", this);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(m_paneList);
  layout->addWidget(m_remove);
  connect(m_remove, &QPushButton::clicked, this, &CChartNonePage::OnRemove);
}

QString CChartNonePage::Caption() const { return PageText("Remove Chart", "刪除圖表", "删除图表"); }

void CChartNonePage::showEvent(QShowEvent* event) {
  CSettingsPage::showEvent(event);
  if (m_filled) return;
  m_filled = true;
  FillPaneList();
}

void CChartNonePage::FillPaneList() {
  m_paneList->clear();
  if (m_view) {
    for (int pane = 0; pane < kChartPanes; ++pane) {
      const int16_t kind = m_view->GetPaneKind(pane);
      // Panes without an element, and plain or empty ones, get no row, so a row number is not a
      // pane number. If panes 0 and 2 qualify and pane 1 is plain, row 1 carries pane 2 in its
      // user data.
      if (!m_view->GetPaneChart(pane) || kind == kPanePlain || kind == kPaneEmpty) continue;
      const std::string label = PaneElementLabel(kind);
      if (label.empty()) continue;
      auto* item = new QListWidgetItem(UiText(label), m_paneList);
      item->setData(Qt::UserRole, pane);
    }
  }
  if (m_paneList->count() > 0) m_paneList->setCurrentRow(0);
  m_remove->setEnabled(m_paneList->count() > 0);
}

void CChartNonePage::OnRemove() {
  QListWidgetItem* item = m_paneList->currentItem();
  if (!m_view || !item) return;
  const int pane = item->data(Qt::UserRole).toInt();
  IChartPaneEditor& view = *m_view;
  // Pane and kind are recorded before the view changes, because the kind cannot be read back
  // afterwards. A further removal overwrites the record.
  m_removedPane = pane;
  m_removedKind = view.GetPaneKind(pane);
  m_removedWholePane = false;
  if (view.GetPaneStudies(pane).empty()) {
    view.DeletePaneChart(pane);
    view.CollapsePane(pane);
    // Pane 0 loses its element and is collapsed but is not removed, so its index stays valid for
    // the undo.
    if (pane > 0) {
      view.RemovePane(pane);
      m_removedWholePane = true;
    }
  } else {
    // The studies stay on a pane of their own.
    view.CreatePaneChart(pane, kPanePlain);
  }
  view.SetRelayout(true);
  view.UpdateScaleSide(0, 0);
  view.UpdateDataList();
  view.Redraw(1);
  // The panes below a removed one moved up: the list is read again.
  FillPaneList();
}

// Recreates the recorded element in its old pane, or elsewhere if that place is taken, then clears
// the record so that a second call does nothing.
void CChartNonePage::UndoRemove() {
  if (!m_view || m_removedPane < 0) return;
  IChartPaneEditor& view = *m_view;
  int pane = m_removedPane;
  // A removed pane's place went to the pane below it: the element comes
  // back in the first free pane rather than over that one.
  if (m_removedWholePane && view.GetPaneChart(pane)) {
    pane = -1;
    for (int p = 1; p < kChartPanes && pane < 0; ++p)
      if (!view.GetPaneChart(p)) pane = p;
    if (pane < 0) return;
  }
  view.CreatePaneChart(pane, static_cast<int16_t>(m_removedKind));
  view.SetRelayout(true);
  view.UpdateScaleSide(0, 0);
  view.UpdateDataList();
  view.Redraw(1);
  m_removedPane = -1;
  m_removedKind = -1;
}

// ---- the sheets ----

bool RunRemoveStudySheet(IChartPaneEditor& view, IChartStudyListHost& hooks, QWidget* parent) {
  RegisterChartListTexts();
  auto* page = new CChartStudyNonePage(hooks);
  page->SetStudyLists(&view, ViewStudyLists(view));
  return RunPageSheet(UiText(LoadResString(kIdsStudyProperty)), page, parent, true);
}

bool RunChangeStudySheet(IChartPaneEditor& view, IChartStudyListHost& hooks, QWidget* parent) {
  RegisterChartListTexts();
  auto* page = new CChartStudyPage(hooks);
  page->SetStudyLists(&view, ViewStudyLists(view));
  return RunPageSheet(UiText(LoadResString(kIdsStudyProperty)), page, parent, true);
}

bool RunRemoveChartSheet(IChartPaneEditor& view, QWidget* parent) {
  auto* page = new CChartNonePage;
  page->m_view = &view;
  // Here Cancel stays enabled, and any close other than OK leads to the undo.
  return RunPageSheet(PageText("Remove Chart", "刪除圖表", "删除图表"), page, parent, false, [page](bool ok) {
    if (!ok) page->UndoRemove();
  });
}
