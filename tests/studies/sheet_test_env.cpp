// The sheet tests run with a program folder of their own.
#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace CV_TEST_NS {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::TempHomeEnvironment("cvsheet"));

}  // namespace CV_TEST_NS
