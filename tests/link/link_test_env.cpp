// Every link test runs with its own program folder, so nothing the link or
// the settings write can reach the user's files.
#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace CV_TEST_NS {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::TempHomeEnvironment("cvlink"));

}  // namespace CV_TEST_NS
