#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtGui/QMouseEvent>
#include <QtWidgets/QApplication>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QListWidget>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>

#include "pages/fullpage/gadget_editor.h"
#include "pages/fullpage/item_gadget.h"
#include "pages/fullpage/symbol_gadget.h"
#include "pages/fullpage/ui/fullpage_view.h"
#include "pages/fullpage/ui/gadget_browser.h"
#include "pages/fullpage/ui/item_gadget_mouse.h"
#include "support/fullpage_sample.h"
#include "support/modal_answer.h"
#include "support/recording_frame_services.h"
#include "support/run_time_state.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

// One layout of 10 rows by 40 columns: an item cell and a symbol entry.
const std::string kMousePage =
    "!@#$&*FullPage 8 0 0 0 0 0 0 0 0 0 10 40\n"
    "99 x Brokers\n"
    "1 4 3 20 14 0 0 1 5 9 12 0005 1 0 0 0\n"
    "0 6 3 6 0 15 0 1 Code * 0005 _ 0 0 0 0\n";

// The menus the view opens, answered with nothing chosen.
class MenuScope {
 public:
  MenuScope() {
    m_host.execMenu = [this](QMenu& menu, const QPoint&) -> QAction* {
      ++shown;
      for (QAction* action : menu.actions()) {
        entries.push_back(action->text().toStdString());
        if (action->menu() != nullptr)
          for (QAction* sub : action->menu()->actions())
            submenu.emplace_back(action->text().toStdString() + "/" + sub->text().toStdString(), sub->isEnabled());
      }
      picture = menu.grab().toImage();
      return nullptr;
    };
  }
  int shown = 0;
  std::vector<std::string> entries;
  std::vector<std::pair<std::string, bool>> submenu;
  QImage picture;

 private:
  testsupport::ViewHostFake m_host;
};

template <class T>
T* FindGadget(const CCorvantiViewFullpage& view) {
  for (const auto& gadget : view.Page().gadgets[0])
    if (auto* found = dynamic_cast<T*>(gadget.get())) return found;
  return nullptr;
}

void SendMouse(QWidget& widget, QEvent::Type type, Qt::MouseButton button, QPoint at) {
  QMouseEvent event(type, at, widget.mapToGlobal(at), button, button, Qt::NoModifier);
  QCoreApplication::sendEvent(&widget, &event);
}

class ItemGadgetMouseUi : public ::testing::Test {
 protected:
  void SetUp() override {
    runTime.dataManagersReady = true;
    view.resize(600, 300);
    ASSERT_EQ(view.LoadTextPage(kMousePage, "brokers.fpg", {}), 1);
    item = FindGadget<CItemGadget>(view);
    ASSERT_NE(item, nullptr);
    item->SetIntProperty("BrokerItem", 1);
    item->SetValue("1234 5678 0568 ABCD ");
    view.show();
    view.repaint();
    QCoreApplication::processEvents();
    auto* window = dynamic_cast<CItemGadgetWindow*>(item->GetWindow());
    ASSERT_NE(window, nullptr);
    widget = window->GetWidget();
    ASSERT_NE(widget, nullptr);
  }
  void TearDown() override { runTime.dataManagersReady = false; }

  // The middle of a broker cell's number in the mouse window.
  QPoint Cell(int cell) const {
    const int column = widget->width() / 4;
    return {cell * column + std::max(item->m_numberWidth / 2, 1), widget->height() / 2};
  }

  testsupport::ScopedRunTimeState runTime;
  testsupport::RecordingFrameServices tips;
  CCorvantiViewFullpage view;
  CItemGadget* item = nullptr;
  QWidget* widget = nullptr;
};

