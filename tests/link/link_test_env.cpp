// Every link test runs with its own program folder, so nothing the link or
// the settings write can reach the user's files.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

class LinkTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/cvlink.XXXXXX";
    if (::mkdtemp(tmpl.data()) != nullptr) {
      m_dir = tmpl;
      ::setenv("CORVANTI_HOME", m_dir.c_str(), 1);
    }
  }
  void TearDown() override {
    std::error_code ec;
    if (!m_dir.empty()) std::filesystem::remove_all(m_dir, ec);
  }

 private:
  std::string m_dir;
};

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new LinkTestEnvironment);

}  // namespace
