// The connection log window and the connection status window, headless:
// the log's lines with the newest in view, Cancel marking the attempt
// cancelled, the status values in their fields, and the status window's
// open/close command.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QScreen>
#include <QtWidgets/QApplication>
#include <QtWidgets/QDialogButtonBox>
#include <QtWidgets/QLabel>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <QtWidgets/QScrollBar>
#include <memory>

#include "history/managers/history_manager.h"
#include "link/connect/connection_log.h"
#include "link/connect/connection_status.h"
#include "link/memory_port.h"
#include "link/session/link_framer.h"
#include "link/ui/connection_log_window.h"
#include "link/ui/connection_status_window.h"
#include "platform/ui/dialog_units.h"
#include "settings/app_settings.h"
#include "store/items/quote_item_table.h"
#include "store/symbols/symbol_record.h"
#include "store/watchers/watcher.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using V = CConnectionStatusDialog;

// 2026-03-15 09:30:05 in Hong Kong (the tests run with TZ=Asia/Hong_Kong).
constexpr std::time_t kClock = 1773538205;

// Windows that delete themselves on close do so through a deferred-delete event, which normally
// waits for control to return to a running event loop. These tests run none, so the events are
// delivered here by hand; a null receiver means those of every object in this thread.
void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

// A log built with true starts with the text "Initializing...", and the window shows whatever the
// log already holds when it opens. After that, each AddLine reaches the view without any call on
// the window.
TEST(ConnectionLogWindow, ShowsTheLogWithTheNewestLineInView) {
  CConnectionLogWnd log(true);
  // A fixed clock makes the time in front of each line predictable; it has to be in place before
  // the first AddLine.
  log.SetClock([] { return kClock; });
  ConnectionLogWindow window(log);
  EXPECT_TRUE(window.isVisible());
  EXPECT_EQ(window.windowTitle(), "Corvanti");
  EXPECT_TRUE(window.LogView()->isReadOnly());
  EXPECT_EQ(window.LogView()->toPlainText(), "Initializing...");
  EXPECT_EQ(window.CancelButton()->text(), "Cancel");

  log.AddLine("Starting connection");
  EXPECT_EQ(window.LogView()->toPlainText(), "Initializing...\n09:30:05  Starting connection");
  // An empty line adds nothing, not even a time stamp or a line break.
  log.AddLine("");
  EXPECT_EQ(window.LogView()->toPlainText(), "Initializing...\n09:30:05  Starting connection");
  for (int i = 1; i <= 30; ++i) log.AddLine("Connecting to server " + std::to_string(i) + "...");
  // Lets pending layout and scroll events run before the scroll bar is read.
  QCoreApplication::processEvents();
  const QScrollBar* bar = window.LogView()->verticalScrollBar();
  // A maximum above zero proves that the 30 lines overflow the view; without it the next check
  // would also pass as 0 == 0 with nothing to scroll.
  EXPECT_GT(bar->maximum(), 0);
  EXPECT_EQ(bar->value(), bar->maximum());
  EXPECT_TRUE(window.LogView()->toPlainText().endsWith("09:30:05  Connecting to server 30..."));

  EXPECT_FALSE(testsupport::GrabToPng(window, "link_connection_log_window").empty());
}

TEST(ConnectionLogWindow, IsCentredOnTheScreenWithItsOwnSize) {
  CConnectionLogWnd log(false);
  ConnectionLogWindow window(log);
  // Dialog units scale with the window's font, so the expected pixel size is computed for this
  // window instead of being written as a constant. The checks below allow a tenth either way.
  const QSize size = DialogUnits(window, 247, 168);
  EXPECT_NEAR(window.width(), size.width(), size.width() / 10);
  EXPECT_NEAR(window.height(), size.height(), size.height() / 10);
  const QPoint centre = window.frameGeometry().center();
  const QPoint screen = window.screen()->availableGeometry().center();
  // The distance is the sum of the x and y offsets. Centres are whole pixels, so an odd width or
  // height can shift each axis slightly, and two pixels in total are accepted.
  EXPECT_LE((centre - screen).manhattanLength(), 2)
      << window.frameGeometry().x() << "," << window.frameGeometry().y() << " " << window.frameGeometry().width() << "x"
      << window.frameGeometry().height() << " screen " << window.screen()->availableGeometry().width() << "x"
      << window.screen()->availableGeometry().height();
}

