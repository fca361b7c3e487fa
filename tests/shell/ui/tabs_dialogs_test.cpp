// The tab dialogs and the delete-files dialog, driven by simulated input
// through the commands that use them.
#include <gtest/gtest.h>

#include <QtWidgets/QComboBox>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <filesystem>

#include "controls_events.h"
#include "platform/strings.h"
#include "shell/controls/ui/color_picker.h"
#include "shell/ui/tabs/corvnati_file_dlg.h"
#include "shell/ui/tabs/custom_tab_dlg.h"
#include "shell/ui/tabs/rename_page_dlg.h"
#include "shell/ui/tabs/tab_commands.h"
#include "support/temp_home.h"
#include "support/widget_test.h"

namespace fs = std::filesystem;

namespace CV_TEST_NS {

using controls_test::Click;
using controls_test::Key;
using controls_test::Settle;
using testsupport::GrabToPng;
using testsupport::RecordingPrompts;

// The recorded prompts and the language are shared between tests. The messages are cleared first
// so that counts start at 0, and the language is set back afterwards because one test switches it.
// Language 1 gives the English texts compared here.
class TabDialogs : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordingPrompts::Current().messages.clear();
    SetUiLanguage(1);
  }
  void TearDown() override { SetUiLanguage(1); }
  // The click goes through the button as mouse input, and Settle lets its consequences run before
  // the caller looks at the dialog.
  static void Press(QPushButton* button) {
    Click(button, button->rect().center());
    Settle();
  }
  // Each character is sent as a key event carrying only its text, so the edit treats it as typing:
  // it replaces a selection and fires the edit's signals, unlike setText.
  static void Type(QWidget* widget, const QString& text) {
    for (QChar c : text) Key(widget, 0, QString(c));
  }
};

// The counter is kept beside the sizes because a build that ran twice with the same numbers would
// otherwise go unnoticed.
struct Built {
  int calls = 0;
  int rows = 0;
  int columns = 0;
};

TEST_F(TabDialogs, CustomTabOkAtOnceAsksForOneByOne) {
  Built built;
  // The last argument stands in for running the dialog modally: it receives the finished dialog,
  // works it and answers its result, on which the command then acts. The dynamic_cast to a
  // reference throws if the command opened another kind of dialog.
  const bool done = RunCustomTabCommand(
      nullptr,
      [&](int rows, int columns) {
        ++built.calls;
        built.rows = rows;
        built.columns = columns;
      },
      [](QDialog& dialog) {
        auto& dlg = dynamic_cast<CCustomTabDlg&>(dialog);
        GrabToPng(dlg, "tabs_custom_tab_dlg");
        EXPECT_EQ(dlg.RowsCombo()->count(), 5);
        EXPECT_EQ(dlg.RowsCombo()->currentText(), QStringLiteral("1"));
        EXPECT_EQ(dlg.ColumnsCombo()->currentText(), QStringLiteral("1"));
        Press(dlg.OkButton());
        return dlg.result();
      });
  EXPECT_TRUE(done);
  EXPECT_EQ(built.calls, 1);
  EXPECT_EQ(built.rows, 1);
  EXPECT_EQ(built.columns, 1);
}

TEST_F(TabDialogs, CustomTabTakesTheChosenRowsAndColumns) {
  Built built;
  RunCustomTabCommand(
      nullptr,
      [&](int rows, int columns) {
        ++built.calls;
        built.rows = rows;
        built.columns = columns;
      },
      [](QDialog& dialog) {
        auto& dlg = dynamic_cast<CCustomTabDlg&>(dialog);
        dlg.show();
        // The lists start on "1", so two steps down give 3 rows. Six steps in the column list are
        // more than its five entries allow, and it must end on 5 instead of wrapping round.
        Key(dlg.RowsCombo(), Qt::Key_Down);
        Key(dlg.RowsCombo(), Qt::Key_Down);
        for (int i = 0; i < 6; ++i) Key(dlg.ColumnsCombo(), Qt::Key_Down);  // stops on the last
        Press(dlg.OkButton());
        return dlg.result();
      });
  EXPECT_EQ(built.calls, 1);
  EXPECT_EQ(built.rows, 3);
  EXPECT_EQ(built.columns, 5);
}

