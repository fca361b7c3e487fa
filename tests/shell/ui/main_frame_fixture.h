// A main window over a fresh link run-time and watcher list, with the parts
// the program installs in it, shown on the offscreen platform, for the tests of the main frame's own parts.
#pragma once

#include <gtest/gtest.h>

#include <QtCore/QCoreApplication>
#include <memory>
#include <string>

#include "app/ui/install/install_steps.h"
#include "link/client/run_time.h"
#include "shell/ui/main_frame.h"
#include "store/watchers/watcher.h"
#include "support/main_frame_services_fake.h"
#include "support/temp_home.h"

namespace shelltest {

class MainFrameTest : public ::testing::Test {
 protected:
  MainFrameTest(const std::string& homePrefix, int height) : home(homePrefix), m_height(height) {}
  void SetUp() override {
    runTime = std::make_unique<CLinkRunTime>();
    SetWatcherList(&watchers);
    frame = std::make_unique<CMainFrame>(services);
    InstallFrameParts(*frame);
    frame->resize(1100, m_height);
    frame->show();
    QCoreApplication::processEvents();
  }
  void TearDown() override {
    frame.reset();
    runTime.reset();
    SetWatcherList(nullptr);
  }

  testsupport::TempHome home;
  CWatcherList watchers;
  std::unique_ptr<CLinkRunTime> runTime;
  testsupport::MainFrameServicesFake services;  // outlives the frame
  std::unique_ptr<CMainFrame> frame;

 private:
  int m_height;
};

}  // namespace shelltest
