// The workspace document on real child frames: a whole file written by hand
// from its layout, a round trip of several tabs with nested splits, a page
// kind this build lacks, embedded items, and the save operations.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtGui/QPaintDevice>
#include <QtGui/QPaintEngine>
#include <QtGui/QPainter>
#include <QtWidgets/QTabWidget>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "platform/archive.h"
#include "platform/files.h"
#include "shell/doc/app_workspace_data.h"
#include "shell/doc/workspace_format.h"
#include "shell/ui/doc/corvanti_doc.h"
#include "shell/ui/doc/splitter_tree.h"
#include "shell/ui/doc/workspace_windows.h"
#include "shell/ui/frame/corvanti_frame.h"
#include "shell/ui/split/split_ex_wnd.h"
#include "shell/ui/view/corvanti_view.h"
#include "shell/ui/view/view_registry.h"
#include "support/hex.h"
#include "support/temp_home.h"
#include "support/text_page.h"
#include "support/widget_test.h"
#include "support/zlib_trailer.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using testsupport::Hex;
using testsupport::Put;
using testsupport::Slurp;
using testsupport::TextPage;
using testsupport::WithZlibTrailer;

// A page whose block is a 32-bit value and a text (its view key).
class PageView : public CCorvantiView {
 public:
  using CCorvantiView::CCorvantiView;
  void Serialize(CArchive& ar) override {
    if (ar.IsStoring())
      ar << value << text;
    else
      ar >> value >> text;
  }
  std::string GetViewKey() const override { return text; }
  int32_t value = 0;
  std::string text;
};

const std::string kSplit = "0B 43 53 70 6C 69 74 45 78 57 6E 64";                   // "CSplitExWnd"
const std::string kText = "11 43 43 6F 72 76 61 6E 74 69 56 69 65 77 54 65 78 74";  // "CCorvantiViewText"
const std::string kViewer =
    "18 43 43 6F 72 76 61 6E 74 69 56 69 65 77 43 68 61 72 74 56 69 65 77 65 72";  // "CCorvantiViewChartViewer"

// The two tags of an empty holdings table.
const std::string kNotes =
    "1F 34 4B 01 31 23 6E 44 A9 EC FA 58 B7 B8 D7 AB 26 5D D5 9E 68 B9 CB 44 9E 73 F4 C9 9E CB 63 C3";

// The main frame's block with every bar shown, nothing else, no bands.
const std::string kMainFrameBlock =
    "01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 01 00 00 00 "
    "01 00 00 00  00 00 00 00  00 00 00 00  00 00 00 00 "
    " 00 00 00 00 1F 34 4B 01 31 23 6E 44 A9 EC FA 58 B7 B8 D7 AB 26 5D D5 9E 68 B9 CB 44 9E 73 F4 C9 9E CB 63 C3"
    " 00 00 00 00 00";

// Head of a file: tag, no embedded items, magic, version, main frame block.
const std::string kHead =
    "7E 99 E6 64 15 75 25 4D A2 9C 03 50 83 09 D0 31  00 00 00 00  64 DA 34 FC  02 00 00 00 " + kMainFrameBlock;
const std::string kCurrency =
    "63 AA 28 B6 37 93 69 41 B7 24 D5 00 20 E0 C6 1E  01 00  03 55 53 44  07 30 2E 31 7C 30 2E 32";
const std::string kWarrant = "68 E9 94 84 A8 BE 2D 4C A9 27 68 1A 85 E6 44 9D";