TEST_F(ItemGadgetMouseUi, TheMouseWindowCoversTheGadgetAndShowsTipsWithTheHand) {
  EXPECT_TRUE(widget->isVisible()) << "a broker queue takes the mouse";
  const CGadgetRect r = item->m_windowRect;
  EXPECT_EQ(widget->geometry(), QRect(r.left, r.top, r.Width(), r.Height()));

  SendMouse(*widget, QEvent::MouseMove, Qt::NoButton, Cell(2));
  ASSERT_FALSE(tips.tips.empty());
  EXPECT_EQ(tips.tips.back().substr(0, 5), "0568 ");
  EXPECT_TRUE(tips.fullPageTip);
  EXPECT_EQ(widget->cursor().shape(), Qt::PointingHandCursor);
  EXPECT_TRUE(view.HasGadgetTip());

  SendMouse(*widget, QEvent::MouseMove, Qt::NoButton, Cell(3));
  EXPECT_EQ(tips.tips.back(), "ABCD");
  EXPECT_EQ(widget->cursor().shape(), Qt::ArrowCursor);

  // A plain value never takes the mouse.
  CGadgetRect design{0, 0, 50, 20};
  CItemGadget plain;
  plain.SetLiveFlag(true);
  plain.Place(&view, design);
  plain.SetValue("12.50");
  view.repaint();
  auto* plainWindow = dynamic_cast<CItemGadgetWindow*>(plain.GetWindow());
  ASSERT_NE(plainWindow, nullptr);
  EXPECT_FALSE(plainWindow->GetWidget()->isVisible());
}

TEST_F(ItemGadgetMouseUi, ABrokerClickEntersItsNumberIntoTheSymbolGadget) {
  auto* symbol = FindGadget<CSymbolGadget>(view);
  ASSERT_NE(symbol, nullptr);
  SendMouse(*widget, QEvent::MouseButtonPress, Qt::LeftButton, Cell(2));
  EXPECT_EQ(symbol->GetProperty("Value"), ".568");
  // Letters are no broker: nothing is entered.
  symbol->SetValue("");
  SendMouse(*widget, QEvent::MouseButtonPress, Qt::LeftButton, Cell(3));
  EXPECT_EQ(symbol->GetProperty("Value"), "");
}

TEST_F(ItemGadgetMouseUi, TheRightClickShowsTheItemMenuWithSplitAndRelatedPages) {
  MenuScope menus;
  SendMouse(*widget, QEvent::MouseButtonPress, Qt::RightButton, Cell(2));
  ASSERT_EQ(menus.shown, 1);
  EXPECT_EQ(view.GetContextGadget(), item);
  ASSERT_GE(menus.entries.size(), 3u);
  EXPECT_EQ(menus.entries[0], "&View Chart");
  EXPECT_EQ(menus.entries[1], "Related Fullpage");
  EXPECT_EQ(menus.entries.back(), "&Split Window");
  const std::pair<std::string, bool> none{"Related Fullpage/None", false};
  EXPECT_NE(std::find(menus.submenu.begin(), menus.submenu.end(), none), menus.submenu.end());
  const std::pair<std::string, bool> zoom{"&Split Window/Zoom Splitter Window", true};
  EXPECT_NE(
      std::find_if(menus.submenu.begin(), menus.submenu.end(), [&](const auto& e) { return e.first == zoom.first; }),
      menus.submenu.end());
  ASSERT_FALSE(menus.picture.isNull());
  const QString folder = QString::fromUtf8(CV_TEST_OUTPUT_DIR);
  ASSERT_TRUE(QDir().mkpath(folder));
  EXPECT_TRUE(menus.picture.save(folder + QStringLiteral("/item_gadget_context_menu.png"), "PNG"));
}

TEST_F(ItemGadgetMouseUi, AReplacedPageLeavesNoMouseWindowPointingAtItsGadgets) {
  QPointer<QWidget> old = widget;
  const QPoint at = Cell(2);
  // The page is replaced while the old window may still get events.
  ASSERT_EQ(view.LoadTextPage(kMousePage, "other.fpg", {}), 1);
  ASSERT_FALSE(old.isNull()) << "it goes once its own handler has returned";
  EXPECT_FALSE(old->isVisible());
  SendMouse(*old, QEvent::MouseMove, Qt::NoButton, at);
  SendMouse(*old, QEvent::MouseButtonPress, Qt::LeftButton, at);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(old.isNull());
}

