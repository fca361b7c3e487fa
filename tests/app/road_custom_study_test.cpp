// User-formula studies on loopback charts: the chart menu's "Custom Study"
// pop-up lists the techniques of the formula library, and choosing one puts
// its study on the chart through the insert sheet; its lines follow the
// live quotes.
#include <gtest/gtest.h>

#include <QtWidgets/QCheckBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <cmath>
#include <filesystem>

#include "chart/chart_view.h"
#include "chart/ui/chart_view_wnd.h"
#include "formula/tech_file.h"
#include "formula/tech_library.h"
#include "formula/tech_samples.h"
#include "formula/ui/te_password_dlg.h"
#include "formula/ui/tech_editor_dlg.h"
#include "history/series/price_series.h"
#include "road_fixture.h"
#include "studies/custom/study_custom.h"

namespace CV_TEST_NS {

// Tests that run the program against a server of their own, work its menus, keys and modal dialogs
// as a user would, and then read the outcome from the chart, the formula library and the saved
// file. The server and the program have to be up and online before a chart can be opened, and the
// library is filled, or checked to be empty, before its menu is used. Studies are handled through
// plain pointers that the chart's panes own. A modal dialog holds up the call that opened it, so
// its answers come from timers set up beforehand.
class CustomStudyRoadTest : public roadtest::ProgramTest {
 protected:
  // Online with the formula right (access flag 6), the six samples in the
  // library, and a loaded chart of 00005.
  CChartViewWnd* OpenChartWithSamples() {
    StartServerWithAccess("00010011");
    Start(true);
    // Failures come back as nullptr, since the ASSERT macros of GoogleTest work only in functions
    // returning void; the tests assert the pointer instead.
    if (!WaitOnline()) return nullptr;
    for (auto& sample : MakeSampleTechniques()) GetTechLibrary().AddTechnique(sample);
    CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("00005"), 30);
    if (!wnd) return nullptr;
    // The chart is handed out once its requests have drained, so a test starts on loaded bars; a
    // wait that runs out gives nullptr.
    if (!Until([&] { return !wnd->GetChart().HasPendingRequests(); })) return nullptr;
    return wnd;
  }

  // Goes through the panes from 0 upwards and returns the first study whose dynamic type is
  // CStudyCustom. `paneOut` is written on a hit alone, so a caller's starting value, such as -1,
  // survives a miss. The chart keeps ownership of the study.
  static CStudyCustom* FindCustom(CCorvantiViewChart& chart, int* paneOut = nullptr) {
    for (int pane = 0; pane < kChartPanes; ++pane)
      for (auto& s : chart.GetPaneStudies(pane))
        if (auto* custom = dynamic_cast<CStudyCustom*>(s.get())) {
          if (paneOut) *paneOut = pane;
          return custom;
        }
    return nullptr;
  }

  // Puts technique `name` on the chart through its "Custom Study" pop-up.
  CStudyCustom* InsertFromMenu(CChartViewWnd* wnd, const QString& name) {
    // Has to exist before the menu command runs, because the insert sheet comes up as a result of
    // it, and stays until the study is found or the wait ends.
    AcceptDialogs ok;
    if (!ChooseFromContextMenu(wnd, name)) return nullptr;
    CStudyCustom* found = nullptr;
    // Matches by technique name, so another custom study on the chart is not taken for the new
    // one. The result of the wait is not needed: on a timeout `found` is still nullptr.
    Until([&] {
      for (int pane = 0; pane < kChartPanes; ++pane)
        for (auto& s : wnd->GetChart().GetPaneStudies(pane))
          if (auto* c = dynamic_cast<CStudyCustom*>(s.get()); c && c->GetTechniqueName() == name.toStdString())
            found = c;
      return found != nullptr;
    });
    return found;
  }

  // While it lives, the formula editor is worked by `work` as it opens and
  // then closed with Escape.
  class WorkEditor {
   public:
    // The timer keeps firing inside the modal editor's own event loop, which is how `work` gets to
    // run while the call that opened the editor is still waiting. Create the object before opening
    // the editor.
    explicit WorkEditor(std::function<void(CTechEditorDlg&)> work) {
      QObject::connect(&m_timer, &QTimer::timeout, [this, work] {
        auto* editor = qobject_cast<CTechEditorDlg*>(QApplication::activeModalWidget());
        // `work` may run event loops itself, through Until or a further dialog, and the timer then
        // fires again with the same editor in front. Remembering the editor before calling `work`
        // keeps it from being worked twice.
        if (!editor || editor == m_last) return;
        m_last = editor;
        ++shown;
        work(*editor);
        // Sent even when an ASSERT inside `work` fails, as that returns from the lambda alone; the
        // editor still closes and the test goes on.
        QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QCoreApplication::sendEvent(editor, &escape);
      });
      m_timer.start(20);
    }
    int shown = 0;

