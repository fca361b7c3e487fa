// The formula editor, its sample viewer and password prompts, headless:
// questions and file choices are answered by the prompt recorder, modal
// prompts by the test as they open; pictures go to test-output/.
#include <gtest/gtest.h>

#include <QtCore/QTimer>
#include <QtGui/QKeyEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QTreeWidget>
#include <filesystem>
#include <functional>

#include "formula/tech_errors.h"
#include "formula/tech_file.h"
#include "formula/tech_formula.h"
#include "formula/tech_library.h"
#include "formula/ui/te_password_dlg.h"
#include "formula/ui/tech_editor_dlg.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using Prompts = testsupport::RecordingPrompts;

// The tests' shorthand for a technique that is ready for Add(). The third constructor argument
// stays empty here, the placement is set to 0, and the parameters are moved in, so a braced list
// at the call is enough.
std::unique_ptr<CTechnique> Make(const std::string& name, const std::string& group, const std::string& formula,
                                 std::vector<CTechParameter> params = {}) {
  auto t = std::make_unique<CTechnique>(name, formula, "", group);
  t->m_nPlacement = 0;
  t->m_params = std::move(params);
  return t;
}

// Sends the text as one key press per character, so it passes through the widget's own key
// handling. That is where small letters can become capitals; setText() and setPlainText() send no
// key events. Each press carries key code 0 and only its text. sendEvent() delivers at once, so
// the result can be read on return without running the event loop.
void Type(QWidget* w, const QString& text) {
  w->setFocus();
  for (QChar c : text) {
    QKeyEvent key(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
    QCoreApplication::sendEvent(w, &key);
  }
}

// Answers each modal dialog that opens with `answer` (in turn for a list);
// the dialogs answered are counted.
class ModalAnswers {
 public:
  // A modal prompt blocks the test in its own event loop, and this timer keeps ticking inside that
  // loop. The object must therefore exist before the call that opens the prompt. The lambda holds
  // `this`, which is sound because the timer is a member and its connection ends with the object.
  explicit ModalAnswers(std::vector<std::function<void(QDialog&)>> answers) : m_answers(std::move(answers)) {
    QObject::connect(&m_timer, &QTimer::timeout, [this] {
      auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
      // The editor is passed over by its object name, since it may itself be the active modal
      // widget. Once the list is used up nothing is answered any more, so a test must supply an
      // entry for each prompt it expects or the prompt stays open.
      if (!dialog || dialog->objectName() == QStringLiteral("CTechEditorDlg") || m_next >= m_answers.size()) return;
      titles.push_back(dialog->windowTitle());
      // The index moves on before the answer runs, so Answered() counts a prompt as soon as its
      // answer starts. A dialog still open after its answer is given the next entry at a later
      // tick and is then counted again.
      m_answers[m_next++](*dialog);
    });
    m_timer.start(10);
  }
  size_t Answered() const { return m_next; }
  std::vector<QString> titles;

 private:
  std::vector<std::function<void(QDialog&)>> m_answers;
  size_t m_next = 0;
  QTimer m_timer;
};

// Fills in the password and confirms through OnOK(), the path on which the prompt judges it. The
// cast is unchecked, so this may only answer a CTEPasswordDlg. The text is captured by value
// because the returned function runs long after this call has ended.
std::function<void(QDialog&)> TypePassword(const QString& text) {
  return [text](QDialog& d) {
    auto& prompt = static_cast<CTEPasswordDlg&>(d);
    prompt.PasswordEdit()->setText(text);
    prompt.OnOK();
  };
}
std::function<void(QDialog&)> Cancel() {
  return [](QDialog& d) { d.reject(); };
}

// Each test gets a new library with functions but no techniques. The editors receive a plain
// pointer to it; being locals of the test body, they are gone before this member is destroyed. The
// prompt recorder, in contrast, is reached through a static call and has to be emptied by hand.
class TechEditorTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lib.RegisterFunctions();
    Reset();
  }
  // Also sets answerYes back to false, so a test that calls this midway and still wants a Yes must
  // set it again afterwards. Tests count the recorded questions and messages exactly, which works
  // only from an empty record.
  static void Reset() {
    Prompts& p = Prompts::Current();
    p.questions.clear();
    p.messages.clear();
    p.fileQuestions.clear();
    p.fileAnswer.clear();
    p.answerYes = false;
  }
  // The raw pointer is read before AddTechnique() is given the owner, which may be empty
  // afterwards. Tests compare it with what FindTechnique() returns, to tell the same record from a
  // replaced one.
  CTechnique* Add(std::unique_ptr<CTechnique> t) {
    CTechnique* raw = t.get();
    EXPECT_TRUE(lib.AddTechnique(t));
    return raw;
  }
  static QString Message(const CTechEditorDlg& dlg) { return dlg.MessageLine()->toPlainText(); }
  // Flattens the tree in display order. Techniques are indented by two blanks, so a group and a
  // technique of the same name remain distinct: group "Trend" holding OLDER gives "Trend", "
  // OLDER".
  static std::vector<std::string> TreeTexts(const CTechEditorDlg& dlg) {
    std::vector<std::string> out;
    QTreeWidget* tree = dlg.Tree();
    for (int g = 0; g < tree->topLevelItemCount(); ++g) {
      out.push_back(tree->topLevelItem(g)->text(0).toStdString());
      for (int k = 0; k < tree->topLevelItem(g)->childCount(); ++k)
        out.push_back("  " + tree->topLevelItem(g)->child(k)->text(0).toStdString());
    }
    return out;
  }
  CTechLibrary lib;
};

