// Every chart test runs with its own program folder.
#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace CV_TEST_NS {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::TempHomeEnvironment("cvchart"));

}  // namespace CV_TEST_NS
