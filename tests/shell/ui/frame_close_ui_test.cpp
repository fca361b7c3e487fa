// Closing the child frame: the workspace is saved through the document when
// both the frame's flag and the setting allow it, and the path is kept as
// the last workspace.
#include <gtest/gtest.h>

#include <optional>

#include <QtCore/QCoreApplication>
#include <QtCore/QPointer>
#include <memory>
#include <string>
#include <vector>

#include "platform/registry.h"
#include "settings/app_settings.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "support/child_frame_fakes.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Stands in for the chart view: it gives the chart's class name but is otherwise the plain base
// view. The fixture registers it under that name, so CreateView can make it.
class ChartForCloseTest : public CCorvantiView {
 public:
  using CCorvantiView::CCorvantiView;
  const char* GetRunTimeClassName() const override { return "CCorvantiViewChart"; }
};

// Shows a frame on a document with faked document operations. The frame holds pointers to both, so
// TearDown destroys it, and then runs the pending deferred deletes, while the document, the fake
// and the registered class still exist.
class FrameTest : public ::testing::Test {
 protected:
  void SetUp() override {
    chartClass.emplace("CCorvantiViewChart", CScopedViewClass::Make<ChartForCloseTest>());
    frame = std::make_unique<CCorvantiFrame>(&doc, nullptr, &docOps);
    frame->resize(400, 300);
    frame->show();
  }
  void TearDown() override {
    frame.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  CCorvantiDoc doc;
  testsupport::FrameDocumentOpsFake docOps;  // outlives the frame
  std::unique_ptr<CCorvantiFrame> frame;
  // Optional, so that the class is registered in SetUp and not when the fixture is constructed.
  std::optional<CScopedViewClass> chartClass;
};

class FrameCloseTest : public FrameTest {
 protected:
  void SetUp() override {
    FrameTest::SetUp();
    // The settings file of this test's folder, not one an earlier test bound.
    AppSettings().SetRegistryStore(nullptr);
    ReloadRegistry();
    AppSettings().m_bSaveWorkspace = 1;
    AppSettings().m_strWorkspace = "corvanti.wsp";
    // Records the path instead of writing a file, and checks that closing passes the frame's own
    // document and does not ask the user. Returning true reports a successful save.
    docOps.saveWorkspace = [this](CCorvantiDoc& d, std::string& path, bool ask) {
      saves.push_back(path);
      EXPECT_EQ(&d, &doc);
      EXPECT_FALSE(ask);
      return true;
    };
  }
  void TearDown() override {
    AppSettings().m_strWorkspace = "corvanti.wsp";
    AppSettings().m_bSaveWorkspace = 1;
    FrameTest::TearDown();
    ReloadRegistry();
  }
  // Constructed before SetUp runs, so the registry reload there already finds the temporary
  // folder.
  testsupport::TempHome home{"cvframeclose"};
  std::vector<std::string> saves;
};

TEST_F(FrameCloseTest, ClosingSavesThroughTheDocumentWhenBothFlagsAllowIt) {
  ASSERT_TRUE(frame->CreateView("CCorvantiViewChart", nullptr, nullptr, false));
  // A QPointer turns null when its view is deleted. The checks at the end can therefore tell a
  // closed view from a deleted one.
  QPointer<CCorvantiView> chart = frame->GetActiveView();
  frame->SetWorkspacePath((home.Path() / "Mixed Case.wsp").string());
  // Set so that the cleared flag after the close proves something.
  doc.SetModifiedFlag(true);
  EXPECT_TRUE(frame->close());
  ASSERT_EQ(saves.size(), 1u);
  EXPECT_EQ(saves[0], (home.Path() / "Mixed Case.wsp").string());
  EXPECT_FALSE(doc.IsModified());
  // The settings keep the workspace's file name only, case and all.
  EXPECT_EQ(AppSettings().m_strWorkspace, "Mixed Case.wsp");
  ASSERT_FALSE(chart.isNull());
  EXPECT_TRUE(chart->IsClosed());
}

TEST_F(FrameCloseTest, NoSaveWhenEitherFlagIsClearAndNoSettingWithoutAPath) {
  // First the frame's flag is clear while the setting allows saving, then the other way round.
  // Neither close may save.
  frame->SetSaveOnClose(false);
  frame->SetWorkspacePath("a.wsp");
  frame->OnClose();
  AppSettings().m_bSaveWorkspace = 0;
  frame->SetSaveOnClose(true);
  frame->OnClose();
  EXPECT_TRUE(saves.empty());

  AppSettings().m_bSaveWorkspace = 1;
  AppSettings().m_strWorkspace = "kept.wsp";
  // An empty path does not stop the save, which is still counted below, but it must not overwrite
  // the stored workspace name.
  frame->SetWorkspacePath("");
  frame->OnClose();
  EXPECT_EQ(saves.size(), 1u);
  EXPECT_EQ(AppSettings().m_strWorkspace, "kept.wsp");
}

}  // namespace CV_TEST_NS
