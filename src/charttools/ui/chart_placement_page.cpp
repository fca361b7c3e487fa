/*
 * Lets the user choose the pane and the axis side for a chart through two combo boxes backed by
 * m_data. User picks go from the combos into m_data and mark the page modified, while the setters
 * change m_data first and then refresh the combos through ToControls.
 */
#include "charttools/ui/chart_placement_page.h"

#include <QtWidgets/QComboBox>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>

#include "platform/ui/ui_text.h"

CChartPlacementPage::CChartPlacementPage(QWidget* parent) : CSettingsPage(parent) {
  m_pPanes = new QComboBox(this);
  m_pAxes = new QComboBox(this);
  m_pAxisLabel = new QLabel(PageText("Select Y Axe Location", "選擇 Y 軸位置", "选择 Y 轴位置"), this);
  // The lists are filled before the signals are connected, since adding the first item already
  // changes the current index.
  for (int i = 0; i < CChartPlacementData::kPaneEntries; ++i)
    m_pPanes->addItem(UiText(CChartPlacementData::PaneEntryText(i)), CChartPlacementData::PaneEntryData(i));
  for (int i = 0; i < CChartPlacementData::kAxisEntries; ++i)
    m_pAxes->addItem(UiText(CChartPlacementData::AxisEntryText(i)), CChartPlacementData::AxisEntryData(i));
  auto* grid = new QGridLayout(this);
  grid->addWidget(new QLabel(PageText("Select Chart Location", "選擇圖表位置", "选择图表位置"), this), 0, 0);
  grid->addWidget(m_pPanes, 1, 0);
  grid->addWidget(m_pAxisLabel, 2, 0);
  grid->addWidget(m_pAxes, 3, 0);
  grid->setRowStretch(4, 1);
  connect(m_pPanes, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_loading) return;
    m_data.SelectPaneEntry(index);
    SetModified(true);
  });
  connect(m_pAxes, &QComboBox::currentIndexChanged, this, [this](int index) {
    if (m_loading) return;
    m_data.SelectAxisEntry(index);
    SetModified(true);
  });
  ToControls();
}

QString CChartPlacementPage::Caption() const { return PageText("Placement", "位置", "位置"); }

void CChartPlacementPage::SetChartPosition(int pane) {
  m_data.SetChartPosition(pane);
  ToControls();
}

void CChartPlacementPage::SetAxisPosition(int code) {
  m_data.SetAxisPosition(code);
  ToControls();
}

void CChartPlacementPage::ShowAxisList(bool show) {
  m_data.m_showAxisList = show;
  m_pAxes->setVisible(show);
  m_pAxisLabel->setVisible(show);
}

// m_loading makes the change handlers ignore these two calls; otherwise a refresh would count as a
// user's choice and mark the page modified.
void CChartPlacementPage::ToControls() {
  m_loading = true;
  m_pPanes->setCurrentIndex(m_data.PaneSelection());
  m_pAxes->setCurrentIndex(m_data.AxisSelection());
  m_loading = false;
}

// The modified state is cleared only once m_data accepts the choice, so a refusal leaves it as it
// was.
bool CChartPlacementPage::Apply() {
  m_data.SelectPaneEntry(m_pPanes->currentIndex());
  if (!m_data.Apply()) return false;
  SetModified(false);
  return true;
}
