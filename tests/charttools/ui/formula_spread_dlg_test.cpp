// The Formula Spread and Formula Edit dialogs as windows: the list of named
// formulas from the settings, its menus, adding over an existing name,
// editing and removing, the edit dialog's refusals and the entry point the
// chart's general page calls.
#include "charttools/ui/formula_spread_dlg.h"

#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>

#include "platform/registry.h"
#include "platform/strings.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;
using testsupport::RecordingPrompts;

// Runs the two formula dialogs on a registry store in a temporary home directory. The list dialog
// loads its rows from the store, and its add, edit and remove commands change the rows and save.
// Add and edit go through the runEdit hook, which a test replaces with a function that fills in
// the edit dialog and returns its result, so no nested dialog has to be run by hand. What was
// saved is checked by loading the file into a second store, not by asking the one the dialog
// holds.
class FormulaDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    // Replaces the whole recorder, so that questions and the chosen yes or no answer are reset
    // along with the messages.
    Prompts() = RecordingPrompts{};
    // The two entries are stored in different shapes: one has the name in its key, the other has a
    // number there and keeps name and formula in the value, parted by %1E. Both must load, and the
    // tests rely on Index Basis being row 0 and Pair row 1. Loading from text does not write the
    // file.
    store.LoadText(
        "CORVANTI-REGISTRY 1\n"
        "[Chart\\SpreadFormula]\n"
        "S Pair=('00005'-'00700')*2+'00001'\n"
        "S 1=Index Basis%1E'HSIZ5'-'HSI'\n");
  }
  static RecordingPrompts& Prompts() { return RecordingPrompts::Current(); }
  std::vector<CNamedSpreadFormula> Stored() {
    // A fresh store reads what is on disk, so a change left only in the dialog's memory would show
    // up as a difference.
    CRegistryStore again(store.GetPath());
    again.Load();
    return CSpreadFormulaList::Load(again);
  }
  static QStringList MenuTexts(QMenu* menu) {
    QStringList texts;
    for (QAction* action : menu->actions()) texts << action->text();
    return texts;
  }

  testsupport::TempHome home{"cvspreaddlg"};
  CRegistryStore store{home.Path() / "settings.reg"};
};

// Answers a Formula Edit dialog with a name and formula, then OK.
std::function<int(CFormulaEditDlg&)> Answer(const QString& name, const QString& formula) {
  // Captures copies, because the returned function runs after Answer has ended and its reference
  // parameters may be gone.
  return [name, formula](CFormulaEditDlg& dlg) {
    dlg.NameEdit()->setText(name);
    dlg.FormulaEdit()->setText(formula);
    dlg.OnOK();
    return dlg.result();
  };
}

TEST_F(FormulaDialogs, OpensOnTheStoredListAndARowClickFillsTheEdits) {
  // The name passed in is not in the stored list; the dialog must still open with it and its
  // formula in the edits.
  CFormulaSpreadDlg dlg("Mine", "'A'-'B'", &store);
  GrabToPng(dlg, "formula_spread_dlg");
  EXPECT_EQ(dlg.windowTitle(), "Formula Spread");
  ASSERT_EQ(dlg.List()->topLevelItemCount(), 2);
  EXPECT_EQ(dlg.List()->headerItem()->text(0), "Name");
  EXPECT_EQ(dlg.List()->topLevelItem(0)->text(0), "Index Basis");
  EXPECT_EQ(dlg.List()->topLevelItem(1)->text(1), "('00005'-'00700')*2+'00001'");
  EXPECT_EQ(dlg.GetName(), "Mine");
  EXPECT_EQ(dlg.GetFormula(), "'A'-'B'");
  EXPECT_FALSE(dlg.TestButton()->isVisible());

  emit dlg.List()->itemClicked(dlg.List()->topLevelItem(0), 0);
  EXPECT_EQ(dlg.GetName(), "Index Basis");
  EXPECT_EQ(dlg.GetFormula(), "'HSIZ5'-'HSI'");

  // The caller owns the returned menu, hence the unique_ptr.
  std::unique_ptr<QMenu> empty(dlg.MakeContextMenu(false));
  EXPECT_EQ(MenuTexts(empty.get()), QStringList{"Add"});
  std::unique_ptr<QMenu> row(dlg.MakeContextMenu(true));
  EXPECT_EQ(MenuTexts(row.get()), (QStringList{"Add", "Edit", "Remove"}));

  // A right click over the list's empty part offers the short menu.
  QStringList shown;
  // Takes the place of running the menu, which would wait for a user, and notes the entries it was
  // given.
  dlg.execMenu = [&](QMenu& menu, const QPoint&) { shown = MenuTexts(&menu); };
  // Three pixels above the bottom of the viewport is below the two rows, so there is no item under
  // the point.
  emit dlg.List()->customContextMenuRequested(QPoint(5, dlg.List()->viewport()->height() - 3));
  EXPECT_EQ(shown, QStringList{"Add"});
}