TEST_F(TabDialogs, CustomTabCancelOrABadNumberBuildsNothing) {
  int calls = 0;
  const auto build = [&](int, int) { ++calls; };
  EXPECT_FALSE(RunCustomTabCommand(nullptr, build, [](QDialog& dialog) {
    auto& dlg = dynamic_cast<CCustomTabDlg&>(dialog);
    dlg.show();
    // The selection is changed before cancelling, so the run shows that a changed choice is
    // dropped too, without any message.
    Key(dlg.RowsCombo(), Qt::Key_Down);
    Press(dlg.CancelButton());
    return dlg.result();
  }));
  EXPECT_TRUE(RecordingPrompts::Current().messages.empty());

  // A list that offers more than the frame can build: the caller refuses it.
  EXPECT_FALSE(RunCustomTabCommand(nullptr, build, [](QDialog& dialog) {
    auto& dlg = dynamic_cast<CCustomTabDlg&>(dialog);
    dlg.show();
    // The extra entry gets past the dialog, which accepts it like any other. The limit is enforced
    // after OK by the command, which then answers false, shows the message and never calls build.
    // The count of 0 below covers both runs.
    dlg.ColumnsCombo()->addItem(QStringLiteral("6"));
    dlg.ColumnsCombo()->setCurrentIndex(dlg.ColumnsCombo()->count() - 1);
    Press(dlg.OkButton());
    return dlg.result();
  }));
  EXPECT_EQ(calls, 0);
  ASSERT_EQ(RecordingPrompts::Current().messages.size(), 1u);
  EXPECT_EQ(RecordingPrompts::Current().messages[0].text, QStringLiteral("Invalid number !"));
}

TEST_F(TabDialogs, RenameOkTakesTheNameAndTheColour) {
  QString name = QStringLiteral("Monitor");
  COLORREF color = MakeColorRef(255, 255, 255);
  // Name and colour are passed by reference and serve as both the starting values and the results,
  // so they are compared again after the call.
  const bool renamed = RunRenameTab(nullptr, name, color, [](QDialog& dialog) {
    auto& dlg = dynamic_cast<CRenamePageDlg&>(dialog);
    COLORREF offered = 0;
    // Replaces the colour dialog, which would otherwise wait for a user. It notes the colour it
    // was offered, to show that the dialog starts from the tab's present one.
    dlg.SetColorChooser([&](QWidget*, COLORREF initial) -> std::optional<COLORREF> {
      offered = initial;
      return MakeColorRef(0, 128, 0);
    });
    dlg.show();
    Settle();
    EXPECT_EQ(dlg.NameEdit()->text(), QStringLiteral("Monitor"));
    EXPECT_EQ(dlg.Swatch()->BkColor(), MakeColorRef(255, 255, 255));
    // The name is selected on opening: typing replaces it.
    Type(dlg.NameEdit(), QStringLiteral("Futures"));
    Press(dlg.BackColorButton());
    EXPECT_EQ(offered, MakeColorRef(255, 255, 255));
    EXPECT_EQ(dlg.Swatch()->BkColor(), MakeColorRef(0, 128, 0));
    GrabToPng(dlg, "tabs_rename_page_dlg");
    Press(dlg.OkButton());
    return dlg.result();
  });
  EXPECT_TRUE(renamed);
  EXPECT_EQ(name, QStringLiteral("Futures"));
  EXPECT_EQ(color, MakeColorRef(0, 128, 0));
}