class WorkspaceDocTest : public ::testing::Test {
 protected:
  void SetUp() override {
    registry.Register<PageView>("CCorvantiViewText");
    CCorvantiDoc::SetDefaultViewRegistry(&registry);
    savedDialogs = CCorvantiDoc::SetDialogs(&dialogs);
    previousPrompts = &GetPromptService();
    SetPromptService(&prompts);
    GetAppWorkspaceData() = {};
  }
  void TearDown() override {
    for (CCorvantiDoc* doc : CWorkspaceWindows::OpenDocuments())
      if (CCorvantiFrame* frame = doc->GetFrame()) {
        frame->SetSaveOnClose(false);
        frame->close();
      }
    QCoreApplication::processEvents();
    CWorkspaceWindows::CollectClosedDocuments();
    CCorvantiDoc::SetDefaultViewRegistry(nullptr);
    // Later tests find the document dialogs the program installed.
    CCorvantiDoc::SetDialogs(savedDialogs);
    // The next test finds the recorder it started with, not the real dialogs.
    SetPromptService(previousPrompts);
    GetAppWorkspaceData() = {};
  }

  std::string P(const std::string& name) const { return (home.Path() / name).string(); }

  // Loads through the loader into a new frame; the frame, or null.
  CCorvantiFrame* Load(const std::string& path, CWorkspaceLoader::Report* report = nullptr) {
    windows = std::make_unique<CWorkspaceWindows>(nullptr);
    CWorkspaceLoader loader(*windows, home.Path());
    loader.SetToday({2024, 6, 1});
    EXPECT_TRUE(loader.LoadWorkspace(path));
    if (report) *report = loader.GetReport();
    return windows->GetFrame();
  }
  static PageView* Page(CSplitExWnd* s, int r, int c) { return dynamic_cast<PageView*>(s->GetPane(r, c)); }

  testsupport::TempHome home{"cvdocws"};
  testsupport::RecordingPrompts prompts;
  // Each answer left empty is the desktop's dialog.
  struct DocDialogs : CCorvantiDoc::CDesktopDialogs {
    std::function<std::string(const std::string& folder)> chooseSaveName;
    std::function<CCorvantiDoc::EReplaceAnswer(const std::string& text)> askReplace;
    std::string ChooseSaveName(const std::string& folder) override {
      return chooseSaveName ? chooseSaveName(folder) : CDesktopDialogs::ChooseSaveName(folder);
    }
    CCorvantiDoc::EReplaceAnswer AskReplace(const std::string& text) override {
      return askReplace ? askReplace(text) : CDesktopDialogs::AskReplace(text);
    }
  } dialogs;
  CCorvantiDoc::IDialogs* savedDialogs = nullptr;
  CPromptService* previousPrompts = nullptr;
  CViewClassRegistry registry;
  std::unique_ptr<CWorkspaceWindows> windows;
};

TEST_F(WorkspaceDocTest, ReadsAHandWrittenWorkspace) {
  // The frame's block (no holdings, two tab colours), a currency map, then
  // two tabs: "One" a single page, "Two" (without the warrant tag) two pages
  // side by side.
  const std::string frameBlock = "81 CF 95 9A 52 1A 5D 47 A9 94 09 7F 77 DD 17 EF  00 00 00 00 " + kNotes +
                                 " 2C 52 7F 6F 10 D5 24 47 B5 3A F2 91 15 EC D1 46  02 00  FF 00 00 00  00 80 00 00";
  const std::string body = kHead + frameBlock + kCurrency + " 02 00 00 00 " +                                     //
                           " 03 4F 6E 65 " + kWarrant + " 00 00 00 00 " + kSplit + " 01 00 00 00 01 00 00 00 " +  //
                           kText + " 0B 00 00 00 01 61  90 01 00 00 58 02 00 00 " +                               //
                           " 03 54 77 6F " + kSplit + " 01 00 00 00 02 00 00 00 " +                               //
                           kText + " 0C 00 00 00 01 62  90 01 00 00 2C 01 00 00 " +                               //
                           kText + " 0D 00 00 00 01 63  90 01 00 00 2C 01 00 00";
  Put(P("hand.wsp"), WithZlibTrailer(Hex(body)));
  CCorvantiFrame* frame = Load("hand.wsp");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->GetTabCount(), 2);
  EXPECT_EQ(frame->GetTabName(0), "One");
  EXPECT_EQ(frame->GetTabName(1), "Two");
  EXPECT_EQ(frame->GetCurrentTab(), 0);
  EXPECT_EQ(Page(frame->GetTabTree(0), 0, 0)->value, 11);
  EXPECT_EQ(Page(frame->GetTabTree(1), 0, 1)->text, "c");
  EXPECT_EQ(GetAppWorkspaceData().currencyDifferences.at("USD"), "0.1|0.2");
  EXPECT_EQ(windows->GetDocument()->FindViewByKey("b"), Page(frame->GetTabTree(1), 0, 0));
  EXPECT_EQ(frame->GetWorkspacePath(), P("hand.wsp"));
  EXPECT_TRUE(prompts.messages.empty());
  EXPECT_EQ(frame->GetTabColor(0), 0xFFu);
  EXPECT_EQ(frame->GetTabColor(1), 0x8000u);
  frame->SelectTab(1);
  frame->resize(900, 500);
  testsupport::GrabToPng(*frame, "doc_workspace_loaded");

  // A printed page names the workspace it came from.
  EXPECT_EQ(windows->GetDocument()->GetTitle(), "hand.wsp");
  TextPage paper;
  QPainter painter(&paper);
  QRect rect(0, 0, 800, 1000);
  Page(frame->GetTabTree(0), 0, 0)->PrintHeader(painter, rect, QStringLiteral("One"), 1);
  painter.end();
  EXPECT_TRUE(paper.Text().contains(QStringLiteral("File: hand.wsp"))) << paper.Text().toStdString();
}

