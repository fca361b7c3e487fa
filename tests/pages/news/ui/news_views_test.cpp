/*
 * Drives the headline and text pages as live widgets: a test feeds in records or text, works the
 * controls or commands, then reads back rows, menu states and geometry. NewsAt builds the records,
 * a CNewsList carries them and OnRecordList hands them to the view. Saved state is checked by
 * serializing one view into an archive and loading a second view from its buffer. Settings,
 * clipboard and font chooser outlive a single test, so they are set or reset around their use.
 */
#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>
#include <QtGui/QPainter>
#include <QtGui/QPdfWriter>
#include <QtWidgets/QListView>
#include <QtWidgets/QMenu>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QToolButton>

#include "history/core/civil_days.h"
#include "pages/news/ui/headline_bar.h"
#include "pages/news/ui/headline_view.h"
#include "pages/news/ui/text_view.h"
#include "platform/archive.h"
#include "settings/app_settings.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// The 3600 seconds past midnight UTC are 09:00 at the exchange, so minutes counts from there: 49
// gives 09:49. The headline is stored as passed, whatever clock time its text shows.
std::unique_ptr<CNewsRecord> NewsAt(int minutes, std::string headline, uint16_t group = 1) {
  auto r = std::make_unique<CNewsRecord>();
  r->m_nTime = static_cast<int32_t>(civil::DaysFromCivil(2025, 3, 14) * 86400 + 3600 + minutes * 60);
  r->m_strHeadline = std::move(headline);
  r->m_nGroup = group;
  r->m_cLanguage = 'E';
  r->m_cFlag = 'N';
  return r;
}

class NewsViewsTest : public ::testing::Test {
 protected:
  // Settings left by another test would otherwise carry over into this one.
  void SetUp() override {
    AppSettings().m_nNewsLanguage = 1;
    AppSettings().m_nLanguage = 1;
  }
};

TEST_F(NewsViewsTest, HeadlinePageShowsABatchNewestFirstAndItsBarFiltersByKeyword) {
  CCorvantiViewHeadLine view;
  view.resize(760, 300);
  view.show();
  CNewsList list;
  // Records go in oldest first, so row 0 is right only if the page puts the latest on top: i = 7
  // is added last and reads 09:59, from 10 + 49. Odd i carry the word bank, which makes #2, #4, #6
  // and #8.
  for (int i = 0; i < 8; ++i)
    list.AddTail(NewsAt(
        i * 7, "09:" + std::to_string(10 + i * 7) + " Market news #" + std::to_string(i + 1) + (i % 2 ? " bank" : "")));
  view.OnRecordList(&list, "FINISH");
  QListView* rows = view.List();
  ASSERT_EQ(rows->model()->rowCount(), 8);
  EXPECT_EQ(rows->model()->index(0, 0).data().toString(), QStringLiteral("09:59 Market news #8 bank"));
  view.Bar()->ShowControls();
  testsupport::GrabToPng(view, "headline_page");

  // Keyword: check the box, type, Enter.
  view.Bar()->KeywordCheck()->click();
  EXPECT_TRUE(view.Bar()->KeywordEdit()->isEnabled());
  // Outer blanks and case do not matter, and a leading minus excludes: four headlines contain
  // bank, and dropping #4 leaves three rows.
  view.Bar()->KeywordEdit()->setText(QStringLiteral("  BANK -#4 "));
  // setText sends no key press, so the Enter handler is called directly.
  view.Bar()->OnEditEnter(view.Bar()->KeywordEdit());
  EXPECT_EQ(rows->model()->rowCount(), 3);
  testsupport::GrabToPng(view, "headline_page_keyword");
  // Clearing the box leaves filter mode; the list stays until news comes.
  view.Bar()->KeywordCheck()->click();
  EXPECT_EQ(view.Page().GetFilterMode(), 0);
  EXPECT_FALSE(view.Bar()->KeywordEdit()->isEnabled());
}

TEST_F(NewsViewsTest, HeadlinePagePrintsEveryPageOfItsList) {
  CCorvantiViewHeadLine view;
  CNewsList list;
  for (int i = 0; i < 400; ++i) list.AddTail(NewsAt(i, "Headline number " + std::to_string(i)));
  view.OnRecordList(&list, "FINISH");
  const QString path = QDir::temp().filePath(QStringLiteral("headline_print_test.pdf"));
  {
    // Declared in this order, the painter is destroyed before the writer, and the block ends both
    // before the file is read: the PDF is complete only once painting has ended.
    QPdfWriter pdf(path);
    QPainter painter(&pdf);
    // Painter coordinates start at the corner of the printable area, so the rectangle takes that
    // area's size but begins at 0,0.
    const QRect page(QPoint(0, 0), pdf.pageLayout().paintRectPixels(pdf.resolution()).size());
    const int lineHeight = QFontMetrics(painter.font()).height() + QFontMetrics(painter.font()).leading();
    const int perPage = page.height() / lineHeight - 6;
    ASSERT_GT(perPage, 0);
    ASSERT_LT(perPage, 400) << "the list should need more than one page";
    view.OnPrint(painter, page, 1);
  }
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::ReadOnly));
  const QByteArray bytes = file.readAll();
  file.close();
  QFile::remove(path);
  // The newline in the pattern keeps the page tree's "/Type /Pages" entry from counting as a page.
  EXPECT_GT(bytes.count("/Type /Page\n"), 1);
}