TEST_F(TabDialogs, RenameCancelKeepsTheNameButAppliesTheColour) {
  QString name = QStringLiteral("Monitor");
  COLORREF color = MakeColorRef(255, 255, 255);
  const bool renamed = RunRenameTab(nullptr, name, color, [](QDialog& dialog) {
    auto& dlg = dynamic_cast<CRenamePageDlg&>(dialog);
    dlg.SetColorChooser([](QWidget*, COLORREF) -> std::optional<COLORREF> { return MakeColorRef(200, 0, 0); });
    dlg.show();
    Type(dlg.NameEdit(), QStringLiteral("Other"));
    // The colour takes effect apart from the answer: after Cancel the command answers false and
    // leaves the name alone, yet the caller's colour has changed. Callers must not take false to
    // mean that nothing was modified.
    Press(dlg.BackColorButton());
    Press(dlg.CancelButton());
    return dlg.result();
  });
  EXPECT_FALSE(renamed);
  EXPECT_EQ(name, QStringLiteral("Monitor"));
  EXPECT_EQ(color, MakeColorRef(200, 0, 0));

  // Cancelling the colour dialog changes nothing.
  RunRenameTab(nullptr, name, color, [](QDialog& dialog) {
    auto& dlg = dynamic_cast<CRenamePageDlg&>(dialog);
    // An empty answer is a cancelled colour choice. The swatch then has to keep the red left over
    // from the run before.
    dlg.SetColorChooser([](QWidget*, COLORREF) -> std::optional<COLORREF> { return std::nullopt; });
    dlg.show();
    Press(dlg.BackColorButton());
    EXPECT_EQ(dlg.Swatch()->BkColor(), MakeColorRef(200, 0, 0));
    Press(dlg.CancelButton());
    return dlg.result();
  });
  EXPECT_EQ(color, MakeColorRef(200, 0, 0));
}

TEST_F(TabDialogs, RenameDialogInTraditionalChinese) {
  // Set before the dialog is constructed, so that its captions come up in this language. The
  // fixture sets it back.
  SetUiLanguage(2);
  CRenamePageDlg dlg;
  dlg.m_strName = QStringLiteral("Page");
  dlg.m_crBack = MakeColorRef(255, 255, 192);
  EXPECT_EQ(dlg.BackColorButton()->text(), QString::fromUtf8("背景色"));
  EXPECT_EQ(dlg.windowTitle(), QString::fromUtf8("重新命名預設頁:"));
  GrabToPng(dlg, "tabs_rename_page_dlg_big5");
}

// QFileDialog offers no access to its buttons, so the button box is searched for among its
// children. The button is found by role because its caption is one of the things tested. The
// answer is null if there is no box or no accepting button, and callers have to check it.
QPushButton* AcceptButton(QFileDialog& dlg) {
  auto* box = dlg.findChild<QDialogButtonBox*>();
  if (!box) return nullptr;
  for (QAbstractButton* b : box->buttons())
    if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) return qobject_cast<QPushButton*>(b);
  return nullptr;
}