TEST_F(TechEditorTest, NewSaveAndRenameFileTheTechniqueUnderItsName) {
  Add(Make("OLDER", "Trend", "A:CLOSE;"));
  CTechEditorDlg dlg("", nullptr, &lib);
  dlg.show();
  EXPECT_FALSE(dlg.SampleOfferTimer().isActive()) << "the samples are offered only to an empty library";
  EXPECT_FALSE(dlg.Button(CTechEditorDlg::kIdDelete)->isEnabled());

  dlg.OnNew();
  Type(dlg.NameEdit(), QStringLiteral("mine"));
  EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("MINE")) << "typed letters become capitals";
  Type(dlg.FormulaBox(), QStringLiteral("m:ma(close,n);"));
  EXPECT_EQ(dlg.FormulaBox()->toPlainText(), QStringLiteral("M:MA(CLOSE,N);"));
  dlg.SetParamCell(0, CTechEditorDlg::kIdParamName, QStringLiteral("N"));
  dlg.SetParamCell(0, CTechEditorDlg::kIdParamMin, QStringLiteral("1"));
  dlg.SetParamCell(0, CTechEditorDlg::kIdParamMax, QStringLiteral("100"));
  dlg.SetParamCell(0, CTechEditorDlg::kIdParamDefault, QStringLiteral("1.25"));
  dlg.OnSave();
  EXPECT_EQ(Message(dlg), QStringLiteral("Current study has been saved!"));
  CTechnique* mine = lib.FindTechnique("MINE");
  ASSERT_NE(mine, nullptr);
  EXPECT_EQ(dlg.GetCurrent(), mine);
  EXPECT_EQ(mine->m_strFormula, "M:MA(CLOSE,N);");
  EXPECT_EQ(mine->m_strGroup, "other") << "an empty group is stored as other";
  ASSERT_EQ(mine->m_params.size(), 1u);
  EXPECT_DOUBLE_EQ(mine->m_params[0].m_dDefault, 1.25);

  // A rename keeps the record and files it under the new name.
  dlg.NameEdit()->setText(QStringLiteral("YOURS"));
  // QLineEdit::setText() clears the modified flag, so it is set again to leave the field as a
  // user's own edit would.
  dlg.NameEdit()->setModified(true);
  dlg.OnSave();
  // The pointer is compared, not just the name: the save must change the existing record, as other
  // holders of the pointer would lose it if the record were replaced.
  EXPECT_EQ(lib.FindTechnique("YOURS"), mine);
  EXPECT_EQ(lib.FindTechnique("MINE"), nullptr);
  EXPECT_EQ(TreeTexts(dlg), (std::vector<std::string>{"Trend", "  OLDER", "other", "  YOURS"}));

  // Reloaded, the parameter keeps its two decimals and saves back as it was.
  dlg.Tree()->setCurrentItem(dlg.FindTreeItem("OLDER"));
  // OLDER is loaded in between so that the cells checked below are filled from the record of YOURS
  // and are not simply left over from typing. The lookup in small letters further down must find
  // YOURS too.
  ASSERT_TRUE(dlg.LoadSelected());
  dlg.Tree()->setCurrentItem(dlg.FindTreeItem("yours"));
  ASSERT_TRUE(dlg.LoadSelected());
  EXPECT_EQ(dlg.GetParamCell(0, CTechEditorDlg::kIdParamDefault), QStringLiteral("1.25"));
  EXPECT_EQ(dlg.GetParamCell(0, CTechEditorDlg::kIdParamMax), QStringLiteral("100"));
  dlg.OnSave();
  EXPECT_DOUBLE_EQ(mine->m_params[0].m_dDefault, 1.25);

  // A name held by another technique or by a function is refused.
  dlg.NameEdit()->setText(QStringLiteral("OLDER"));
  dlg.OnSave();
  EXPECT_EQ(Message(dlg), QStringLiteral("Name has been used, please rename !"));
  // CLOSE is no technique in this library; it is taken because RegisterFunctions() in SetUp()
  // registered it as a function.
  dlg.NameEdit()->setText(QStringLiteral("CLOSE"));
  dlg.OnSave();
  EXPECT_EQ(Message(dlg), QStringLiteral("Name has been used, please rename !"));
  EXPECT_EQ(mine->GetName(), "YOURS");
  testsupport::GrabToPng(dlg, "tech_editor_saved");
}

