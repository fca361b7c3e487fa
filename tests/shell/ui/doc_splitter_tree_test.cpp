// Splitter trees of a tab in their archive form, read into real splitter
// windows from hand-written bytes and written back; and the main frame's
// block applied to and collected from the real bars.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtWidgets/QToolBar>
#include <memory>
#include <string>

#include "link/client/run_time.h"
#include "main_frame_fixture.h"
#include "platform/archive.h"
#include "shell/doc/app_workspace_data.h"
#include "shell/doc/main_frame_block.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/doc/splitter_tree.h"
#include "shell/ui/main_frame.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "store/watchers/watcher.h"
#include "support/hex.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::Hex;

// A page whose block is a 32-bit value and a text (its view key), so the
// fixtures do not depend on the base view's own block.
class FixtureView : public CCorvantiView {
 public:
  using CCorvantiView::CCorvantiView;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring()) {
      ar << value << text;
    } else {
      ar >> value >> text;
    }
  }
  std::string GetViewKey() const override { return text; }
  int32_t value = 0;
  std::string text;
};

const std::string kSplit = "0B 43 53 70 6C 69 74 45 78 57 6E 64";                               // "CSplitExWnd"
const std::string kText = "11 43 43 6F 72 76 61 6E 74 69 56 69 65 77 54 65 78 74";              // "CCorvantiViewText"
const std::string kMonitor = "14 43 43 6F 72 76 61 6E 74 69 56 69 65 77 4D 6F 6E 69 74 6F 72";  // "...Monitor"
const std::string kViewer =
    "18 43 43 6F 72 76 61 6E 74 69 56 69 65 77 43 68 61 72 74 56 69 65 77 65 72";  // "CCorvantiViewChartViewer"

// One row of two panes: a nested 2x1 splitter of two text pages (the first
// with a row height of -5), and a monitor page.
const std::string kNestedTree = kSplit + " 01 00 00 00 02 00 00 00 " +                     // root 1 x 2
                                kSplit + " 02 00 00 00 01 00 00 00 " +                     //   (0,0) nested 2 x 1
                                kText + " 01 00 00 00 01 61  FB FF FF FF 96 00 00 00 " +   //     "a", -5, 150
                                kText + " 02 00 00 00 01 62  64 00 00 00 96 00 00 00 " +   //     "b", 100, 150
                                " C8 00 00 00 2C 01 00 00 " +                              //   200, 300
                                kMonitor + " 03 00 00 00 01 63  C8 00 00 00 90 01 00 00";  //   (0,1) "c", 200, 400

class SplitterTreeTest : public ::testing::Test {
 protected:
  SplitterTreeTest() {
    registry.Register<FixtureView>("CCorvantiViewText");
    registry.Register<FixtureView>("CCorvantiViewMonitor");
    registry.Register<FixtureView>("QWidget");  // registered, but no page class
    reader.registry = &registry;
    reader.onView = [this](CCorvantiView* view) { keys.push_back(view->GetViewKey()); };
    reader.onSplitter = [this](CSplitExWnd*) { ++splitters; };
  }

  // Reads a whole tree (as hex, or as bytes) into `root`.
  bool Read(const std::string& hex) { return ReadBytes(Hex(hex)); }
  bool ReadBytes(const std::string& bytes) {
    CArchive ar(bytes);
    int rows = 0, columns = 0;
    reader.ReadHeader(ar, rows, columns);
    root = std::make_unique<CSplitExWnd>();
    if (!root->CreateStatic(nullptr, rows, columns)) throw std::runtime_error("root");
    const bool complete = reader.ReadPanes(root.get(), ar);
    remaining = ar.GetRemaining();
    return complete;
  }
  static FixtureView* View(CSplitExWnd* s, int r, int c) { return dynamic_cast<FixtureView*>(s->GetPane(r, c)); }

  CViewClassRegistry registry;
  CSplitterTreeReader reader;
  std::unique_ptr<CSplitExWnd> root;
  std::vector<std::string> keys;
  int splitters = 0;
  size_t remaining = 0;
};

