// Reference files the quote server offers and sends: bare file names resolved
// inside one folder, never outside it.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>

namespace qs {

class FileStore {
 public:
  // An empty folder name serves no files of its own.
  explicit FileStore(std::string folder) : folder_(std::move(folder)) {}

  // Files made by the server (the reference files), served under their
  // names with the time stamp `mtime` wherever the folder has no file of
  // that name: the folder adds files and replaces these.
  void SetGenerated(std::map<std::string, std::string> files, std::uint32_t mtime) {
    generated_ = std::move(files);
    generated_mtime_ = mtime;
  }

  // Files larger than this are not offered.
  static constexpr std::uint64_t kMaxFileSize = 16u << 20;

  // True for a plain file name: not empty, no separator, no NUL, not "." or
  // "..", not hidden, at most 255 bytes.
  static bool IsBareName(std::string_view name);

  struct Info {
    std::uint32_t mtime = 0;  // seconds since 1970
    std::uint32_t size = 0;
  };
  // Looks a file up; false when it is not served.
  bool Stat(std::string_view name, Info& info) const;
  // Reads a served file whole.
  bool Read(std::string_view name, std::string& data, Info& info) const;

  // The stock-selection signal file the folder serves when it has none of
  // its own: lines "D:date", "B:code name" (upward) and "S:code name"
  // (downward) ended by CR LF, every byte XORed with kSignalScramble (the
  // client's default).
  static constexpr const char* kSignalFile = "hkse_signal.dat";
  static constexpr unsigned char kSignalScramble = 0x5A;
  static std::string SignalSample();

 private:
  // The file's path inside the folder; false for a name that is not served.
  bool PathOf(std::string_view name, std::string& path) const;

  // The generated file of a name, or null.
  const std::string* Generated(std::string_view name) const;

  std::string folder_;
  std::map<std::string, std::string> generated_;
  std::uint32_t generated_mtime_ = 0;
};

}  // namespace qs
