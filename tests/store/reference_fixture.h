// Scaffolding for the reference-table tests: a fresh program folder, the
// language setting, the clock configuration's time zone, the server clock and the log, each put
// back after the test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "history/core/clock_config.h"
#include "platform/files.h"
#include "platform/log.h"
#include "settings/app_settings.h"
#include "store/common/run_state.h"
#include "store_fixture.h"

namespace reftest {

class ReferenceFixture : public storetest::StoreFixture {
 protected:
  void SetUp() override {
    StoreFixture::SetUp();
    m_savedLanguage = AppSettings().m_nLanguage;
    m_savedGMT = ClockConfig().GetExchangeTimeZoneMinutes();
    ClockConfig().SetExchangeTimeZoneMinutes(-480);  // user's clock = exchange time
    AppSettings().m_nLanguage = 1;
    SetLogHook([this](const std::string& line) { logLines.push_back(line); });
  }

  void TearDown() override {
    SetLogHook({});
    AppSettings().m_nLanguage = m_savedLanguage;
    ClockConfig().SetExchangeTimeZoneMinutes(m_savedGMT);
    StoreFixture::TearDown();
  }

  // Writes the bytes exactly as given into the program folder.
  void WriteFile(const std::string& name, const std::string& bytes) {
    std::ofstream out(GetProgramFolder() / name, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  void RemoveFile(const std::string& name) {
    std::error_code ec;
    std::filesystem::remove(GetProgramFolder() / name, ec);
  }

  bool LogMentions(const std::string& text) const {
    for (const std::string& l : logLines)
      if (l.find(text) != std::string::npos) return true;
    return false;
  }

  std::vector<std::string> logLines;

 private:
  int32_t m_savedLanguage = 1;
  int32_t m_savedGMT = -480;
};

}  // namespace reftest