TEST_F(SplitterTreeTest, ReadsNestedSplittersAndViewsInFileOrder) {
  ASSERT_TRUE(Read(kNestedTree));
  EXPECT_EQ(remaining, 0u);
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(splitters, 1);
  auto* nested = qobject_cast<CSplitExWnd*>(root->GetPane(0, 0));
  ASSERT_NE(nested, nullptr);
  ASSERT_EQ(nested->RowCount(), 2);
  EXPECT_EQ(View(nested, 0, 0)->value, 1);
  EXPECT_EQ(View(nested, 1, 0)->value, 2);
  EXPECT_EQ(View(root.get(), 0, 1)->value, 3);
  EXPECT_EQ(ViewClassNameOf(View(root.get(), 0, 1)), "CCorvantiViewMonitor");

  // Laid out at exactly the stored widths, the panes get them; the row height
  // of -5 counts as 0.
  root->resize(300 + 5 + 400, 200);
  testsupport::GrabToPng(*root, "doc_splitter_tree");
  root->RecalcLayout();
  QCoreApplication::processEvents();
  int size = 0, minimum = 0;
  root->GetColumnInfo(0, size, minimum);
  EXPECT_EQ(size, 300);
  root->GetColumnInfo(1, size, minimum);
  EXPECT_EQ(size, 400);
  nested->GetRowInfo(0, size, minimum);
  EXPECT_EQ(size, 0);
}

TEST_F(SplitterTreeTest, WritesTheTreeItReadsBack) {
  // A laid-out 1 x 1 tree writes its exact bytes: height, then width.
  CSplitExWnd single;
  ASSERT_TRUE(single.CreateStatic(nullptr, 1, 1));
  auto* view = new FixtureView;
  view->setProperty("cvViewClass", QStringLiteral("CCorvantiViewText"));
  view->value = 9;
  view->text = "z";
  single.SetPane(0, 0, view);
  single.resize(120, 80);
  testsupport::GrabToPng(single, "doc_splitter_single");
  single.RecalcLayout();
  CArchive out;
  WriteSplitterTree(&single, out);
  EXPECT_EQ(out.GetBuffer(),
            Hex(kSplit + " 01 00 00 00 01 00 00 00 " + kText + " 09 00 00 00 01 7A 50 00 00 00 78 00 00 00"));

  // The nested tree survives a write and a second read.
  ASSERT_TRUE(Read(kNestedTree));
  CArchive again;
  WriteSplitterTree(root.get(), again);
  keys.clear();
  ASSERT_TRUE(ReadBytes(again.GetBuffer()));
  EXPECT_EQ(keys, (std::vector<std::string>{"a", "b", "c"}));
  auto* nested = qobject_cast<CSplitExWnd*>(root->GetPane(0, 0));
  ASSERT_NE(nested, nullptr);
  EXPECT_EQ(View(nested, 1, 0)->value, 2);
}

TEST_F(SplitterTreeTest, AClassThatCannotBeMadeStopsTheTreeAndKeepsWhatWasRead) {
  struct Case {
    const char* what;
    std::string name;
    std::string missing;
  } cases[] = {
      {"a page kind this build lacks", kViewer, "CCorvantiViewChartViewer"},
      {"a class that is no page", "07 51 57 69 64 67 65 74", "QWidget"},
  };
  for (const Case& c : cases) {
    keys.clear();
    reader.missingClass.clear();
    const std::string tree = kSplit + " 01 00 00 00 02 00 00 00 " + kText +
                             " 01 00 00 00 01 61 10 00 00 00 10 00 00 00 " + c.name + " 00 00 00 00";
    EXPECT_FALSE(Read(tree)) << c.what;
    EXPECT_EQ(reader.missingClass, c.missing) << c.what;
    EXPECT_EQ(keys, std::vector<std::string>{"a"}) << c.what;
    EXPECT_NE(View(root.get(), 0, 0), nullptr) << c.what;
    EXPECT_EQ(root->GetPane(0, 1), nullptr) << c.what;
  }
}

TEST_F(SplitterTreeTest, HostileTreesFailCleanly) {
  std::string deep = kSplit + " 01 00 00 00 01 00 00 00 ";
  for (int i = 0; i < kMaxSplitDepth; ++i) deep += kSplit + " 01 00 00 00 01 00 00 00 ";
  struct Case {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"root of another class", kText + " 01 00 00 00 01 00 00 00"},
      {"root of 51 rows", kSplit + " 33 00 00 00 01 00 00 00"},
      {"root of 0 columns", kSplit + " 01 00 00 00 00 00 00 00"},
      {"nested of 51 columns", kSplit + " 01 00 00 00 01 00 00 00 " + kSplit + " 01 00 00 00 33 00 00 00"},
      {"nested deeper than the limit", deep},
      {"cut inside a view", kSplit + " 01 00 00 00 01 00 00 00 " + kText + " 01 00"},
      {"cut before the sizes", kSplit + " 01 00 00 00 01 00 00 00 " + kText + " 01 00 00 00 01 61 10 00"},
  };
  for (const Case& c : cases) EXPECT_THROW(Read(c.bytes), CArchiveException) << c.what;
}

// ---- the main frame's block on the real bars

