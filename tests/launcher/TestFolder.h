#pragma once

// A temporary program folder with small stand-in programs: shell scripts that
// leave a marker file named after their tag when they run.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace corvanti::launcher::testing {

class TestFolder {
 public:
  TestFolder() {
    const char* base = std::getenv("TMPDIR");
    std::string tmpl = std::string(base && *base ? base : "/tmp") + "/cvlauncher.XXXXXX";
    if (::mkdtemp(tmpl.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    dir_ = tmpl;
    ::setenv("CORVANTI_HOME", dir_.c_str(), 1);
  }
  ~TestFolder() {
    std::error_code ec;
    // Give write permission back so that everything can be removed.
    for (auto it = std::filesystem::recursive_directory_iterator(dir_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
      if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(dir_, ec);
  }
  TestFolder(const TestFolder&) = delete;
  TestFolder& operator=(const TestFolder&) = delete;

  const std::string& Dir() const { return dir_; }
  std::string Path(const std::string& name) const { return dir_ + "/" + name; }

  void WriteFile(const std::string& name, const std::string& content, mode_t mode = 0644) const {
    const std::string path = Path(name);
    {
      std::ofstream out(path, std::ios::binary | std::ios::trunc);
      out << content;
      if (!out) throw std::runtime_error("cannot write " + path);
    }
    ::chmod(path.c_str(), mode);
  }

  // The text of a stand-in program: it writes the name it runs under and its
  // argument count to the marker "started-<tag>" (through a rename, so that
  // a reader never sees it half written).
  std::string ProgramText(const std::string& tag) const {
    const std::string tmp = Path(".started-" + tag + ".$$");
    return "#!/bin/sh\n"
           "# stand-in program " +
           tag +
           "\n"
           "printf '%s %s\\n' \"$0\" \"$#\" > \"" +
           tmp + "\" && mv \"" + tmp + "\" \"" + Path("started-" + tag) + "\"\n";
  }

  void WriteProgram(const std::string& name, const std::string& tag, mode_t mode = 0755) const {
    WriteFile(name, ProgramText(tag), mode);
  }

  std::string Read(const std::string& name) const {
    std::ifstream in(Path(name), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  bool Exists(const std::string& name) const {
    struct stat st {};
    return ::lstat(Path(name).c_str(), &st) == 0;
  }

  // Sets the file's modification time to `seconds` after 1970 (the time
  // the launcher compares an installed terminal with the program folder's).
  void SetTime(const std::string& name, time_t seconds) const {
    const struct timespec times[2] = {{seconds, 0}, {seconds, 0}};
    if (::utimensat(AT_FDCWD, Path(name).c_str(), times, AT_SYMLINK_NOFOLLOW) != 0)
      throw std::runtime_error("cannot set the time of " + Path(name));
  }
  time_t Time(const std::string& name) const {
    struct stat st {};
    if (::lstat(Path(name).c_str(), &st) != 0) return 0;
    return st.st_mtim.tv_sec;
  }

  mode_t Mode(const std::string& name) const {
    struct stat st {};
    if (::lstat(Path(name).c_str(), &st) != 0) return 0;
    return st.st_mode;
  }

  // Names in the folder, markers left out.
  std::set<std::string> Names() const {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(dir_)) {
      std::string name = entry.path().filename().string();
      if (name.rfind("started-", 0) == 0 || name.rfind(".started-", 0) == 0) continue;
      names.insert(name);
    }
    return names;
  }

  // Waits (bounded) for the stand-in program `tag` to have run; returns its
  // marker text, or empty on time-out.
  std::string WaitForStart(const std::string& tag, std::chrono::milliseconds limit = std::chrono::seconds(10)) const {
    const auto end = std::chrono::steady_clock::now() + limit;
    const std::string marker = "started-" + tag;
    while (std::chrono::steady_clock::now() < end) {
      if (Exists(marker)) return Read(marker);
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return {};
  }

 private:
  std::string dir_;
};

// The marker of a stand-in that was started from an open descriptor (the name
// a script then runs under) with no arguments: the file that was checked,
// not whatever its name led to at the time of the start.
inline ::testing::Matcher<std::string> StartedFromDescriptor() { return ::testing::MatchesRegex("/dev/fd/[0-9]+ 0\n"); }

}  // namespace corvanti::launcher::testing