   private:
    QTimer m_timer;
    // A QPointer turns null when the editor is destroyed, so a later editor that happens to get
    // the same address still counts as a new one.
    QPointer<CTechEditorDlg> m_last;
  };

  // The middle band of BOLL at the newest bar: the mean of the last n
  // closes.
  static double MeanOfLastCloses(const CPriceSeries& series, int n) {
    // Needs at least n bars. With 100 bars and n = 20, `last` is 99 and the loop adds the closes
    // of bars 80 to 99.
    double sum = 0.0;
    const int32_t last = series.GetBarCount() - 1;
    for (int32_t k = last - n + 1; k <= last; ++k) sum += series.PeekBar(k)->GetClose();
    return sum / n;
  }
};

TEST_F(CustomStudyRoadTest, ASampleTechniqueChosenFromTheChartMenuFollowsTheLiveQuotes) {
  CChartViewWnd* wnd = OpenChartWithSamples();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();

  const std::vector<QString> items = ContextMenuItems(wnd, QPoint(wnd->width() / 2, wnd->height() / 2));
  EXPECT_NE(std::find(items.begin(), items.end(), QStringLiteral("Study Editor")), items.end());
  for (const char* name : {"CV1_MA", "CV5_BOLL", "CV6_QSDD"})
    EXPECT_NE(std::find(items.begin(), items.end(), QString::fromLatin1(name)), items.end()) << name;

  {
    AcceptDialogs ok;
    ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("CV5_BOLL")));
    ASSERT_TRUE(Until([&] { return FindCustom(chart) != nullptr; }));
    EXPECT_EQ(ok.accepted, 1) << "the insert sheet was shown once";
  }
  // Stays -1 if no custom study is found, which differs from pane 0, the one expected here.
  int pane = -1;
  CStudyCustom* study = FindCustom(chart, &pane);
  ASSERT_NE(study, nullptr);
  EXPECT_EQ(pane, 0) << "CV5_BOLL is placed on the price pane";
  EXPECT_EQ(study->GetTitle(), "CV5_BOLL");
  EXPECT_EQ(study->GetParams().at("N"), "20") << "the parameter page offers the default";
  const CPriceSeries& series = *chart.GetSeries(0);
  // The picture is brought up to date on each poll before the lines are read. Waiting for a
  // non-empty first line also makes the front() and back() calls below valid.
  ASSERT_TRUE(Until([&] {
    wnd->EnsurePicture();
    return study->GetLineCount() == 3 && !study->GetValues(0).empty();
  }));
  EXPECT_EQ(study->GetLineNames(), (std::vector<std::string>{"BOLL", "UB", "LB"}));
  // Bars count from 0: the first twenty closes are bars 0 to 19, so the first mean belongs to bar
  // 19.
  EXPECT_EQ(study->GetValues(0).front().bar, 19) << "MA(CLOSE,20) starts at the twentieth bar";

  // Each live update of the newest bar moves the last point with it.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(WaitForLiveUpdate(chart)) << round;
    // The last value and the bar count are read anew on each poll, so the check also holds if an
    // update adds a bar. The tolerance is relative with a floor of 1.0: for a value of 80 it is
    // 8e-8, enough for sums rounded in a different order.
    ASSERT_TRUE(Until([&] {
      const CStudyValue& last = study->GetValues(0).back();
      return last.bar == series.GetBarCount() - 1 &&
             std::fabs(last.value - MeanOfLastCloses(series, 20)) < 1e-9 * std::max(1.0, std::fabs(last.value));
    })) << "round "
        << round << ": " << study->GetValues(0).back().value << " vs " << MeanOfLastCloses(series, 20);
  }
  wnd->EnsurePicture();
  testsupport::GrabToPng(Frame(), "road_custom_study_boll");
}

TEST_F(CustomStudyRoadTest, ASecondaryTechniqueGetsAPaneOfItsOwn) {
  CChartViewWnd* wnd = OpenChartWithSamples();
  ASSERT_NE(wnd, nullptr);
  CCorvantiViewChart& chart = wnd->GetChart();
  {
    AcceptDialogs ok;
    ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("CV4_RSI")));
    ASSERT_TRUE(Until([&] { return FindCustom(chart) != nullptr; }));
  }
  int pane = -1;
  CStudyCustom* study = FindCustom(chart, &pane);
  ASSERT_NE(study, nullptr);
  // Any pane below the prices will do, so the test does not depend on which one the chart picks.
  EXPECT_GT(pane, 0) << "a secondary-chart technique goes below the prices";
  EXPECT_EQ(chart.GetPaneKind(pane), kPanePlain);
  ASSERT_TRUE(Until([&] {
    wnd->EnsurePicture();
    return study->GetLineCount() == 3;
  }));
}

