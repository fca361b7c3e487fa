// The system message view: made by class name, rows newest first and at
// most 100, the archive without the base block, captions in the current
// language, and its registration with the document.
#include <QtCore/QCoreApplication>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QMenu>
#include <QtWidgets/QTreeWidget>

#include "platform/files.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "shell/ui/view/corvanti_view_message.h"
#include "shell/ui/view/view_registry.h"
#include "shell/ui/view_test_support.h"
#include "shell/view/view_strings.h"

namespace CV_TEST_NS {

// Checks the message page through its list widget, its stored messages and its archive. The
// fixture stands in for the document: two host hooks record the pages that join and leave, so a
// page needs its host before its first update or first show. AddMessage puts the new row on top
// and the limit cuts from the bottom, while a loaded archive keeps its row order and takes its
// captions from the language set at that time. The language is shared between tests, so it is set
// to 1 before and after each one.
class ViewMessage : public viewtest::HooksTest {
 protected:
  void SetUp() override {
    HooksTest::SetUp();
    SetUiLanguage(1);
    Host().addMessageView = [this](CCorvantiView& v) { registered.push_back(&v); };
    Host().removeMessageView = [this](CCorvantiView& v) { unregistered.push_back(&v); };
  }
  void TearDown() override {
    SetUiLanguage(1);
    HooksTest::TearDown();
  }
  // Compared by address only; an entry may point to a view that has been deleted.
  std::vector<CCorvantiView*> registered, unregistered;
};

TEST_F(ViewMessage, MadeByClassNameGreetsAndKeepsAHundredRows) {
  std::string error;
  // Made without a parent, so the test owns the view and deletes it at the end.
  CCorvantiView* made = CViewClassRegistry::Instance().Create("CCorvantiViewMessage", nullptr, &error);
  ASSERT_NE(made, nullptr) << error;
  // The host goes in before OnInitialUpdate, which registers the page through it.
  made->SetViewHost(Host());
  auto* view = dynamic_cast<CCorvantiViewMessage*>(made);
  ASSERT_NE(view, nullptr);
  view->resize(600, 260);
  view->OnInitialUpdate();
  ASSERT_EQ(registered, std::vector<CCorvantiView*>{view});
  QTreeWidget* list = view->GetList();
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->topLevelItemCount(), 1);
  EXPECT_EQ(list->topLevelItem(0)->text(0), "Information");
  EXPECT_EQ(list->topLevelItem(0)->text(1), "Welcome to the Information Terminal.");
  EXPECT_EQ(list->headerItem()->text(0), "Event");
  EXPECT_EQ(list->headerItem()->text(2), "Time");
  EXPECT_GT(list->columnWidth(1), list->columnWidth(0));

  view->AddMessage('M', "Trading resumes at 13:00.");
  view->AddMessage('A', "Price feed delayed.");
  testsupport::GrabToPng(*view, "view_message");
  // The comparison is exact, and the blank at the end belongs to the caption.
  EXPECT_EQ(list->topLevelItem(0)->text(0), "System Alert ");
  EXPECT_EQ(list->topLevelItem(1)->text(0), "Announcement");

  // Three rows are there already, the greeting and two messages, so the loop brings the total to
  // 103 and the limit has to drop three.
  for (int i = 0; i < 100; ++i) view->AddMessage('I', "n" + std::to_string(i));
  EXPECT_EQ(list->topLevelItemCount(), 100);
  EXPECT_EQ(view->GetMessages().GetCount(), 100u);
  EXPECT_EQ(list->topLevelItem(0)->text(1), "n99");
  EXPECT_EQ(list->topLevelItem(99)->text(1), "n0");  // the three first rows are gone

  // Deleting the view is what unregisters it; made is then compared as an address and not
  // followed.
  delete view;
  EXPECT_EQ(unregistered, std::vector<CCorvantiView*>{made});
}

