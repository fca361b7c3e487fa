// Every intraday test runs with its own program folder and English texts.
#include <gtest/gtest.h>

#include "settings/app_settings.h"
#include "support/temp_home.h"

namespace CV_TEST_NS {

class IntradayEnvironment : public testsupport::TempHomeEnvironment {
 public:
  IntradayEnvironment() : TempHomeEnvironment("cvintraday") {}
  void SetUp() override {
    TempHomeEnvironment::SetUp();
    AppSettings().m_nLanguage = 1;
  }
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new IntradayEnvironment);

}  // namespace CV_TEST_NS