TEST_F(TechEditorTest, TheTestReportsEachFaultAndPlacesTheCaretAtTheStatement) {
  CTechEditorDlg dlg("", nullptr, &lib);
  // The library is empty, so the offer of samples is pending; stopped here, it cannot add its
  // question while this test runs.
  dlg.SampleOfferTimer().stop();
  dlg.show();
  struct Case {
    const char* name;
    const char* formula;
    const char* param;  // name, min, max, default separated by blanks
    const char* message;
  };
  // The last rows mark the limits: a max equal to the min (10 and 10) is refused, a default of 11
  // above a max of 10 is refused, and a default equal to the max (10 in 1 to 10) passes.
  const Case cases[] = {
      {"T", "", "", "Formula can not be empty !"},
      {"", "A:CLOSE;", "", "Please enter study name !"},
      {"T", "A:CLOSE;", "1N 1 10 5", "Invalid name (1N)"},
      {"T", "A:CLOSE;", "N 10 10 10", "The max value should be greater than min (N)"},
      {"T", "A:CLOSE;", "N 1 10 11", "The default value should be between the max and the min values!{N}"},
      {"T", "A:MA(CLOSE,N);", "N 1 10 10", "It is OK !"},
  };
  for (const Case& c : cases) {
    dlg.OnNew();
    dlg.NameEdit()->setText(QString::fromLatin1(c.name));
    dlg.FormulaBox()->setPlainText(QString::fromLatin1(c.formula));
    const QStringList words = QString::fromLatin1(c.param).split(' ', Qt::SkipEmptyParts);
    const int columns[] = {CTechEditorDlg::kIdParamName, CTechEditorDlg::kIdParamMin, CTechEditorDlg::kIdParamMax,
                           CTechEditorDlg::kIdParamDefault};
    // The parameter goes into row 5 with the rows before it left blank, so the check has to look
    // past empty rows. An empty `param` splits into no words and sets no cell. More than four
    // words would run past `columns`.
    for (int k = 0; k < words.size(); ++k) dlg.SetParamCell(5, columns[k], words[k]);
    dlg.OnTestFormula();
    EXPECT_EQ(Message(dlg), QString::fromLatin1(c.message)) << c.formula << " / " << c.param;
  }

  // Two statements share the first line: the unknown function of the
  // second is shown where it stands.
  const std::string formula = "A:=CLOSE; B:NOSUCH(A);\r\nC:A;";
  int32_t line = -1, position = -1;
  try {
    CTechManager::CheckFormula(formula, {}, &lib);
  } catch (const CTechniqueException& e) {
    line = e.m_nLine;
    position = e.m_nPosition;
  }
  ASSERT_EQ(line, 1) << "the error lies in the second statement";
  dlg.OnNew();
  dlg.NameEdit()->setText(QStringLiteral("T"));
  // The text box separates lines with a single \n where the checked string has \r\n. The fault
  // lies before the first break, so its offset is the same in both.
  dlg.FormulaBox()->setPlainText(QStringLiteral("A:=CLOSE; B:NOSUCH(A);\nC:A;"));
  dlg.OnTestFormula();
  EXPECT_NE(Message(dlg), QStringLiteral("It is OK !"));
  EXPECT_FALSE(Message(dlg).isEmpty());
  // The second statement begins with the blank after the first ';'.
  EXPECT_EQ(dlg.FormulaBox()->textCursor().position(), 9 + position);
  EXPECT_EQ(dlg.FormulaBox()->textCursor().blockNumber(), 0) << "on the line the statement stands on";

  // A third statement on the third line.
  dlg.FormulaBox()->setPlainText(QStringLiteral("A:CLOSE;\nB:OPEN;\nC:NOSUCH(1);"));
  dlg.OnTestFormula();
  EXPECT_EQ(dlg.FormulaBox()->textCursor().blockNumber(), 2);
  // Save refuses a formula that does not check, and nothing is added.
  dlg.OnSave();
  EXPECT_EQ(lib.FindTechnique("T"), nullptr);
  testsupport::GrabToPng(dlg, "tech_editor_failed_test");
}