TEST_F(CustomStudyRoadTest, TheStudyEditorFromTheKeysRenamesAndDeletesForEveryChart) {
  // Two charts with different techniques are needed: the editor is opened from the first, and its
  // deletion has to reach the study on the second. Both study pointers are kept and read again
  // after the edit.
  CChartViewWnd* first = OpenChartWithSamples();
  ASSERT_NE(first, nullptr);
  CStudyCustom* boll = InsertFromMenu(first, QStringLiteral("CV5_BOLL"));
  ASSERT_NE(boll, nullptr);
  CChartViewWnd* second = NewChartFromFileMenu(QStringLiteral("00700"), 30);
  ASSERT_NE(second, nullptr);
  CStudyCustom* ma = InsertFromMenu(second, QStringLiteral("CV1_MA"));
  ASSERT_NE(ma, nullptr);
  // The average must have values before its technique is deleted, so that the deletion hits a
  // study already at work.
  ASSERT_TRUE(Until([&] {
    second->EnsurePicture();
    return !ma->GetValues(0).empty();
  }));

  // Ctrl+Alt+C on the first chart: CV5_BOLL is renamed, CV1_MA deleted.
  {
    WorkEditor editor([](CTechEditorDlg& dlg) {
      dlg.Tree()->setCurrentItem(dlg.FindTreeItem("CV5_BOLL"));
      ASSERT_TRUE(dlg.LoadSelected());
      dlg.NameEdit()->setText(QStringLiteral("MYBOLL"));
      // QLineEdit::setText clears the modified flag, so it is set by hand to make the change look
      // typed.
      dlg.NameEdit()->setModified(true);
      dlg.OnSave();
      // The deletion gets its target from the check box, while the technique loaded for editing is
      // the renamed one.
      dlg.FindTreeItem("CV1_MA")->setCheckState(0, Qt::Checked);
      dlg.OnDelete();
      testsupport::GrabToPng(dlg, "road_study_editor");
    });
    first->setFocus();
    QKeyEvent keys(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier | Qt::AltModifier);
    QCoreApplication::sendEvent(first, &keys);
    // sendEvent returns after the modal editor has closed, so the count is final here without a
    // wait.
    ASSERT_EQ(editor.shown, 1) << "Ctrl+Alt+C opens the study editor";
  }

  EXPECT_EQ(boll->GetTitle(), "MYBOLL") << "the study follows the renamed technique";
  // Compares addresses: the study must hold the library's own technique object, not a copy under
  // the new name.
  EXPECT_EQ(GetTechLibrary().FindTechnique("MYBOLL"), boll->GetTechnique());
  EXPECT_EQ(ma->GetTechnique(), nullptr) << "the other chart's study lost its technique";
  // The name outlives the technique: the study still knows what it was made from although its
  // pointer is null.
  EXPECT_EQ(ma->GetTechniqueName(), "CV1_MA");
  EXPECT_EQ(GetTechLibrary().FindTechnique("CV1_MA"), nullptr);
  second->EnsurePicture();
  testsupport::GrabToPng(*second, "road_custom_study_removed");

  // The library file holds the edit.
  std::vector<std::unique_ptr<CTechnique>> read;
  // Parsed from disk into a separate list, so the checks below do not lean on the library in
  // memory.
  ASSERT_EQ(ParseLibraryFile(testsupport::Slurp(home->Path() / "technique.dat"), read), ETechRead::kOk);
  std::vector<std::string> names;
  for (const auto& t : read) names.push_back(t->GetName());
  EXPECT_NE(std::find(names.begin(), names.end(), "MYBOLL"), names.end());
  EXPECT_EQ(std::find(names.begin(), names.end(), "CV1_MA"), names.end());

  // The menu lists the new name, and the study's own menu reaches the
  // editor on its technique.
  const std::vector<QString> items = ContextMenuItems(first, QPoint(first->width() / 2, first->height() / 2));
  EXPECT_NE(std::find(items.begin(), items.end(), QStringLiteral("MYBOLL")), items.end());
  EXPECT_EQ(std::find(items.begin(), items.end(), QStringLiteral("CV5_BOLL")), items.end());
  std::string loaded;
  // `loaded` is declared first because the lambda writes to it by reference. With no current
  // technique it becomes empty, and the comparison below fails instead of a null pointer being
  // followed.
  WorkEditor modify(
      [&](CTechEditorDlg& dlg) { loaded = dlg.GetCurrent() ? dlg.GetCurrent()->GetName() : std::string(); });
  // Drawn first so that the legend's rectangle belongs to the present title; the menu is then
  // opened 5 pixels inside its left edge, at half its height.
  first->EnsurePicture();
  const CChartRect legend = boll->GetRect();
  ASSERT_TRUE(ChooseFromContextMenuAt(first, QPoint(legend.left + 5, legend.top + legend.Height() / 2),
                                      QStringLiteral("Modify Study Formula")));
  EXPECT_EQ(modify.shown, 1);
  EXPECT_EQ(loaded, "MYBOLL");
}

