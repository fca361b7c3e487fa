// Every history test runs with its own program folder.
#include <gtest/gtest.h>

#include "support/temp_home.h"

namespace CV_TEST_NS {

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new testsupport::TempHomeEnvironment("cvhistory"));

}  // namespace CV_TEST_NS