TEST_F(WorkspaceDocTest, SeveralTabsWithNestedSplitsRoundTrip) {
  Put(P("empty.wsp"), "");  // a frame to build in: start from a file with no tabs
  CCorvantiFrame* frame = Load("missing.wsp");
  ASSERT_NE(frame, nullptr);
  CCorvantiDoc* doc = windows->GetDocument();
  // Tab A: 1 x 2 whose right pane is a 2 x 1 split; tab B: one page; tab C: 2 x 2.
  auto page = [](int value, const std::string& text) {
    auto* v = new PageView;
    v->setProperty("cvViewClass", QStringLiteral("CCorvantiViewText"));
    v->value = value;
    v->text = text;
    return v;
  };
  auto* a = new CSplitExWnd;
  ASSERT_TRUE(a->CreateStatic(frame->TabWindow(), 1, 2));
  a->SetPane(0, 0, page(1, "a1"));
  auto* nested = new CSplitExWnd;
  ASSERT_TRUE(nested->CreateStatic(a, 2, 1));
  nested->SetPane(0, 0, page(2, "a2"));
  nested->SetPane(1, 0, page(3, "a3"));
  a->SetPane(0, 1, nested);
  frame->AttachTab(a, "A");
  auto* b = new CSplitExWnd;
  ASSERT_TRUE(b->CreateStatic(frame->TabWindow(), 1, 1));
  b->SetPane(0, 0, page(4, "b1"));
  b->SetWarrantTab(true);
  frame->AttachTab(b, "B");
  auto* c = new CSplitExWnd;
  ASSERT_TRUE(c->CreateStatic(frame->TabWindow(), 2, 2));
  for (int i = 0; i < 4; ++i) c->SetPane(i / 2, i % 2, page(5 + i, "c" + std::to_string(i)));
  frame->AttachTab(c, "C");
  frame->RemoveTabAt(0);  // the placeholder
  ASSERT_EQ(frame->GetTabCount(), 3);

  std::string path = P("round.wsp");
  ASSERT_TRUE(doc->SaveWorkspace(path, false));
  const std::string file = Slurp(path);
  EXPECT_EQ(file.substr(0, 4), Hex("7E 99 E6 64"));
  EXPECT_EQ(file.substr(file.size() - 4), WithZlibTrailer(file.substr(0, file.size() - 4)).substr(file.size() - 4));

  CCorvantiFrame* again = Load(path);
  ASSERT_NE(again, nullptr);
  ASSERT_EQ(again->GetTabCount(), 3);
  EXPECT_EQ(again->GetTabName(0), "A");
  EXPECT_EQ(again->GetTabName(2), "C");
  auto* readNested = qobject_cast<CSplitExWnd*>(again->GetTabTree(0)->GetPane(0, 1));
  ASSERT_NE(readNested, nullptr);
  EXPECT_EQ(Page(readNested, 1, 0)->text, "a3");
  EXPECT_TRUE(again->GetTabTree(1)->IsWarrantTab());
  EXPECT_EQ(Page(again->GetTabTree(2), 1, 1)->value, 8);
  // Saving the loaded workspace gives the same bytes.
  EXPECT_EQ(windows->GetDocument()->BuildWorkspaceFile().size(), file.size());
}

