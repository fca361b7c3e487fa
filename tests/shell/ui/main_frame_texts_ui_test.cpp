// Every command of the main frame's menus and tool bars shows its own text,
// tooltip and status-bar prompt in the interface language, and every button
// has a picture. The bars and the glyphs are grabbed for a person to look at.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtGui/QStatusTipEvent>
#include <QtWidgets/QGridLayout>
#include <QtWidgets/QLabel>
#include <QtWidgets/QMenu>
#include <QtWidgets/QMenuBar>
#include <QtWidgets/QStatusBar>
#include <QtWidgets/QVBoxLayout>
#include <map>
#include <string>
#include <vector>

#include "main_frame_fixture.h"
#include "platform/strings.h"
#include "platform/ui/ui_text.h"
#include "settings/app_settings.h"
#include "settings/general_page_data.h"
#include "shell/command_texts.h"
#include "shell/ui/bars/bar_glyphs.h"
#include "shell/ui/bars/cv_tool_bar.h"
#include "shell/ui/view/corvanti_view.h"
#include "support/view_host_fake.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::GrabToPng;

class MainFrameTextsTest : public shelltest::MainFrameTest {
 protected:
  MainFrameTextsTest() : MainFrameTest("cvtexts", 700) {}
  void TearDown() override {
    SetLanguage(1);
    MainFrameTest::TearDown();
  }
  void SetLanguage(int language) {
    SetUiLanguage(language);
    AppSettings().m_nLanguage = language;
    if (frame) frame->ApplyLanguage();
    QCoreApplication::processEvents();
  }
  // The frame's tool bars: the rebar's bands, the split layouts and the
  // favourites.
  std::vector<CCVToolBar*> Bars() const {
    std::vector<CCVToolBar*> bars;
    for (int band = 0; band < CMainFrame::kBandCount; ++band) bars.push_back(frame->Band(band));
    bars.push_back(frame->SplitBar());
    bars.push_back(frame->FavouritesBar());
    return bars;
  }
  // Every command entry of the menu bar, submenus at any depth, with the
  // path that names it in a failure.
  static void CollectMenu(QMenu& menu, const QString& path, std::vector<std::pair<QString, QAction*>>& out) {
    for (QAction* a : menu.actions()) {
      if (a->isSeparator()) continue;
      if (QMenu* sub = a->menu()) {
        EXPECT_FALSE(sub->title().isEmpty()) << path.toStdString();
        CollectMenu(*sub, path + QLatin1Char('>') + sub->title(), out);
        continue;
      }
      out.emplace_back(path + QLatin1Char('>') + a->text(), a);
    }
  }
  std::vector<std::pair<QString, QAction*>> MenuActions() const {
    std::vector<std::pair<QString, QAction*>> out;
    for (QAction* a : frame->menuBar()->actions())
      if (QMenu* menu = a->menu()) CollectMenu(*menu, menu->title(), out);
    return out;
  }
};

const QRegularExpression kCommandNumber(QStringLiteral("Command\\s*\\d+"));

void ExpectReadable(QAction& a, const std::string& where) {
  for (const QString& text : {a.text(), a.toolTip(), a.statusTip()}) {
    EXPECT_FALSE(text.trimmed().isEmpty()) << where;
    EXPECT_FALSE(kCommandNumber.match(text).hasMatch()) << where << ": " << text.toStdString();
  }
}

bool HasChinese(const QString& text) {
  for (QChar c : text)
    if (c.unicode() >= 0x4e00 && c.unicode() <= 0x9fff) return true;
  return false;
}

TEST_F(MainFrameTextsTest, EveryMenuItemAndButtonReadsInEachLanguage) {
  std::map<QAction*, QString> englishPrompts;
  for (int language : {1, 2, 3, 1}) {
    SetLanguage(language);
    const std::string lang = " (language " + std::to_string(language) + ")";
    const auto menus = MenuActions();
    ASSERT_GT(menus.size(), 30u);
    for (const auto& [path, a] : menus) {
      ExpectReadable(*a, path.toStdString() + lang);
      if (language != 1) {
        EXPECT_TRUE(HasChinese(a->statusTip())) << path.toStdString() << lang;
      }
    }
    for (QAction* title : frame->menuBar()->actions())
      EXPECT_EQ(HasChinese(title->text()), language != 1) << title->text().toStdString() << lang;

    size_t buttons = 0;
    for (CCVToolBar* bar : Bars()) {
      // The window's own context menu lists the bars by their titles.
      EXPECT_FALSE(bar->windowTitle().isEmpty());
      EXPECT_FALSE(bar->windowTitle().contains(QLatin1Char('('))) << bar->windowTitle().toStdString();
      EXPECT_EQ(HasChinese(bar->windowTitle()), language != 1) << bar->windowTitle().toStdString();
      for (QAction* a : bar->actions()) {
        if (a->isSeparator() || !a->property(CCVToolBar::kCommandProperty).isValid()) continue;
        ++buttons;
        const std::string where = bar->windowTitle().toStdString() + " button " +
                                  std::to_string(a->property(CCVToolBar::kCommandProperty).toInt()) + lang;
        ExpectReadable(*a, where);
        EXPECT_FALSE(a->icon().isNull()) << where;
        EXPECT_FALSE(a->icon().pixmap(16, 16).isNull()) << where;
        // The bars follow a change of language, not only the menus, and back.
        if (language == 1) {
          const auto [known, fresh] = englishPrompts.emplace(a, a->statusTip());
          if (!fresh) {
            EXPECT_EQ(a->statusTip(), known->second) << where;
          }
        } else {
          EXPECT_TRUE(HasChinese(a->statusTip())) << where;
          EXPECT_NE(a->statusTip(), englishPrompts[a]) << where;
        }
      }
    }
    // The quick bar's button and the bands, split and favourites buttons.
    EXPECT_EQ(buttons, 1u + 84u + 9u + 1u) << lang;
  }
}