// A page a command places gets no first update from its frame: shown, it
// makes its list, greets and joins its document's message pages; a page
// loaded from a workspace keeps its rows and does not greet again.
TEST_F(ViewMessage, APageFirstShownGreetsAndRegistersOnceALoadedOneDoesNot) {
  CCorvantiViewMessage placed;
  placed.SetViewHost(Host());
  placed.resize(400, 200);
  placed.show();
  ASSERT_NE(placed.GetList(), nullptr);
  ASSERT_EQ(placed.GetList()->topLevelItemCount(), 1);
  EXPECT_EQ(placed.GetList()->topLevelItem(0)->text(1), "Welcome to the Information Terminal.");
  EXPECT_EQ(registered, std::vector<CCorvantiView*>{&placed});
  placed.hide();
  // A second show event must neither greet nor register again, so both counts stay at 1.
  placed.show();
  EXPECT_EQ(placed.GetList()->topLevelItemCount(), 1);
  EXPECT_EQ(registered.size(), 1u);

  CArchive out;
  placed.Serialize(out);
  CArchive in(out.GetBuffer());
  CCorvantiViewMessage loaded;
  loaded.SetViewHost(Host());
  loaded.resize(400, 200);
  // Loaded before it is shown, so the first show finds a row and adds no greeting. It still
  // registers, which makes two entries with the placed page.
  loaded.Serialize(in);
  loaded.show();
  ASSERT_EQ(loaded.GetList()->topLevelItemCount(), 1);
  EXPECT_EQ(loaded.GetMessages().GetCount(), 1u);
  EXPECT_EQ(registered.size(), 2u);
}

TEST_F(ViewMessage, ArchiveHasNoBaseBlockAndLoadsInAnotherLanguage) {
  CCorvantiViewMessage english;
  english.resize(500, 200);
  // AppendMessage takes the time as text and adds at the end, so 'M' stays row 0 and 'A' row 1
  // after loading.
  english.AppendMessage('M', "Open", "09:30:00 Mar 05, 26");
  english.AppendMessage('A', "Slow", "09:31:00 Mar 05, 26");
  CArchive out;
  english.Serialize(out);
  // The row count comes first: no version word or tag of the base view.
  const std::string bytes = out.GetBuffer();
  ASSERT_GE(bytes.size(), 5u);
  // The first four bytes are the count 2, low byte first. The literal holds zero bytes, so its
  // length has to be given or the string would stop after the first byte.
  EXPECT_EQ(bytes.substr(0, 5), std::string("\x02\x00\x00\x00\x0C", 5));

  // Changed before the second view is made, so that its captions come out in language 3; the time
  // texts are expected back unchanged.
  SetUiLanguage(3);
  CArchive in(bytes);
  CCorvantiViewMessage chinese;
  chinese.resize(500, 200);
  chinese.Serialize(in);
  ASSERT_EQ(chinese.GetList()->topLevelItemCount(), 2);
  EXPECT_EQ(chinese.GetList()->topLevelItem(0)->text(0), ResText(IDS_MESSAGE_ANNOUNCEMENT));
  EXPECT_EQ(chinese.GetList()->topLevelItem(1)->text(0), ResText(IDS_MESSAGE_SYSTEM_ALERT));
  EXPECT_EQ(chinese.GetList()->topLevelItem(1)->text(2), "09:31:00 Mar 05, 26");
  EXPECT_EQ(chinese.GetList()->headerItem()->text(1), ResText(IDS_MESSAGE_COLUMNS).split(',')[1]);
  testsupport::GrabToPng(chinese, "view_message_chinese");

  // A damaged block leaves the rows shown.
  CArchive bad(std::string("\x05\x00\x00\x00\x01", 5));
  // The block announces 5 rows but has a single byte after the count. Loading has to throw before
  // it touches the two rows already there.
  EXPECT_THROW(chinese.Serialize(bad), CArchiveException);
  EXPECT_EQ(chinese.GetMessages().GetCount(), 2u);
}

TEST_F(ViewMessage, RightClickOffersTheSplitMenu) {
  QStringList offered;
  // Collects the entries of the submenus only and returns null, as when the user picks nothing.
  Host().execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    for (QAction* a : menu.actions())
      if (a->menu())
        for (QAction* sub : a->menu()->actions()) offered << sub->text();
    return nullptr;
  };
  CCorvantiViewMessage view;
  view.SetViewHost(Host());
  view.resize(300, 200);
  view.OnInitialUpdate();
  view.show();
  QMouseEvent press(QEvent::MouseButtonPress, QPointF(20, 40), QPointF(20, 40), Qt::RightButton, Qt::RightButton,
                    Qt::NoModifier);
  // Sent to the viewport, since that is the widget which receives the mouse events of an item
  // view. No release follows: the press alone has to open the menu.
  QCoreApplication::sendEvent(view.GetList()->viewport(), &press);
  EXPECT_EQ(offered, (QStringList{"Add Right", "Add Left", "Add Bottom", "Add Top", "Delete", "Zoom"}));
}

}  // namespace CV_TEST_NS
