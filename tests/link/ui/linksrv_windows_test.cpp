// The new-program prompt and the host map's web client, headless.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QEvent>
#include <QtCore/QPointer>
#include <QtGui/QKeyEvent>
#include <QtNetwork/QHostAddress>
#include <QtNetwork/QTcpServer>
#include <QtNetwork/QTcpSocket>
#include <QtWidgets/QLabel>
#include <QtWidgets/QPlainTextEdit>
#include <QtWidgets/QPushButton>
#include <optional>

#include "link/ui/host_map_fetcher.h"
#include "link/ui/new_program_dialog.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

// Closed dialogs are deleted through a posted DeferredDelete event, which these tests have to
// deliver themselves. The null receiver means the events of all objects; without this call the
// QPointers would not turn null.
void DeleteClosedWindows() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

struct Answers {
  std::vector<std::string> calls;
  // The returned function keeps `this`, so an Answers object has to outlive every dialog it was
  // given to. Each answer becomes one entry, such as "Cv32.exe yes", in the order of arrival.
  CNewProgramDialog::Answer Recorder() {
    return [this](const std::string& name, bool accept) { calls.push_back(name + (accept ? " yes" : " no")); };
  }
};

TEST(NewProgramDialog, ShowsThePromptAndAnswersOnce) {
  Answers answers;
  // The dialog is created on the heap because it deletes itself once closed; the QPointer lets the
  // test see that happen without touching freed memory.
  QPointer<CNewProgramDialog> dialog = new CNewProgramDialog("Cv32.exe", 40000);
  dialog->SetAnswer(answers.Recorder());
  // Nothing here calls show(): making the dialog is enough to put it on the screen.
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_FALSE(dialog->isModal());
  EXPECT_EQ(dialog->PromptText()->text(),
            QStringLiteral("  We have a New Program        Time:  20s        Would You like to download it?  "));
  EXPECT_EQ(dialog->PromptText()->textFormat(), Qt::PlainText);
  EXPECT_TRUE(dialog->PromptEdit()->isReadOnly());
  EXPECT_TRUE(dialog->PromptEdit()->toPlainText().contains(QStringLiteral("Time:  20s")));
  // The size goes with the time in the prompt: 40000 bytes give 20s here, and 1999 bytes give 0s
  // in the next test, so a part of a second is dropped, not rounded up.
  EXPECT_TRUE(dialog->PromptEdit()->toPlainText().startsWith(QStringLiteral("Cv32.exe\n40000 bytes")));
  testsupport::GrabToPng(*dialog, "linksrv_new_program_dialog");
  dialog->OkButton()->click();
  // click() runs its handlers before it returns, so the answer is already recorded. A single entry
  // also shows that closing after OK does not add a "no".
  EXPECT_EQ(answers.calls, (std::vector<std::string>{"Cv32.exe yes"}));
  DeleteClosedWindows();
  EXPECT_TRUE(dialog.isNull());
}

TEST(NewProgramDialog, CancelAndEscapeForgetTheOffer) {
  Answers answers;
  auto* first = new CNewProgramDialog("Cv32.exe", 1999);
  first->SetAnswer(answers.Recorder());
  EXPECT_TRUE(first->PromptText()->text().contains(QStringLiteral("Time:  0s")));
  first->CancelButton()->click();
  QPointer<CNewProgramDialog> second = new CNewProgramDialog("Cv32.exe", 10);
  second->SetAnswer(answers.Recorder());
  QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  // The key goes straight to the dialog and is handled before the call returns, so no keyboard
  // focus is needed.
  QCoreApplication::sendEvent(second, &escape);
  QPointer<CNewProgramDialog> third = new CNewProgramDialog("Cv32.exe", 10);
  third->SetAnswer(answers.Recorder());
  third->close();  // the close box
  DeleteClosedWindows();
  // Checked after the deletions, so three entries mean one refusal for each way of closing, with
  // none added when a dialog is destroyed.
  EXPECT_EQ(answers.calls, (std::vector<std::string>{"Cv32.exe no", "Cv32.exe no", "Cv32.exe no"}));
  EXPECT_TRUE(second.isNull());
  EXPECT_TRUE(third.isNull());
}

// Waits for the fetch's answer, at most `ms`.
std::optional<std::pair<int, std::string>> Await(CHostMapHttpsFetcher& fetcher, const std::string& url,
                                                 bool& answeredAtOnce, int ms = 15000) {
  std::optional<std::pair<int, std::string>> result;
  fetcher.Fetch(url, [&](int status, std::string body) { result.emplace(status, std::move(body)); });
  // Read before any event is processed, so it is true only if the callback ran inside Fetch()
  // itself.
  answeredAtOnce = result.has_value();
  testsupport::RunEventsUntil([&] { return result.has_value(); }, ms);
  return result;
}

TEST(HostMapHttpsFetcher, OnlyHttpsIsFetched) {
  CHostMapHttpsFetcher fetcher;
  // Plain http, another scheme, and a text with no scheme at all. Each must fail in the same way:
  // later, with status 0 and an empty body.
  for (const char* url : {"http://127.0.0.1:1/temp/HostMap.txt", "ftp://x/temp/HostMap.txt", "not a url"}) {
    bool atOnce = true;
    const auto result = Await(fetcher, url, atOnce);
    EXPECT_FALSE(atOnce) << url;  // answers come later, never inside the call
    ASSERT_TRUE(result) << url;
    EXPECT_EQ(result->first, 0) << url;
    EXPECT_TRUE(result->second.empty()) << url;
  }
}

TEST(HostMapHttpsFetcher, APlainTextAnswerOnTheHttpsPortIsRefused) {
  // A server that answers without TLS: the map it sends must not be taken.
  QTcpServer server;
  // No port is given, so the system picks a free one; serverPort() reads it back for the URL
  // below.
  ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
  // The handler runs while Await() processes events, so server and client share the test's own
  // thread.
  QObject::connect(&server, &QTcpServer::newConnection, [&server] {
    QTcpSocket* socket = server.nextPendingConnection();
    // The answer is sent on connection, without waiting for the client to speak.
    // disconnectFromHost() still lets the written bytes go out before it closes.
    socket->write("HTTP/1.0 200 OK\r\nContent-Length: 22\r\n\r\n[111]\nIP1=evil.example\n");
    socket->disconnectFromHost();
  });
  CHostMapHttpsFetcher fetcher;
  bool atOnce = true;
  const auto result =
      Await(fetcher, "https://127.0.0.1:" + std::to_string(server.serverPort()) + "/temp/HostMap.txt", atOnce);
  EXPECT_FALSE(atOnce);
  ASSERT_TRUE(result);
  // The server said 200, but that was never received over TLS, so the caller gets 0, the same
  // status as for a refused URL.
  EXPECT_EQ(result->first, 0);
  EXPECT_EQ(result->second.find("evil"), std::string::npos);
}

}  // namespace CV_TEST_NS