TEST_F(MainFrameTextsTest, ButtonsSayWhatTheyDo) {
  CCVToolBar* view = frame->Band(CMainFrame::kBandView);
  QAction* zoomIn = view->FindCommand(10656);
  ASSERT_NE(zoomIn, nullptr);
  EXPECT_EQ(zoomIn->toolTip(), QStringLiteral("Zoom In"));
  EXPECT_EQ(zoomIn->statusTip(), QStringLiteral("Make the page's contents larger"));
  // The connect button's string gives its tooltip; the menu item its text.
  QAction* connect = frame->QuickBar()->FindCommand(10640);
  ASSERT_NE(connect, nullptr);
  EXPECT_EQ(connect->toolTip(), QStringLiteral("Connect or Disconnect"));
  EXPECT_EQ(connect->statusTip(), QStringLiteral("Connects or Disconnects to Network"));
  SetLanguage(2);
  EXPECT_EQ(zoomIn->toolTip(), QString::fromUtf8("放大"));
  EXPECT_EQ(frame->menuBar()->actions().value(0)->text(), QString::fromUtf8("檔案(&F)"));
  SetLanguage(3);
  EXPECT_EQ(zoomIn->statusTip(), QString::fromUtf8("放大页面的内容"));

  // Hovering a button puts its prompt in the status bar.
  SetLanguage(1);
  QStatusTipEvent tip(zoomIn->statusTip());
  QCoreApplication::sendEvent(frame.get(), &tip);
  EXPECT_EQ(frame->statusBar()->currentMessage(), QStringLiteral("Make the page's contents larger"));
}

// A language chosen on the General page re-texts the menus and bars at
// once, not at the next start.
TEST_F(MainFrameTextsTest, TheGeneralPagesLanguageReachesTheMenusAtOnce) {
  QAction* connect = frame->QuickBar()->FindCommand(10640);
  ASSERT_NE(connect, nullptr);
  CGeneralPageData page(AppSettings(), &frame->GeneralPageHost());
  page.OnInitDialog();
  page.SelectLanguage(1);
  ASSERT_TRUE(page.OnApply().languageChanged);
  QCoreApplication::processEvents();
  EXPECT_EQ(frame->menuBar()->actions().value(0)->text(), QString::fromUtf8("檔案(&F)"));
  EXPECT_NE(connect->toolTip(), QStringLiteral("Connect or Disconnect"));
  page.SelectLanguage(0);
  ASSERT_TRUE(page.OnApply().languageChanged);
  QCoreApplication::processEvents();
  EXPECT_EQ(connect->toolTip(), QStringLiteral("Connect or Disconnect"));
}

// A desktop theme that has an icon for a command's meaning gives the
// button; where it has none, the command's own glyph stands in.
TEST(CommandIcons, TheThemeFirstThenTheOwnGlyph) {
  QTemporaryDir folder;
  ASSERT_TRUE(folder.isValid());
  const QString theme = folder.path() + QStringLiteral("/cvtest");
  ASSERT_TRUE(QDir().mkpath(theme + QStringLiteral("/16x16/actions")));
  QFile index(theme + QStringLiteral("/index.theme"));
  ASSERT_TRUE(index.open(QIODevice::WriteOnly));
  index.write("[Icon Theme]\nName=cvtest\nDirectories=16x16/actions\n\n[16x16/actions]\nSize=16\nType=Fixed\n");
  index.close();
  QImage red(16, 16, QImage::Format_ARGB32);
  red.fill(Qt::red);
  ASSERT_TRUE(red.save(theme + QStringLiteral("/16x16/actions/zoom-in.png")));

  const QStringList oldPaths = QIcon::themeSearchPaths();
  const QString oldName = QIcon::themeName();
  QIcon::setThemeSearchPaths({folder.path()});
  QIcon::setThemeName(QStringLiteral("cvtest"));
  EXPECT_STREQ(CommandThemeIcon(10656), "zoom-in");
  EXPECT_EQ(CommandIcon(10656).pixmap(16, 16).toImage().pixelColor(8, 8), QColor(Qt::red));
  // Zoom out has a theme name the theme lacks; Up Mark has none at all.
  for (int command : {10655, 33879}) {
    const QImage own = CommandGlyph(command).pixmap(16, 16).toImage();
    EXPECT_EQ(CommandIcon(command).pixmap(16, 16).toImage(), own) << command;
    EXPECT_NE(own.pixelColor(8, 8), QColor(Qt::red));
  }
  QIcon::setThemeName(oldName);
  QIcon::setThemeSearchPaths(oldPaths);
}