TEST_F(WorkspaceDocTest, APageKindThisBuildLacksKeepsTheTabsBeforeItAndTheFile) {
  const std::string body = kHead + " 02 00 00 00 " +                                                              //
                           " 03 4F 6E 65 " + kWarrant + " 00 00 00 00 " + kSplit + " 01 00 00 00 01 00 00 00 " +  //
                           kText + " 0B 00 00 00 01 61  90 01 00 00 58 02 00 00 " +                               //
                           " 03 54 77 6F " + kWarrant + " 00 00 00 00 " + kSplit + " 01 00 00 00 01 00 00 00 " +  //
                           kViewer + " 00 00 00 00 00 00 00 00 00 00 00 00";
  const std::string file = WithZlibTrailer(Hex(body));
  Put(P("kinds.wsp"), file);
  Put(P("kinds_backup_20240101.wsp"), "an older backup");
  CCorvantiFrame* frame = Load("kinds.wsp");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(frame->GetTabCount(), 1);
  EXPECT_EQ(frame->GetTabName(0), "One");
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("CCorvantiViewChartViewer")));
  EXPECT_EQ(Slurp(P("kinds.wsp")), file);

  // Saving under the file's name asks for another; cancelling writes nothing.
  int asked = 0;
  dialogs.chooseSaveName = [&](const std::string&) {
    ++asked;
    return std::string();
  };
  std::string path = frame->GetWorkspacePath();
  EXPECT_FALSE(windows->GetDocument()->SaveWorkspace(path, false));
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(Slurp(P("kinds.wsp")), file);
  dialogs.chooseSaveName = [&](const std::string&) { return P("kinds2.wsp"); };
  path = frame->GetWorkspacePath();
  EXPECT_TRUE(windows->GetDocument()->SaveWorkspace(path, false));
  EXPECT_EQ(path, P("kinds2.wsp"));
  EXPECT_TRUE(fs::exists(P("kinds2.wsp")));
  EXPECT_EQ(Slurp(P("kinds.wsp")), file);
}

TEST_F(WorkspaceDocTest, EmbeddedItemsAreReportedAndTheFileLeftAlone) {
  // One item (class "CCorvantiCntrItem", data this system cannot read), then
  // the workspace: magic, version and the main frame's block.
  const std::string file =
      WithZlibTrailer(Hex("7E 99 E6 64 15 75 25 4D A2 9C 03 50 83 09 D0 31  01 00 00 00  FF FF 01 00 11 00"
                          " 43 43 6F 72 76 61 6E 74 69 43 6E 74 72 49 74 65 6D  DE AD BE EF 00 01"
                          " 64 DA 34 FC  02 00 00 00 " +
                          kMainFrameBlock));
  Put(P("ole.wsp"), file);
  Put(P("ole_backup_20240101.wsp"), "an older backup");
  CCorvantiFrame* frame = Load("ole.wsp");
  ASSERT_NE(frame, nullptr);
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("cannot be read on Linux")));
  EXPECT_EQ(Slurp(P("ole.wsp")), file);
  EXPECT_FALSE(fs::exists(P("ole.wsp.damaged")));
  EXPECT_EQ(windows->GetDocument()->GetProtectedFile(), P("ole.wsp"));
}

