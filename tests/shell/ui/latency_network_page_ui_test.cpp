// The network page and the latency test window, headless: what the page
// shows, edit / apply / reopen / cancel, the password masked and kept out
// of the settings file, and the latency test against loopback listeners
// (answering, silent, refusing) with its rows, colours and order, and Save
// reaching the page's server fields.
#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>
#include <QtCore/QThread>
#include <QtWidgets/QCheckBox>
#include <QtWidgets/QComboBox>
#include <QtWidgets/QLineEdit>
#include <QtWidgets/QPushButton>
#include <memory>

#include "settings/app_settings.h"
#include "shell/ui/grid/grid_widget.h"
#include "shell/ui/settings/network_page_widget.h"
#include "shell/ui/settings/server_latency_widget.h"
#include "support/loopback_listeners.h"
#include "support/settings_home.h"
#include "support/widget_test.h"

namespace CV_TEST_NS {

using testsupport::RecordingPrompts;

using Listeners = testsupport::LoopbackListeners;

// Drives the network page and the latency window through their own widgets and compares the
// fields, the settings object and the stored files with what was typed. The fixture fills the
// settings first, and a page built afterwards loads from them; Apply writes back and Cancel
// reloads. The latency window is reached through the page's runLatencyDialog hook or built
// directly. Its test runs while events are processed, so the checks wait with WaitFor, which tests
// the condition before the clock, pumps events and sleeps 5 ms a round, and gives false once more
// than ms milliseconds have passed.
bool WaitFor(const std::function<bool()>& done, int ms) {
  QElapsedTimer timer;
  timer.start();
  while (!done()) {
    if (timer.elapsed() > ms) return false;
    QCoreApplication::processEvents();
    QThread::msleep(5);
  }
  return true;
}

class NetworkPageUiTest : public ::testing::Test, protected testsupport::SettingsHome {
 protected:
  void SetUp() override {
    // Two entries are filled, one of them with a port in its text, and three stay empty.
    settings.m_strConnList = {"a.example", "b.example:443", "", "", ""};
    settings.m_nHostPort = 443;
    // The speed test button shows with this password; a later test stores one without the LK-
    // start and expects the button hidden.
    settings.m_strNetVariable = "LK-secret";
    settings.m_bUseCache = 1;
    // Emptied so that the checks for no message count only what this test raises.
    RecordingPrompts::Current().messages.clear();
  }
};

TEST_F(NetworkPageUiTest, LoadEditApplyReopenCancel) {
  {
    // This page ends with the inner block, so the second page below has to take its values from
    // the settings.
    NetworkPage page(settings);
    EXPECT_EQ(page.Caption(), "Network Setting");
    EXPECT_EQ(page.ServerEdit(0)->text(), "a.example");
    EXPECT_EQ(page.ServerEdit(1)->text(), "b.example:443");
    EXPECT_EQ(page.ServerEdit(2)->text(), "");
    EXPECT_EQ(page.PortList()->currentText(), "443");
    EXPECT_EQ(page.PasswordEdit()->echoMode(), QLineEdit::Password);
    EXPECT_EQ(page.PasswordEdit()->text(), "LK-secret");
    EXPECT_TRUE(page.UseCacheBox()->isChecked());
    EXPECT_FALSE(page.IsModified());
    EXPECT_FALSE(testsupport::GrabToPng(page, "latency_network_page").empty());
    EXPECT_TRUE(page.SpeedTestButton()->isVisible());

    page.ServerEdit(2)->setFocus();
    page.ServerEdit(2)->insert("c.example");  // typed, as a user does
    EXPECT_TRUE(page.IsModified());
    // Entry 2 is port 80, as the stored value shows after Apply.
    page.PortList()->setCurrentIndex(2);
    page.UseCacheBox()->click();
    page.PasswordEdit()->clear();
    page.PasswordEdit()->insert("LK-changed");
    ASSERT_TRUE(page.Apply());
    EXPECT_FALSE(page.IsModified());
    EXPECT_TRUE(RecordingPrompts::Current().messages.empty());
  }
  EXPECT_EQ(settings.m_strConnList[2], "c.example");
  EXPECT_EQ(settings.m_nHostPort, 80);
  EXPECT_EQ(settings.m_bUseCache, 0);
  EXPECT_EQ(secrets->items["CV32/General/NetVariable"], "LK-changed");
  // The password must be in the secret store alone; npos means that the settings file does not
  // contain its text.
  EXPECT_EQ(testsupport::Slurp(home.Path() / "settings.reg").find("LK-changed"), std::string::npos);

  // Reopened: the page shows what was applied. Cancel drops the typing.
  NetworkPage page(settings);
  EXPECT_EQ(page.ServerEdit(2)->text(), "c.example");
  EXPECT_EQ(page.PortList()->currentText(), "80");
  EXPECT_FALSE(page.UseCacheBox()->isChecked());
  page.ServerEdit(0)->selectAll();
  page.ServerEdit(0)->insert("typed.example");
  page.DefaultButton()->click();
  EXPECT_EQ(page.ServerEdit(0)->text(), CAppSettings::kDefaultServer1);
  EXPECT_EQ(page.PortList()->currentText(), "4200");
  // Cancel returns to the values last applied, not to those of the fixture: the port reads 80 and
  // not 443. The defaults filled in by the button were never stored.
  page.Cancel();
  EXPECT_FALSE(page.IsModified());
  EXPECT_EQ(page.ServerEdit(0)->text(), "a.example");
  EXPECT_EQ(page.PortList()->currentText(), "80");
  EXPECT_EQ(settings.m_strConnList[0], "a.example");
}

TEST_F(NetworkPageUiTest, APortOfOnesOwnShowsAndStaysThroughApply) {
  settings.m_nHostPort = 45839;
  NetworkPage page(settings);
  EXPECT_EQ(page.PortList()->currentText(), "45839");
  // The three standard ports and the stored one, which is not among them. Adding that entry must
  // not count as an edit.
  EXPECT_EQ(page.PortList()->count(), 4);
  EXPECT_FALSE(page.IsModified());
  // Changes another field, so that Apply has something to store while the port is left alone.
  page.UseCacheBox()->click();
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(settings.m_nHostPort, 45839);
  testsupport::GrabToPng(page, "latency_network_page_own_port");
  // Picking one of the three replaces it.
  page.PortList()->setCurrentIndex(1);
  ASSERT_TRUE(page.Apply());
  EXPECT_EQ(settings.m_nHostPort, 443);
}

// The settings tell the failure (in the status bar); the page adds no box
// of its own, and the values are in effect.
TEST_F(NetworkPageUiTest, ASaveThatFailsIsToldOnceByTheSettings) {
  secrets->fail = true;
  NetworkPage page(settings);
  // Goes in at the end of the loaded text, which makes LK-secretx.
  page.PasswordEdit()->insert("x");
  // Apply still reports success when the password store fails, because the new values already hold
  // in memory.
  EXPECT_TRUE(page.Apply());
  EXPECT_EQ(settings.m_strNetVariable, "LK-secretx") << "the typed password is in effect";
  ASSERT_EQ(saveReports.reasons.size(), 1u);
  EXPECT_NE(saveReports.reasons[0].find("password store"), std::string::npos) << saveReports.reasons[0];
  EXPECT_TRUE(RecordingPrompts::Current().messages.empty());
}

TEST_F(NetworkPageUiTest, SpeedTestIsHiddenWithoutThePasswordPrefix) {
  settings.m_strNetVariable = "plain";
  NetworkPage page(settings);
  // A child of a window that is not shown is never visible in Qt, so without this call the check
  // below would pass whatever the page did.
  page.show();
  EXPECT_FALSE(page.SpeedTestButton()->isVisible());
}

TEST_F(NetworkPageUiTest, LatencyTestShowsOrdersAndSavesTheServers) {
  Listeners l;
  // The answering server is listed last, so it can reach the first row only by being sorted there.
  settings.m_strConnList = {Listeners::Address(l.refusing), Listeners::Address(l.silent),
                            Listeners::Address(l.answering), "", ""};
  NetworkPage page(settings);
  page.ServerEdit(0)->selectAll();
  page.ServerEdit(0)->insert("unsaved.example");

  // Both start false and are set inside the hook, so the test also fails if the button never opens
  // the window.
  bool sawWaiting = false, responsive = false;
  page.runLatencyDialog = [&](ServerLatencyDialog& dialog) {
    // Set before any events are processed, so that it applies to the test that starts by itself.
    // At 600 ms the silent listener gives up well within the 5 seconds allowed below.
    dialog.Model().SetProbeWait(600);
    CGridCore& grid = dialog.Grid().Core();
    // Five entries are stored, but the two empty ones get no row.
    EXPECT_EQ(grid.RowCount(), 3);
    EXPECT_EQ(grid.ColCount(), 2);
    EXPECT_EQ(grid.Value(0, 1), "Server");
    EXPECT_EQ(grid.Value(0, 2), "Elapsed time(ms)");
    EXPECT_EQ(grid.ColWidth(1), 130);
    EXPECT_EQ(grid.ColWidth(2), 150);
    // The test starts by itself and the window keeps running meanwhile.
    EXPECT_TRUE(WaitFor([&] { return dialog.Model().IsRunning(); }, 2000));
    sawWaiting = grid.Value(1, 2) == "-" && !dialog.BeginButton()->isEnabled();
    // Waits for the button as well as the model, so that the window has caught up with the end of
    // the test before its cells are read.
    responsive = WaitFor([&] { return !dialog.Model().IsRunning() && dialog.BeginButton()->isEnabled(); }, 5000);
    EXPECT_FALSE(testsupport::GrabToPng(dialog, "latency_server_test").empty());

    // The server with a time comes first; the two failures follow in the order they were listed,
    // refusing before silent.
    EXPECT_EQ(grid.Value(1, 1), Listeners::Address(l.answering));
    EXPECT_EQ(grid.Value(2, 1), Listeners::Address(l.refusing));
    EXPECT_EQ(grid.Value(3, 1), Listeners::Address(l.silent));
    EXPECT_EQ(grid.Look(1, 2).interior, (CGridColor{0, 255, 0}));
    for (int r : {2, 3}) {
      EXPECT_EQ(grid.Value(r, 2), "Connect timeout") << r;
      EXPECT_EQ(grid.Look(r, 2).interior, (CGridColor{255, 0, 0})) << r;
    }
    // Save closes the window with a result, which the hook hands back to the page as if the window
    // had been run normally.
    dialog.SaveButton()->click();
    return dialog.result();
  };
  page.SpeedTestButton()->click();
  EXPECT_TRUE(sawWaiting);
  EXPECT_TRUE(responsive);
  EXPECT_EQ(settings.m_strConnList[0], Listeners::Address(l.answering));
  // The fields show the stored list in its new order; the typing is gone.
  EXPECT_EQ(page.ServerEdit(0)->text().toStdString(), Listeners::Address(l.answering));
  EXPECT_EQ(page.ServerEdit(1)->text().toStdString(), Listeners::Address(l.refusing));
  EXPECT_EQ(page.ServerEdit(2)->text().toStdString(), Listeners::Address(l.silent));
}

TEST_F(NetworkPageUiTest, LatencyCancelKeepsTheListAndTimesShowTheirColours) {
  Listeners l;
  settings.m_strConnList = {Listeners::Address(l.answering), "", "", "", ""};
  NetworkPage page(settings);
  page.runLatencyDialog = [&](ServerLatencyDialog& dialog) {
    // The model is also idle before the test starts, so the cell must have lost its waiting dash
    // too.
    EXPECT_TRUE(WaitFor([&] { return dialog.Grid().Core().Value(1, 2) != "-" && !dialog.Model().IsRunning(); }, 5000));
    dialog.CancelButton()->click();
    return dialog.result();
  };
  page.ServerEdit(0)->selectAll();
  page.ServerEdit(0)->insert("typed.example");
  page.SpeedTestButton()->click();
  // After Cancel the page leaves its fields alone, unlike Save, which reloads them and drops the
  // typing.
  EXPECT_EQ(page.ServerEdit(0)->text(), "typed.example");

  // Colours by time: below 200 ms green, from 200 yellow, failures red;
  // the probe answers by host name.
  settings.m_strConnList = {"slow.example", "fast.example", "gone.example", "", ""};
  ServerLatencyDialog dialog(settings);
  // Replaces the network probe before RunTest, so the times are fixed. The probe hands the time
  // back through ms and returns 1 for an answer or 0 for a failure.
  dialog.Model().SetProbe([](const std::string& host, int, uint32_t& ms, int, const std::atomic<bool>*) {
    // 199 and 200 lie on either side of the limit between green and yellow.
    ms = host == "slow.example" ? 200 : host == "fast.example" ? 199 : CServerLatencyDialog::kNoTime;
    return ms == CServerLatencyDialog::kNoTime ? 0 : 1;
  });
  dialog.RunTest();
  ASSERT_TRUE(WaitFor([&] { return !dialog.Model().IsRunning(); }, 5000));
  CGridCore& grid = dialog.Grid().Core();
  // Expected rows after sorting: slow was listed before fast, but 199 comes before 200, and the
  // server without a time goes last.
  const struct {
    const char* server;
    const char* shown;
    CGridColor colour;
  } rows[] = {{"fast.example", "199", {0, 255, 0}},
              {"slow.example", "200", {255, 255, 0}},
              {"gone.example", "Connect timeout", {255, 0, 0}}};
  // Grid rows count from 1 below the heading row, the array from 0, hence r - 1.
  for (int r = 1; r <= 3; ++r) {
    EXPECT_EQ(grid.Value(r, 1), rows[r - 1].server) << r;
    EXPECT_EQ(grid.Value(r, 2), rows[r - 1].shown) << r;
    EXPECT_EQ(grid.Look(r, 2).interior, rows[r - 1].colour) << r;
  }
  EXPECT_FALSE(testsupport::GrabToPng(dialog, "latency_server_colours").empty());
}

}  // namespace CV_TEST_NS