TEST_F(FormulaDialogs, AddingAnExistingNameAsksAndNoChangesNothing) {
  CFormulaSpreadDlg dlg("", "", &store);
  // Differs from the stored Pair only in case, which must count as the same name. After a yes the
  // row keeps its old spelling and takes the new formula.
  dlg.runEdit = Answer("PAIR", "'HSI'*2");
  Prompts().answerYes = false;
  dlg.OnCommand(CFormulaSpreadDlg::kCmdAdd);
  ASSERT_EQ(Prompts().questions.size(), 1u);
  EXPECT_EQ(Prompts().questions[0], "Formula name exists. Overwrite?");
  EXPECT_EQ(dlg.List()->topLevelItemCount(), 2);
  // The file does not exist until the first save, so its absence shows that the no was respected.
  EXPECT_FALSE(std::filesystem::exists(store.GetPath())) << "nothing was saved";

  Prompts().answerYes = true;
  dlg.OnCommand(CFormulaSpreadDlg::kCmdAdd);
  EXPECT_EQ(dlg.List()->topLevelItemCount(), 2);
  const std::vector<CNamedSpreadFormula> stored = Stored();
  EXPECT_EQ(stored, (std::vector<CNamedSpreadFormula>{{"Index Basis", "'HSIZ5'-'HSI'"}, {"Pair", "'HSI'*2"}}));

  // A new name is appended and saved without a question.
  dlg.runEdit = Answer("Third", "'00388'/10");
  dlg.OnCommand(CFormulaSpreadDlg::kCmdAdd);
  // Still two, one from each of the adds above; the new name raised no third.
  EXPECT_EQ(Prompts().questions.size(), 2u);
  EXPECT_EQ(Stored().size(), 3u);
}

TEST_F(FormulaDialogs, EditAndRemoveWorkOnTheSelectedRowAndSave) {
  CFormulaSpreadDlg dlg("", "", &store);
  int edits = 0;
  dlg.runEdit = [&](CFormulaEditDlg& edit) {
    ++edits;
    // Builds the answer and runs it at once on the dialog it was handed, after counting the call.
    return Answer("Basis", "'HSIZ5' - 'HSI'")(edit);
  };
  dlg.OnCommand(CFormulaSpreadDlg::kCmdEdit);  // nothing selected
  EXPECT_EQ(edits, 0);

  dlg.List()->setCurrentItem(dlg.List()->topLevelItem(0));
  dlg.OnCommand(CFormulaSpreadDlg::kCmdEdit);
  EXPECT_EQ(edits, 1);
  EXPECT_EQ(Stored(),
            (std::vector<CNamedSpreadFormula>{{"Basis", "'HSIZ5' - 'HSI'"}, {"Pair", "('00005'-'00700')*2+'00001'"}}));

  dlg.List()->setCurrentItem(dlg.List()->topLevelItem(1));
  dlg.OnCommand(CFormulaSpreadDlg::kCmdRemove);
  EXPECT_EQ(dlg.List()->topLevelItemCount(), 1);
  EXPECT_EQ(Stored(), (std::vector<CNamedSpreadFormula>{{"Basis", "'HSIZ5' - 'HSI'"}}));
}

