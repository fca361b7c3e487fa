// The alert centre window over a main window with one child frame whose two
// tabs hold splitter trees of views: rows newest first, the jump to a view
// in another tab, a closed view's notice, and hiding on close.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QMainWindow>
#include <QtWidgets/QMdiArea>
#include <QtWidgets/QMdiSubWindow>
#include <QtWidgets/QTabWidget>
#include <QtWidgets/QTreeWidget>
#include <memory>
#include <thread>

#include "shell/alerts/alert_sink.h"
#include "shell/controls/ui/striped_lists.h"
#include "shell/ui/alerts/alert_center_wnd.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

class AlertCenterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The recorder main() installed stands in for the message boxes.
    testsupport::RecordingPrompts::Current().messages.clear();
    m_main = std::make_unique<QMainWindow>();
    m_main->resize(900, 600);
    auto* area = new QMdiArea(m_main.get());
    m_main->setCentralWidget(area);
    m_frame = new QWidget;
    m_tabs = new QTabWidget(m_frame);
    for (int tab = 0; tab < 2; ++tab) {
      auto* tree = new CSplitExWnd;
      ASSERT_TRUE(tree->CreateStatic(nullptr, 1, 2));
      // The second tab nests a splitter in its right pane.
      if (tab == 1) {
        auto* inner = new CSplitExWnd;
        ASSERT_TRUE(inner->CreateStatic(nullptr, 2, 1));
        m_deepView = new QWidget;
        inner->SetPane(1, 0, m_deepView);
        tree->SetPane(0, 1, inner);
      }
      m_tabs->addTab(tree, QStringLiteral("Tab %1").arg(tab + 1));
    }
    m_topView = new QWidget;
    static_cast<CSplitExWnd*>(m_tabs->widget(0))->SetPane(0, 0, m_topView);
    area->addSubWindow(m_frame)->showMaximized();
    m_main->show();
    m_center = new CAlertCenterWnd;
  }
  void TearDown() override {
    if (m_center && !m_center->parent()) delete m_center.data();
    m_main.reset();
  }

  testsupport::RecordingPrompts& m_prompts = testsupport::RecordingPrompts::Current();
  std::unique_ptr<QMainWindow> m_main;
  QWidget* m_frame = nullptr;
  QTabWidget* m_tabs = nullptr;
  QWidget* m_topView = nullptr;
  QPointer<QWidget> m_deepView;
  QPointer<CAlertCenterWnd> m_center;
};

QString Cell(CAlertCenterWnd& center, int row, int column) {
  QTreeWidgetItem* item = center.ListCtrl()->topLevelItem(row);
  return item ? item->text(column) : QString();
}

TEST_F(AlertCenterTest, RowsNewestFirstAndThePicture) {
  EXPECT_FALSE(m_center->AddAlert("0005.HK", "early", "dropped", m_topView));
  m_center->Create(m_main.get());
  EXPECT_TRUE(m_center->isHidden());
  EXPECT_EQ(m_center->windowTitle(), QStringLiteral("Study's Minder Center"));
  EXPECT_EQ(GetAlertSink(), m_center.data());

  EXPECT_TRUE(m_center->AddAlert("0005.HK", "RSI(14)", "RSI rose above 70", m_topView));
  EXPECT_TRUE(m_center->AddAlert(std::string(40, 'W'), "MACD", "MACD crossed its signal line", m_deepView.data()));
  // Through the studies' interface, as a chart study would.
  EXPECT_TRUE(GetAlertSink()->AddAlert("0700.HK", "KDJ", "K crossed D from below", 0));
  ASSERT_EQ(m_center->ListCtrl()->topLevelItemCount(), 3);
  EXPECT_EQ(Cell(*m_center, 0, 1), QStringLiteral("0700.HK"));
  EXPECT_EQ(Cell(*m_center, 1, 1), QString(31, QLatin1Char('W')));
  EXPECT_EQ(Cell(*m_center, 2, 3), QStringLiteral("RSI rose above 70"));
  EXPECT_EQ(Cell(*m_center, 2, 0).size(), 8);
  EXPECT_EQ(m_center->ListCtrl()->headerItem()->text(3), QStringLiteral("Content"));
  EXPECT_EQ(m_center->ListCtrl()->columnWidth(3), 360);

  m_center->Show();
  EXPECT_TRUE(m_center->isVisible());
  EXPECT_FALSE(testsupport::GrabToPng(*m_center, "alerts_center").empty());
}

TEST_F(AlertCenterTest, JumpBringsTheTabForwardAndAClosedViewIsReported) {
  m_center->Create(m_main.get());
  m_center->AddAlert("0005.HK", "RSI", "deep view", m_deepView.data());
  m_center->AddAlert("0700.HK", "MACD", "top view", m_topView);
  m_tabs->setCurrentIndex(0);

  m_center->OnDblClk(1);  // the nested view in the second tab
  EXPECT_EQ(m_tabs->currentIndex(), 1);
  m_center->OnDblClk(0);
  EXPECT_EQ(m_tabs->currentIndex(), 0);
  EXPECT_TRUE(m_prompts.messages.empty());

  // The view closes; a new one may well take its address, but not its id.
  delete m_deepView.data();
  auto* newcomer = new QWidget;
  static_cast<CSplitExWnd*>(m_tabs->widget(1))->SetPane(0, 0, newcomer);
  m_center->OnDblClk(1);
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  EXPECT_EQ(m_prompts.messages[0].text, QStringLiteral("Can not jump to view, maybe view was deleted."));
  EXPECT_EQ(m_tabs->currentIndex(), 0);
  m_center->OnDblClk(7);  // no such row: nothing
  EXPECT_EQ(m_prompts.messages.size(), 1u);
}

TEST_F(AlertCenterTest, AViewOfAnotherFrameIsNotFound) {
  m_center->Create(m_main.get());
  auto* other = new QWidget;
  auto* otherView = new QWidget(other);
  auto* area = m_main->findChild<QMdiArea*>();
  QMdiSubWindow* otherSub = area->addSubWindow(other);
  otherSub->show();
  m_center->AddAlert("0005.HK", "RSI", "other frame", otherView);
  // Only the active child frame is searched.
  area->setActiveSubWindow(area->subWindowList().front());
  m_center->OnDblClk(0);
  ASSERT_EQ(m_prompts.messages.size(), 1u);
  area->setActiveSubWindow(otherSub);
  m_center->OnDblClk(0);
  EXPECT_EQ(m_prompts.messages.size(), 1u);
}

TEST_F(AlertCenterTest, ClosingHidesAndKeepsEveryNotice) {
  m_center->Create(m_main.get());
  m_center->AddAlert("0005.HK", "RSI", "one", m_topView);
  m_center->Show();
  EXPECT_FALSE(m_center->close());
  EXPECT_TRUE(m_center->isHidden());
  ASSERT_FALSE(m_center.isNull());

  // A study on another thread: the row appears once our loop runs.
  std::thread study([this] { m_center->AddAlert("0700.HK", "MACD", "two", uint64_t{0}); });
  study.join();
  QCoreApplication::processEvents();
  m_center->Show();
  EXPECT_EQ(m_center->ListCtrl()->topLevelItemCount(), 2);
  EXPECT_EQ(Cell(*m_center, 0, 3), QStringLiteral("two"));
  EXPECT_EQ(m_center->List().GetCount(), 2);
}
}  // namespace CV_TEST_NS