TEST_F(TechEditorTest, CheckedTechniquesAreDeletedWhenTheEditorCloses) {
  CTechnique* a = Add(Make("A1", "Mine", "X:CLOSE;"));
  CTechnique* b = Add(Make("B1", "Mine", "X:OPEN;"));
  CTechnique* c = Add(Make("C1", "Other", "X:LOW;"));
  {
    // The inner scope matters: the deletion takes effect when the editor is destroyed, so
    // IsRemoved() is asked only after the closing brace.
    CTechEditorDlg dlg("", nullptr, &lib);
    dlg.show();
    QTreeWidgetItem* group = dlg.FindGroupItem("Mine");
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(dlg.FindTreeItem("Mine"), nullptr) << "group items are never techniques";
    group->setCheckState(0, Qt::Checked);
    EXPECT_EQ(dlg.FindTreeItem("A1")->checkState(0), Qt::Checked) << "the group checks its techniques";
    EXPECT_TRUE(dlg.Button(CTechEditorDlg::kIdDelete)->isEnabled());
    EXPECT_TRUE(dlg.Button(CTechEditorDlg::kIdExport)->isEnabled());
    dlg.FindTreeItem("B1")->setCheckState(0, Qt::Unchecked);
    // The two directions differ. Checking the group checks its techniques, but when the group
    // loses its mark because of B1, A1 must keep its own, or CollectChecked() below would come
    // back empty.
    EXPECT_EQ(group->checkState(0), Qt::Unchecked) << "unchecking one unchecks the group";
    EXPECT_EQ(dlg.CollectChecked(), (std::vector<CTechnique*>{a}));
    dlg.OnDelete();
    EXPECT_EQ(dlg.FindTreeItem("A1"), nullptr);
    EXPECT_EQ(lib.FindTechnique("A1"), a) << "still in the library while the editor is open";
    // A1 was the one checked technique, and with its item gone from the tree nothing is left for
    // the button to act on.
    EXPECT_FALSE(dlg.Button(CTechEditorDlg::kIdDelete)->isEnabled());
    // Its name stays taken until then.
    dlg.OnNew();
    dlg.NameEdit()->setText(QStringLiteral("A1"));
    dlg.OnSave();
    EXPECT_EQ(Message(dlg), QStringLiteral("Name has been used, please rename !"));
    testsupport::GrabToPng(dlg, "tech_editor_deleted");
  }
  EXPECT_TRUE(lib.IsRemoved(a));
  EXPECT_FALSE(lib.IsRemoved(b));
  EXPECT_FALSE(lib.IsRemoved(c));
}