TEST(GadgetBrowserDialogs, TheBrowserListsKindsNamesRectanglesAndProperties) {
  CColorGadget colour;
  colour.SetName("flag");
  CItemGadget item;
  item.SetName("last");
  const std::vector<std::string> lines = GadgetBrowserLines({&colour, &item});
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines[0].rfind("??Unclassified?? Gadget <flag> [", 0), 0u) << lines[0];
  const auto itemHead = std::find_if(lines.begin(), lines.end(),
                                     [](const std::string& l) { return l.rfind("ITEM Gadget <last> ", 0) == 0; });
  ASSERT_NE(itemHead, lines.end());
  EXPECT_NE(std::find(itemHead, lines.end(), "  UnifiedType = "), lines.end());
  EXPECT_NE(std::find(itemHead, lines.end(), "  Name = last"), lines.end());
  // One head line and one line per property, each gadget in list order.
  EXPECT_EQ(lines.size(), 2 + colour.GetProperties().size() + item.GetProperties().size());

  CGadgetBrowserDlg dialog(std::vector<CGadgetProperties*>{&colour, &item}, nullptr);
  ASSERT_EQ(dialog.List()->count(), static_cast<int>(lines.size()));
  EXPECT_EQ(dialog.List()->item(0)->text().toStdString(), lines[0]);
  EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Full Page Object Browser"));
}

TEST(GadgetBrowserDialogs, ThePropertyListSetsAnyNameAndTheGadgetFollows) {
  CItemGadget item;
  item.SetIntProperty("BrokerItem", 0);
  CGadgetPropertyListDlg dialog(item, nullptr);
  ASSERT_EQ(dialog.Names()->count(), static_cast<int>(item.GetProperties().size()));
  const QList<QListWidgetItem*> broker = dialog.Names()->findItems(QStringLiteral("BrokerItem"), Qt::MatchExactly);
  ASSERT_EQ(broker.size(), 1);
  dialog.Names()->setCurrentItem(broker.front());
  EXPECT_EQ(dialog.NameEdit()->text(), QStringLiteral("BrokerItem"));
  EXPECT_EQ(dialog.ValueEdit()->text(), QStringLiteral("0"));
  EXPECT_TRUE(dialog.NameEdit()->isReadOnly());
  dialog.ValueEdit()->setText(QStringLiteral("1"));
  dialog.SetButton()->click();
  EXPECT_EQ(item.GetProperty("BrokerItem"), "1");
  EXPECT_EQ(item.m_brokerFlag, 1) << "the cached member follows";

  // A name the gadget does not have is added; an empty name sets nothing.
  dialog.NameEdit()->setText(QStringLiteral("Extra"));
  dialog.ValueEdit()->setText(QStringLiteral("7"));
  dialog.SetButton()->click();
  EXPECT_EQ(item.GetProperty("Extra"), "7");
  const size_t count = item.GetProperties().size();
  dialog.NameEdit()->clear();
  dialog.SetButton()->click();
  EXPECT_EQ(item.GetProperties().size(), count);
}

TEST(GadgetBrowserDialogs, BrowseOpensOnlyWhileAPageIsEdited) {
  CCorvantiViewFullpage view;
  view.resize(600, 400);
  ASSERT_TRUE(view.LoadObjectPageBytes(testsupport::SamplePageFile(3), "quote.fpg", ""));
  EXPECT_FALSE(view.IsViewCommandEnabled(kCmdEditBrowse));
  view.OnCommandEditMode();
  ASSERT_TRUE(view.IsPageEditMode());
  ASSERT_TRUE(view.IsViewCommandEnabled(kCmdEditBrowse));
  std::vector<std::string> shown;
  testsupport::OnNextDialog<CGadgetBrowserDlg> answer([&](CGadgetBrowserDlg& d) {
    for (int i = 0; i < d.List()->count(); ++i) shown.push_back(d.List()->item(i)->text().toStdString());
    d.accept();
  });
  EXPECT_TRUE(view.OnViewCommand(kCmdEditBrowse));
  ASSERT_TRUE(answer.Answered());
  EXPECT_EQ(shown.size(), view.Page().objects[0].size());
  ASSERT_FALSE(shown.empty());
  EXPECT_NE(shown[0].find(" Object <"), std::string::npos) << shown[0];
  view.OnCommandEditMode();
  EXPECT_FALSE(view.IsViewCommandEnabled(kCmdEditBrowse));
}

}  // namespace CV_TEST_NS