TEST_F(CustomStudyRoadTest, TheEditorOfAnEmptyLibraryOffersTheSamplesAndCarriesThemThroughAFile) {
  // Starts by hand instead of through OpenChartWithSamples, which would fill the library and leave
  // the editor nothing to offer.
  StartServerWithAccess("00010011");
  Start(true);
  ASSERT_TRUE(WaitOnline());
  ASSERT_EQ(GetTechLibrary().GetTechniqueCount(), 0u);
  CChartViewWnd* wnd = NewChartFromFileMenu(QStringLiteral("00005"), 30);
  ASSERT_NE(wnd, nullptr);
  const std::filesystem::path file = home->Path() / "samples.tn";
  ResetPrompts();
  Prompts().fileAnswer = {QString::fromStdString(file.string())};
  bool exported = false;
  {
    // Yes to the offer; the file gets a password in the export's dialog.
    Prompts().answerYes = true;
    WorkEditor editor([&](CTechEditorDlg& dlg) {
      // Runs inside the editor's timer callback; Until lets events through, so the editor can make
      // its offer and take the Yes meanwhile.
      ASSERT_TRUE(Until([&] { return GetTechLibrary().GetTechniqueCount() == 6; }, 4000)) << "offered after 1 s";
      dlg.FindGroupItem("Sample")->setCheckState(0, Qt::Checked);
      // Queued before the click, which does not return while the export's dialog is open; the shot
      // goes off within that dialog's event loop.
      QTimer::singleShot(50, [] {
        auto* dialog = qobject_cast<CTEFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        dialog->PasswordCheck()->setChecked(true);
        dialog->PasswordEdit()->setText(QStringLiteral("pw"));
        dialog->accept();
      });
      dlg.Button(CTechEditorDlg::kIdExport)->click();
      exported = std::filesystem::exists(file);
    });
    ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Study Editor")));
    ASSERT_EQ(editor.shown, 1);
  }
  EXPECT_TRUE(exported);
  ASSERT_EQ(Prompts().questions.size(), 1u);
  EXPECT_EQ(Prompts().questions[0], QStringLiteral("There are currently no any study, whether to import example ?"));
  ASSERT_EQ(Prompts().fileQuestions.size(), 1u);
  // Compares the folders on disk, not their spelling, so two different paths to the same folder
  // count as equal.
  EXPECT_TRUE(std::filesystem::equivalent(Prompts().fileQuestions[0].folder.toStdString(), home->Path()))
      << "offered in the program folder";

  // The file comes back over the samples after its password; Yes overrides.
  GetTechLibrary().FindTechnique("CV1_MA")->m_strFormula = "CHANGED:CLOSE;";
  // Clears the questions recorded so far; the six counted below therefore belong to the import
  // alone, one per sample.
  ResetPrompts();
  Prompts().answerYes = true;
  Prompts().fileAnswer = {QString::fromStdString(file.string())};
  {
    WorkEditor editor([&](CTechEditorDlg& dlg) {
      QTimer::singleShot(50, [] {
        auto* prompt = qobject_cast<CTEPasswordDlg*>(QApplication::activeModalWidget());
        if (!prompt) return;
        prompt->PasswordEdit()->setText(QStringLiteral("pw"));
        prompt->OnOK();
      });
      dlg.Button(CTechEditorDlg::kIdImport)->click();
    });
    ASSERT_TRUE(ChooseFromContextMenu(wnd, QStringLiteral("Study Editor")));
    ASSERT_EQ(editor.shown, 1);
  }
  EXPECT_EQ(Prompts().questions.size(), 6u) << "one question for each sample";
  EXPECT_EQ(GetTechLibrary().FindTechnique("CV1_MA")->m_strFormula, "S:=SUM(CLOSE, N)/N;\r\nMYMA:S;");
}

}  // namespace CV_TEST_NS