// Favourite buttons show the kind of file they open; the edit button keeps
// its texts.
TEST_F(MainFrameTextsTest, FavouriteButtonsHavePictures) {
  frame->SetFavourites({"/pages/a.cht", "/pages/b.mon", "/pages/c.tab", "/pages/d.txt", "/pages/noname"});
  frame->RebuildFavouritesBar();
  const QList<QAction*> buttons = frame->FavouritesBar()->actions();
  ASSERT_EQ(buttons.size(), 6);
  for (QAction* a : buttons) EXPECT_FALSE(a->icon().isNull()) << a->text().toStdString();
  EXPECT_EQ(buttons[0]->toolTip(), QStringLiteral("/pages/a.cht"));
  EXPECT_EQ(buttons[5]->toolTip(), QStringLiteral("Edit Favorites"));
  EXPECT_FALSE(buttons[5]->statusTip().isEmpty());
  GrabToPng(*frame->FavouritesBar(), "main_frame_favourites_bar");
}

// The pane's context menu speaks the interface language too.
TEST_F(MainFrameTextsTest, ThePanesContextMenuReadsInEachLanguage) {
  testsupport::ViewHostFake host;
  int language = 1;
  size_t entries = 0;
  QStringList titles;
  // The menu lives only while it is shown: it is read here.
  host.execMenu = [&](QMenu& menu, const QPoint&) -> QAction* {
    std::vector<std::pair<QString, QAction*>> actions;
    CollectMenu(menu, QStringLiteral("pane"), actions);
    entries = actions.size();
    for (const auto& [path, a] : actions) {
      ExpectReadable(*a, path.toStdString() + " (language " + std::to_string(language) + ")");
      EXPECT_EQ(HasChinese(a->text()), language != 1) << path.toStdString();
    }
    titles.clear();
    for (QAction* a : menu.actions())
      if (a->menu()) titles << a->menu()->title();
    return nullptr;
  };
  CCorvantiView view;
  view.SetViewHost(host);
  for (language = 1; language <= 3; ++language) {
    SetLanguage(language);
    view.ShowContextMenu(QPoint(0, 0));
    EXPECT_GE(entries, 17u) << language;
    ASSERT_EQ(titles.size(), 1);
    EXPECT_EQ(HasChinese(titles[0]), language != 1);
  }
  EXPECT_EQ(titles[0], QString::fromUtf8("分割窗口(&S)"));
}

// Every bar as a user sees it, and every command's own glyph at both sizes,
// for a person to look at.
TEST_F(MainFrameTextsTest, PicturesOfTheBarsAndTheGlyphs) {
  for (int language : {1, 2}) {
    SetLanguage(language);
    QWidget sheet;
    sheet.setMinimumWidth(720);
    auto* layout = new QVBoxLayout(&sheet);
    // Each bar whole, as a free bar of the same buttons (in the frame a
    // narrow band hides some behind its chevron).
    for (CCVToolBar* bar : Bars()) {
      auto* copy = new CCVToolBar(bar->GetControlId(), bar->windowTitle(), &sheet);
      copy->SetButtons(bar->GetButtons());
      layout->addWidget(new QLabel(bar->windowTitle(), &sheet));
      layout->addWidget(copy);
    }
    EXPECT_FALSE(GrabToPng(sheet, "main_frame_tool_bars_" + std::to_string(language)).empty());
    // And the frame as a user meets it, wide enough for both rows of bands.
    frame->resize(1900, 300);
    EXPECT_FALSE(GrabToPng(*frame, "main_frame_bands_" + std::to_string(language)).empty());
  }
  // A menu open in Traditional Chinese, with its prompts in place.
  SetLanguage(2);
  QMenu* file = frame->menuBar()->actions().value(0)->menu();
  ASSERT_NE(file, nullptr);
  EXPECT_FALSE(GrabToPng(*file, "main_frame_file_menu_big5").empty());
  file->hide();

  QWidget glyphs;
  auto* grid = new QGridLayout(&glyphs);
  int cell = 0;
  for (int command : cmdtext::Commands()) {
    if (!HasCommandGlyph(command)) continue;
    auto* small = new QLabel(&glyphs);
    small->setPixmap(CommandGlyph(command).pixmap(16, 16));
    auto* large = new QLabel(&glyphs);
    large->setPixmap(CommandGlyph(command).pixmap(32, 32));
    auto* name =
        new QLabel(QString::number(command) + QLatin1Char(' ') + UiText(cmdtext::PromptTip(command, 1).tip), &glyphs);
    const int row = cell % 30, column = (cell / 30) * 3;
    grid->addWidget(small, row, column);
    grid->addWidget(large, row, column + 1);
    grid->addWidget(name, row, column + 2);
    ++cell;
  }
  EXPECT_GT(cell, 100);
  EXPECT_FALSE(GrabToPng(glyphs, "command_glyphs").empty());
}

}  // namespace CV_TEST_NS
