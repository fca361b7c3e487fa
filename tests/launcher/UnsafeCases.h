#pragma once

// Ways a program file, or the program folder, is not safe to run from: shared
// by the tests of the launcher class and those of the built program.

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "launcher/TestFolder.h"

namespace corvanti::launcher::testing {

// A user the tests running as root give files and folders to.
inline constexpr uid_t kOtherUser = 65534;

struct UnsafeProgram {
  std::string name;
  // Puts an unsafe program tagged "bad-<file>" under `file` in `f`;
  // `outside` is a second folder.
  std::function<void(TestFolder& f, const std::string& file, TestFolder& outside)> make;
  std::string reason;
  bool needsRoot = false;  // only root can give a file away
};

inline std::ostream& operator<<(std::ostream& os, const UnsafeProgram& c) { return os << c.name; }

inline std::vector<UnsafeProgram> UnsafePrograms() {
  return {
      {"WorldWritable",
       [](TestFolder& f, const std::string& file, TestFolder&) { f.WriteProgram(file, "bad-" + file, 0757); },
       "writable by group or others"},
      {"GroupWritable",
       [](TestFolder& f, const std::string& file, TestFolder&) { f.WriteProgram(file, "bad-" + file, 0775); },
       "writable by group or others"},
      {"LinkToAnotherFolder",
       [](TestFolder& f, const std::string& file, TestFolder& outside) {
         outside.WriteProgram("prog-" + file, "bad-" + file);
         ASSERT_EQ(::symlink(outside.Path("prog-" + file).c_str(), f.Path(file).c_str()), 0);
       },
       "a symbolic link, not a regular file"},
      {"LinkWithinTheFolder",
       [](TestFolder& f, const std::string& file, TestFolder&) {
         f.WriteProgram(".real-" + file, "bad-" + file);
         ASSERT_EQ(::symlink((".real-" + file).c_str(), f.Path(file).c_str()), 0);
       },
       "a symbolic link, not a regular file"},
      {"OwnedByAnotherUser",
       [](TestFolder& f, const std::string& file, TestFolder&) {
         f.WriteProgram(file, "bad-" + file);
         ASSERT_EQ(::chown(f.Path(file).c_str(), kOtherUser, kOtherUser), 0);
       },
       "owned by another user", true},
  };
}

struct UnsafeFolder {
  std::string name;
  mode_t mode;      // permission bits given to the folder
  bool otherOwner;  // the folder belongs to someone else
  std::string reason;
};

inline std::ostream& operator<<(std::ostream& os, const UnsafeFolder& c) { return os << c.name; }

inline std::vector<UnsafeFolder> UnsafeFolders() {
  return {
      {"GroupWritable", 0770, false, "writable by group or others"},
      {"WorldWritable", 0777, false, "writable by group or others"},
      // Others cannot replace a file here, but can still add the names the
      // launcher looks for.
      {"WorldWritableSticky", 01777, false, "writable by group or others"},
      {"GroupWritableSticky", 01770, false, "writable by group or others"},
      {"OwnedByAnotherUser", 0755, true, "owned by another user"},
  };
}

}  // namespace corvanti::launcher::testing
