// Helpers shared by the fuzz targets: a program folder of their own, file
// writing, input splitting and an invariant check that stops the run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include <unistd.h>

#include "platform/log.h"
#include "store/common/run_state.h"

namespace fuzz {

// The run-time state (server clock, market delay) the store and history code
// read, installed for the whole run.
inline CRunTimeState& RunTime() {
  static CRunTimeState state;
  static const bool installed = (InstallRunTimeState(&state), true);
  (void)installed;
  return state;
}

// A broken invariant is a finding: print it and abort so libFuzzer keeps the
// input.
#define FUZZ_CHECK(cond)                                                                      \
  do {                                                                                        \
    if (!(cond)) {                                                                            \
      std::fprintf(stderr, "fuzz invariant failed: %s (%s:%d)\n", #cond, __FILE__, __LINE__); \
      std::abort();                                                                           \
    }                                                                                         \
  } while (0)

// A temporary program folder, made once per process and set as
// CORVANTI_HOME so every reader resolves its files inside it. Left behind on
// exit (libFuzzer ends the process without running destructors of statics
// in every path); it lives under the system's temporary folder.
inline const std::filesystem::path& Home() {
  static const std::filesystem::path home = [] {
    std::string pattern = (std::filesystem::temp_directory_path() / "cv_fuzz_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) std::abort();
    ::setenv("CORVANTI_HOME", pattern.c_str(), 1);
    return std::filesystem::path(pattern);
  }();
  return home;
}

// The program folder of the run, with the log silenced (a reader logs every
// line it refuses, which would flood the run); once per process.
inline void QuietHome() {
  static const bool ready = [] {
    Home();
    SetLogHook([](const std::string&) {});
    return true;
  }();
  (void)ready;
}

inline void WriteFile(const std::filesystem::path& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) std::abort();
}

inline std::string_view AsText(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }

// The input cut at every `separator` byte (the separator dropped).
inline std::vector<std::string_view> Split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t end = text.find(separator, start);
    if (end == std::string_view::npos) {
      parts.push_back(text.substr(start));
      return parts;
    }
    parts.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

}  // namespace fuzz