TEST_F(TechEditorTest, ALockedTechniqueOpensOnlyWithItsPassword) {
  CTechnique* locked = Add(Make("LOCKED", "Mine", "X:CLOSE;"));
  locked->m_strPassword = "abc";
  {
    // Cancel: nothing is loaded.
    ModalAnswers answers({Cancel()});
    // The constructor itself opens the password prompt for the named technique, so `answers` has
    // to be declared first. The name in small letters must still lead to LOCKED.
    CTechEditorDlg dlg("locked", nullptr, &lib);
    EXPECT_EQ(answers.Answered(), 1u);
    EXPECT_EQ(dlg.GetCurrent(), nullptr);
    EXPECT_TRUE(dlg.FormulaBox()->toPlainText().isEmpty());
  }
  Reset();
  {
    // The capitals of the password are refused; the prompt stays for
    // another try.
    ModalAnswers answers({[](QDialog& d) {
      auto& prompt = static_cast<CTEPasswordDlg&>(d);
      prompt.PasswordEdit()->setText(QStringLiteral("ABC"));
      prompt.OnOK();
      EXPECT_TRUE(prompt.isVisible());
      // The second try belongs to the same answer, since the list has one entry and the prompt is
      // still open. Without it the constructor below would not return.
      TypePassword(QStringLiteral("abc"))(d);
    }});
    CTechEditorDlg dlg("LOCKED", nullptr, &lib);
    EXPECT_EQ(dlg.GetCurrent(), locked);
    ASSERT_EQ(Prompts::Current().messages.size(), 1u);
    EXPECT_EQ(Prompts::Current().messages[0].text, QStringLiteral("Incorrect Password !"));
    EXPECT_TRUE(dlg.PasswordCheck()->isChecked());
    EXPECT_EQ(dlg.FormulaBox()->toPlainText(), QStringLiteral("X:CLOSE;"));
    // A password the file could not keep is refused.
    dlg.PasswordEdit()->setText(QStringLiteral(";"));
    dlg.OnSave();
    EXPECT_EQ(Message(dlg), QStringLiteral("The password holds a character that cannot be stored !"));
    EXPECT_EQ(locked->m_strPassword, "abc");
    // Unlocked by clearing the check box.
    dlg.PasswordCheck()->setChecked(false);
    // The ';' entered above was refused while the box was checked; with the box cleared it must
    // not block this save.
    dlg.OnSave();
    EXPECT_TRUE(locked->m_strPassword.empty());
  }
}

TEST_F(TechEditorTest, TheFunctionListExplainsAndAppends) {
  CTechEditorDlg dlg("", nullptr, &lib);
  dlg.SampleOfferTimer().stop();
  dlg.show();
  EXPECT_FALSE(dlg.IsFunctionListShown());
  const int narrow = dlg.width();
  dlg.OnFunctionButton();
  EXPECT_TRUE(dlg.IsFunctionListShown());
  EXPECT_GT(dlg.width(), narrow) << "the dialog widens for the list";
  // A fixed count, which has to be changed along with the set of functions the list shows.
  EXPECT_EQ(dlg.FunctionList()->count(), 43);
  EXPECT_NE(dlg.GetKeywordText().find("REF,"), std::string::npos);
  dlg.FormulaBox()->setPlainText(QStringLiteral("A:CLOSE;\nB:"));
  QTextCursor start = dlg.FormulaBox()->textCursor();
  // The caret is put at the very start, so that text inserted at the caret would give
  // "REF(A:CLOSE;" and could not pass for an append.
  start.setPosition(0);
  dlg.FormulaBox()->setTextCursor(start);
  const auto found = dlg.FunctionList()->findItems(QStringLiteral("REF"), Qt::MatchExactly);
  ASSERT_EQ(found.size(), 1);
  dlg.FunctionList()->setCurrentItem(found[0]);
  EXPECT_TRUE(Message(dlg).startsWith(QStringLiteral("      Usage: REF("))) << Message(dlg).toStdString();
  EXPECT_TRUE(Message(dlg).contains(QStringLiteral("Description: ")));
  dlg.OnFunctionDblClk();
  EXPECT_EQ(dlg.FormulaBox()->toPlainText(), QStringLiteral("A:CLOSE;\nB:REF(")) << "appended at the end";
  testsupport::GrabToPng(dlg, "tech_editor_functions");
}