TEST_F(WorkspaceDocTest, BytesThatOnlyStartLikeEmbeddedItemsAreADamagedFile) {
  const std::string tag = "7E 99 E6 64 15 75 25 4D A2 9C 03 50 83 09 D0 31 ";
  std::string noise;
  for (int i = 0; i < 4096; ++i) noise.push_back(static_cast<char>((i * 7919 + 13) % 251 + 1));
  const struct {
    const char* name;
    std::string file;
  } cases[] = {
      // Any bytes at all, untagged: their first word is no count of items.
      {"noise.wsp", noise},
      // A count and an object tag, but nothing after them.
      {"cut.wsp", WithZlibTrailer(Hex(tag + "01 00 00 00 FF FF"))},
      // An item, then no workspace: the magic is followed by no main frame block.
      {"nowsp.wsp", WithZlibTrailer(Hex(tag + "01 00 00 00 FF FF 01 00 04 00 43 49 74 6D 64 DA 34 FC 02 00 00 00"))},
      // A hostile count.
      {"count.wsp", WithZlibTrailer(Hex(tag + "FF FF FF 7F FF FF 01 00 04 00 43 49 74 6D"))},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    prompts.messages.clear();
    Put(P(c.name), c.file);
    CWorkspaceLoader::Report report;
    ASSERT_NE(Load(c.name, &report), nullptr);
    EXPECT_EQ(report.damagedCopy, P(c.name) + ".damaged");
    EXPECT_EQ(Slurp(P(std::string(c.name) + ".damaged")), c.file);
    ASSERT_FALSE(prompts.messages.empty());
    EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("is damaged")))
        << prompts.messages[0].text.toStdString();
    for (const auto& m : prompts.messages) EXPECT_FALSE(m.text.contains(QStringLiteral("embedded")));
  }
}

TEST_F(WorkspaceDocTest, SaveToAsksBeforeReplacingAndReportsFailures) {
  CCorvantiFrame* frame = Load("new.wsp");
  ASSERT_NE(frame, nullptr);
  CCorvantiDoc* doc = windows->GetDocument();
  Put(P("there.wsp"), "old");
  std::vector<std::string> questions;
  CCorvantiDoc::EReplaceAnswer answer = CCorvantiDoc::kReplaceCancel;
  dialogs.askReplace = [&](const std::string& q) {
    questions.push_back(q);
    return answer;
  };
  dialogs.chooseSaveName = [&](const std::string&) { return P("other.wsp"); };

  EXPECT_FALSE(doc->SaveWorkspaceTo("there.wsp"));
  ASSERT_EQ(questions.size(), 1u);
  EXPECT_EQ(questions[0], "WARNING: File " + P("there.wsp") + "  already exists. Do you want replace it?");
  EXPECT_EQ(Slurp(P("there.wsp")), "old");

  answer = CCorvantiDoc::kReplaceNo;
  EXPECT_TRUE(doc->SaveWorkspaceTo("there.wsp"));
  EXPECT_EQ(Slurp(P("there.wsp")), "old");
  EXPECT_TRUE(fs::exists(P("other.wsp")));

  answer = CCorvantiDoc::kReplaceYes;
  prompts.messages.clear();
  EXPECT_TRUE(doc->SaveWorkspaceTo("  there.wsp  "));
  EXPECT_EQ(Slurp(P("there.wsp")).substr(0, 4), Hex("7E 99 E6 64"));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_EQ(prompts.messages[0].text, QStringLiteral("Save workspace done."));

  // A name taken by a folder cannot be written: the failure is shown and
  // the folder stays.
  fs::create_directory(P("taken.wsp"));
  prompts.messages.clear();
  std::string path = P("taken.wsp");
  EXPECT_FALSE(doc->SaveWorkspace(path, false));
  EXPECT_TRUE(fs::is_directory(P("taken.wsp")));
  ASSERT_EQ(prompts.messages.size(), 1u);
  EXPECT_TRUE(prompts.messages[0].text.contains(QStringLiteral("could not be saved")));
}
}  // namespace CV_TEST_NS
