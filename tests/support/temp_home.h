// A fresh temporary CORVANTI_HOME for a test (TempHome) or for every test of
// an executable (TempHomeEnvironment), so nothing a test writes can reach the
// user's own files; and whole-file reads and writes for checking them.
#pragma once

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>

namespace testsupport {

// Makes a folder "<prefix>.XXXXXX" below $TMPDIR (else /tmp) and points
// CORVANTI_HOME at it; the destructor puts the old value back and removes the
// folder. Throws when no folder can be made: running on would use the user's
// own program folder.
class TempHome {
 public:
  explicit TempHome(const std::string& prefix = "cvtest") {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/" + prefix + ".XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("cannot make a temporary folder " + tmpl);
    m_path = tmpl;
    const char* old = std::getenv("CORVANTI_HOME");
    m_hadOld = old != nullptr;
    if (old) m_old = old;
    ::setenv("CORVANTI_HOME", m_path.c_str(), 1);
  }
  ~TempHome() {
    if (m_hadOld)
      ::setenv("CORVANTI_HOME", m_old.c_str(), 1);
    else
      ::unsetenv("CORVANTI_HOME");
    std::error_code ec;
    // A test may have taken the owner's rights away.
    std::filesystem::permissions(m_path, std::filesystem::perms::owner_all, ec);
    std::filesystem::remove_all(m_path, ec);
  }
  TempHome(const TempHome&) = delete;
  TempHome& operator=(const TempHome&) = delete;

  const std::filesystem::path& Path() const { return m_path; }

 private:
  std::filesystem::path m_path;
  std::string m_old;
  bool m_hadOld = false;
};

// One TempHome for the whole run of a test executable:
//   ::testing::AddGlobalTestEnvironment(new testsupport::TempHomeEnvironment("cvlink"));
class TempHomeEnvironment : public ::testing::Environment {
 public:
  explicit TempHomeEnvironment(std::string prefix) : m_prefix(std::move(prefix)) {}
  void SetUp() override { m_home = std::make_unique<TempHome>(m_prefix); }
  void TearDown() override { m_home.reset(); }

 private:
  std::string m_prefix;
  std::unique_ptr<TempHome> m_home;
};

// The whole file as bytes ("" when it cannot be read).
inline std::string Slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}

// Writes the bytes as the whole file.
inline void Put(const std::filesystem::path& p, const std::string& bytes) {
  std::ofstream f(p, std::ios::binary);
  f << bytes;
}

}  // namespace testsupport