TEST_F(FormulaDialogs, FormulaEditClosesOnlyOnANamedTestedFormulaWithASymbol) {
  struct Case {
    const char* name;
    QString formula;
    const char* message;  // null: accepted
  };
  // The two long cases show that the limit applies to the trimmed text. Each is 1025 characters as
  // typed. The first trims to 3 + 1020 + 1 = 1024 and is refused; the second loses a space at both
  // ends, leaving 3 + 1020 = 1023, and is accepted.
  const Case cases[] = {
      {"  ", "'A'", "Formula name can not be empty, please input formula name."},
      {"N", "1+2", "Need at least one symbol in the formula."},
      {"N", "('A'-'B'", "Missing right parenthesis."},
      {"N", "'A' 'B'", "Missing operator."},
      {"N", "'A'" + QStringLiteral("+1").repeated(510) + "1 ",
       "Formula too long: a formula holds at most 1023 characters."},
      {"N", " 'A'" + QStringLiteral("+1").repeated(510) + " ", nullptr},
  };
  CFormulaEditDlg dlg(QStringLiteral("Formula Add"), "", "");
  GrabToPng(dlg, "formula_edit_dlg");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.formula.left(20).toStdString());
    Prompts().messages.clear();
    // The same dialog serves every case, so the result is reset to keep an earlier one from
    // passing for this one.
    dlg.setResult(QDialog::Rejected);
    dlg.NameEdit()->setText(QString::fromLatin1(c.name));
    dlg.FormulaEdit()->setText(c.formula);
    dlg.OnOK();
    if (c.message) {
      ASSERT_EQ(Prompts().messages.size(), 1u);
      EXPECT_EQ(Prompts().messages[0].text, QString::fromLatin1(c.message));
      EXPECT_NE(dlg.result(), QDialog::Accepted);
    } else {
      EXPECT_TRUE(Prompts().messages.empty());
      EXPECT_EQ(dlg.result(), QDialog::Accepted);
    }
  }
  // The legs of an earlier formula do not count for a later one.
  dlg.setResult(QDialog::Rejected);
  dlg.NameEdit()->setText(QStringLiteral("N"));
  dlg.FormulaEdit()->setText(QStringLiteral("2*3"));
  dlg.OnOK();
  EXPECT_NE(dlg.result(), QDialog::Accepted);
}

TEST_F(FormulaDialogs, TextsFollowTheInterfaceLanguage) {
  SetUiLanguage(2);
  CFormulaSpreadDlg traditional("", "", &store);
  GrabToPng(traditional, "formula_spread_dlg_big5");
  SetUiLanguage(3);
  CFormulaSpreadDlg simplified("", "", &store);
  std::unique_ptr<QMenu> menu(simplified.MakeContextMenu(true));
  // The language is global and is set back before the checks. The dialogs and the menu keep the
  // texts they were built with, which is why the menu is made while language 3 is still set.
  SetUiLanguage(1);
  EXPECT_EQ(traditional.windowTitle(), QString::fromUtf8("公式價差"));
  EXPECT_EQ(simplified.windowTitle(), QString::fromUtf8("公式价差"));
  EXPECT_EQ(MenuTexts(menu.get()),
            (QStringList{QString::fromUtf8("新增"), QString::fromUtf8("编辑"), QString::fromUtf8("删除")}));
}

TEST_F(FormulaDialogs, TheEntryPointReturnsTheChoiceOnOkOnly) {
  auto answer = [](bool ok) {
    // Queued before the entry point is called, because that call blocks; the timer fires once the
    // dialog's own event loop is running. The flag is captured by value since answer has returned
    // by then.
    QTimer::singleShot(0, [ok] {
      auto* dlg = qobject_cast<CFormulaSpreadDlg*>(QApplication::activeModalWidget());
      ASSERT_NE(dlg, nullptr);
      emit dlg->List()->itemClicked(dlg->List()->topLevelItem(1), 0);
      if (ok)
        dlg->accept();
      else
        dlg->reject();
    });
  };
  std::string name = "Before";
  std::string formula = "'X'";
  answer(false);
  EXPECT_FALSE(RunFormulaSpreadDialog(nullptr, name, formula, &store));
  // A row was clicked before the cancel, so the dialog's edits had changed, yet the caller's
  // string must not.
  EXPECT_EQ(name, "Before");
  answer(true);
  EXPECT_TRUE(RunFormulaSpreadDialog(nullptr, name, formula, &store));
  EXPECT_EQ(name, "Pair");
  EXPECT_EQ(formula, "('00005'-'00700')*2+'00001'");
}

}  // namespace CV_TEST_NS