// Each way out gets its own log, because a log already marked cancelled would let the next check
// pass for nothing. The log is declared before its window, so the window that refers to it is
// destroyed first.
TEST(ConnectionLogWindow, CancelEscapeAndTheCloseBoxCancelTheAttempt) {
  {
    CConnectionLogWnd log(true);
    ConnectionLogWindow window(log);
    window.CancelButton()->click();
    EXPECT_TRUE(log.IsCancelled());
    EXPECT_FALSE(window.isVisible());
  }
  {
    CConnectionLogWnd log(true);
    ConnectionLogWindow window(log);
    window.close();
    EXPECT_TRUE(log.IsCancelled());
  }
  {
    CConnectionLogWnd log(true);
    ConnectionLogWindow window(log);
    window.reject();  // what Escape does
    EXPECT_TRUE(log.IsCancelled());
  }
}

// The window is gone before the line is added, so the log must no longer call into it. Built with
// false, the log starts empty, and since a line is preceded by its break, the text begins with
// "\r\n".
TEST(ConnectionLogWindow, TheLogOutlivesItsWindow) {
  CConnectionLogWnd log(false);
  log.SetClock([] { return kClock; });
  { ConnectionLogWindow window(log); }
  log.AddLine("Connection Lost.");  // no window left to tell
  EXPECT_EQ(log.GetText(), "\r\n09:30:05  Connection Lost.");
}

// Opens the framer's inherited counters to the test. They are returned by reference, so the test
// can set traffic figures directly and change them between two refreshes without sending any data.
class CountingFramer : public CZipLinkFramer {
 public:
  explicit CountingFramer(CCommPort* port) : CZipLinkFramer(port) {}
  CFrameCounters& Counters() { return m_counters; }
};

TEST(ConnectionStatusWindow, ShowsEveryValueOfItsModelInAReadOnlyField) {
  CAppSettings settings;
  settings.m_strLoginHost = "QS01";
  settings.m_strLoginPort = "4200";
  settings.m_strCapabilities = "01000000";
  settings.m_strHandler = "QH";
  settings.m_strVersion = "2.7.1";
  settings.m_strLoading = "12";
  settings.m_strStatusType = "y";
  settings.m_strRpmc = "300";
  settings.m_strRpmi = "200";
  settings.m_strRpmo = "100";
  settings.m_strDiagnostic = "QS01abcd420001000000";
  settings.m_strItemListUsed = "35";
  settings.m_strItemListTotal = "4096";
  settings.m_strSymbolStoreSize = "812";
  auto model = std::make_unique<CConnectionStatusDialog>(settings);
  int64_t now = 0;
  // The model reads time from this variable by reference. The window that takes over the model is
  // declared later than the variable and the source objects, so it is destroyed before them.
  model->SetTickSource([&now] { return now; });
  CMemoryPort port(8192);
  CountingFramer framer(&port);
  framer.Counters() = CFrameCounters{41, 1377, 2048, 530112, 8000, 2120448, 3};
  V::CSources sources;
  sources.framer = &framer;
  sources.port = &port;
  sources.controllerState = "Ready";
  CQuoteItemTable table(nullptr, 16, 32);
  // One watched item gives the table a used count of 1, which the second refresh shows.
  ASSERT_GE(table.WatchItem(1, std::make_unique<CNullWatcher>(1)), 0);
  CSymbolDirectory directory;
  CHistoryManager history;
  sources.items = &table;
  sources.symbols = &directory;
  sources.history = &history;

  ConnectionStatusWindow window(std::move(model));
  EXPECT_EQ(window.windowTitle(), "Status Page");
  EXPECT_EQ(ConnectionStatusWindow::Instance(), &window);
  // Fields exist for every value from the start but stay blank until the model has been refreshed
  // and ShowValues has run.
  for (int v = 0; v < V::kValueCount; ++v) {
    QLineEdit* field = window.Field(static_cast<V::EValue>(v));
    ASSERT_NE(field, nullptr) << v;
    EXPECT_TRUE(field->isReadOnly()) << v;
    EXPECT_EQ(field->text(), "") << v;
  }
  window.Model().Refresh(sources);
  window.ShowValues();
  // The savings compare bytes on the wire with the uncompressed size: in, 1 - 530112/2120448 =
  // 75.0%; out, 1 - 2048/8000 = 74.4%. Speed is blank because a first refresh has no earlier
  // sample to measure from. The item counts are still the texts placed in the settings, 35 and
  // 4096, not the table's own.
  const std::pair<V::EValue, const char*> shown[] = {
      {V::kHost, "QS01"},
      {V::kPort, "4200"},
      {V::kCaps, "01000000"},
      {V::kType, "y"},
      {V::kRpmo, "100"},
      {V::kPacketsIn, "1377"},
      {V::kPacketsOut, "41"},
      {V::kBytesIn, "530112"},
      {V::kBytesOut, "2048"},
      {V::kSavedIn, "75.0%"},
      {V::kSavedOut, "74.4%"},
      {V::kSpeed, ""},
      {V::kBufsIn, "0/8192"},
      {V::kBufsOut, "0/8192"},
      {V::kStatus, "Ready"},
      {V::kTLimit, ""},
      {V::kItemUsed, "35"},
      {V::kItemTotal, "4096"},
      {V::kSymbolStoreSize, "812"},
      {V::kMessage, "QS01abcd420001000000"},
  };
  for (const auto& [value, text] : shown) EXPECT_EQ(window.Field(value)->text(), text) << value;

  // A second later: the speed, and the counts formatted at the first refresh.
  framer.Counters().wireBytesReceived += 11000;
  // Moves the injected tick source instead of sleeping, so the speed has an interval to be
  // measured over.
  now += 1200;
  window.Model().Refresh(sources);
  window.ShowValues();
  EXPECT_EQ(window.Field(V::kSpeed)->text(), "10.0 kb/s");
  EXPECT_EQ(window.Field(V::kBytesIn)->text(), "541112");
  // The table's own figures now replace the settings texts: one watched item, and the 16 and 32 it
  // was constructed with.
  EXPECT_EQ(window.Field(V::kItemUsed)->text(), "1");
  EXPECT_EQ(window.Field(V::kItemTotal)->text(), "16");
  EXPECT_EQ(window.Field(V::kPseudoTotal)->text(), "32");
  EXPECT_EQ(window.Field(V::kHistoryOutstanding)->text(), "0");

  QStringList captions;
  for (const QLabel* label : window.findChildren<QLabel*>()) captions << label->text();
  for (const char* caption : {"Host:", "Caps:", "Handler:", "TLimit:", "rpmc:", "Packets:", "Cmp Saved:", "Speed:",
                              "Link In/Out Bufs:", "Errors   CRC:", "Byte:", "Item List:", "Pseudo List:", "Recycle",
                              "Watcher", "Historical Data", "Symbols", "Oustanding:", "Status:"})
    EXPECT_TRUE(captions.contains(caption)) << caption;

  EXPECT_FALSE(testsupport::GrabToPng(window, "link_connection_status_window").empty());
}