TEST_F(TabDialogs, DeleteFilesDeletesTheChosenAndReportsTheOneKept) {
  testsupport::TempHome home("cvtabsui");
  const fs::path folder = home.Path();
  for (const char* name : {"a.cht", "b.mon", "c.tab", "d.wsp"}) testsupport::Put(folder / name, "page");
  // Takes away the write permission, which is what makes this one file come back as kReadOnly.
  fs::permissions(folder / "b.mon", fs::perms::owner_read);

  const std::vector<CDeleteResult> results = RunDeleteFilesCommand(nullptr, folder, [&](QDialog& dialog) {
    auto& dlg = dynamic_cast<CCorvnatiFileDlg&>(dialog);
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Delete File"));
    EXPECT_EQ(dlg.fileMode(), QFileDialog::ExistingFiles);
    // The dialog reports a resolved path, while the temporary folder may be reached through a
    // link, so the expected path is resolved as well before comparing.
    EXPECT_EQ(fs::path(dlg.directory().absolutePath().toStdString()), fs::weakly_canonical(folder));
    const QStringList filters = dlg.nameFilters();
    EXPECT_EQ(filters.size(), 11);
    if (!filters.isEmpty()) {
      EXPECT_EQ(filters.front(), QStringLiteral("Chart Files (*.cht)"));
      dlg.selectNameFilter(filters.back());
    }
    QPushButton* accept = AcceptButton(dlg);
    EXPECT_TRUE(accept != nullptr);
    // ASSERT macros return without a value and cannot be used in a function that returns int. The
    // checks here therefore use EXPECT followed by an explicit return, with the cast keeping the
    // return types the same.
    if (!accept) return int(QDialog::Rejected);
    EXPECT_EQ(accept->text(), QStringLiteral("Delete File"));
    dlg.show();
    Settle();
    auto* nameEdit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_TRUE(nameEdit != nullptr);
    if (!nameEdit) return int(QDialog::Rejected);
    nameEdit->setFocus();
    // Several names are entered at once by putting each in quotes. The fourth file is not named
    // and must survive. The results come back in the order typed.
    Type(nameEdit, QStringLiteral("\"a.cht\" \"b.mon\" \"c.tab\""));
    Settle();
    GrabToPng(dlg, "tabs_delete_files_dlg");
    Press(accept);
    return dlg.result();
  });

  ASSERT_EQ(results.size(), 3u);
  EXPECT_EQ(results[0].outcome, EDeleteOutcome::kDeleted);
  // The file that is kept does not stop the run: the one after it is still deleted, and only the
  // failure produces a message.
  EXPECT_EQ(results[1].outcome, EDeleteOutcome::kReadOnly);
  EXPECT_EQ(results[2].outcome, EDeleteOutcome::kDeleted);
  EXPECT_FALSE(fs::exists(folder / "a.cht"));
  EXPECT_TRUE(fs::exists(folder / "b.mon"));
  EXPECT_FALSE(fs::exists(folder / "c.tab"));
  EXPECT_TRUE(fs::exists(folder / "d.wsp"));
  const auto& messages = RecordingPrompts::Current().messages;
  ASSERT_EQ(messages.size(), 1u);
  EXPECT_TRUE(messages[0].text.endsWith(QStringLiteral("b.mon cannot be removed"))) << messages[0].text.toStdString();
  // Gives the permissions back before the temporary home goes out of scope, so that no read-only
  // file is left in it.
  fs::permissions(folder / "b.mon", fs::perms::owner_all);
}

TEST_F(TabDialogs, DeleteFilesCancelDeletesNothing) {
  testsupport::TempHome home("cvtabsui");
  testsupport::Put(home.Path() / "a.cht", "page");
  const std::vector<CDeleteResult> results = RunDeleteFilesCommand(nullptr, home.Path(), [](QDialog& dialog) {
    dialog.show();
    dialog.reject();
    return dialog.result();
  });
  // Cancelling gives an empty list rather than one with failures, and no prompt.
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(fs::exists(home.Path() / "a.cht"));
  EXPECT_TRUE(RecordingPrompts::Current().messages.empty());
}

TEST_F(TabDialogs, DeleteFilesStaysInTheProgramFolder) {
  testsupport::TempHome home("cvtabsui");
  const fs::path folder = home.Path() / "program";
  fs::create_directories(folder);
  // A sibling of the program folder, not a folder inside it, so reaching it means really leaving
  // the place where deleting is allowed.
  fs::create_directories(home.Path() / "elsewhere");
  const fs::path outside = home.Path() / "elsewhere" / "keep.wsp";
  testsupport::Put(outside, "workspace");
  // (A chosen path outside the folder is refused by BareNameInFolder, tested
  // with the deletion logic.)

  const std::vector<CDeleteResult> results = RunDeleteFilesCommand(nullptr, folder, [&](QDialog& dialog) {
    auto& dlg = dynamic_cast<CCorvnatiFileDlg&>(dialog);
    dlg.show();
    Settle();
    auto* nameEdit = dlg.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    EXPECT_TRUE(nameEdit != nullptr);
    if (!nameEdit) return int(QDialog::Rejected);
    // Entering another folder takes the dialog back to the program folder.
    nameEdit->setFocus();
    Type(nameEdit, QString::fromStdString((home.Path() / "elsewhere").string()));
    // Return on the path of a folder makes a file dialog change to that folder instead of closing.
    // The Settle after it lets the dialog finish going back before its directory is read.
    Key(nameEdit, Qt::Key_Return);
    Settle();
    EXPECT_EQ(fs::path(dlg.directory().absolutePath().toStdString()), fs::weakly_canonical(folder));
    dlg.reject();
    return dlg.result();
  });
  EXPECT_TRUE(results.empty());
  EXPECT_TRUE(fs::exists(outside));
}
}  // namespace CV_TEST_NS
