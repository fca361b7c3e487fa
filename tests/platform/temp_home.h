// A fresh temporary CORVANTI_HOME for one test; removed afterwards.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

// Changes the environment of the whole process, so two of these must be nested: each destructor
// puts back what its own constructor found.
class TempHome {
 public:
  TempHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "cvtestXXXXXX").string();
    char* made = ::mkdtemp(tmpl.data());
    m_path = made ? std::filesystem::path(made) : std::filesystem::path();
    const char* old = std::getenv("CORVANTI_HOME");
    // Tells a variable that was unset from one set to an empty text; m_old is empty in both cases.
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
    // A test may have taken rights away from the directory, and remove_all could not list it then.
    // The error_code forms do not throw on a file error.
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