// QPointer turns null when its object is destroyed, which lets the test tell a closed window from
// a deleted one.
TEST(ConnectionStatusWindow, OneCommandOpensItTheNextClosesAndDeletesIt) {
  // The instance is shared by the whole process, so a window left by an earlier test would make
  // the first Toggle close it instead of opening one.
  ASSERT_EQ(ConnectionStatusWindow::Instance(), nullptr);
  QPointer<ConnectionStatusWindow> first = ConnectionStatusWindow::Toggle();
  ASSERT_NE(first, nullptr);
  EXPECT_TRUE(first->isVisible());
  EXPECT_EQ(ConnectionStatusWindow::Instance(), first);
  EXPECT_EQ(ConnectionStatusWindow::Toggle(), nullptr);
  // The instance is cleared as soon as the window closes, before the object itself is deleted, so
  // a new command never finds the dying window.
  EXPECT_EQ(ConnectionStatusWindow::Instance(), nullptr);
  DeleteClosedWindows();
  EXPECT_TRUE(first.isNull());

  // Help does nothing; OK closes (and deletes) it like the command.
  QPointer<ConnectionStatusWindow> second = ConnectionStatusWindow::Toggle();
  ASSERT_NE(second, nullptr);
  auto* buttons = second->findChild<QDialogButtonBox*>();
  ASSERT_NE(buttons, nullptr);
  buttons->button(QDialogButtonBox::Help)->click();
  EXPECT_TRUE(second->isVisible());
  EXPECT_EQ(ConnectionStatusWindow::Instance(), second);
  buttons->button(QDialogButtonBox::Ok)->click();
  EXPECT_EQ(ConnectionStatusWindow::Instance(), nullptr);
  DeleteClosedWindows();
  EXPECT_TRUE(second.isNull());
  // The next command opens a new one.
  QPointer<ConnectionStatusWindow> third = ConnectionStatusWindow::Toggle();
  ASSERT_NE(third, nullptr);
  third->Refresh();  // the program's own objects: none connected
  // With no connection the field stays blank instead of showing 0.
  EXPECT_EQ(third->Field(V::kPacketsIn)->text(), "");
  // Closes the last window so that no instance is left for tests that run later.
  ConnectionStatusWindow::Toggle();
  DeleteClosedWindows();
  EXPECT_TRUE(third.isNull());
}

}  // namespace CV_TEST_NS