class MainFrameBlockUiTest : public shelltest::MainFrameTest {
 protected:
  MainFrameBlockUiTest() : MainFrameTest("cvmfblock", 600) {}
  void TearDown() override {
    MainFrameTest::TearDown();
    GetAppWorkspaceData() = {};
  }
};

TEST_F(MainFrameBlockUiTest, ABlockReadKeepsFavouritesBandsAndRecords) {
  // Chart hidden, Monitor starting a row, the records and the favourites set.
  frame->Band(CMainFrame::kBandChart)->hide();
  frame->SetFavourites({"/p/one.fpg", "/p/two.tab"});
  frame->SetLastSearch("0005");
  GetAppWorkspaceData().mainFrameRecords = {{"rec", 7, 8}};
  CArchive out;
  frame->Serialize(out);

  // What was written reads back as a block with every band in order.
  CArchive check(out.GetBuffer());
  CMainFrameBlock block;
  block.Serialize(check);
  EXPECT_TRUE(check.AtEnd());
  EXPECT_EQ(block.m_flags[CMainFrameBlock::kChartBar], 0);
  EXPECT_EQ(block.m_flags[CMainFrameBlock::kMonitorBar], 1);
  ASSERT_EQ(block.m_bands.size(), 9u);
  EXPECT_EQ(block.m_bands[CMainFrame::kBandChart].fStyle & CReBarBandRecord::kStyleHidden,
            CReBarBandRecord::kStyleHidden);
  EXPECT_EQ(block.m_bands[CMainFrame::kBandFunction].fStyle & CReBarBandRecord::kStyleBreak,
            CReBarBandRecord::kStyleBreak);

  // A second frame takes it all over.
  CMainFrame other;
  other.resize(1100, 600);
  other.show();
  QCoreApplication::processEvents();
  GetAppWorkspaceData() = {};
  CArchive in(out.GetBuffer());
  other.Serialize(in);
  EXPECT_EQ(other.GetFavourites(), (std::vector<std::string>{"/p/one.fpg", "/p/two.tab"}));
  EXPECT_EQ(other.GetLastSearch(), "0005");
  EXPECT_EQ(GetAppWorkspaceData().mainFrameRecords, (std::vector<CMainFrameRecord>{{"rec", 7, 8}}));
  EXPECT_TRUE(other.Band(CMainFrame::kBandChart)->isHidden());
  EXPECT_FALSE(other.Band(CMainFrame::kBandMonitor)->isHidden());
  EXPECT_TRUE(other.toolBarBreak(other.Band(CMainFrame::kBandFunction)));
  EXPECT_EQ(other.GetBandOrder(), (std::vector<int>{0, 1, 2, 3, 4, 5, 6, 7, 8}));
}

TEST_F(MainFrameBlockUiTest, BandRecordsReorderAndLockAndUnknownIdsAreLeftOut) {
  // Bands: Tab (8), an unknown id 12, then View (2) starting a row, hidden,
  // without gripper.
  CMainFrameBlock block;
  block.m_bHasBands = true;
  CReBarBandRecord tab, unknown, view;
  tab.wID = 8;
  tab.fStyle = 0x2A0;
  unknown.wID = 12;
  view.wID = 2;
  view.fStyle =
      0x2A0 | CReBarBandRecord::kStyleBreak | CReBarBandRecord::kStyleHidden | CReBarBandRecord::kStyleNoGripper;
  block.m_bands = {tab, unknown, view};
  CArchive out;
  block.Serialize(out);
  CArchive in(out.GetBuffer());
  frame->Serialize(in);
  testsupport::GrabToPng(*frame, "doc_main_frame_bands");

  EXPECT_EQ(frame->GetBandOrder(), (std::vector<int>{8, 2}));
  EXPECT_EQ(frame->toolBarArea(frame->Band(CMainFrame::kBandTab)), Qt::TopToolBarArea);
  EXPECT_TRUE(frame->Band(CMainFrame::kBandView)->isHidden());
  EXPECT_TRUE(frame->toolBarBreak(frame->Band(CMainFrame::kBandView)));
  // Bands the file did not name have left the rebar.
  EXPECT_EQ(frame->toolBarArea(frame->Band(CMainFrame::kBandQuick)), Qt::NoToolBarArea);
  EXPECT_TRUE(frame->ReBar().AreBandsLocked());

  // A file with no band records unlocks and leaves no band.
  CMainFrameBlock none;
  none.m_bHasBands = true;
  CArchive out2;
  none.Serialize(out2);
  CArchive in2(out2.GetBuffer());
  frame->Serialize(in2);
  EXPECT_TRUE(frame->GetBandOrder().empty());
  EXPECT_FALSE(frame->ReBar().AreBandsLocked());
}
}  // namespace CV_TEST_NS
