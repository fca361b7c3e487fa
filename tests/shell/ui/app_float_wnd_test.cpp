// Floating windows: their place in the application's table and the Window
// menu, and their end when they or the main window close.
#include <QtCore/QPointer>
#include <QtGui/QCloseEvent>
#include <QtWidgets/QLabel>
#include <QtWidgets/QVBoxLayout>

#include "app_fixture.h"
#include "shell/ui/float_wnd.h"

namespace CV_TEST_NS {

using apptest::AppTest;

// Small titled windows are registered with the application, which gives each an id from 35301 up
// and an entry in the main window's Window menu. Closing a window frees its id and entry at once,
// but the object lives on until the deferred delete is delivered, so the tests hold QPointers and
// call DeleteLaterNow before checking that they are null. WithFloats builds the menu expected
// after each step.
class TitledFloat : public CFloatWnd {
 public:
  // The argument has been moved from by the time the body runs, so the body reads m_title.
  explicit TitledFloat(QString title) : m_title(std::move(title)) {
    setWindowTitle(m_title);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("Floating page: ") + m_title));
    resize(240, 80);
  }
  // The base class returns an empty title, so a window that needs one has to override this.
  QString GetTitle() const override { return m_title; }

 private:
  QString m_title;
};

// Closes another floating window while it closes itself, as a chart that
// takes its linked monitor with it.
class ClosesPartner : public TitledFloat {
 public:
  using TitledFloat::TitledFloat;
  // A QPointer turns null when its window is deleted, so closeEvent can test it whichever of the
  // two goes first.
  QPointer<CFloatWnd> partner;

 protected:
  // The partner closes first, so its table entry is already gone while this window is still
  // handling its own close.
  void closeEvent(QCloseEvent* event) override {
    if (partner) partner->close();
    TitledFloat::closeEvent(event);
  }
};

const char* const kHeaderText = "--- Float Windows ---";
const std::vector<std::string> kWindowCommands = {"&New Window", "&Cascade", "&Tile", "&Arrange Icons"};

// Without titles the header is left out too, so an empty list gives just the four commands.
std::vector<std::string> WithFloats(std::vector<std::string> titles) {
  std::vector<std::string> texts = kWindowCommands;
  if (titles.empty()) return texts;
  texts.emplace_back(kHeaderText);
  for (std::string& t : titles) texts.push_back(std::move(t));
  return texts;
}

TEST_F(AppTest, FloatWindowRegistersAndLeavesWhenClosed) {
  CCorvantiApp& app = MakeApp();
  ASSERT_TRUE(app.InitInstance());
  QPointer<CFloatWnd> chart = new TitledFloat(QStringLiteral("Chart 0005 & Co"));
  QPointer<CFloatWnd> monitor = new TitledFloat(QStringLiteral("Monitor"));
  EXPECT_EQ(chart->Register(), 35301);
  EXPECT_EQ(monitor->Register(), 35302);
  EXPECT_EQ(app.GetFloatWnd(35301), chart.data());
  EXPECT_EQ(app.GetFloatWnd(35302), monitor.data());
  // Qt menus read a single & as the mark of a shortcut letter, so the title's & must be doubled to
  // show as itself.
  EXPECT_EQ(Host().MenuTexts(), WithFloats({"Chart 0005 && Co", "Monitor"}));
  testsupport::GrabToPng(*chart, "app_float_window");
  testsupport::GrabToPng(*Host().menu, "app_window_menu");
  Host().menu->hide();

  // The menu entry brings its window back.
  chart->hide();
  // The four commands take indexes 0 to 3 and the header 4, so 5 is the first floating window, the
  // chart.
  Host().menu->actions().at(5)->trigger();
  EXPECT_TRUE(chart->isVisible());

  chart->close();
  EXPECT_EQ(app.GetFloatWnd(35301), nullptr);
  EXPECT_EQ(Host().MenuTexts(), WithFloats({"Monitor"}));
  ASSERT_FALSE(chart.isNull()) << "deleted later, on the event loop, not inside its own close";
  DeleteLaterNow();
  EXPECT_TRUE(chart.isNull());

  QPointer<CFloatWnd> next = new TitledFloat(QStringLiteral("Full page"));
  // Registering takes the lowest free id, yet the entry is added at the end of the menu: "Full
  // page" has 35301 but follows "Monitor" with 35302.
  EXPECT_EQ(next->Register(), 35301) << "the freed id";
  EXPECT_EQ(Host().MenuTexts(), WithFloats({"Monitor", "Full page"}));

  monitor->close();
  next->close();
  EXPECT_EQ(Host().MenuTexts(), WithFloats({})) << "the header goes with the last window";
  DeleteLaterNow();
  EXPECT_TRUE(monitor.isNull());
  EXPECT_TRUE(next.isNull());
}