TEST_F(NewsViewsTest, HeadlineCommandsHideTheBarAndSwitchTheAlarm) {
  CCorvantiViewHeadLine view;
  view.resize(500, 200);
  view.show();
  EXPECT_TRUE(view.OnCommand(CCorvantiViewHeadLine::kCmdHideToolbar));
  EXPECT_FALSE(view.Bar()->isVisible());
  EXPECT_EQ(view.List()->geometry().top(), 0);
  EXPECT_TRUE(view.OnCommand(CCorvantiViewHeadLine::kCmdNewsAlarm));
  EXPECT_TRUE(view.Page().IsAlarmOn());
  // The page file keeps both.
  CArchive out;
  view.Serialize(out);
  CCorvantiViewHeadLine loaded;
  CArchive in(out.GetBuffer());
  // Serialize works in both directions: an archive made empty is written, one made from a buffer
  // is read.
  loaded.Serialize(in);
  EXPECT_TRUE(loaded.Page().IsAlarmOn());
  EXPECT_FALSE(loaded.Page().IsBarShown());
}

TEST_F(NewsViewsTest, TextPageMenuFollowsSelectionAndClipboardAndItsFontIsSaved) {
  CCorvantiViewText view;
  view.resize(400, 200);
  view.show();
  CTextPageEdit* edit = view.Edit();
  edit->setPlainText(QStringLiteral("Notes for the day\nsecond line"));
  // Text left on the clipboard would enable Paste from the start.
  QGuiApplication::clipboard()->clear();
  // Builds a fresh menu on each call, because BuildMenu fixes the enabled states from the
  // selection and clipboard of that moment. Keys keep the & marks, so lookups must match the
  // labels exactly.
  auto enabled = [&] {
    QMenu menu;
    edit->BuildMenu(menu);
    std::map<QString, bool> out;
    for (QAction* a : menu.actions()) out[a->text()] = a->isEnabled();
    return out;
  };
  auto items = enabled();
  EXPECT_FALSE(items[QStringLiteral("&Cut")]);
  EXPECT_FALSE(items[QStringLiteral("C&opy")]);
  EXPECT_FALSE(items[QStringLiteral("C&lear")]);
  EXPECT_FALSE(items[QStringLiteral("&Paste")]);
  EXPECT_TRUE(items[QStringLiteral("Selete &All")]);
  EXPECT_TRUE(items[QStringLiteral("Selete &Font")]);
  edit->RunCommand(CTextPageEdit::kCmdSelectAll);
  edit->RunCommand(CTextPageEdit::kCmdCopy);
  items = enabled();
  EXPECT_TRUE(items[QStringLiteral("&Cut")]);
  EXPECT_TRUE(items[QStringLiteral("&Paste")]);

  // Stands in for the user's choice of font; returning true accepts it. The chooser is static, so
  // it is put back to null right after the command.
  CTextPageEdit::SetFontChooser([](CTextPageFont& font, QWidget*) {
    font.face = "Courier New";
    font.pixelHeight = 18;
    font.weight = 700;
    return true;
  });
  edit->RunCommand(CTextPageEdit::kCmdFont);
  CTextPageEdit::SetFontChooser(nullptr);
  EXPECT_TRUE(edit->document()->defaultFont().bold());
  testsupport::GrabToPng(view, "text_page");

  CArchive out;
  view.Serialize(out);
  CCorvantiViewText loaded;
  CArchive in(out.GetBuffer());
  loaded.Serialize(in);
  EXPECT_EQ(loaded.Edit()->toPlainText(), QStringLiteral("Notes for the day\nsecond line"));
  const CTextPageFont font = FontFromCharFormat(loaded.Edit()->GetDefaultFormat());
  EXPECT_EQ(font.face, "Courier New");
  // The file stores height in twips, 15 to the pixel, so 18 becomes 270 and comes back exactly.
  EXPECT_EQ(font.pixelHeight, 18);
  EXPECT_EQ(font.weight, 700);
}

}  // namespace CV_TEST_NS