TEST_F(TechEditorTest, TheSamplesAreOfferedToAnEmptyLibraryAndOverriddenOnRequest) {
  CTechEditorDlg dlg("", nullptr, &lib);
  dlg.show();
  ASSERT_TRUE(dlg.SampleOfferTimer().isActive());
  EXPECT_EQ(dlg.SampleOfferTimer().interval(), 1000);
  // Must be set before events run, because the question is asked when the timer fires. The limit
  // of 3000 ms leaves room for the 1000 ms delay and the import.
  Prompts::Current().answerYes = true;
  ASSERT_TRUE(testsupport::RunEventsUntil([&] { return lib.GetTechniqueCount() == 6; }, 3000));
  ASSERT_EQ(Prompts::Current().questions.size(), 1u);
  EXPECT_EQ(Prompts::Current().questions[0],
            QStringLiteral("There are currently no any study, whether to import example ?"));
  EXPECT_EQ(TreeTexts(dlg).front(), "Sample");
  EXPECT_EQ(lib.FindTechnique("CV2_KDJ")->m_nPlacement, kTechPlacementSecondary);

  // The viewer, then Import: each sample is in the tree already.
  lib.FindTechnique("CV1_MA")->m_strFormula = "CHANGED:CLOSE;";
  Reset();
  Prompts::Current().answerYes = true;
  {
    ModalAnswers answers({[](QDialog& d) {
      auto& viewer = static_cast<CTESampleDlg&>(d);
      EXPECT_TRUE(viewer.Text()->toPlainText().contains(QStringLiteral("//Sample 1: CV1_MA\nS:=SUM(CLOSE, N)/N;")));
      testsupport::GrabToPng(viewer, "tech_sample_viewer");
      // done() ends the viewer with the result code that stands for Import, as the editor tells
      // the outcome by that code.
      viewer.done(CTESampleDlg::kImport);
    }});
    dlg.OnSample();
    EXPECT_EQ(answers.Answered(), 1u);
  }
  EXPECT_EQ(Prompts::Current().questions.size(), 6u);
  EXPECT_EQ(Prompts::Current().questions[0], QStringLiteral("Override CV1_MA ?"));
  // Six questions and still six techniques: an override replaces an entry and does not add a
  // second one.
  EXPECT_EQ(lib.GetTechniqueCount(), 6u);
  EXPECT_EQ(lib.FindTechnique("CV1_MA")->m_strFormula, "S:=SUM(CLOSE, N)/N;\r\nMYMA:S;");
}