TEST_F(AppTest, RebuildingTheWindowMenuKeepsSlotOrder) {
  CCorvantiApp& app = MakeApp();
  ASSERT_TRUE(app.InitInstance());
  std::vector<QPointer<CFloatWnd>> windows;
  for (const char* title : {"A", "B", "C"}) {
    windows.emplace_back(new TitledFloat(QString::fromLatin1(title)));
    windows.back()->Register();
  }
  // This leaves a gap at 35302 between A and C, which the rebuild has to step over.
  windows[1]->close();
  // Only the menu entries go; the windows stay in the table, which is what lets the rebuild find A
  // and C again.
  app.RemoveFloatWndMenu();
  EXPECT_EQ(Host().MenuTexts(), WithFloats({}));
  app.RebuildFloatWndMenu();
  EXPECT_EQ(Host().MenuTexts(), WithFloats({"A", "C"}));
  // The windows have no parent to delete them, so the test closes them and then delivers the
  // deletes.
  app.CloseAllFloatWnds();
  DeleteLaterNow();
}

TEST_F(AppTest, ClosingTheMainWindowClosesEveryFloatWindow) {
  CCorvantiApp& app = MakeApp();
  ASSERT_TRUE(app.InitInstance());
  auto* chart = new ClosesPartner(QStringLiteral("Chart"));
  QPointer<CFloatWnd> chartPtr = chart;
  QPointer<CFloatWnd> monitor = new TitledFloat(QStringLiteral("Monitor"));
  QPointer<CFloatWnd> page = new TitledFloat(QStringLiteral("Page"));
  chart->partner = monitor;  // closed by the chart before the walk reaches it
  for (CFloatWnd* w : {chartPtr.data(), monitor.data(), page.data()}) {
    ASSERT_NE(w->Register(), 0);
    w->show();
  }

  // Closing the chart, id 35301, also empties slot 35302, so the walk over the table must cope
  // with entries that vanish ahead of it.
  Host().window.close();
  for (int id = 35301; id <= 35303; ++id) EXPECT_EQ(app.GetFloatWnd(id), nullptr) << id;
  EXPECT_EQ(Host().MenuTexts(), WithFloats({}));
  DeleteLaterNow();
  EXPECT_TRUE(chartPtr.isNull());
  EXPECT_TRUE(monitor.isNull());
  EXPECT_TRUE(page.isNull());
}

TEST_F(AppTest, HundredAndFirstFloatWindowGetsNoIdNorEntry) {
  CCorvantiApp& app = MakeApp();
  ASSERT_TRUE(app.InitInstance());
  std::vector<QPointer<CFloatWnd>> windows;
  for (int n = 0; n < 100; ++n) {
    windows.emplace_back(new TitledFloat(QString::number(n)));
    // The ids run from 35301 to 35400, one for each of the 100 places.
    ASSERT_EQ(windows.back()->Register(), 35301 + n);
  }
  QPointer<CFloatWnd> extra = new TitledFloat(QStringLiteral("one too many"));
  EXPECT_EQ(extra->Register(), 0);
  // Four commands, the header and 100 windows make 105 entries; the refused window adds none.
  EXPECT_EQ(Host().menu->actions().size(), static_cast<qsizetype>(kWindowCommands.size() + 1 + 100));
  extra->close();  // a window the table never held closes all the same
  app.CloseAllFloatWnds();
  DeleteLaterNow();
  for (const auto& w : windows) EXPECT_TRUE(w.isNull());
  EXPECT_TRUE(extra.isNull());
  EXPECT_EQ(Host().MenuTexts(), WithFloats({}));
}

TEST(FloatWnd, WithoutApplicationItStillClosesAndGoes) {
  // This holds only if earlier tests have destroyed their applications, which AppTest does in
  // TearDown.
  ASSERT_EQ(CCorvantiApp::Instance(), nullptr);
  QPointer<CFloatWnd> w = new CFloatWnd;
  EXPECT_EQ(w->Register(), 0);
  EXPECT_TRUE(w->GetTitle().isEmpty());
  EXPECT_TRUE(w->isWindow());
  w->close();
  // The window can still be asked here because close only schedules its deletion.
  EXPECT_TRUE(w->IsClosing());
  // This test does not use the AppTest fixture, so it delivers the deferred delete itself.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(w.isNull());
}
}  // namespace CV_TEST_NS