TEST_F(TechEditorTest, ExportedTechniquesComeBackWithAndWithoutPassword) {
  testsupport::TempHome home("cvtn");
  CTechnique* a = Add(Make("ALPHA", "Mine", "X:CLOSE;", {{"N", "", 1, 10, 2.5}}));
  // The technique's own password differs from "key", the one given to the file later, so a mix-up
  // of the two would show.
  a->m_strPassword = "own";
  Add(Make("BETA", "Mine", "Y:OPEN;"));
  const std::filesystem::path plain = home.Path() / "plain.tn";
  const std::filesystem::path locked = home.Path() / "locked.tn";
  {
    CTechEditorDlg dlg("", nullptr, &lib);
    dlg.show();
    dlg.FindGroupItem("Mine")->setCheckState(0, Qt::Checked);
    Prompts::Current().fileAnswer = {QString::fromStdString(plain.string())};
    {
      // The export opens a modal dialog even without a password; accepting it untouched writes the
      // plain file. The path itself comes from fileAnswer, which must be set before OnExport().
      ModalAnswers answers({[](QDialog& d) { d.accept(); }});
      dlg.OnExport();
    }
    ASSERT_EQ(Prompts::Current().fileQuestions.size(), 1u);
    EXPECT_EQ(Prompts::Current().fileQuestions[0].kind, CFileQuestion::kSave);
    Prompts::Current().fileAnswer = {QString::fromStdString(locked.string())};
    {
      ModalAnswers answers({[](QDialog& d) {
        auto& f = static_cast<CTEFileDialog&>(d);
        f.PasswordCheck()->setChecked(true);
        f.PasswordEdit()->setText(QStringLiteral("key"));
        testsupport::GrabToPng(f, "tech_export_password");
        f.accept();
      }});
      dlg.OnExport();
    }
  }
  ASSERT_TRUE(std::filesystem::exists(plain));
  ASSERT_TRUE(std::filesystem::exists(locked));

  // Into an editor over an empty library: the plain file comes in at once,
  // the technique keeping its own password.
  CTechLibrary other;
  other.RegisterFunctions();
  Reset();
  {
    CTechEditorDlg dlg("", nullptr, &other);
    dlg.SampleOfferTimer().stop();
    // No ModalAnswers is active here, so the plain file has to come in without any prompt,
    // although ALPHA inside it has a password of its own.
    EXPECT_TRUE(dlg.ImportFile(plain.string()));
    ASSERT_EQ(other.GetTechniqueCount(), 2u);
    EXPECT_EQ(other.FindTechnique("ALPHA")->m_strPassword, "own");
    EXPECT_DOUBLE_EQ(other.FindTechnique("ALPHA")->m_params[0].m_dDefault, 2.5);
    EXPECT_NE(dlg.FindTreeItem("BETA"), nullptr);

    // The locked file asks for its password: cancelled, nothing comes in;
    // given, its entries override on Yes.
    other.FindTechnique("BETA")->m_strFormula = "Z:LOW;";
    {
      ModalAnswers answers({Cancel()});
      EXPECT_FALSE(dlg.ImportFile(locked.string()));
      EXPECT_EQ(answers.Answered(), 1u);
    }
    EXPECT_EQ(other.FindTechnique("BETA")->m_strFormula, "Z:LOW;");
    Prompts::Current().answerYes = true;
    {
      ModalAnswers answers({TypePassword(QStringLiteral("key"))});
      EXPECT_TRUE(dlg.ImportFile(locked.string()));
    }
    // The record was last emptied before the plain import, so exactly two entries also show that
    // neither that import nor the cancelled one asked anything.
    EXPECT_EQ(Prompts::Current().questions,
              (std::vector<QString>{QStringLiteral("Override ALPHA ?"), QStringLiteral("Override BETA ?")}));
    EXPECT_EQ(other.FindTechnique("BETA")->m_strFormula, "Y:OPEN;");
    EXPECT_EQ(other.GetTechniqueCount(), 2u);
  }
}

TEST_F(TechEditorTest, ImportSkipsEntriesTheNameRulesRefuse) {
  testsupport::TempHome home("cvtn");
  // A plain technique file of three entries: "CLOSE" (a function's name),
  // "OTHER" (the name of a group in the tree) and "AB\0C".
  auto entry = [](const std::string& name) {
    // The literal is cut before each "0" because a hex escape takes in all hex digits that follow:
    // "\x110" would be read as one escape, not as \x11 and a zero digit.
    const std::string body = name +
                             "\x11X:CLOSE;\x11\x11\x11"
                             "0\x11"
                             "0\x11\x11";
    // An entry is its body's length in one byte, a zero byte, then the body. For CLOSE the body
    // has 5 + 17 = 22 characters. The cast keeps one byte only, so a body must stay below 256
    // characters.
    return std::string(1, static_cast<char>(body.size())) + std::string(1, '\0') + body;
  };
  // The length 9 is given because the text contains zero bytes; without it the string would end
  // after the "Y". The same holds for the 4 given with "AB\0C" below.
  std::string file("Y\0\0\0\0\0\x11\x03\0", 9);
  file += entry("CLOSE") + entry("OTHER") + entry(std::string("AB\0C", 4));
  const std::filesystem::path path = home.Path() / "rules.tn";
  testsupport::Put(path, file);
  Add(Make("KEPT", "Other", "X:CLOSE;"));
  CTechEditorDlg dlg("", nullptr, &lib);
  // Skipped entries do not make the import fail: it still returns true for the one entry that is
  // accepted.
  EXPECT_TRUE(dlg.ImportFile(path.string()));
  EXPECT_TRUE(Prompts::Current().questions.empty()) << "a group's name is no technique to override";
  EXPECT_EQ(lib.FindTechnique("CLOSE"), nullptr);
  EXPECT_NE(lib.FindTechnique("OTHER"), nullptr);
  // The two are KEPT and OTHER, so the name with the zero byte was left out as well, and was not
  // added in a shortened form such as "AB".
  EXPECT_EQ(lib.GetTechniqueCount(), 2u);
}

}  // namespace CV_TEST_NS
